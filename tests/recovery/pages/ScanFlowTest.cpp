// A person's way through the program on the image folder: what to recover,
// the drive page, a scan in the results window, a deep scan stopped halfway,
// NTFS, exFAT and APFS volumes and the whole-disk page.
#include "platform/disk/DiskFacts.h"
#include "platform/plist/PlistFormat.h"
#include "recovery/core/JobPause.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/DriveLoaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "recovery/preferences/FileListSettings.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DeepScanInfoDlg.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/Switches.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestTree.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace {

struct RootEntry
{
    bool folder = false;
    long long size = 0;
};

// The root folder of a FAT volume as mdir lists it: long names where there
// are any, else the short name; "." and ".." left out.
QMap<QString, RootEntry> RootWithMdir(const QString& image, long long offsetBytes)
{
    QProcess mdir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    mdir.setProcessEnvironment(environment);
    mdir.start(QStringLiteral("mdir"), {QStringLiteral("-i"), image + QStringLiteral("@@") + QString::number(offsetBytes),
                                        QStringLiteral("::")});
    mdir.waitForFinished();
    static const QRegularExpression line(
        QStringLiteral("^(\\S+)\\s+(\\S*)\\s+(<DIR>|\\d+)\\s+\\d{4}-\\d\\d-\\d\\d\\s+\\d+:\\d\\d\\s*(.*)$"));
    QMap<QString, RootEntry> entries;
    for (const QString& text : QString::fromUtf8(mdir.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (!match.hasMatch() || match.captured(1) == QLatin1String(".") || match.captured(1) == QLatin1String(".."))
            continue;
        QString name = match.captured(4).trimmed();
        if (name.isEmpty())
            name = match.captured(1) + (match.captured(2).isEmpty() ? QString() : QLatin1Char('.') + match.captured(2));
        RootEntry entry;
        entry.folder = match.captured(3) == QLatin1String("<DIR>");
        entry.size = entry.folder ? 0 : match.captured(3).toLongLong();
        entries.insert(name, entry);
    }
    return entries;
}

QStringList TreeTexts(const QTreeWidgetItem* item)
{
    QStringList texts{item->text(0)};
    for (int child = 0; child < item->childCount(); ++child)
        texts += TreeTexts(item->child(child));
    return texts;
}

CustomDriveWidget* TileOf(DriveListWindow* page, const char* volume)
{
    const tagDriveInfo* record = VolumeNamed(QLatin1String(volume));
    if (!record)
        return nullptr;
    for (CustomDriveWidget* tile : qAsConst(page->m_listDriveTiles)) {
        if (tile->GetCustomDriveID() == QString::number(record->dwId))
            return tile;
    }
    return nullptr;
}

// Scan of a tile; true when the results window took over.
bool ScanTile(DriveListWindow* page, const char* volume)
{
    CustomDriveWidget* tile = TileOf(page, volume);
    if (!tile)
        return false;
    tile->m_pDriveButton->click();
    page->m_pScanButton->click();
    return !page->isVisible() && pApp.m_pResultsWindow->isVisible();
}

bool WaitForScanEnd(int ms)
{
    return WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, ms);
}

class ScanFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
        UseDiskFolder();
    }
    void TearDown() override
    {
        // The drive page lives as long as the process; a test that follows in
        // the same process gets one of its own edition.
        delete pApp.m_pDriveListWindow;
        DiskFacts::SetImageFolder(QString());
    }

    WidgetTestState m_state;
};

// Back from the results offers to save the scan; a person who does not keep
// it answers No.
void BackWithoutSavingTheScan(ScanResults* results)
{
    QTimer::singleShot(0, [] {
        if (auto* question = qobject_cast<ExtendedMessageDlg*>(QApplication::activeModalWidget()))
            question->NoButton->click();
    });
    results->m_btnBack->click();
}

} // namespace

TEST_F(ScanFlow, FromWhatToRecoverToTheResultsOfTheFat32Volume)
{
    pApp.m_nEdition = 16;
    MainWindow first;
    first.show();
    Shot(QStringLiteral("1-what-to-recover"));
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_NE(page, nullptr);
    Shot(QStringLiteral("2-drive-page"));
    ASSERT_TRUE(page->isVisible());
    for (const char* volume : {"ALPHA", "LOGICONE", "LOGICTWO", "GAMMA", "PLAIN", "FILES", "WINDOWS", "EXCARD", "CAMERA"})
        EXPECT_NE(TileOf(page, volume), nullptr) << volume;

    ASSERT_TRUE(ScanTile(page, "FILES"));
    ScanResults* results = pApp.m_pResultsWindow;
    Shot(QStringLiteral("3-results-scanning"));
    ASSERT_TRUE(WaitForScanEnd(60000));
    Shot(QStringLiteral("4-results-completed"));
    MsgInfoDlg* done = CompletionDialog();
    EXPECT_TRUE(done->DataFoundLabel->text().contains(QStringLiteral("files found in"))) << done->DataFoundLabel->text().toStdString();
    done->close();

    // What the quick scan found is what fls lists, deleted flags included.
    const QString image = DiskFolder() + QStringLiteral("/e-files.img");
    QSet<QString> ours;
    for (const FoundItem& item : FoundItems())
        ours.insert(Comparable(item.path, item.deleted) + (item.deleted ? QStringLiteral(" *") : QString()));
    QSet<QString> listed;
    for (const ListedItem& item : ListWithFls(image, 2048))
        listed.insert(Comparable(item.path, item.deleted) + (item.deleted ? QStringLiteral(" *") : QString()));
    EXPECT_EQ(ours, listed) << "found:\n"
                            << QStringList(ours.values()).join('\n').toStdString() << "\nlisted:\n"
                            << QStringList(listed.values()).join('\n').toStdString();

    // The tree holds the folders; the root listing is mdir's root.
    ASSERT_GT(results->m_treeLeft->topLevelItemCount(), 0);
    const QStringList folders = TreeTexts(results->m_treeLeft->topLevelItem(0));
    for (const char* folder : {"Documents", "Reports", "2019", "Pictures", "Long Folder Name Here"})
        EXPECT_TRUE(folders.contains(QLatin1String(folder))) << folder;
    const QMap<QString, RootEntry> root = RootWithMdir(image, 2048LL * 512);
    ASSERT_EQ(root.size(), 5);
    QMap<QString, QTreeWidgetItem*> rows;
    for (int row = 0; row < results->m_treeRight->topLevelItemCount(); ++row)
        rows.insert(results->m_treeRight->topLevelItem(row)->text(0), results->m_treeRight->topLevelItem(row));
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(rows.contains(it.key()));
        if (!it->folder) {
            EXPECT_EQ(rows.value(it.key())->text(14).toLongLong(), it->size);
        }
    }

    Shot(QStringLiteral("5-results-root-listing"));
    // A rebuild of the drive list while the results are shown leaves them be.
    const int folderRows = results->m_treeLeft->topLevelItem(0)->childCount();
    BuildDriveList();
    page->OnLoadingDrive();
    QCoreApplication::processEvents();
    EXPECT_EQ(results->m_treeLeft->topLevelItem(0)->childCount(), folderRows);
    EXPECT_TRUE(results->DriveRecord() != nullptr);

    // Deep Scan from the results window, stopped with Yes: "Scan aborted.".
    // The stop is asked for as the deep scan starts, as Stop asks while a
    // scan runs: a small volume's deep scan could end before a later click.
    // The clean-up's busy dialog may still be up when the question comes.
    QString aborted;
    AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<ExtendedMessageDlg*>(dialog) != nullptr; },
                         [&aborted](QDialog* dialog) {
                             CatchNextMessage(&aborted);
                             static_cast<ExtendedMessageDlg*>(dialog)->YesButton->click();
                         });
    JobPause::Instance().Request(results);
    results->DeepScanButton->click();
    ASSERT_TRUE(WaitFor([&aborted] { return !aborted.isEmpty(); }, 60000));
    EXPECT_TRUE(aborted.contains(QStringLiteral("Scan aborted."))) << aborted.toStdString();

    // Back to the drive page; the Deep Scan toggle starts a deep scan directly.
    BackWithoutSavingTheScan(results);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    TileOf(page, "CAMERA")->m_pDriveButton->click();
    page->m_pDeepScanSwitch->setValue(100);
    page->OnSetSliderImage();
    page->m_pScanButton->click();
    ASSERT_TRUE(pApp.m_pResultsWindow->isVisible());
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    ASSERT_TRUE(WaitForScanEnd(60000));
    CompletionDialog()->close();
    // With the deep scan over, Settings closes without asking to wait.
    pApp.m_pResultsWindow->m_actSettings->trigger();
    ASSERT_TRUE(pApp.m_pPreferencesWindow && pApp.m_pPreferencesWindow->isVisible());
    // Over the window it was opened from, as its own window.
    EXPECT_EQ(pApp.m_pPreferencesWindow->parentWidget(), pApp.m_pResultsWindow);
    EXPECT_TRUE(pApp.m_pPreferencesWindow->isWindow());
    Shot(QStringLiteral("hW-settings-over-results"));
    QString waitMessage;
    QTimer::singleShot(300, [&waitMessage] {
        if (auto* message = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            for (const QTextEdit* edit : message->findChildren<QTextEdit*>())
                waitMessage += edit->toPlainText();
            message->done(QDialog::Rejected);
        }
    });
    QTest::mouseClick(pApp.m_pPreferencesWindow->CloseButton, Qt::LeftButton);
    QTest::qWait(500);
    EXPECT_TRUE(waitMessage.isEmpty()) << waitMessage.toStdString();
    EXPECT_FALSE(pApp.m_pPreferencesWindow->isVisible());
    BackWithoutSavingTheScan(pApp.m_pResultsWindow);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));

    // The partitionless card scans quickly too, and finds its picture.
    ASSERT_TRUE(ScanTile(page, "CAMERA"));
    EXPECT_EQ(pApp.m_bQuickScan, 1);
    ASSERT_TRUE(WaitForScanEnd(60000));
    CompletionDialog()->close();
    QStringList paths;
    for (const FoundItem& item : FoundItems())
        paths << item.path;
    EXPECT_TRUE(paths.contains(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"))) << paths.join(' ').toStdString();
    BackWithoutSavingTheScan(pApp.m_pResultsWindow);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));

    // The NTFS and the exFAT volume of the same disk scan quickly too.
    const struct
    {
        const char* volume;
        unsigned long long rootId;
        const char* file;
    } others[] = {{"WINDOWS", 5, "Windows notes.txt"}, {"EXCARD", 1, "Documents/Reports 2024/summary.doc"}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.volume);
        ASSERT_TRUE(ScanTile(page, other.volume));
        EXPECT_EQ(pApp.m_bQuickScan, 1);
        ASSERT_TRUE(WaitForScanEnd(60000));
        CompletionDialog()->close();
        QStringList found;
        for (const FoundItem& item : FoundItems(other.rootId))
            found << item.path;
        EXPECT_TRUE(found.contains(QLatin1String(other.file))) << found.join(' ').toStdString();
        BackWithoutSavingTheScan(pApp.m_pResultsWindow);
        ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    }

    // The APFS volume of the same disk (mkapfs leaves it empty) scans to its
    // end and says that nothing was found.
    if (TileOf(page, "MACDATA")) {
        QString message;
        CatchNextMessage(&message);
        ASSERT_TRUE(ScanTile(page, "MACDATA"));
        ASSERT_TRUE(WaitFor([&message] { return !pApp.m_bThreadBusy && !message.isEmpty(); }, 300000));
        EXPECT_TRUE(message.contains(QStringLiteral("No Data Found"))) << message.toStdString();
        EXPECT_EQ(pApp.m_bScanFailed, 0);
        BackWithoutSavingTheScan(pApp.m_pResultsWindow);
        ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    }
    first.hide();
    page->hide();
}

// Photo types unticked in Preferences while a deep scan runs: closing asks to
// wait and the window stays with the choice; closed again once the scan has
// ended, the choice is applied and shows when Preferences opens again.
TEST_F(ScanFlow, AFileTypeChoiceMadeDuringADeepScanIsAppliedOnceTheScanHasEnded)
{
    // The signature records the program ships in its resources.
    pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    pApp.m_nEdition = 16;
    MainWindow first;
    first.show();
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_NE(page, nullptr);
    // The data edition's Photo, Audio & Video group.
    const auto photoTypesSearched = [] {
        int count = 0;
        for (const tagAppendHdrFile* r = pApp.m_pWorkHeaderHead; r; r = r->pNext)
            count += r->byGroup == 3 || r->byGroup == 5 || r->byGroup == 6;
        return count;
    };
    const int photoTypes = photoTypesSearched();
    ASSERT_GT(photoTypes, 0);

    // The scan is held at its first read, so that it is still running.
    QObject holder;
    std::atomic<bool> held{false};
    QObject::connect(&JobPause::Instance(), &JobPause::Parked, &holder,
                     [&held, &holder](QObject* who) { held = held || who == &holder; }, Qt::DirectConnection);
    JobPause::Instance().Request(&holder);
    TileOf(page, "CAMERA")->m_pDriveButton->click();
    page->m_pDeepScanSwitch->setValue(100);
    page->OnSetSliderImage();
    page->m_pScanButton->click();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_TRUE(results->isVisible());
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    ASSERT_TRUE(WaitFor([&held] { return held.load(); }, 60000));

    results->m_actSettings->trigger();
    QPreferencesMainWindow* preferences = pApp.m_pPreferencesWindow;
    ASSERT_TRUE(preferences && preferences->isVisible());
    QTest::mouseClick(preferences->m_pFileListButton, Qt::LeftButton);
    QCheckBox* photo = preferences->m_pFileListSettings->GroupCheckBox[FileListSettings::Photo];
    QTest::mouseClick(photo, Qt::LeftButton);
    ASSERT_EQ(photo->checkState(), Qt::Unchecked);
    QString wait;
    CatchNextMessage(&wait);
    QTest::keyClick(preferences, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&wait] { return !wait.isEmpty(); }, 5000));
    EXPECT_TRUE(wait.contains(QStringLiteral("running scan"))) << wait.toStdString();
    EXPECT_TRUE(preferences->isVisible());
    EXPECT_EQ(photo->checkState(), Qt::Unchecked);
    EXPECT_EQ(photoTypesSearched(), photoTypes);

    JobPause::Instance().Release();
    ASSERT_TRUE(WaitForScanEnd(60000));
    CompletionDialog()->close();
    EXPECT_TRUE(preferences->isVisible());
    QTest::mouseClick(preferences->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(preferences->isVisible());
    EXPECT_EQ(photoTypesSearched(), 0);

    results->m_actSettings->trigger();
    ASSERT_TRUE(preferences->isVisible());
    QTest::mouseClick(preferences->m_pFileListButton, Qt::LeftButton);
    EXPECT_EQ(photo->checkState(), Qt::Unchecked);
    // Ticked again for the scans that follow in this process.
    QTest::mouseClick(photo, Qt::LeftButton);
    QTest::mouseClick(preferences->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(preferences->isVisible());
    EXPECT_EQ(photoTypesSearched(), photoTypes);

    BackWithoutSavingTheScan(results);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    first.hide();
    page->hide();
}

TEST_F(ScanFlow, WholeDiskPageScansTheRawDiskForItsPictures)
{
    // The signature records the program ships in its resources.
    pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    pApp.m_nEdition = 32;
    MainWindow first;
    first.show();
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_TRUE(page->isVisible());
    CustomDriveWidget* special = page->m_listDriveTiles.last();
    ASSERT_EQ(special->GetCustomDriveID(), QStringLiteral("20000"));
    special->m_pDriveButton->click();
    page->m_pScanButton->click();
    ScanPhysicalDisk* wholeDisk = pApp.m_pScanPhysicalDisk;
    ASSERT_TRUE(wholeDisk->isVisible());
    Shot(QStringLiteral("7-whole-disk-page"));
    EXPECT_FALSE(wholeDisk->m_pScanButton->isEnabled());

    // Every image of the folder is a disk here.
    int rawRow = -1;
    QStringList names;
    for (int row = 0; row < wholeDisk->m_pDiskTree->topLevelItemCount(); ++row) {
        names << wholeDisk->m_pDiskTree->topLevelItem(row)->text(0);
        if (names.last().startsWith(QLatin1String("h-raw")))
            rawRow = row;
    }
    EXPECT_EQ(names.size(), 8) << names.join(", ").toStdString();
    ASSERT_GE(rawRow, 0);
    QTreeWidgetItem* raw = wholeDisk->m_pDiskTree->topLevelItem(rawRow);
    wholeDisk->m_pDiskTree->itemClicked(raw, 0);
    ASSERT_TRUE(wholeDisk->m_pScanButton->isEnabled());
    wholeDisk->m_pScanButton->click();
    ASSERT_TRUE(pApp.m_pResultsWindow->isVisible());
    ASSERT_TRUE(WaitForScanEnd(60000));
    CompletionDialog()->close();
    Shot(QStringLiteral("8-whole-disk-results"));

    // The whole-disk scan names each carved file after its sector and type,
    // under its type's folder below the photos category; each one is the
    // JPEG that was placed there, from its start marker to its end marker.
    QFile image(DiskFolder() + QStringLiteral("/h-raw.img"));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray disk = image.readAll();
    QStringList pictures;
    for (const FoundItem& item : FoundItems()) {
        if (item.folder)
            continue;
        pictures << item.path;
        const long long at = item.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toLongLong() * 512;
        ASSERT_GT(item.size, 4);
        ASSERT_LE(at + item.size, disk.size());
        const QByteArray bytes = disk.mid(static_cast<int>(at), static_cast<int>(item.size));
        EXPECT_TRUE(bytes.startsWith("\xFF\xD8") && bytes.endsWith("\xFF\xD9")) << item.path.toStdString();
    }
    EXPECT_EQ(pictures, QStringList({QStringLiteral("Photos/JPEG/2048.JPEG"), QStringLiteral("Photos/JPEG/4096.JPEG"),
                                     QStringLiteral("Photos/JPEG/6144.JPEG")}));
    pApp.m_pResultsWindow->hide();
    first.hide();
}

// A disk of random bytes with a photo in it holds no file system: its tile
// and Create Image name none, and the deep scan's carved photo is not
// labelled HFS+ in the File List.
TEST_F(ScanFlow, ADiskOfRandomBytesIsNotCalledHfsPlus)
{
    pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    pApp.m_nEdition = 32;
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("random"));
    const QString photo = tree.Path(QStringLiteral("p.jpg"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-seed"), QStringLiteral("1"), QStringLiteral("-size"),
                                                            QStringLiteral("160x120"), QStringLiteral("plasma:fractal"),
                                                            QStringLiteral("-quality"), QStringLiteral("85"), photo}),
              0);
    QFile jpeg(photo);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    QByteArray bytes(4 << 20, '\0');
    QRandomGenerator(58).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    bytes.replace(2048 * 512, static_cast<int>(jpeg.size()), jpeg.readAll());
    {
        QFile disk(folder + QStringLiteral("/random.img"));
        ASSERT_TRUE(disk.open(QIODevice::WriteOnly) && disk.write(bytes) == bytes.size());
    }
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();

    MainWindow first;
    first.show();
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_TRUE(page && page->isVisible());
    ASSERT_EQ(page->m_listDriveTiles.size(), 2);
    CustomDriveWidget* tile = page->m_listDriveTiles.first();
    EXPECT_EQ(tile->m_pNameBox->text(), QStringLiteral("disk0"));
    EXPECT_FALSE(tile->toolTip().contains(QStringLiteral("HFS"))) << tile->toolTip().toStdString();
    QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
    page->m_pDeepScanSwitch->setValue(100);
    page->OnSetSliderImage();
    QTest::mouseClick(page->m_pScanButton, Qt::LeftButton);
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_TRUE(results && results->isVisible());
    ASSERT_TRUE(WaitForScanEnd(120000));
    CompletionDialog()->close();
    QTest::mouseClick(results->m_btnFileList, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems; }, 10000));
    Shot(QStringLiteral("hW-random-disk-file-list"));
    QStringList texts;
    for (QTreeWidget* view : {results->m_treeLeft, results->m_treeRight}) {
        for (int row = 0; row < view->topLevelItemCount(); ++row)
            texts += TreeTexts(view->topLevelItem(row));
    }
    EXPECT_FALSE(texts.filter(QStringLiteral("JPEG")).isEmpty()) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("(HFS+)")).isEmpty()) << texts.join('|').toStdString();

    // In the Classic List the "Raw Data" folder the deep scan made carries
    // no date, not the first day of 1904.
    QTest::mouseClick(results->m_btnClassicList, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems; }, 10000));
    ASSERT_GT(results->m_treeLeft->topLevelItemCount(), 0);
    QTreeWidgetItem* volumeRow = results->m_treeLeft->topLevelItem(0);
    QTest::mouseClick(results->m_treeLeft->viewport(), Qt::LeftButton, Qt::NoModifier,
                      results->m_treeLeft->visualItemRect(volumeRow).center());
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems; }, 10000));
    QTreeWidgetItem* rawData = nullptr;
    for (int row = 0; row < results->m_treeRight->topLevelItemCount(); ++row) {
        if (results->m_treeRight->topLevelItem(row)->text(RightColumn::Name) == QLatin1String("Raw Data"))
            rawData = results->m_treeRight->topLevelItem(row);
    }
    ASSERT_NE(rawData, nullptr);
    Shot(QStringLiteral("hW-random-disk-raw-data"));
    for (int column : {RightColumn::Created, RightColumn::Modified})
        EXPECT_FALSE(rawData->text(column).contains(QStringLiteral("1904"))) << rawData->text(column).toStdString();
    BackWithoutSavingTheScan(results);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));

    CreateImage create;
    create.OnInitRange();
    create.show();
    create.ShowDriveList();
    ASSERT_EQ(create.m_pDriveTree->topLevelItemCount(), 1);
    ASSERT_EQ(create.m_pDriveTree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(create.m_pDriveTree->topLevelItem(0)->child(0)->text(2), QString());
    create.hide();
    page->hide();
    first.hide();
}

// The empty Deleted List offers a deep scan; once it has run, its results
// show in the Classic List without the Deleted List's notice over them.
TEST_F(ScanFlow, TheDeletedListNoticeGoesWithTheDeepScanItStarts)
{
    pApp.m_nEdition = 16;
    MainWindow first;
    first.show();
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_TRUE(ScanTile(page, "CAMERA"));
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_TRUE(WaitForScanEnd(60000));
    CompletionDialog()->close();
    // The filter's progress closes by itself; then comes the question.
    bool offered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* question = qobject_cast<DeepScanInfoDlg*>(QApplication::activeModalWidget())) {
            answer.stop();
            offered = true;
            Shot(QStringLiteral("hW-deleted-list-offers-deep-scan"));
            QTest::mouseClick(question->YesButton, Qt::LeftButton);
        }
    });
    answer.start(50);
    QTest::mouseClick(results->m_btnDeletedList, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&offered] { return offered; }, 10000));
    ASSERT_TRUE(WaitFor([] { return pApp.m_bDeepScan == 1; }, 10000));
    ASSERT_TRUE(WaitForScanEnd(120000));
    CompletionDialog()->close();
    QApplication::processEvents();
    Shot(QStringLiteral("hW-classic-list-after-deep-scan"));
    EXPECT_TRUE(results->m_btnClassicList->isChecked());
    EXPECT_FALSE(results->m_lblLeftTreeOverlay->isVisible());
    EXPECT_FALSE(results->m_lblNoDeletedData->isVisible());
    EXPECT_GT(results->m_treeLeft->topLevelItemCount(), 0);
    BackWithoutSavingTheScan(results);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    page->hide();
    first.hide();
}

// A folder's files are listed, and a folder's mark spread to what it holds,
// between events, found entries held meanwhile: what would free or rebuild
// them is refused until the work has ended (Deep Scan, a side window that
// scans or loads anew, the right-click Recover), and so is a click on the box
// of a row listed so far.
// The listing ends whole, the marks as the person left them.
TEST_F(ScanFlow, ActionsDuringAListingOrAMarkingLeaveTheEntriesBe)
{
    pApp.m_nEdition = 16;
    MainWindow first;
    first.show();
    first.m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    ASSERT_TRUE(ScanTile(page, "FILES"));
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_TRUE(WaitForScanEnd(60000));
    CompletionDialog()->close();
    QTreeWidgetItem* root = results->m_treeLeft->topLevelItem(0);
    QTreeWidgetItem* other = Row(results->m_treeLeft, LeftColumn::Name, QStringLiteral("2019"));
    ASSERT_TRUE(root);
    ASSERT_TRUE(other);
    const auto listing = [results] {
        QStringList rows;
        for (int i = 0; i < results->m_treeRight->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = results->m_treeRight->topLevelItem(i);
            rows << row->text(RightColumn::Name) + QLatin1Char(' ') + QString::number(row->checkState(0));
        }
        return rows;
    };
    const auto settled = [] {
        return WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bMarkingChildren; }, 10000);
    };
    const auto list = [&](QTreeWidgetItem* folder) {
        ClickText(results->m_treeLeft, folder);
        return settled();
    };
    QTreeWidgetItem* documents = Row(results->m_treeLeft, LeftColumn::Name, QStringLiteral("Documents"));
    ASSERT_TRUE(documents);
    const auto markDocuments = [&] {
        ClickCheckBox(results->m_treeLeft, documents);
        return settled();
    };
    ASSERT_TRUE(list(other));
    ASSERT_TRUE(list(root));
    const QStringList whole = listing();
    ASSERT_GE(whole.size(), 3);
    const unsigned long long marked = pApp.m_nMarkedFiles;
    ASSERT_GT(marked, 0u);
    ASSERT_TRUE(results->DeepScanButton->isEnabled());
    const auto loadScanShown = [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<LoadScanWindow*>(top) && top->isVisible())
                return true;
        return false;
    };

    const struct
    {
        const char* what;
        std::function<void()> act;
        bool onListedRow;
    } actions[] = {
        {"Deep Scan", [results] { results->DeepScanButton->click(); }, false},
        {"Load Scan", [results] { results->m_actLoadScan->trigger(); }, false},
        {"box of a listed row",
         [results] { ClickCheckBox(results->m_treeRight, results->m_treeRight->topLevelItem(0)); }, true},
        // The first row chosen, then its menu's "Recover...".
        {"right-click Recover",
         [results] {
             QTreeWidgetItem* row = results->m_treeRight->topLevelItem(0);
             ClickText(results->m_treeRight, row);
             ASSERT_TRUE(row->isSelected());
             QTimer::singleShot(0, [] {
                 if (QWidget* menu = QApplication::activePopupWidget()) {
                     QTest::keyClick(menu, Qt::Key_Down);
                     QTest::keyClick(menu, Qt::Key_Return);
                 }
             });
             const QPoint at = results->m_treeRight->visualItemRect(row).center();
             QContextMenuEvent menu(QContextMenuEvent::Mouse, at, results->m_treeRight->viewport()->mapToGlobal(at));
             QApplication::sendEvent(results->m_treeRight->viewport(), &menu);
         },
         false},
    };
    // The work that yields, started with the root listed and everything
    // marked; after it they are so again.
    const struct
    {
        const char* what;
        std::function<bool()> busy;
        std::function<bool()> start;
        std::function<bool()> after;
    } works[] = {
        {"listing", [results] { return pApp.m_bShowingItems && results->m_treeRight->topLevelItemCount() > 0; },
         [&] { return list(other) && list(root); }, [] { return true; }},
        {"marking", [] { return pApp.m_bMarkingChildren != 0; }, markDocuments,
         [&] { return markDocuments() && list(other) && list(root); }},
    };
    for (const auto& work : works) {
        for (const auto& action : actions) {
            if (action.onListedRow && work.what != works[0].what)
                continue;
            SCOPED_TRACE(std::string(work.what) + ": " + action.what);
            bool acted = false;
            const DialogCatcher questions;
            QTimer presser;
            QObject::connect(&presser, &QTimer::timeout, [&] {
                if (!acted && work.busy()) {
                    acted = true;
                    action.act();
                }
            });
            presser.start(0);
            ASSERT_TRUE(work.start());
            presser.stop();
            EXPECT_TRUE(acted);
            EXPECT_EQ(pApp.m_bDeepScan, 0);
            EXPECT_FALSE(pApp.m_bThreadBusy);
            EXPECT_TRUE(results->isVisible());
            EXPECT_FALSE(loadScanShown());
            EXPECT_EQ(questions.m_shown, QStringList());
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<LoadScanWindow*>(top))
                    top->close();
            results->show();
            ASSERT_TRUE(work.after());
            EXPECT_EQ(listing(), whole);
            EXPECT_EQ(pApp.m_nMarkedFiles, marked);
        }
    }
    BackWithoutSavingTheScan(results);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    page->hide();
    first.hide();
}

// The whole-disk page's close button asks first, as the other main pages do:
// No and a question closed without an answer keep the page; with the
// laboratory offer on, Yes leads to it and only its Close ends the program.
TEST(WholeDiskPage, AsksBeforeItCloses)
{
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    pApp.m_nEdition = 32;
    ScanPhysicalDisk page;
    page.show();
    QString asked;
    struct Step
    {
        const char* button;   // the answer; empty: the dialog is closed unanswered
        bool consultation;    // LabConsultation in the property list
        const char* offer;    // the answer to the laboratory offer, when it comes
        bool stays;
    };
    const Step steps[] = {{"NoButton", false, "", true},
                          {"", false, "", true},
                          {"YesButton", true, "", true},
                          {"YesButton", true, "CloseButton", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.button) + "/" + step.offer);
        {
            QSettings plist(pApp.m_strAppPlistPath, PlistFormat());
            plist.setValue(QStringLiteral("LabConsultation"), step.consultation);
        }
        asked.clear();
        bool offered = false;
        AnswerNextModal([&](QDialog* question) {
            for (const QTextEdit* edit : question->findChildren<QTextEdit*>())
                asked += edit->toPlainText();
            if (&step == steps)
                Shot(QStringLiteral("hW-whole-disk-close-question"));
            if (step.consultation && *step.button) {
                AnswerNextModal([&](QDialog* offer) {
                    offered = qobject_cast<LabConsultDlg*>(offer) != nullptr;
                    if (auto* close = *step.offer ? offer->findChild<QPushButton*>(QLatin1String(step.offer)) : nullptr)
                        close->click();
                    else
                        offer->reject();
                });
            }
            if (auto* button = *step.button ? question->findChild<QPushButton*>(QLatin1String(step.button)) : nullptr)
                button->click();
            else
                question->reject();
        });
        QTest::mouseClick(page.m_pCloseButton, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(asked.contains(QStringLiteral("Do you want to close Zuderaz Photo Recovery?"))) << asked.toStdString();
        EXPECT_EQ(offered, step.consultation);
        EXPECT_EQ(page.isVisible(), step.stays);
    }
}

// A disk attached while the results window is shown is not taken into the
// drive list then (the results hold it), but reaches the drive page as soon
// as the person goes back to it.
TEST(ScanFlowDriveChange, ADiskAttachedDuringTheResultsIsListedAfterBack)
{
    WidgetTestState state;
    TestTree tree;
    const QString folder = tree.MakeDiskFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The folder's volumes are empty; a scan that finds nothing ends its
    // session at once, so the one scanned here holds a file.
    const QString filled = folder + QStringLiteral("/f-filled.img");
    const QString note = tree.Write(QStringLiteral("note.txt"), "a note\n");
    ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QStringLiteral("8M"), filled}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"), {QStringLiteral("-F"), QStringLiteral("16"), QStringLiteral("-n"),
                                                           QStringLiteral("FILLED"), QStringLiteral("-s"), QStringLiteral("1"), filled}),
              0);
    qputenv("MTOOLS_SKIP_CHECK", "1");
    ASSERT_EQ(QProcess::execute(QStringLiteral("mcopy"), {QStringLiteral("-i"), filled, note, QStringLiteral("::")}), 0);
    DiskFacts::SetImageFolder(folder);
    QThreadDevicesLoad::SetStartDelay(0);
    pApp.m_strAppPlistPath = tree.Path(QStringLiteral("App.plist"));
    pApp.m_nEdition = 16;
    auto* splash = new QWaitClass(nullptr);
    splash->show();
    ASSERT_TRUE(WaitFor([] { return pApp.m_pFirstDriveListWindow != nullptr; }, 30000));
    DriveListWindow* page = pApp.m_pFirstDriveListWindow;
    // The watcher's first reports may start more than one build; let them end.
    WaitFor([] { return false; }, 1500);
    const int tiles = page->m_listDriveTiles.size();

    ASSERT_TRUE(ScanTile(page, "FILLED"));
    ASSERT_TRUE(WaitForScanEnd(60000));
    CompletionDialog()->close();
    const unsigned long long before = DriveListGeneration();
    const QString staged = tree.Path(QStringLiteral("added.img"));
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/c-plain.img"), staged));
    ASSERT_TRUE(QFile::rename(staged, folder + QStringLiteral("/e-added.img")));
    WaitFor([] { return false; }, 2500);
    EXPECT_EQ(DriveListGeneration(), before);

    BackWithoutSavingTheScan(pApp.m_pResultsWindow);
    ASSERT_TRUE(WaitFor([page] { return page->isVisible(); }, 5000));
    EXPECT_TRUE(WaitFor([page, tiles] { return page->m_listDriveTiles.size() == tiles + 1; }, 15000))
        << page->m_listDriveTiles.size() << " tiles, " << tiles << " before";
    Shot(QStringLiteral("hW-drive-page-after-back"));
    page->hide();
    delete page;
    delete splash;
    DiskFacts::SetImageFolder(QString());
}

// Checked by hand on this machine's own disks: a loop device holding a FAT32
// volume made on the whole device, named by its label in SUITE_LOOP_CARD.
TEST(ScanFlowByHand, WholeDeviceCardOnTheMachinesDisks)
{
    const QString label = qEnvironmentVariable("SUITE_LOOP_CARD");
    if (label.isEmpty())
        GTEST_SKIP() << "set SUITE_LOOP_CARD to the label of a whole-device FAT32 loop device";
    WidgetTestState state;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    pApp.m_nEdition = 16;
    DiskFacts::SetImageFolder(QString());
    BuildDriveList();
    DriveListWindow page;
    page.show();
    Shot(QStringLiteral("9-loop-device-drive-page"));
    ASSERT_TRUE(ScanTile(&page, label.toLatin1().constData()));
    ASSERT_TRUE(WaitForScanEnd(60000));
    Shot(QStringLiteral("10-loop-device-results"));
    CompletionDialog()->close();
    QStringList paths;
    for (const FoundItem& item : FoundItems())
        paths << item.path + (item.deleted ? QStringLiteral(" (deleted)") : QString());
    std::printf("found on %s:\n%s\n", qPrintable(label), qPrintable(paths.join(QLatin1Char('\n'))));
    EXPECT_FALSE(paths.isEmpty());
    pApp.m_pResultsWindow->hide();
}
