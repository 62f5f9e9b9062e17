#include "FatScanHarness.h"
#include "SavingHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QFileExistDlg.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/ExtendedMessageDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <sys/stat.h>

namespace {

// With SAVING_SHOTS set (a folder), each dialog is photographed from the
// root window before it is answered; run under xvfb-run for that.
void Shoot(const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("SAVING_SHOTS"));
    if (folder.isEmpty())
        return;
    QTest::qWait(300);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 folder + QLatin1Char('/') + name + QStringLiteral(".png")});
}

// Answers the modal dialogs of one Recover command as a person would, and
// notes what they showed.
struct Person
{
    QString destination;
    bool renameAll = false;
    QStringList messages;
    int clashes = 0;
    bool finished = false;

    void Watch()
    {
        QTimer::singleShot(20, [this] { Look(); });
    }
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QSavingMainWindow*>(modal)) {
            QSavingMainWindow::SetChooser([this](QWidget*, const QString&) { return destination; });
            QTest::mouseClick(dialog->BrowseButton, Qt::LeftButton);
            Shoot(QStringLiteral("destination-dialog"));
            QTest::mouseClick(dialog->StartRecoveryButton, Qt::LeftButton);
        } else if (auto* clash = qobject_cast<QFileExistDlg*>(modal)) {
            ++clashes;
            Shoot(QStringLiteral("file-exists-dialog"));
            QTest::mouseClick(renameAll ? clash->RenAllBtn : clash->SkipBtn, Qt::LeftButton);
        } else if (auto* message = qobject_cast<MessageDlgBase*>(modal)) {
            messages << message->textEdit->toPlainText();
            message->accept();
            finished = true;
            return;
        }
        Watch();
    }
};

bool WaitFor(const bool& flag, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < ms)
        QTest::qWait(20);
    return flag;
}

}

// The Recover command of the results window, end to end on a scanned FAT16
// image: marks, destination dialog, progress with both bars, the saved tree
// equal to what icat reads, a second save that asks about every clash and
// takes Copy1_ names with Rename All.
TEST(SavingWindow, RecoverSavesTheMarkedTreeAndRenamesOnASecondSave)
{
    FatScanHarness harness;
    const QString image = FatImage(QStringLiteral("fat16.img"));
    const QByteArray imageHash = FileHash(image);
    const QList<FoundItem> found = harness.Scan(image, false);
    harness.drive->bFileSystem = 2;
    harness.drive->dwParentId = 1;
    pApp.m_pDosPartition = &harness.engine;
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bThreadBusy = 0;
    ScanResults* window = harness.Window();
    window->show();
    window->RecoverButton->setEnabled(true);

    // Marks: the folder "Documents" with everything in it, and two root files.
    QMap<QString, const FoundItem*> marked;
    QList<tagNTDIR*> markedRecords;   // files and folders, as the views mark them
    unsigned long long bytes = 0, files = 0;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 1;
    pApp.m_pNTDirHead->bTreeCheck = 3;
    for (const FoundItem& item : found) {
        const bool take = item.path.startsWith(QLatin1String("Documents")) || item.path == QLatin1String("README.TXT")
                          || item.path == QLatin1String("Fragmented File.dat");
        if (!take)
            continue;
        markedRecords << const_cast<tagNTDIR*>(item.record);
        if (!item.folder) {
            marked.insert(item.path, &item);
            bytes += static_cast<unsigned long long>(item.size);
            ++files;
        }
    }
    ASSERT_GE(marked.size(), 4);
    auto mark = [&] {
        for (tagNTDIR* r : markedRecords)
            r->bTreeCheck = 2;
        pApp.m_pNTDirHead->bTreeCheck = 3;
        pApp.m_nMarkedBytes = bytes;
        pApp.m_nMarkedFiles = files;
        pApp.m_nMarkedFolders = 3;
    };
    mark();

    bool bothBars = false;
    QObject::connect(&window->m_threadSaving, &QSavingFilesThread::ShowHideProgressTemp, window, [&](bool shown) {
        if (shown && window->m_dlgSavingProgress && window->m_dlgSavingProgress->prgBarTemp->isVisible()
            && window->m_dlgSavingProgress->prgBarMain->isVisible())
            bothBars = true;
        if (shown && !bothBars)
            return;
        static bool shot = false;
        if (!shot) {
            shot = true;
            Shoot(QStringLiteral("progress-dialog"));
        }
    });

    QTemporaryDir destination;
    Person person;
    person.destination = destination.path();
    person.Watch();
    QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(person.finished)) << "the save did not end";
    window->m_threadSaving.wait();
    EXPECT_TRUE(bothBars) << "the progress dialog did not show both bars";
    ASSERT_FALSE(person.messages.isEmpty());
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("%1 file(s) saved.").arg(files)))
        << person.messages.last().toStdString();

    QMap<QString, ListedItem> byPath;
    for (const ListedItem& item : ListWithFls(image))
        byPath.insert(Comparable(item.path, item.deleted), item);
    QStringList saved;
    QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        saved << QDir(destination.path() + QStringLiteral("/#Root")).relativeFilePath(walk.next());
    saved.sort();
    EXPECT_EQ(saved, QStringList(marked.keys())) << "only the marked files are saved";
    for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
        const ListedItem listed = byPath.value(Comparable(it.key(), (*it)->deleted));
        EXPECT_TRUE(FileBytes(destination.path() + QStringLiteral("/#Root/") + it.key())
                    == ReadWithIcat(image, listed.inode))
            << it.key().toStdString();
        EXPECT_EQ((*it)->record->bTreeCheck, 1) << "a saved file loses its mark";
    }
    EXPECT_EQ(pApp.m_nMarkedFiles, 0u);

    // Again, with the same marks: every name clashes; Rename All once.
    mark();
    Person again;
    again.destination = destination.path();
    again.renameAll = true;
    again.Watch();
    QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(again.finished));
    window->m_threadSaving.wait();
    EXPECT_EQ(again.clashes, 1);
    for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
        const QFileInfo original(destination.path() + QStringLiteral("/#Root/") + it.key());
        EXPECT_TRUE(FileBytes(original.path() + QStringLiteral("/Copy1_") + original.fileName())
                    == FileBytes(original.filePath()))
            << it.key().toStdString();
    }

    // The volume the source lives on is refused, by its device.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(destination.path()).constData(), &st), 0);
    QString node;
    QDirIterator dev(QStringLiteral("/dev"), QDir::System | QDir::Files, QDirIterator::Subdirectories);
    while (dev.hasNext() && node.isEmpty()) {
        const QString path = dev.next();
        struct stat d;
        if (::stat(QFile::encodeName(path).constData(), &d) == 0 && S_ISBLK(d.st_mode) && d.st_rdev == st.st_dev)
            node = path;
    }
    if (!node.isEmpty()) {
        const QString keep = pApp.m_strSourcePath;
        pApp.m_strSourcePath = node;
        mark();
        Person refused;
        refused.destination = destination.path();
        refused.Watch();
        QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor(refused.finished));
        EXPECT_TRUE(refused.messages.last().contains(QStringLiteral("Source and destination volume are same.")))
            << refused.messages.last().toStdString();
        EXPECT_FALSE(window->m_threadSaving.isRunning());
        pApp.m_strSourcePath = keep;
    }
    EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
    pApp.m_pDosPartition = nullptr;

    if (!qEnvironmentVariableIsEmpty("SAVING_SHOTS")) {
        int answer = -1;
        QAbortSaving abort(QStringLiteral("Very long file name of the first quarter.csv"), &answer, window);
        abort.show();
        Shoot(QStringLiteral("abort-dialog"));
    }
}
