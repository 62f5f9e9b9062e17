// A saved scan of a password-encrypted APFS volume, reopened as a person
// reopens it in a fresh program state: the Load Scan window asks for the
// password again. The right one lists the volume and Recover saves the bytes
// that were put in; a wrong one ends in the failure message with nothing
// listed; Cancel keeps the Load Scan window and reads nothing.
#include "ScanInfoTestSupport.h"
#include "tests/recovery/filesystems/apfs/ApfsScanHarness.h"
#include "tests/recovery/pages/FoundEntryMarks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/WaitFor.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/PasswordDialogs.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// SUITE_FIXTURE_DIR has to be a string literal, since it is joined to the text after it. The
// closing slash lets a bare file name be appended.
const char* const kEncrypted = SUITE_FIXTURE_DIR "/apfs-encrypted/";

// A manifest that can't be opened or parsed gives an empty object, not a failure; the test stops
// later on the empty password.
QJsonObject Manifest()
{
    QFile file(QLatin1String(kEncrypted) + QStringLiteral("encrypted.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Returns lower-case hex. An unreadable file gives an empty array, which equals no 32-digit
// digest, so a file that Recover did not write fails the comparison.
QByteArray Md5Hex(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex();
}

// Answers the dialogs as a person: the password typed (or the dialog
// cancelled), the destination of Recover; every message is read and closed.
struct Person
{
    QString password;
    bool cancel = false;
    QString destination;
    int passwordAsked = 0;
    QStringList messages;
    // Context of the timers: once it is destroyed with its Person, a pending look no longer fires,
    // so the captured `this` is not used afterwards.
    QObject watch;

    void Watch()
    {
        QTimer::singleShot(20, &watch, [this] { Look(); });
    }
    // One look handles at most one dialog, then arms the next. Arming comes last, so no second
    // look starts while the clicks of this one still run. With no modal dialog open, each cast
    // gives null and nothing is done.
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* ask = qobject_cast<APFSPasswordDlg*>(modal)) {
            // Counts answers, not dialogs: a password dialog still open at the next look, 20 ms
            // later, is answered and counted again.
            ++passwordAsked;
            if (cancel) {
                QTest::mouseClick(ask->CancelButton, Qt::LeftButton);
            } else {
                QTest::keyClicks(ask->PasswordLineEdit, password);
                QTest::mouseClick(ask->ContinueButton, Qt::LeftButton);
            }
        } else if (auto* saving = qobject_cast<QSavingMainWindow*>(modal)) {
            // The chooser stands in for the folder dialog, so it must be set before Browse is
            // clicked. It reads `destination` when called, not when set.
            QSavingMainWindow::SetChooser([this](QWidget*, const QString&) { return destination; });
            QTest::mouseClick(saving->BrowseButton, Qt::LeftButton);
            QTest::mouseClick(saving->StartRecoveryButton, Qt::LeftButton);
        } else if (auto* message = qobject_cast<MessageDlgBase*>(modal)) {
            messages << message->textEdit->toPlainText();
            message->done(QDialog::Rejected);
        }
        Watch();
    }
};

// Reads and closes the message that ends Save Scan; the busy dialog shown
// before it is left to close by itself.
void ReadSaveMessage(QString* text)
{
    // Takes whatever modal dialog is next; one without the expected text is left alone and the
    // wait starts again 20 ms later. `text` must stay alive until the message has been read.
    AnswerNextModal([text](QDialog* dialog) {
        auto* edit = dialog->findChild<QTextEdit*>();
        if (!edit || !edit->toPlainText().contains(QStringLiteral("Scan information"))) {
            QTimer::singleShot(20, [text] { ReadSaveMessage(text); });
            return;
        }
        *text = edit->toPlainText();
        dialog->done(0);
    });
}

// Scans the encrypted volume with its password and saves the scan to `file`.
void ScanAndSave(const QString& file, const QString& password)
{
    // A failed ASSERT here leaves only this function, so the caller has to check for a fatal
    // failure itself.
    const QString image = QLatin1String(kEncrypted) + QStringLiteral("encrypted.img");
    // Held by pointer so that it can be destroyed before the function ends, ahead of the reload.
    auto harness = std::make_unique<ApfsScanHarness>();
    ASSERT_TRUE(harness->Open(image, 1));
    // The program-wide engine must not outlive the harness that owns it.
    struct Release
    {
        // Declared after the harness and so destroyed before it: when an ASSERT returns early, the
        // engine still exists while the global pointer is cleared.
        ApfsScanHarness* harness;
        ~Release()
        {
            if (pApp.m_pAPFSEngine == &harness->engine)
                pApp.m_pAPFSEngine = nullptr;
        }
    } release{harness.get()};
    harness->drive->bFileSystem = 6;
    // Either flag will do. On a volume with neither, the reload would prove nothing about
    // passwords.
    ASSERT_TRUE(harness->drive->bFileVault || harness->drive->APFSVolumeEntry.bEncrypted);
    pApp.m_pAPFSEngine = &harness->engine;
    ASSERT_FALSE(harness->Scan(false, password).isEmpty());
    DescribeImage(harness->drive, image);
    harness->drive->bFileSystem = 6;

    ScanResults* results = harness->Window();
    // The spy must exist before the save starts, or a quick save could signal completion unseen.
    QSignalSpy completed(&results->m_threadScanInfo, &ThreadForSavingScanInfo::CompleteProcess);
    // Queued before SaveScanInformation is called, because the file dialog opens inside that call
    // and has to be answered from there.
    AnswerNextModal([file](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(file);
        QMetaObject::invokeMethod(files, "accept");
    });
    ASSERT_TRUE(results->SaveScanInformation(3));
    QString message;
    ReadSaveMessage(&message);
    // QSignalSpy::wait waits for a further signal, so calling it after completion would idle for
    // the full 20 seconds.
    if (completed.isEmpty())
        completed.wait(20000);
    ASSERT_EQ(completed.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 5000);
    ASSERT_TRUE(message.contains(QStringLiteral("Scan information is saved successfully."))) << message.toStdString();
    // The thread belongs to the results window, so it must end, and its queued signals be
    // delivered, before the harness is torn down.
    results->m_threadScanInfo.wait();
    QCoreApplication::processEvents();

    // A fresh program: no engine that ever held the key, no decryption left.
    pApp.m_pResultsWindow = nullptr;
    pApp.m_pScanResults = nullptr;
    pApp.m_pAPFSEngine = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    harness.reset();
    SetApfsSectorDecryptor(nullptr);
    pApp.m_pAPFSEngine = new QAPFS;
    // Zeroed so that the later checks for no files found measure the reload alone, not this scan.
    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
}

enum class Answer { Right, Wrong, Cancel };

struct ReloadCase
{
    // Used in the scan's file name and as the test name's suffix, so it must be unique and hold
    // only letters, digits or underscores.
    const char* name;
    Answer answer;
};

}  // namespace

class EncryptedReload : public ::testing::TestWithParam<ReloadCase>
{
};

TEST_P(EncryptedReload, TheSavedScanAsksForThePasswordAgain)
{
    const ReloadCase c = GetParam();
    WidgetTestState state;
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_bThreadBusy = 0;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bFileFilterMode = 0;
    const QJsonObject manifest = Manifest();
    const QString rightPassword = manifest.value(QStringLiteral("password")).toString();
    ASSERT_FALSE(rightPassword.isEmpty());

    const QString file = ScratchPath(QStringLiteral("encrypted-%1.scan").arg(QLatin1String(c.name)));
    // Whatever is read below was therefore written by this run.
    QFile::remove(file);
    ScanAndSave(file, rightPassword);
    if (::testing::Test::HasFatalFailure())
        return;
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains(rightPassword.toUtf8())) << "the password is kept in the file";
    saved.close();

    Person person;
    person.password = c.answer == Answer::Wrong ? QStringLiteral("not the password") : rightPassword;
    person.cancel = c.answer == Answer::Cancel;
    // Started only after ScanAndSave, which answers its own dialogs; two watchers would compete
    // for them.
    person.Watch();

    LoadScanWindow window;
    window.show();
    window.OnInitialize();
    ASSERT_GE(window.m_pSavedScanList->topLevelItemCount(), 1);
    window.m_strSelectedPath = file;
    QTest::mouseClick(window.m_pRecoverButton, Qt::LeftButton);
    // The dialog comes before the Load Scan window gives way to the result.
    ASSERT_TRUE(WaitFor([&] { return person.passwordAsked > 0 || !window.isVisible(); }, 60000));
    // The wait also ends if the window hides without asking, so a count of 0 fails here without
    // using up the 60 seconds.
    EXPECT_EQ(person.passwordAsked, 1) << "no password was asked";

    if (c.answer == Answer::Cancel) {
        // Nothing is reopened: the Load Scan window stays.
        QTest::qWait(300);
        EXPECT_TRUE(window.isVisible());
        // ScanAndSave left this pointer null, so a value here could only come from the reload.
        EXPECT_EQ(pApp.m_pResultsWindow, nullptr);
        EXPECT_EQ(pApp.m_nFilesFound, 0u);
        return;
    }

    ASSERT_TRUE(WaitFor([&window] { return !window.isVisible(); }, 60000));
    ScanResults* reopened = pApp.m_pResultsWindow;
    ASSERT_NE(reopened, nullptr);
    // Waiting comes first: only then has the thread posted all the signals that processEvents
    // delivers.
    reopened->m_threadScanInfo.wait();
    QCoreApplication::processEvents();

    if (c.answer == Answer::Wrong) {
        ASSERT_TRUE(WaitFor([&person] { return !person.messages.isEmpty(); }, 30000));
        EXPECT_TRUE(person.messages.last().contains(QStringLiteral("Failed to scan encrypted drive.")))
            << person.messages.join('\n').toStdString();
        // The failure alone: no empty result is told over it.
        QTest::qWait(300);
        EXPECT_FALSE(person.messages.join('\n').contains(QStringLiteral("No Data Found")))
            << person.messages.join('\n').toStdString();
        EXPECT_EQ(pApp.m_nFilesFound, 0u) << "a volume that stayed locked lists files";
        // Entries without bit 0x20 may be listed; one that has it counts as a file and fails.
        for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            EXPECT_NE(r->bAttributes & 0x20, 0x20) << "a file of the locked volume is listed";
        reopened->hide();
        return;
    }

    // Recover with everything marked: the bytes that were put in.
    const unsigned long long files = MarkEveryFoundEntry(reopened);
    ASSERT_GT(files, 10u);
    QTemporaryDir destination;
    ASSERT_TRUE(destination.isValid());
    // Set before Recover is clicked, because the chooser reads it once the saving dialog appears.
    person.destination = destination.path();
    QTest::mouseClick(reopened->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&person] { return !person.messages.isEmpty(); }, 120000)) << "the save did not end";
    // The files are read back only after the saving thread has ended.
    EXPECT_TRUE(WaitForThread(reopened->m_threadSaving));
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("%1 file(s) saved.").arg(files)))
        << person.messages.join('\n').toStdString();
    int compared = 0;
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject f = value.toObject();
        // A missing size also reads as 0 and is skipped, so the minimum of 10 below keeps the loop
        // from passing with little or nothing compared.
        if (f.value(QStringLiteral("size")).toInt() == 0)
            continue;
        const QString path = f.value(QStringLiteral("path")).toString();
        // Recover puts the volume's tree under "#Root": a path "a/b.txt" is looked for at
        // "#Root/a/b.txt" in the destination.
        EXPECT_EQ(Md5Hex(destination.path() + QStringLiteral("/#Root/") + path),
                  f.value(QStringLiteral("md5")).toString().toLatin1())
            << path.toStdString();
        ++compared;
    }
    EXPECT_GE(compared, 10);
    reopened->hide();
    // The decryptor is set program-wide, so it is removed before another test runs in this
    // process.
    SetApfsSectorDecryptor(nullptr);
}

// The last argument names the cases, as in
// Answers/EncryptedReload.TheSavedScanAsksForThePasswordAgain/Wrong, instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Answers, EncryptedReload,
                         ::testing::Values(ReloadCase{"Right", Answer::Right}, ReloadCase{"Wrong", Answer::Wrong},
                                           ReloadCase{"Cancel", Answer::Cancel}),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) { return std::string(info.param.name); });
