// An encrypted APFS volume as a person meets it: picked on the drive page,
// the password dialog asks; a wrong password ends in the failure message with
// nothing listed; the right one lists what the volume's plain twin lists, a
// file opens in the preview and leaves nothing behind in the preview folder,
// Recover saves the bytes that were put in, and a deep scan asks for the
// password again. The image is never written.
#include "platform/desktop/PreviewPanel.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/Switches.h"
#include "tests/support/WaitFor.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/FoundEntryMarks.h"
#include "tests/recovery/preview/PreviewTestSupport.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"

#include <QApplication>
#include <QDirIterator>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const char* const kFolder = SUITE_FIXTURE_DIR "/apfs-encrypted/";

QByteArray Md5Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return hash.result();
}

// The record of the drive page's current source, with the id the page's
// list gives it.
bool VolumeRecord(const QString& container, tagDriveInfo* drive, long long startSector = 0)
{
    if (!ApfsVolumeRecord(container, QStringLiteral("Locked"), drive, startSector))
        return false;
    drive->dwId = 2;
    return true;
}

// Scan on the drive page with the record as its chosen source.
void ScanOnTheDrivePage(DriveListWindow* page, tagDriveInfo* drive)
{
    pApp.m_pCurrentDrive = drive;
    page->m_pScanButton->click();
}

// Answers every dialog as a person does: the password typed into the
// password dialog, the destination of Recover, a look at the preview panel;
// every message is read and closed.
struct Person
{
    QString password;
    QString destination;
    QStringList messages;
    int passwordAsked = 0;
    // The hint line of the last password dialog, as it read when shown.
    bool hintVisible = false;
    QString hintShown;
    QSize previewShown;
    QStringList previewFolderWhileShown;

    // The watch ends with the person: its timer belongs to this object.
    QObject watch;

    void Watch()
    {
        QTimer::singleShot(20, &watch, [this] { Look(); });
    }
    void Look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* ask = qobject_cast<APFSPasswordDlg*>(modal)) {
            ++passwordAsked;
            hintVisible = ask->HintLabel->isVisible();
            hintShown = QTextDocumentFragment::fromHtml(ask->HintLabel->text()).toPlainText();
            QTest::keyClicks(ask->PasswordLineEdit, password);
            QTest::mouseClick(ask->ContinueButton, Qt::LeftButton);
        } else if (auto* saving = qobject_cast<QSavingMainWindow*>(modal)) {
            QSavingMainWindow::SetChooser([this](QWidget*, const QString&) { return destination; });
            QTest::mouseClick(saving->BrowseButton, Qt::LeftButton);
            QTest::mouseClick(saving->StartRecoveryButton, Qt::LeftButton);
        } else if (auto* panel = qobject_cast<PreviewPanel*>(modal)) {
            for (const QLabel* label : panel->findChildren<QLabel*>())
                if (!label->pixmap(Qt::ReturnByValue).isNull())
                    previewShown = label->pixmap(Qt::ReturnByValue).size();
            previewFolderWhileShown = QDir(PreviewFolder::Run().Path()).entryList(QDir::Files);
            panel->close();
        } else if (auto* question = qobject_cast<ExtendedMessageDlg*>(modal); question && question->NoButton->isVisible()) {
            // Back from the results: the scan is not kept.
            question->NoButton->click();
        } else if (auto* message = qobject_cast<MessageDlgBase*>(modal)) {
            messages << message->textEdit->toPlainText();
            message->done(QDialog::Rejected);
        }
        Watch();
    }
};

QMap<QString, long long> ListedFiles()
{
    QMap<QString, long long> files;
    for (const FoundItem& item : FoundItems(2))   // the volume root's id
        if (!item.folder)
            files.insert(item.path, item.size);
    return files;
}

bool ScanEnded()
{
    return !pApp.m_bThreadBusy && CompletionDialog();
}

// What a scan that did not end left behind, for the failure message.
std::string ScanState(const Person& person, const DriveListWindow* page)
{
    const ScanResults* results = pApp.m_pResultsWindow;
    QStringList state;
    state << QStringLiteral("busy %1").arg(pApp.m_bThreadBusy)
          << QStringLiteral("refreshing %1").arg(pApp.m_bDriveListRefreshing)
          << QStringLiteral("page shown %1, scan enabled %2").arg(page->isVisible()).arg(page->m_pScanButton->isEnabled())
          << QStringLiteral("results shown %1").arg(results && results->isVisible())
          << QStringLiteral("APFS thread running %1").arg(results && results->m_threadAPFS.isRunning())
          << QStringLiteral("passwords asked %1").arg(person.passwordAsked)
          << QStringLiteral("messages: %1").arg(person.messages.join(QStringLiteral(" | ")));
    return state.join(QStringLiteral("; ")).toStdString();
}

// Everything the scan listed marked, Recover into `destination`; the number
// of files marked, once the save's end notice is read.
unsigned long long RecoverEverything(ScanResults* results, Person& person, const QString& destination)
{
    const unsigned long long files = MarkEveryFoundEntry(results);
    person.messages.clear();
    person.destination = destination;
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&person] { return !person.messages.isEmpty(); }, 120000)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(results->m_threadSaving));
    return files;
}

// The saved files that differ from the manifest's sums, and how many were compared.
QStringList UnequalToTheManifest(const QString& destination, const QJsonArray& files, int* compared)
{
    QStringList unequal;
    *compared = 0;
    for (const QJsonValue value : files) {
        const QJsonObject file = value.toObject();
        if (file.value(QStringLiteral("size")).toInt() == 0)
            continue;
        const QString path = file.value(QStringLiteral("path")).toString();
        if (Md5Of(destination + QStringLiteral("/#Root/") + path).toHex() != file.value(QStringLiteral("md5")).toString().toLatin1())
            unequal << path;
        ++*compared;
    }
    return unequal;
}

// Recover with everything marked into a new folder: the end notice counts
// every file, each holding the bytes the manifest sums. How many were
// compared.
int RecoverAsTheManifest(ScanResults* results, Person& person, const QJsonObject& manifest)
{
    QTemporaryDir destination;
    const unsigned long long files = RecoverEverything(results, person, destination.path());
    if (person.messages.isEmpty()) {
        ADD_FAILURE() << "no end notice";
        return 0;
    }
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("%1 file(s) saved.").arg(files)))
        << person.messages.join('\n').toStdString();
    int compared = 0;
    EXPECT_EQ(UnequalToTheManifest(destination.path(), manifest.value(QStringLiteral("files")).toArray(), &compared),
              QStringList());
    EXPECT_GE(compared, 10);
    return compared;
}

void StartDataEditionRun(WidgetTestState& state)
{
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_bThreadBusy = 0;
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
    if (!pApp.m_pAPFSEngine)
        pApp.m_pAPFSEngine = new QAPFS;
}

// The fixture's manifest of the encrypted container: its password and files,
// and under "other" those of the second container of its size; empty when
// it cannot be read.
QJsonObject EncryptedManifest()
{
    QFile file(QStringLiteral(SUITE_FIXTURE_DIR "/apfs-encrypted/encrypted.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The start window shown over an empty image folder, so that the pages list
// none of this machine's disks; what the run left is put away at the end.
struct NoDiskRun
{
    QTemporaryDir noDisks;
    MainWindow start;
    NoDiskRun()
    {
        DiskFacts::SetImageFolder(noDisks.path());
        BuildDriveList();
        start.show();
    }
    ~NoDiskRun()
    {
        start.hide();
        delete pApp.m_pDriveListWindow;
        pApp.m_pDriveListWindow = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        DiskFacts::SetImageFolder(QString());
    }
    NoDiskRun(const NoDiskRun&) = delete;
    NoDiskRun& operator=(const NoDiskRun&) = delete;
};

} // namespace

TEST(ApfsUnlockFlow, PasswordFromTheDrivePageUnlocksScanPreviewAndRecover)
{
    WidgetTestState state;
    StartDataEditionRun(state);
    const QJsonObject manifest = EncryptedManifest();
    ASSERT_FALSE(manifest.isEmpty());
    const QString rightPassword = manifest.value(QStringLiteral("password")).toString();
    const QString locked = QLatin1String(kFolder) + QStringLiteral("encrypted.img");
    const QByteArray lockedBefore = Md5Of(locked);
    ASSERT_FALSE(lockedBefore.isEmpty());

    Person person;
    person.Watch();

    // The plain twin first: what its volume lists. The page lists an empty
    // image folder, never this machine's disks.
    NoDiskRun run;
    run.start.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_NE(page, nullptr);
    tagDriveInfo twinDrive;
    ASSERT_TRUE(VolumeRecord(QLatin1String(kFolder) + QStringLiteral("plain-twin.img"), &twinDrive));
    ASSERT_EQ(twinDrive.bFileVault, 0);
    ScanOnTheDrivePage(page, &twinDrive);
    ASSERT_TRUE(WaitFor(ScanEnded, 120000)) << ScanState(person, page);
    CompletionDialog()->close();
    EXPECT_EQ(person.passwordAsked, 0) << "a plain volume needs no password";
    const QMap<QString, long long> twin = ListedFiles();
    EXPECT_GE(twin.size(), 10);
    pApp.m_pResultsWindow->m_btnBack->click();
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 10000));

    // The encrypted volume with a wrong password: the failure, no list.
    tagDriveInfo lockedDrive;
    ASSERT_TRUE(VolumeRecord(locked, &lockedDrive));
    ASSERT_EQ(lockedDrive.bFileVault, 1);
    person.password = QStringLiteral("not the password");
    ScanOnTheDrivePage(page, &lockedDrive);
    ASSERT_TRUE(WaitFor([&person] { return !pApp.m_bThreadBusy && !person.messages.isEmpty(); }, 120000));
    EXPECT_EQ(person.passwordAsked, 1);
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("Failed to scan encrypted drive.")))
        << person.messages.join('\n').toStdString();
    EXPECT_EQ(pApp.m_bScanFailed, 1);
    EXPECT_TRUE(ListedFiles().isEmpty());
    EXPECT_EQ(pApp.m_nFilesFound, 0u);
    ScanResults* results = pApp.m_pResultsWindow;
    EXPECT_TRUE(WaitForThread(results->m_threadAPFS));
    EXPECT_TRUE(results->m_threadAPFS.m_strPassword.isEmpty()) << "the thread keeps no password";
    results->m_btnBack->click();
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 10000));

    // The right password: the twin's list.
    person.messages.clear();
    person.password = rightPassword;
    ScanOnTheDrivePage(page, &lockedDrive);
    ASSERT_TRUE(WaitFor(ScanEnded, 120000)) << ScanState(person, page);
    Shot(QStringLiteral("apfs-unlocked-results"));
    CompletionDialog()->close();
    EXPECT_EQ(person.passwordAsked, 2);
    EXPECT_EQ(pApp.m_bScanFailed, 0);
    EXPECT_EQ(ListedFiles(), twin);
    results = pApp.m_pResultsWindow;
    EXPECT_TRUE(results->m_threadAPFS.m_strPassword.isEmpty()) << "the thread keeps no password";

    // The photo opens in the preview; once the preview is closed nothing
    // deciphered is left in the private preview folder.
    QTreeWidgetItem* photos = Row(results->m_treeLeft, 0, QStringLiteral("Photos"));
    ASSERT_NE(photos, nullptr);
    ClickText(results->m_treeLeft, photos);
    ASSERT_TRUE(WaitFor([results] { return Row(results->m_treeRight, 0, QStringLiteral("camera.jpg")); }, 10000));
    QTreeWidgetItem* camera = Row(results->m_treeRight, 0, QStringLiteral("camera.jpg"));
    results->m_treeRight->scrollToItem(camera);
    const QPoint at = results->m_treeRight->visualItemRect(camera).center();
    QTest::mouseClick(results->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(results->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(WaitFor([&person] { return person.previewShown.isValid(); }, 30000));
    // The 320 x 240 photo, fitted to the panel.
    EXPECT_EQ(person.previewShown.width() * 3, person.previewShown.height() * 4) << person.previewShown.width();
    EXPECT_GE(person.previewShown.width(), 320);
    EXPECT_EQ(person.previewFolderWhileShown.size(), 1) << "the photo went through the preview folder";
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
    EXPECT_TRUE(QDir(PreviewFolder::Run().Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Recover with everything marked: the bytes that were put in.
    RecoverAsTheManifest(results, person, manifest);

    // The password went with the quick scan: Deep Scan asks for it again and
    // reads the unlocked volume's blocks.
    person.messages.clear();
    person.password = rightPassword;
    results->DeepScanButton->setEnabled(true);
    QTest::mouseClick(results->DeepScanButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(ScanEnded, 300000)) << ScanState(person, page);
    CompletionDialog()->close();
    EXPECT_EQ(person.passwordAsked, 3);
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_EQ(pApp.m_bScanFailed, 0);
    EXPECT_TRUE(person.messages.isEmpty()) << person.messages.join('\n').toStdString();
    EXPECT_GE(pApp.m_nFilesFound, static_cast<unsigned long long>(twin.size()));
    EXPECT_TRUE(results->m_threadAPFS.m_strPassword.isEmpty()) << "the thread keeps no password";

    results->m_btnBack->click();
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 10000));
    page->hide();
    EXPECT_EQ(Md5Of(locked), lockedBefore) << "the image was written";
}

// A photo of no file, enciphered in the free space of the encrypted volume,
// as a person meets it: the password dialog shows the hint the volume keeps;
// the unlocked volume's deep scan carves the photo; its cover-flow slide is
// the picture ImageMagick decodes from the original, a double click opens it
// in the preview, and Recover saves the original's bytes. The container as
// an image of its own, and 1 MiB into a disk as a partition lies.
TEST(ApfsUnlockFlow, TheHintIsShownAndAPhotoCarvedFromFreeSpaceShowsAndSaves)
{
    WidgetTestState state;
    StartDataEditionRun(state);
    // The signature records the program ships in its resources.
    pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    // The drive page with its Deep Scan switch.
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    const QJsonObject manifest = EncryptedManifest();
    const QJsonObject carved = manifest.value(QStringLiteral("carved")).toObject();
    ASSERT_FALSE(carved.isEmpty());
    const QString original = QLatin1String(kFolder) + carved.value(QStringLiteral("jpeg")).toString();
    QFile originalFile(original);
    ASSERT_TRUE(originalFile.open(QIODevice::ReadOnly));
    const QByteArray originalBytes = originalFile.readAll();
    const QJsonObject offset = manifest.value(QStringLiteral("offset_image")).toObject();
    ASSERT_FALSE(offset.isEmpty());

    Person person;
    person.password = manifest.value(QStringLiteral("password")).toString();
    person.Watch();
    NoDiskRun run;
    run.start.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_NE(page, nullptr);
    page->m_pDeepScanSwitch->setValue(100);
    page->OnSetSliderImage();

    const struct
    {
        QString image;
        long long start;   // of the container, in sectors
    } sources[] = {
        {QStringLiteral("encrypted.img"), 0},
        {offset.value(QStringLiteral("image")).toString(), offset.value(QStringLiteral("start_sector")).toInt()},
    };
    int asked = 0;
    for (const auto& source : sources) {
        SCOPED_TRACE(source.image.toStdString());
        tagDriveInfo lockedDrive;
        ASSERT_TRUE(VolumeRecord(QLatin1String(kFolder) + source.image, &lockedDrive, source.start));
        person.hintShown.clear();
        person.previewShown = QSize();
        ScanOnTheDrivePage(page, &lockedDrive);
        ASSERT_TRUE(WaitFor(ScanEnded, 300000)) << ScanState(person, page);
        CompletionDialog()->close();
        EXPECT_EQ(person.passwordAsked, ++asked);
        EXPECT_TRUE(person.hintVisible);
        EXPECT_EQ(person.hintShown, QStringLiteral("Hint: ") + manifest.value(QStringLiteral("hint")).toString());
        EXPECT_EQ(pApp.m_bDeepScan, 1);
        EXPECT_EQ(pApp.m_bScanFailed, 0);

        // The find that starts at the photo's first sector.
        const unsigned long long sector =
            static_cast<unsigned long long>(source.start + carved.value(QStringLiteral("block")).toInt() * 8LL);
        FoundItem photo;
        QStringList carvedPaths;
        for (const FoundItem& item : FoundItems(2)) {
            if (item.folder || !item.record || !(item.record->bEntryFlags & EntryFlag::SecondarySource))
                continue;
            carvedPaths << QStringLiteral("%1 at %2").arg(item.path).arg(item.start);
            if (item.start == sector)
                photo = item;
        }
        ASSERT_TRUE(photo.record) << carvedPaths.join(QStringLiteral(", ")).toStdString();
        std::printf("[ figure ] %s: carved %s, %lld bytes (the original %d)\n", qPrintable(source.image),
                    qPrintable(photo.path), photo.size, static_cast<int>(originalBytes.size()));
        const QString name = photo.path.section(QLatin1Char('/'), -1);
        const QString folder = photo.path.section(QLatin1Char('/'), -2, -2);

        // Its folder clicked, the photo's row listed; the cover flow shows it.
        ScanResults* results = pApp.m_pResultsWindow;
        QTreeWidgetItem* folderRow = nullptr;
        for (QTreeWidgetItemIterator it(results->m_treeLeft); *it && !folderRow; ++it)
            if ((*it)->text(0) == folder)
                folderRow = *it;
        ASSERT_NE(folderRow, nullptr) << folder.toStdString();
        results->m_treeLeft->scrollToItem(folderRow);
        ClickText(results->m_treeLeft, folderRow);
        ASSERT_TRUE(WaitFor([results, &name] { return Row(results->m_treeRight, 0, name); }, 10000));
        QTest::mouseClick(results->m_btnCoverFlowView, Qt::LeftButton);
        ASSERT_TRUE(results->m_coverFlow->isVisible());
        int slide = -1;
        for (int i = 0; i < results->m_coverFlow->slideCount(); ++i)
            if (results->m_coverFlow->GetFileName(i) == name)
                slide = i;
        ASSERT_GE(slide, 0);
        results->m_coverFlow->showSlide(slide);
        ASSERT_TRUE(WaitFor([results, slide] { return results->m_coverFlow->isSlideLoaded(slide); }, 30000));
        const QImage shown = results->m_coverFlow->slide(slide);
        EXPECT_EQ(shown.size(), QSize(160, 120));
        const long long differing = PixelsDifferingFromImageMagick(shown, original);
        std::printf("[ figure ] %s: cover-flow slide, %lld pixels differ from ImageMagick's decode\n",
                    qPrintable(source.image), differing);
        EXPECT_EQ(differing, 0);

        // A double click on its row opens the photo in the preview.
        QTest::mouseClick(results->m_btnListView, Qt::LeftButton);
        QTreeWidgetItem* row = Row(results->m_treeRight, 0, name);
        ASSERT_NE(row, nullptr);
        results->m_treeRight->scrollToItem(row);
        const QPoint at = results->m_treeRight->visualItemRect(row).center();
        QTest::mouseClick(results->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(results->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(WaitFor([&person] { return person.previewShown.isValid(); }, 30000)) << "no picture was shown";
        EXPECT_EQ(person.previewShown.width() * 3, person.previewShown.height() * 4) << person.previewShown.width();

        // Recover with everything marked: the photo holds the original's bytes.
        QTemporaryDir destination;
        RecoverEverything(results, person, destination.path());
        QByteArray saved;
        for (QDirIterator it(destination.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            QFile file(path);
            if (it.fileName() == name && file.open(QIODevice::ReadOnly))
                saved = file.readAll();
        }
        std::printf("[ figure ] %s: saved photo, %d bytes, %s the original's\n", qPrintable(source.image),
                    static_cast<int>(saved.size()), saved == originalBytes ? "equal to" : "unlike");
        EXPECT_TRUE(saved == originalBytes) << saved.size();

        results->m_btnBack->click();
        ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 10000));
    }
    page->hide();
}

// Two encrypted containers of one size in one run, each with its own files,
// password and keys: a wrong password, then the right one, scan and Recover;
// Back, the second container tried with the first's password, then with its
// own, scan and Recover. Every saved file holds the bytes put into its own
// container: none deciphered with the other's key or read from the other.
TEST(ApfsUnlockFlow, ASecondContainerOfTheSameSizeOpensOnlyWithItsOwnPassword)
{
    WidgetTestState state;
    StartDataEditionRun(state);
    const QJsonObject first = EncryptedManifest();
    ASSERT_FALSE(first.isEmpty());
    const QJsonObject second = first.value(QStringLiteral("other")).toObject();
    ASSERT_FALSE(second.isEmpty());
    const QString firstImage = QLatin1String(kFolder) + QStringLiteral("encrypted.img");
    const QString secondImage = QLatin1String(kFolder) + QStringLiteral("other-encrypted.img");
    ASSERT_EQ(QFileInfo(firstImage).size(), QFileInfo(secondImage).size());
    const QByteArray firstBefore = Md5Of(firstImage);
    const QByteArray secondBefore = Md5Of(secondImage);

    Person person;
    person.Watch();
    NoDiskRun run;
    run.start.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_NE(page, nullptr);
    tagDriveInfo firstDrive;
    tagDriveInfo secondDrive;
    ASSERT_TRUE(VolumeRecord(firstImage, &firstDrive));
    ASSERT_TRUE(VolumeRecord(secondImage, &secondDrive));

    const QString firstPassword = first.value(QStringLiteral("password")).toString();
    const QString secondPassword = second.value(QStringLiteral("password")).toString();
    const struct
    {
        tagDriveInfo* drive;
        QString password;
        const QJsonObject* manifest;   // null: the scan fails
    } steps[] = {
        {&firstDrive, QStringLiteral("not the password"), nullptr},
        {&firstDrive, firstPassword, &first},
        {&secondDrive, firstPassword, nullptr},
        {&secondDrive, secondPassword, &second},
        {&firstDrive, secondPassword, nullptr},
        {&firstDrive, firstPassword, &first},
    };
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(++step);
        person.messages.clear();
        person.password = s.password;
        ScanOnTheDrivePage(page, s.drive);
        ScanResults* results = nullptr;
        if (!s.manifest) {
            ASSERT_TRUE(WaitFor([&person] { return !pApp.m_bThreadBusy && !person.messages.isEmpty(); }, 120000))
                << ScanState(person, page);
            EXPECT_TRUE(person.messages.last().contains(QStringLiteral("Failed to scan encrypted drive.")))
                << person.messages.join('\n').toStdString();
            EXPECT_EQ(pApp.m_nFilesFound, 0u);
            results = pApp.m_pResultsWindow;
            EXPECT_TRUE(WaitForThread(results->m_threadAPFS));
        } else {
            ASSERT_TRUE(WaitFor(ScanEnded, 120000)) << ScanState(person, page);
            CompletionDialog()->close();
            EXPECT_EQ(pApp.m_bScanFailed, 0);
            results = pApp.m_pResultsWindow;
            const int compared = RecoverAsTheManifest(results, person, *s.manifest);
            std::printf("[ figure ] step %d: %d files equal to the manifest of %s\n", step, compared,
                        s.drive == &firstDrive ? "the first container" : "the second container");
        }
        results->m_btnBack->click();
        ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 10000));
    }
    EXPECT_EQ(person.passwordAsked, static_cast<int>(sizeof steps / sizeof steps[0]));
    page->hide();
    EXPECT_EQ(Md5Of(firstImage), firstBefore) << "the first image was written";
    EXPECT_EQ(Md5Of(secondImage), secondBefore) << "the second image was written";
}

// The same two containers through Load Image: an image of each made as Create
// Image makes it, the first added, its volume scanned with its password and
// recovered; Back, the second added, scanned with its own password and
// recovered. Each save holds its own container's files.
TEST(ApfsUnlockFlow, ImagesOfTwoContainersLoadedOneAfterTheOtherSaveTheirOwnFiles)
{
    WidgetTestState state;
    StartDataEditionRun(state);
    const QJsonObject first = EncryptedManifest();
    ASSERT_FALSE(first.isEmpty());
    const QJsonObject second = first.value(QStringLiteral("other")).toObject();
    const QString firstImage = state.Folder() + QStringLiteral("/first.dmg");
    const QString secondImage = state.Folder() + QStringLiteral("/second.dmg");
    // Copied from links of short names: a drive record holds 64 units of path.
    for (const char* name : {"encrypted.img", "other-encrypted.img"})
        ASSERT_TRUE(QFile::link(QLatin1String(kFolder) + QLatin1String(name),
                                state.Folder() + QLatin1Char('/') + QLatin1String(name)));
    ASSERT_TRUE(ImageOfDiskFile(state.Folder() + QStringLiteral("/encrypted.img"), firstImage));
    ASSERT_TRUE(ImageOfDiskFile(state.Folder() + QStringLiteral("/other-encrypted.img"), secondImage));

    Person person;
    person.Watch();
    NoDiskRun run;
    auto* window = new LoadImageWindow(nullptr);
    window->show();
    const struct
    {
        QString image;
        const QJsonObject* manifest;
    } rounds[] = {{firstImage, &first}, {secondImage, &second}};
    int round = 0;
    for (const auto& r : rounds) {
        SCOPED_TRACE(++round);
        ASSERT_TRUE(window->AddImage(r.image));
        QTreeWidget* tree = window->m_pImageTree;
        QTreeWidgetItem* listed = tree->topLevelItem(tree->topLevelItemCount() - 1);
        ASSERT_GT(listed->childCount(), 0);
        tree->scrollToItem(listed->child(0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(listed->child(0)).center());
        ASSERT_TRUE(window->m_pScanButton->isEnabled());
        person.messages.clear();
        person.password = r.manifest->value(QStringLiteral("password")).toString();
        const int asked = person.passwordAsked;
        QTest::mouseClick(window->m_pScanButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor(ScanEnded, 120000)) << person.messages.join('\n').toStdString();
        CompletionDialog()->close();
        EXPECT_EQ(person.passwordAsked, asked + 1);
        ScanResults* results = pApp.m_pResultsWindow;
        const int compared = RecoverAsTheManifest(results, person, *r.manifest);
        std::printf("[ figure ] Load Image round %d: %d files equal to the manifest of its container\n", round,
                    compared);
        results->m_btnBack->click();
        ASSERT_TRUE(WaitFor([window] { return window->isVisible() && !pApp.m_bThreadBusy; }, 10000));
    }
    window->hide();
    delete window;
}
