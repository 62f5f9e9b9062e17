#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DiskWatcher.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/DriveLoaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/SlidingPages.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestLoopDisks.h"
#include "tests/support/TestTree.h"
#include "tests/recovery/pages/DriveTileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMutexLocker>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

class DrivePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        // The page "Select What To Recover" comes first: the drive page then
        // makes none of the shared windows.
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
        pApp.m_nEdition = 16;
        UseDiskFolder();
    }
    void TearDown() override
    {
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_bCDMode = 0;
        pApp.m_bDriveListRefreshing = 0;
        DiskFacts::SetImageFolder(QString());
    }

    static CustomDriveWidget* Tile(DriveListWindow& page, const QString& id)
    {
        for (CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles)) {
            if (tile->GetCustomDriveID() == id)
                return tile;
        }
        return nullptr;
    }

    WidgetTestState m_state;
};

// The disks of the image folder served from a folder of links to them, where
// a test puts disks in and takes them out; the folder.
QString ServeLinkedDisks(TestTree& tree)
{
    const QString folder = tree.MakeDir(QStringLiteral("machine"));
    for (const QFileInfo& disk : QDir(DiskFolder()).entryInfoList(QDir::Files))
        EXPECT_TRUE(QFile::link(disk.absoluteFilePath(), folder + QLatin1Char('/') + disk.fileName()));
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    return folder;
}

} // namespace

TEST_F(DrivePage, EveryListedVolumeIsATileThreeToAPageWithTheSpecialTileLast)
{
    DriveListWindow page;
    QStringList expected;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != 0 && !record->bHidden && !record->bSystemArea)
            expected << QString::number(record->dwId);
    }
    QStringList ids;
    for (const CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles))
        ids << tile->GetCustomDriveID();
    ASSERT_FALSE(ids.isEmpty());
    EXPECT_EQ(ids.takeLast(), QStringLiteral("10000"));
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(page.m_pSlidingStack->count(), (page.m_listDriveTiles.size() + 2) / 3);
    EXPECT_FALSE(page.m_pNextArrow->isHidden());
    EXPECT_TRUE(page.m_pBackArrow->isHidden());

    // Every file system of the image folder has its volume, the ones whose
    // engine is not in the program yet too; the camera card without a
    // partition table is a volume with its label, file system and size.
    const struct
    {
        const char* name;
        const char* fileSystem;
    } volumes[] = {{"ALPHA", "FAT"},   {"LOGICONE", "FAT"}, {"LOGICTWO", "FAT32"}, {"GAMMA", "FAT32"},
                   {"PLAIN", "FAT"},   {"FILES", "FAT"},  {"WINDOWS", "NTFS"},   {"EXCARD", "ExFAT"},
                   {"CAMERA", "FAT32"}};
    for (const auto& volume : volumes) {
        SCOPED_TRACE(volume.name);
        const tagDriveInfo* record = VolumeNamed(QLatin1String(volume.name));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(Latin1Text(record->szFileSystemName, 16).startsWith(QLatin1String(volume.fileSystem)));
        CustomDriveWidget* tile = Tile(page, QString::number(record->dwId));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->m_pNameBox->text(), QLatin1String(volume.name));
        EXPECT_TRUE(tile->toolTip().contains(Latin1Text(record->szFileSystemName, 16)));
    }
    const tagDriveInfo* camera = VolumeNamed(QStringLiteral("CAMERA"));
    EXPECT_EQ(Latin1Text(camera->szSizeText, 32).simplified(), QStringLiteral("36 MB"));
}

TEST_F(DrivePage, SelectionFollowsTheClickedTileAndTurnsDeepScanOff)
{
    DriveListWindow page;
    tagDriveInfo* files = VolumeNamed(QStringLiteral("FILES"));
    tagDriveInfo* camera = VolumeNamed(QStringLiteral("CAMERA"));
    ASSERT_TRUE(files && camera);
    CustomDriveWidget* filesTile = Tile(page, QString::number(files->dwId));
    CustomDriveWidget* cameraTile = Tile(page, QString::number(camera->dwId));
    CustomDriveWidget* special = Tile(page, QStringLiteral("10000"));

    filesTile->m_pDriveButton->click();
    EXPECT_EQ(pApp.m_pCurrentDrive, files);
    EXPECT_EQ(page.m_strSelectedDriveId, QString::number(files->dwId));
    EXPECT_EQ(page.m_pScanButton->text(), QStringLiteral("Scan"));
    EXPECT_TRUE(filesTile->m_pDriveButton->isChecked());
    EXPECT_FALSE(filesTile->m_pInfoButton->isHidden());
    EXPECT_FALSE(page.m_pDeepScanFrame->isHidden());
    EXPECT_TRUE(page.m_pCantFindVolumeButton->isHidden());

    // Deep Scan on, then another tile: off again, and only one tile checked.
    page.m_pDeepScanSwitch->setValue(100);
    page.OnSetSliderImage();
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 1);
    cameraTile->m_pDriveButton->click();
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 0);
    EXPECT_EQ(pApp.m_pCurrentDrive, camera);
    EXPECT_FALSE(filesTile->m_pDriveButton->isChecked());
    EXPECT_TRUE(filesTile->m_pInfoButton->isHidden());

    // The special tile leaves the drive record alone and says Next.
    special->m_pDriveButton->click();
    EXPECT_EQ(page.m_pScanButton->text(), QStringLiteral("Next"));
    EXPECT_EQ(pApp.m_pCurrentDrive, camera);
    EXPECT_TRUE(page.m_pDeepScanFrame->isHidden());
    EXPECT_FALSE(page.m_pCantFindVolumeButton->isHidden());
    EXPECT_TRUE(special->m_pInfoButton->isHidden());

    // A click while the list is rebuilt is shown and kept for the rebuilt
    // list; the records are not read meanwhile, and the special tile's
    // choice does not stay behind it.
    pApp.m_bDriveListRefreshing = 1;
    filesTile->m_pDriveButton->click();
    EXPECT_TRUE(filesTile->m_pDriveButton->isChecked());
    EXPECT_FALSE(special->m_pDriveButton->isChecked());
    EXPECT_EQ(page.m_strSelectedDriveId, QString::number(files->dwId));
    pApp.m_bDriveListRefreshing = 0;

    // Nothing chosen: Scan asks for a location.
    page.OnNoSelection();
    EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
    QString message;
    CatchNextMessage(&message);
    page.OnScan();
    EXPECT_TRUE(message.contains(QStringLiteral("Choose the location before clicking the 'Scan' button.")));
}

TEST_F(DrivePage, OpticalTilesHaveTheirOwnIdsAndAreFoundByDriveAndSize)
{
    // An optical drive whose number equals a listed volume's id.
    const tagDriveInfo* camera = VolumeNamed(QStringLiteral("CAMERA"));
    CCDInfo* saved = pApp.m_pCDInfo;
    auto* info = new CCDInfo;
    auto* drive = static_cast<_CD_DRIVE_RECORD*>(std::calloc(1, sizeof(_CD_DRIVE_RECORD)));
    drive->bDriveId = static_cast<uint8_t>(camera->dwId);
    drive->llDiscSize = 700LL * 1024 * 1024;
    std::strcpy(drive->szVolumeName, "HOLIDAY");
    std::strcpy(drive->szMediaType, "CD-ROM");
    auto* session = static_cast<_CD_SESSION_INFO*>(std::calloc(1, sizeof(_CD_SESSION_INFO)));
    std::strcpy(session->szFileSystemName, "UDF");
    drive->pSessions = session;
    info->m_pDriveHead = drive;
    pApp.m_pCDInfo = info;
    {
        DriveListWindow page;
        const QString id = DriveListWindow::OpticalTileId(drive->bDriveId);
        CustomDriveWidget* disc = Tile(page, id);
        ASSERT_NE(disc, nullptr);
        EXPECT_EQ(disc->m_pNameBox->text(), QStringLiteral("HOLIDAY\n700 MB UDF"));
        EXPECT_EQ(page.m_listDriveTiles.indexOf(disc), page.m_listDriveTiles.size() - 2);
        pApp.m_pCurrentDrive = nullptr;
        disc->m_pDriveButton->click();
        EXPECT_EQ(pApp.m_bCDMode, 1);
        EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
        EXPECT_EQ(info->m_pSelectedDrive, drive);
        EXPECT_TRUE(disc->m_pDriveButton->isChecked());
        // The volume tile with the same number is still the volume.
        Tile(page, QString::number(camera->dwId))->m_pDriveButton->click();
        EXPECT_EQ(pApp.m_bCDMode, 0);
        EXPECT_EQ(pApp.m_pCurrentDrive, camera);
    }
    pApp.m_pCDInfo = saved;
    delete info;
}

// Two sticks formatted alike carry one name; their tiles tell them apart by
// device and size.
TEST_F(DrivePage, VolumesOfOneNameShowTheirDeviceAndSize)
{
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("sticks"));
    const struct
    {
        const char* file;
        int megabytes;
    } sticks[] = {{"a.img", 8}, {"b.img", 12}, {"c.img", 9}};
    for (const auto& stick : sticks) {
        const QString image = folder + QLatin1Char('/') + QLatin1String(stick.file);
        {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(stick.megabytes) << 20));
        }
        const QString label = &stick == &sticks[2] ? QStringLiteral("OTHER") : QStringLiteral("UNTITLED");
        ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), label, image}), 0);
    }
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    DriveListWindow page;
    page.show();
    Shot(QStringLiteral("hW-drive-page-same-names"));
    QStringList names;
    for (const CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles))
        names << tile->m_pNameBox->text();
    EXPECT_TRUE(names.contains(QStringLiteral("UNTITLED (disk0, 8 MB)"))) << names.join('|').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("UNTITLED (disk1, 12 MB)"))) << names.join('|').toStdString();
    // A name of its own stays as it is.
    EXPECT_TRUE(names.contains(QStringLiteral("OTHER"))) << names.join('|').toStdString();
}

// A stick put in or taken out elsewhere on the machine rebuilds the list;
// the volume chosen on the second page stays chosen there, and Scan scans it.
TEST_F(DrivePage, AReloadKeepsTheChosenVolumeAndItsPage)
{
    TestTree tree;
    const QString folder = ServeLinkedDisks(tree);
    DriveListWindow page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    const QString chosenName = QStringLiteral("FILES");
    const int index = page.m_listDriveTiles.indexOf(Tile(page, QString::number(VolumeNamed(chosenName)->dwId)));
    ASSERT_GE(index, 3) << "the volume is on a later page";
    for (int step = 0; step < index / 3; ++step) {
        QTest::mouseClick(page.m_pNextArrow, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&page, step] { return page.m_pSlidingStack->currentIndex() == step + 1; }, 5000));
    }
    QTest::mouseClick(page.m_listDriveTiles.at(index)->m_pDriveButton, Qt::LeftButton);
    ASSERT_EQ(pApp.m_pCurrentDrive, VolumeNamed(chosenName));

    const auto reload = [&page] {
        page.m_DriveRefreshThread.start();
        return WaitFor([&page] { return !page.m_DriveRefreshThread.isRunning() && !pApp.m_bDriveListRefreshing; },
                       30000);
    };
    const QString stick = folder + QStringLiteral("/z-stick.img");
    {
        QFile file(stick);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(8) << 20));
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("STICK"), stick}), 0);
    for (const char* change : {"stick put in", "stick taken out"}) {
        SCOPED_TRACE(change);
        ASSERT_TRUE(reload());
        Shot(QStringLiteral("hW-drive-page-kept-choice"));
        tagDriveInfo* chosen = VolumeNamed(chosenName);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(VolumeNamed(QStringLiteral("STICK")) != nullptr, QFile::exists(stick));
        EXPECT_EQ(pApp.m_pCurrentDrive, chosen);
        EXPECT_EQ(page.m_strSelectedDriveId, QString::number(chosen->dwId));
        CustomDriveWidget* tile = Tile(page, QString::number(chosen->dwId));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(tile->m_pDriveButton->isChecked());
        EXPECT_FALSE(tile->m_pInfoButton->isHidden());
        EXPECT_EQ(page.m_pSlidingStack->currentIndex(), page.m_listDriveTiles.indexOf(tile) / 3);
        EXPECT_FALSE(page.m_pDeepScanFrame->isHidden());
        EXPECT_EQ(page.m_pScanButton->text(), QStringLiteral("Scan"));
        EXPECT_TRUE(page.m_pScanButton->isEnabled());
        QFile::remove(stick);
    }

    // The "Can't Find Volume" tile stays chosen as well.
    QTest::mouseClick(Tile(page, QStringLiteral("10000"))->m_pDriveButton, Qt::LeftButton);
    ASSERT_TRUE(reload());
    EXPECT_EQ(page.m_strSelectedDriveId, QStringLiteral("10000"));
    EXPECT_TRUE(Tile(page, QStringLiteral("10000"))->m_pDriveButton->isChecked());
    EXPECT_EQ(page.m_pScanButton->text(), QStringLiteral("Next"));
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}

// Disks holding one HFS or HFS+ volume over the whole device, not mounted:
// each tile and its information show the volume's own name.
TEST_F(DrivePage, HfsVolumesShowTheirOwnNames)
{
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("mac"));
    const QString classic = folder + QStringLiteral("/a-classic.img");
    const QString plus = folder + QStringLiteral("/b-plus.img");
    for (const QString& image : {classic, plus}) {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(8) << 20));
    }
    ASSERT_EQ(QProcess::execute(QStringLiteral("hformat"), {QStringLiteral("-l"), QStringLiteral("CLASSIC"), classic}), 0);
    ASSERT_EQ(QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/hfsplus_writer.py"),
                                {plus, QStringLiteral("4096")}),
              0);
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    DriveListWindow page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Shot(QStringLiteral("hW-drive-page-hfs-names"));
    QStringList names;
    for (const CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles))
        names << tile->m_pNameBox->text();
    // The writer names its volume "Sweep".
    for (const QString& name : {QStringLiteral("CLASSIC"), QStringLiteral("Sweep")}) {
        SCOPED_TRACE(name.toStdString());
        const int index = names.indexOf(name);
        ASSERT_GE(index, 0) << names.join('|').toStdString();
        CustomDriveWidget* tile = page.m_listDriveTiles.at(index);
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        QString information;
        CatchNextMessage(&information);
        QTest::mouseClick(tile->m_pInfoButton, Qt::LeftButton);
        EXPECT_TRUE(information.contains(QStringLiteral("Volume Name : ") + name)) << information.toStdString();
    }
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}

namespace {

// A file of `megabytes` formatted by an outside tool over its whole length.
void FormatWhole(const QString& image, int megabytes, const QString& tool, const QStringList& arguments)
{
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(megabytes) << 20));
    }
    QProcess run;
    run.start(tool, QStringList(arguments) << image);
    ASSERT_TRUE(run.waitForFinished(60000));
    ASSERT_EQ(run.exitCode(), 0) << tool.toStdString() << run.readAllStandardError().toStdString();
}

// The label blkid reads from a whole-device volume.
QString BlkidLabel(const QString& image)
{
    QProcess blkid;
    blkid.start(QStringLiteral("blkid"), {QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("value"),
                                          QStringLiteral("-s"), QStringLiteral("LABEL"), image});
    blkid.waitForFinished(30000);
    return QString::fromUtf8(blkid.readAllStandardOutput()).trimmed();
}

} // namespace

// Volumes over the whole device carry their labels on the drive page, and a
// chosen one gives the results its root by the same name.
TEST_F(DrivePage, WholeDeviceVolumesShowTheLabelTheyCarry)
{
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("labelled"));
    const struct
    {
        const char* file;
        const char* label;
        const char* tool;
        QStringList options;
    } volumes[] = {
        {"a-fat.img", "FATDATA", "mkfs.fat", {QStringLiteral("-n"), QStringLiteral("FATDATA")}},
        {"b-exfat.img", "EXDATA", "mkfs.exfat", {QStringLiteral("-L"), QStringLiteral("EXDATA")}},
        {"c-exfat.img", "Fotos 2026", "mkfs.exfat", {QStringLiteral("-L"), QStringLiteral("Fotos 2026")}},
        {"d-ntfs.img", "NTDATA", "mkntfs", {QStringLiteral("-F"), QStringLiteral("-Q"), QStringLiteral("-q"),
                                             QStringLiteral("-L"), QStringLiteral("NTDATA")}},
        {"e-hfs.img", "CLASSIC", "hformat", {QStringLiteral("-l"), QStringLiteral("CLASSIC")}},
        // The writer names its HFS+ volume "Sweep".
        {"f-hfsplus.img", "Sweep", SUITE_SOURCE_DIR "/tests/fixtures/hfsplus_writer.py", {}},
        {"g-exfat-nolabel.img", "Untitled-ExFAT", "mkfs.exfat", {}},
    };
    for (const auto& volume : volumes) {
        const QString image = folder + QLatin1Char('/') + QLatin1String(volume.file);
        if (QLatin1String(volume.file) == QLatin1String("f-hfsplus.img")) {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(qint64(8) << 20));
            file.close();
            ASSERT_EQ(QProcess::execute(QString::fromLatin1(volume.tool), {image, QStringLiteral("4096")}), 0);
        } else {
            FormatWhole(image, 8, QString::fromLatin1(volume.tool), volume.options);
        }
    }
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    DriveListWindow page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    Shot(QStringLiteral("hW-drive-page-labels"));
    const QStringList names = TileNames(page);
    for (const auto& volume : volumes) {
        SCOPED_TRACE(volume.file);
        const QString label = QString::fromUtf8(volume.label);
        const QString outside = BlkidLabel(folder + QLatin1Char('/') + QLatin1String(volume.file));
        if (QLatin1String(volume.file) != QLatin1String("g-exfat-nolabel.img"))
            EXPECT_EQ(outside, label) << "blkid";
        else
            EXPECT_TRUE(outside.isEmpty());
        const int index = names.indexOf(label);
        ASSERT_GE(index, 0) << names.join('|').toStdString();
        CustomDriveWidget* tile = page.m_listDriveTiles.at(index);
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        const tagDriveInfo* chosen = pApp.m_pCurrentDrive;
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(QString::number(chosen->dwId), tile->GetCustomDriveID());
        // The results' root is named by the chosen record's display name.
        EXPECT_EQ(Utf16Text(chosen->wszDisplayName, chosen->dwNameLength, 128), label);
    }
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}

// Sticks put in one after another: a tile keeps its name and its place while
// its stick stays, and a new stick's tile comes after the known ones, even
// when its file sorts first.
TEST_F(DrivePage, AttachedDisksKeepTheirNamesAndNewOnesGoLast)
{
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("attached"));
    FormatWhole(folder + QStringLiteral("/m-stick.img"), 8, QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), QStringLiteral("EXDATA")});
    DiskFacts::SetImageFolder(folder);
    BuildDriveList();
    DriveListWindow page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const auto reload = [&page] {
        page.m_DriveRefreshThread.start();
        return WaitFor([&page] { return !page.m_DriveRefreshThread.isRunning() && !pApp.m_bDriveListRefreshing; },
                       30000);
    };
    const QString special = TileNames(page).last();
    EXPECT_EQ(TileNames(page), QStringList({QStringLiteral("EXDATA"), special}));

    struct Step
    {
        const char* what;
        std::function<void()> change;
        QStringList tiles; // before the special tile
    };
    const Step steps[] = {
        {"a second EXDATA stick whose file sorts first",
         [&] { FormatWhole(folder + QStringLiteral("/a-stick.img"), 12, QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), QStringLiteral("EXDATA")}); },
         {QStringLiteral("EXDATA (disk0, 8 MB)"), QStringLiteral("EXDATA (disk1, 12 MB)")}},
        {"a third EXDATA stick, sorting first again",
         [&] { FormatWhole(folder + QStringLiteral("/0-stick.img"), 9, QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), QStringLiteral("EXDATA")}); },
         {QStringLiteral("EXDATA (disk0, 8 MB)"), QStringLiteral("EXDATA (disk1, 12 MB)"), QStringLiteral("EXDATA (disk2, 9 MB)")}},
        {"the first stick taken out",
         [&] { QFile::remove(folder + QStringLiteral("/m-stick.img")); },
         {QStringLiteral("EXDATA (disk1, 12 MB)"), QStringLiteral("EXDATA (disk2, 9 MB)")}},
        {"a FAT stick put in",
         [&] { FormatWhole(folder + QStringLiteral("/b-card.img"), 8, QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("CARD")}); },
         {QStringLiteral("EXDATA (disk1, 12 MB)"), QStringLiteral("EXDATA (disk2, 9 MB)"), QStringLiteral("CARD")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_TRUE(reload());
        const QStringList expected = QStringList(step.tiles) << special;
        WaitFor([&] { return TileNames(page) == expected; }, 10000);
        Shot(QStringLiteral("hW-drive-page-attached"));
        EXPECT_EQ(TileNames(page), expected);
    }
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}

TEST(DrivePageSize, DiscSizesAreRoundedToTwoDecimals)
{
    const struct
    {
        long long bytes;
        const char* text;
    } cases[] = {{0, "0 KB"},
                 {-1, "0 KB"},
                 {2048, "2 KB"},
                 {1536, "1.5 KB"},
                 {64LL << 20, "64 MB"},
                 {500107862016LL, "465.76 GB"},
                 {3LL << 40, "3 TB"}};
    for (const auto& c : cases)
        EXPECT_EQ(DriveListWindow::GetSize(c.bytes), QLatin1String(c.text)) << c.bytes;
}

// The disks of the image folder attached as loop devices, as a person
// attaches images, show the same tiles as when served as image files: the
// system's facts of a loop device name its volumes as the image's own.
TEST_F(DrivePage, LoopDevicesShowTheTilesOfTheirImages)
{
    const auto tiles = [] {
        DriveListWindow page;
        QStringList shown;
        static const QRegularExpression diskName(QStringLiteral("disk\\d+"));
        for (const CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles)) {
            QString text = tile->m_pNameBox->text() + QStringLiteral(" | ") + tile->toolTip();
            shown << text.replace(diskName, QStringLiteral("disk#"));
        }
        return shown;
    };
    QStringList asImages = tiles();
    ASSERT_GT(asImages.size(), 5);

    TestLoopDisks loops;
    for (const QFileInfo& image : QDir(DiskFolder()).entryInfoList(QDir::Files, QDir::Name)) {
        if (loops.Attach(image.absoluteFilePath()).isEmpty())
            GTEST_SKIP() << "this machine lets no loop device be made";
    }
    BuildDriveList();
    // The tiles follow the devices' numbers, which depend on the loop devices
    // the machine already has: the same tiles, in whatever order.
    QStringList asLoopDevices = tiles();
    asLoopDevices.sort();
    asImages.sort();
    EXPECT_EQ(asLoopDevices, asImages) << asLoopDevices.join(QLatin1Char('\n')).toStdString() << "\n--\n"
                                       << asImages.join(QLatin1Char('\n')).toStdString();
}

namespace {

// The tile that shows `name`, its page brought into view by the arrows as a
// person does; null when no tile shows it.
CustomDriveWidget* ShownTile(DriveListWindow& page, const QString& name)
{
    const int index = TileNames(page).indexOf(name);
    if (index < 0)
        return nullptr;
    while (page.m_pSlidingStack->currentIndex() < index / 3) {
        const int before = page.m_pSlidingStack->currentIndex();
        // A quicker slide than the second a person watches.
        page.m_pSlidingStack->setSpeed(50);
        QTest::mouseClick(page.m_pNextArrow, Qt::LeftButton);
        if (!WaitFor([&page, before] { return page.m_pSlidingStack->currentIndex() > before; }, 5000))
            return nullptr;
    }
    return page.m_listDriveTiles.at(index);
}

// The changes are reported by the test, when it makes them, in place of the
// watcher the splash would start once it has faded in.
void StopTheWatcher(SplashHub& hub)
{
    for (QTimer* timer : hub.splash->findChildren<QTimer*>())
        timer->stop();
}

QString NodeOf(const tagDriveInfo& record)
{
    return Latin1Text(record.szVolumeIdentifier, sizeof record.szVolumeIdentifier);
}

} // namespace

// Disks put in and taken out between the click on a tile and Scan, while the
// page is shown (the program rebuilds the list) and while it was hidden
// behind a page that rebuilt the list itself: Scan reads the volume the
// person clicked, or, when its disk went away, refuses with a notice and
// starts nothing. A disk taken out before the chosen one renumbers every
// record after it, a disk put in adds a tile.
TEST_F(DrivePage, ScanReadsTheClickedVolumeWhileDisksComeAndGo)
{
    enum Change { PutIn, TakeOutEarlier, TakeOutChosen };
    const struct
    {
        const char* what;
        Change change;
        bool hidden;
    } cases[] = {
        {"a disk put in", PutIn, false},
        {"an earlier disk taken out", TakeOutEarlier, false},
        {"the chosen volume's disk taken out", TakeOutChosen, false},
        {"a disk put in while another page rebuilt the list", PutIn, true},
        {"an earlier disk taken out while another page rebuilt the list", TakeOutEarlier, true},
        {"the chosen volume's disk taken out while another page rebuilt the list", TakeOutChosen, true},
    };
    const QString chosenName = QStringLiteral("FILES");
    int scannedAsClicked = 0;
    int refused = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestTree tree;
        const QString folder = ServeLinkedDisks(tree);
        SplashHub hub;
        StopTheWatcher(hub);
        DriveListWindow page;
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The disk file of a volume, and of the first tile's volume (listed
        // before the chosen one).
        const auto fileOf = [&folder](const tagDriveInfo* volume) {
            for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::System))
                if (volume && VolumeServedFrom(file.symLinkTarget()) == volume)
                    return file.absoluteFilePath();
            return QString();
        };
        const QString chosenDisk = fileOf(VolumeNamed(chosenName));
        const QString earlierDisk = fileOf(VolumeNamed(TileNames(page).first()));
        ASSERT_FALSE(chosenDisk.isEmpty());
        ASSERT_FALSE(earlierDisk.isEmpty());
        ASSERT_NE(chosenDisk, earlierDisk);
        const QString added = folder + QStringLiteral("/0-added.img");
        const auto change = [&] {
            if (c.change == PutIn)
                FormatWhole(added, 8, QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("ADDED")});
            else
                QFile::remove(c.change == TakeOutChosen ? chosenDisk : earlierDisk);
        };
        if (c.hidden) {
            // The page is left for another page that holds the list (a disk
            // change then only waits), rebuilds it on its Back and shows
            // this page again.
            page.hide();
            pApp.m_bImagePageOpen = 1;
            change();
            QThreadLoad otherPage;
            otherPage.start();
            ASSERT_TRUE(otherPage.wait(30000));
            pApp.m_bImagePageOpen = 0;
            pApp.m_bDriveChangePending = 0;
            page.OnThisPage();
        }
        CustomDriveWidget* tile = ShownTile(page, chosenName);
        if (c.hidden && c.change == TakeOutChosen && !tile) {
            // The page came back with the tiles of the disks there are now.
            ++refused;
            continue;
        }
        ASSERT_NE(tile, nullptr) << TileNames(page).join(QLatin1Char(',')).toStdString();
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        if (!c.hidden) {
            change();
            // The watcher's report: the program rebuilds the list.
            const unsigned long long before = DriveListGeneration();
            OnDiskInserted(QStringLiteral("disk99"));
            ASSERT_TRUE(WaitFor([&] { return DriveListGeneration() > before && !pApp.m_bDriveListRefreshing; }, 30000));
        }
        EXPECT_EQ(TileNames(page).contains(QStringLiteral("ADDED")), c.change == PutIn);

        QString notice;
        if (c.change == TakeOutChosen) {
            AnswerNextModal([&notice](QDialog* dialog) {
                Shot(QStringLiteral("hW-drive-page-chosen-volume-gone"));
                for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                    notice += edit->toPlainText();
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    notice += label->text();
                dialog->done(QDialog::Rejected);
            });
        }
        QTest::mouseClick(page.m_pScanButton, Qt::LeftButton);
        ScanResults* results = pApp.m_pResultsWindow;
        if (c.change == TakeOutChosen) {
            ASSERT_TRUE(WaitFor([&notice] { return !notice.isEmpty(); }, 5000));
            EXPECT_TRUE(notice.contains(QStringLiteral("The chosen volume is no longer connected."))) << notice.toStdString();
            EXPECT_TRUE(page.isVisible()) << "a scan started";
            EXPECT_TRUE(!results || !results->isVisible());
            refused += notice.contains(QStringLiteral("no longer connected")) && page.isVisible() ? 1 : 0;
            continue;
        }
        ASSERT_NE(results, nullptr);
        ASSERT_TRUE(results->isVisible());
        const tagDriveInfo* clicked = VolumeNamed(chosenName);
        ASSERT_NE(clicked, nullptr);
        const tagDriveInfo* scanned = results->DriveRecord();
        ASSERT_NE(scanned, nullptr);
        EXPECT_EQ(NodeOf(*scanned), NodeOf(*clicked));
        EXPECT_EQ(Utf16Text(scanned->wszDisplayName, scanned->dwNameLength, 128), chosenName);
        scannedAsClicked += NodeOf(*scanned) == NodeOf(*clicked) ? 1 : 0;
        // The scan's end notice, whatever it found.
        DialogCatcher notices;
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && !pApp.m_bScanSessionOpen; }, 60000));
        delete results;
    }
    std::printf("[ figure ] scans of the clicked volume: %d of 4; gone volumes refused: %d of 2\n", scannedAsClicked,
                refused);
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}

// Disks taken out or replaced under the chosen tile before the program has
// rebuilt the list, and Scan clicked while the list is refreshed. Scan never
// reads a device that went or the one now under its name: it says that the
// chosen volume is no longer connected and the page shows the disks there
// are; a Scan clicked during a refresh is carried out on the choice once the
// refresh has ended.
TEST_F(DrivePage, ScanWaitsForARefreshAndNeverReadsADeviceThatWent)
{
    enum Change { TakenOut, Replaced, ScanDuringRefresh };
    const struct
    {
        const char* what;
        Change change;
    } cases[] = {
        {"the chosen disk taken out", TakenOut},
        {"another disk of the same size and time put under the chosen one's name", Replaced},
        {"Scan clicked while the list is refreshed", ScanDuringRefresh},
    };
    int refused = 0;
    int carriedOut = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestTree tree;
        const QString folder = tree.MakeDir(QStringLiteral("machine"));
        const QString chosenDisk = folder + QStringLiteral("/b-chosen.img");
        FormatWhole(folder + QStringLiteral("/a-other.img"), 8, QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("OTHER")});
        FormatWhole(chosenDisk, 8, QStringLiteral("mkfs.fat"), {QStringLiteral("-n"), QStringLiteral("CHOSEN")});
        DiskFacts::SetImageFolder(folder);
        BuildDriveList();
        SplashHub hub;
        StopTheWatcher(hub);
        DriveListWindow page;
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        CustomDriveWidget* tile = ShownTile(page, QStringLiteral("CHOSEN"));
        ASSERT_NE(tile, nullptr) << TileNames(page).join(QLatin1Char(',')).toStdString();
        QTest::mouseClick(tile->m_pDriveButton, Qt::LeftButton);
        ASSERT_NE(pApp.m_pCurrentDrive, nullptr);

        if (c.change == TakenOut) {
            QFile::remove(chosenDisk);
        } else if (c.change == Replaced) {
            // An exFAT disk written beside it, given the chosen one's time,
            // then moved over it: the name, size and time stay.
            const QString other = folder + QStringLiteral("/../replacement.img");
            FormatWhole(other, 8, QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), QStringLiteral("NEWCOMER")});
            ASSERT_EQ(QProcess::execute(QStringLiteral("touch"), {QStringLiteral("-r"), chosenDisk, other}), 0);
            ASSERT_EQ(QProcess::execute(QStringLiteral("mv"), {QStringLiteral("-f"), other, chosenDisk}), 0);
        }
        // The refresh is held at the list's build while Scan is clicked.
        std::unique_ptr<QMutexLocker> building;
        if (c.change == ScanDuringRefresh) {
            building = std::make_unique<QMutexLocker>(&DriveListBuildLock());
            page.m_DriveRefreshThread.start();
            ASSERT_TRUE(page.m_pScanButton->isEnabled());
        }
        QString notice;
        if (c.change != ScanDuringRefresh) {
            AnswerNextModal([&notice](QDialog* dialog) {
                for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                    notice += edit->toPlainText();
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    notice += label->text();
                dialog->done(QDialog::Rejected);
            });
        }
        const ScanResults* before = pApp.m_pResultsWindow;
        QTest::mouseClick(page.m_pScanButton, Qt::LeftButton);
        building.reset();
        if (c.change != ScanDuringRefresh) {
            ASSERT_TRUE(WaitFor([&notice] { return !notice.isEmpty(); }, 10000)) << "no word from Scan";
            EXPECT_TRUE(notice.contains(QStringLiteral("The chosen volume is no longer connected."))) << notice.toStdString();
            EXPECT_TRUE(page.isVisible()) << "a scan started";
            EXPECT_EQ(pApp.m_pResultsWindow, before) << "a scan started";
            // The page then shows the disks there are.
            ASSERT_TRUE(WaitFor([&page] { return !page.m_DriveRefreshThread.isRunning() && !pApp.m_bDriveListRefreshing; }, 30000));
            const QStringList tiles = TileNames(page);
            EXPECT_FALSE(tiles.contains(QStringLiteral("CHOSEN"))) << tiles.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(tiles.contains(QStringLiteral("NEWCOMER")), c.change == Replaced)
                << tiles.join(QLatin1Char(',')).toStdString();
            refused += notice.contains(QStringLiteral("no longer connected")) && page.isVisible() ? 1 : 0;
            continue;
        }
        ASSERT_TRUE(WaitFor([before] { return pApp.m_pResultsWindow != before && pApp.m_pResultsWindow->isVisible(); },
                            30000))
            << "the Scan clicked during the refresh was dropped";
        ScanResults* results = pApp.m_pResultsWindow;
        const tagDriveInfo* scanned = results->DriveRecord();
        ASSERT_NE(scanned, nullptr);
        EXPECT_EQ(Utf16Text(scanned->wszDisplayName, scanned->dwNameLength, 128), QStringLiteral("CHOSEN"));
        carriedOut += Utf16Text(scanned->wszDisplayName, scanned->dwNameLength, 128) == QLatin1String("CHOSEN") ? 1 : 0;
        DialogCatcher notices;
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && !pApp.m_bScanSessionOpen; }, 60000));
        delete results;
    }
    std::printf("[ figure ] scans refused on a device gone or replaced: %d of 2; Scan during a refresh carried out: %d of 1\n",
                refused, carriedOut);
    DiskFacts::SetImageFolder(DiskFolder());
    BuildDriveList();
}
