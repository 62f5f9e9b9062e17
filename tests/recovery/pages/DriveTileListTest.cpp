// The drive page's tiles made from drive records written here, so that each
// listing rule meets the record that tests it; no disk of the machine is
// listed or read.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/RemovableDialogs.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/SlidingPages.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestDiskNames.h"
#include "tests/recovery/pages/DriveTileNames.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// One entry of a test's volume list. ListVolumes passes the name to NewRecord and then lets shape
// change flags on the finished record; a null shape leaves the record as NewRecord made it.
struct Volume
{
    const char* name;
    std::function<void(tagDriveInfo&)> shape;
};

void Removable(tagDriveInfo& v)
{
    v.bRemovable = 1;
}

// Appends a record to the drive list and fills in its texts. A parent of 0 makes a disk; a volume
// gives the id of its disk instead. The name disk980s1 becomes the path /dev/rdisk980s1. The
// pointer returned is the record in the list itself, so callers set further flags through it, and
// it is good only until FreeDriveList.
tagDriveInfo* NewRecord(uint32_t id, uint32_t parent, const QString& bsdName, const QString& name)
{
    const QString path = QStringLiteral("/dev/r") + bsdName;
    tagDriveInfo* record = AppendDriveRecord(id, parent, path, name);
    PutUtf16(record->wszVolumeName, 128, name);
    const QByteArray identifier = path.toLatin1();
    // strncpy fills the rest of the field with zeros after a short path, and the bound leaves the
    // last byte unwritten, as the place for a terminator.
    strncpy(record->szVolumeIdentifier, identifier.constData(), sizeof record->szVolumeIdentifier - 1);
    strcpy(record->szSizeText, "64 MB");
    return record;
}

// Disk disk980 and its volumes, in list order; ids from 2 on.
void ListVolumes(const QList<Volume>& volumes)
{
    // Starting from an empty list makes the disk record the head, so tests can reach the first
    // volume as pDriveListStart->pNext.
    FreeDriveList();
    NewRecord(1, 0, QStringLiteral("disk980"), QStringLiteral("Test Disk"));
    uint32_t id = 2;
    for (const Volume& volume : volumes) {
        // Id 1 is the disk, so ids run one ahead of the slice numbers: the first volume has id 2
        // and is disk980s1, the second has id 3 and is disk980s2.
        tagDriveInfo* record = NewRecord(id, 1, QStringLiteral("disk980s%1").arg(id - 1), QLatin1String(volume.name));
        if (volume.shape)
            volume.shape(*record);
        ++id;
    }
}

// Tests here work on the shared pApp and the shared drive list. SetUp prepares both keys and
// product name before a page is built, and TearDown empties the list again for the next test.
class DriveTileList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
        m_productName = pApp.m_strProductName;
        // A made-up product name, so that a test can list volumes called the same and see them
        // left out.
        pApp.m_strProductName = QStringLiteral("Vuvazove");
    }
    void TearDown() override
    {
        pApp.m_strProductName = m_productName;
        // The current drive can point at a record in the list, so it is cleared before the list is
        // freed. Pages local to the test body are already destroyed by now.
        pApp.m_pCurrentDrive = nullptr;
        pApp.m_bDriveListRefreshing = 0;
        FreeDriveList();
    }

    WidgetTestState m_state;
    NoMachineDisks m_noDisks;
    QString m_productName;
};

} // namespace

// Twelve volumes go in with ids 2 to 13, and five are dropped: the two named like the product in
// either case, the hidden one, the free space and the unlocked one. Seven tiles remain in list
// order, with the special tile after them.
TEST_F(DriveTileList, OnlyListableVolumesBecomeTilesThreeToAPage)
{
    pApp.m_nEdition = 16;
    // bSystemArea alone drops a volume. With bCoreStorage also set it is kept while
    // bLogicalVolumeAttached is clear, so Locked gets a tile and Unlocked does not.
    ListVolumes({{"One", nullptr},
                 {"VUVAZOVE", nullptr},
                 {"Hidden", [](tagDriveInfo& v) { v.bHidden = 1; }},
                 {"Free Space", [](tagDriveInfo& v) { v.bSystemArea = 1; }},
                 {"Locked", [](tagDriveInfo& v) { v.bSystemArea = 1; v.bCoreStorage = 1; }},
                 {"Unlocked", [](tagDriveInfo& v) { v.bSystemArea = 1; v.bCoreStorage = 1; v.bLogicalVolumeAttached = 1; }},
                 {"vuvazove", nullptr},
                 {"Two", Removable},
                 {"Three", nullptr},
                 {"Four", nullptr},
                 {"Five", nullptr},
                 {"Six", nullptr}});
    DriveListWindow page;
    EXPECT_EQ(TileNames(page), (QStringList{QStringLiteral("One"), QStringLiteral("Locked"), QStringLiteral("Two"),
                                            QStringLiteral("Three"), QStringLiteral("Four"), QStringLiteral("Five"),
                                            QStringLiteral("Six"), QStringLiteral("Can't Find Volume")}));
    // A volume's tile carries its record id as text, here 2 for One. The special tile has no
    // record and carries the fixed id 10000.
    EXPECT_EQ(page.m_listDriveTiles.first()->GetCustomDriveID(), QStringLiteral("2"));
    EXPECT_EQ(page.m_listDriveTiles.last()->GetCustomDriveID(), QStringLiteral("10000"));
    EXPECT_EQ(page.m_nRemovableTileCount, 1);
    // Tile 2 is Two, the removable volume, and tile 3 is Three, which is not; the flag decides the
    // picture.
    EXPECT_TRUE(page.m_listDriveTiles.at(2)->m_pDriveButton->styleSheet().contains(QStringLiteral("img_ExternalDrive.png")));
    EXPECT_TRUE(page.m_listDriveTiles.at(3)->m_pDriveButton->styleSheet().contains(QStringLiteral("img_Drive.png")));
    // Seven volumes and the special tile: 3 + 3 + 2.
    EXPECT_EQ(page.m_pSlidingStack->count(), 3);
    // The page opens on its first group of tiles, so there is only a way forward. isHidden is
    // asked because the page is never shown, and isVisible would be false for both arrows.
    EXPECT_FALSE(page.m_pNextArrow->isHidden());
    EXPECT_TRUE(page.m_pBackArrow->isHidden());
}

TEST_F(DriveTileList, AnEmptyListShowsOnlyTheSpecialTileWithoutArrows)
{
    // The edition decides the special tile's id, 10000 for 16 and 20000 for 32, while its text
    // stays the same.
    const struct
    {
        unsigned char edition;
        const char* id;
    } editions[] = {{16, "10000"}, {32, "20000"}};
    for (const auto& edition : editions) {
        SCOPED_TRACE(edition.id);
        pApp.m_nEdition = edition.edition;
        FreeDriveList();
        DriveListWindow page;
        // An assertion that ends the test, because first() on an empty list is not allowed.
        ASSERT_EQ(page.m_listDriveTiles.size(), 1);
        EXPECT_EQ(page.m_listDriveTiles.first()->GetCustomDriveID(), QLatin1String(edition.id));
        EXPECT_EQ(page.m_listDriveTiles.first()->m_pNameBox->text(), QStringLiteral("Can't Find Volume"));
        EXPECT_EQ(page.m_pSlidingStack->count(), 1);
        EXPECT_TRUE(page.m_pNextArrow->isHidden());
        EXPECT_TRUE(page.m_pBackArrow->isHidden());
    }
}

TEST_F(DriveTileList, TheOnlyRemovableMediumIsOfferedAfterEveryReload)
{
    pApp.m_nEdition = 32;
    ListVolumes({{"Internal", nullptr}, {"CARD", Removable}});
    DriveListWindow page;
    page.show();
    ASSERT_EQ(page.m_nRemovableTileCount, 1);
    // Every reload offers it again; the window manager's close answers as
    // "View all drive list" does.
    const struct
    {
        const char* name;
        std::function<void(QRemovableRecovery*)> answer;
    } reloads[] = {
        {"View all drive list", [](QRemovableRecovery* dialog) { dialog->m_pShowDrivesBtn->click(); }},
        {"View all drive list again", [](QRemovableRecovery* dialog) { dialog->m_pShowDrivesBtn->click(); }},
        {"window manager close", [](QRemovableRecovery* dialog) { dialog->close(); }},
    };
    for (const auto& reload : reloads) {
        SCOPED_TRACE(reload.name);
        QString offered;
        bool splash = false;
        // OnLoadingDrive does not return until the offer is answered. The timer is therefore set
        // beforehand and fires in the event loop that runs inside that call, where it can look at
        // the dialog and then answer it.
        QTimer::singleShot(0, [&] {
            // What is on screen is noted before the answer closes it. If the dialog is not up, the
            // text stays empty and the comparison below fails, rather than passing on a text left
            // from an earlier round.
            offered = page.m_pRemovableDlg->isVisible() ? page.m_pRemovableDlg->DriveNameLabel->text() : QString();
            splash = page.m_pRemovableSplash->isVisible();
            reload.answer(page.m_pRemovableDlg);
        });
        // The two halves of a reload, in this order: the first raises the refreshing flag and
        // disables Scan, the second takes the list, makes the offer and undoes both.
        page.OnWidgetDisable();
        EXPECT_EQ(pApp.m_bDriveListRefreshing, 1);
        EXPECT_FALSE(page.m_pScanButton->isEnabled());
        page.OnLoadingDrive();
        EXPECT_EQ(offered, QStringLiteral("CARD<br>(64 MB)"));
        EXPECT_TRUE(splash);
        EXPECT_EQ(pApp.m_bDriveListRefreshing, 0);
        EXPECT_TRUE(page.m_pScanButton->isEnabled());
        EXPECT_EQ(pApp.m_pCurrentDrive, nullptr); // "View all drive list"
        EXPECT_FALSE(page.m_pRemovableSplash->isVisible());
        // A modal widget left behind would keep blocking input to the page even when nothing of it
        // can be seen.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the drive page takes no input";
    }
    Shot(QStringLiteral("drive-page-after-removable-offer-closed"));
}

TEST_F(DriveTileList, AnExtensionReloadWithoutTheSavedVolumeStartsNoScan)
{
    pApp.m_nEdition = 16;
    ListVolumes({{"One", nullptr}, {"Two", nullptr}});
    DriveListWindow page;
    page.show();
    // The saved drive is a copy of One's record, so renaming it to Gone leaves the list as it was.
    // Id and path still agree with One; the name alone makes it a volume that is not there.
    memcpy(&page.m_SavedDriveInfo, pDriveListStart->pNext, sizeof(tagDriveInfo));
    PutUtf16(page.m_SavedDriveInfo.wszVolumeName, 128, QStringLiteral("Gone"));
    page.RefreshingStartDuetoKEXT();
    page.RefreshingEndDuetoKEXT();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
    EXPECT_TRUE(page.m_strSelectedDriveId.isEmpty());
    // No tile may look chosen while the page has no current drive.
    for (const CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles))
        EXPECT_FALSE(tile->m_pDriveButton->isChecked());
    EXPECT_FALSE(page.m_pCantFindVolumeButton->isHidden());
    EXPECT_TRUE(page.m_pCantFindVolumeButton->isEnabled());
}

TEST_F(DriveTileList, ABlankDiscKeepsTheNameFieldsOwnWidth)
{
    pApp.m_nEdition = 16;
    FreeDriveList();
    CCDInfo* saved = pApp.m_pCDInfo;
    CCDInfo info;
    // calloc leaves the other fields zero, so the blank-media flag is all this drive reports.
    auto* drive = static_cast<_CD_DRIVE_RECORD*>(calloc(1, sizeof(_CD_DRIVE_RECORD)));
    drive->dwBlankMedia = 1;
    info.m_pDriveHead = drive;
    // pApp now points at a local object. The inner block destroys the page first, and the old
    // pointer is put back before info goes out of scope.
    pApp.m_pCDInfo = &info;
    {
        DriveListWindow page;
        ASSERT_EQ(page.m_listDriveTiles.size(), 2);
        const QLineEdit* blank = page.m_listDriveTiles.first()->m_pNameBox;
        EXPECT_EQ(blank->text(), QStringLiteral("Blank Media"));
        // QWIDGETSIZE_MAX is Qt's default maximum, so it shows that no width was fixed on this
        // field. The special tile's field, with equal minimum and maximum, shows the opposite
        // case.
        EXPECT_EQ(blank->maximumWidth(), QWIDGETSIZE_MAX);
        const QLineEdit* special = page.m_listDriveTiles.last()->m_pNameBox;
        EXPECT_EQ(special->minimumWidth(), special->maximumWidth());
        page.show();
        Shot(QStringLiteral("drive-page-blank-disc"));
    }
    pApp.m_pCDInfo = saved;
}

// The whole-disk page lists the block-storage disks only: fixed ones as
// physical drives (kind 1), removable ones as external drives (kind 13).
TEST_F(DriveTileList, TheWholeDiskPageListsFixedAndRemovableDisksOnly)
{
    pApp.m_nEdition = 32;
    FreeDriveList();
    NewRecord(1, 0, QStringLiteral("disk980"), QStringLiteral("Fixed"));
    NewRecord(2, 0, QStringLiteral("disk981"), QStringLiteral("Card"))->bRemovable = 1;
    tagDriveInfo* player = NewRecord(3, 0, QStringLiteral("disk982"), QStringLiteral("Player"));
    player->bRemovable = 1;
    // Removable like Card, but the bIPod flag keeps it off the page.
    player->bIPod = 1;
    // A removable value of 2 is neither fixed (0) nor removable (1), so the disk is listed as
    // neither.
    NewRecord(4, 0, QStringLiteral("disk983"), QStringLiteral("Unknown"))->bRemovable = 2;
    NewRecord(5, 0, QStringLiteral("disk984"), QStringLiteral("Disc"))->dwDiskType = 3;
    // The only record with a parent: a volume, which this page leaves out.
    NewRecord(6, 1, QStringLiteral("disk980s1"), QStringLiteral("Volume"));
    ScanPhysicalDisk page;
    page.ShowDriveList();
    QStringList rows;
    for (int i = 0; i < page.m_pDiskTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = page.m_pDiskTree->topLevelItem(i);
        rows << QStringList{row->text(0), row->text(1), row->text(3), row->text(5)}.join(QLatin1Char('/'));
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Fixed/1/Physical Drive/1"), QStringLiteral("Card/2/External Drive/13")}));
}

// The whole-disk page as a person reads it: heading, the description above
// the list, the column titles and the rows' texts are whole.
TEST_F(DriveTileList, TheWholeDiskPageShowsItsTextsWhole)
{
    pApp.m_nEdition = 32;
    FreeDriveList();
    NewRecord(1, 0, QStringLiteral("disk985"), QStringLiteral("Fixed"));
    NewRecord(2, 0, QStringLiteral("disk986"), QStringLiteral("Card"))->bRemovable = 1;
    ScanPhysicalDisk page;
    page.show();
    page.ShowDriveList();
    // Lets pending layout and paint events run, so that the widths and heights measured below are
    // the final ones.
    QCoreApplication::processEvents();
    Shot(QStringLiteral("walk12b-whole-disk-page"));
    // The extra picture is saved only when the variable names a folder; the checks below do not
    // depend on it.
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        page.grab().save(shots + QStringLiteral("/walk12b-whole-disk-page-grab.png"));
    // heightForWidth gives the height the wrapped text needs at the label's present width; were it
    // more than the label's height, the last lines would be cut off.
    EXPECT_LE(page.m_pDescriptionLabel->heightForWidth(page.m_pDescriptionLabel->width()),
              page.m_pDescriptionLabel->height());
    EXPECT_TRUE(ShowsWhole(page.m_pHeadingLabel, page.m_pHeadingLabel->text()));
    QTreeWidget* tree = page.m_pDiskTree;
    for (int column : {0, 2, 3}) {
        const QString title = tree->headerItem()->text(column);
        // The title is measured in the header's font and the rows below in each item's own font,
        // since the two can differ.
        EXPECT_GE(tree->columnWidth(column), tree->header()->fontMetrics().horizontalAdvance(title)) << column;
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            const QString text = tree->topLevelItem(row)->text(column);
            EXPECT_GE(tree->columnWidth(column), QFontMetrics(tree->topLevelItem(row)->font(column)).horizontalAdvance(text))
                << text.toStdString();
        }
    }
    EXPECT_TRUE(ShowsWhole(page.m_pScanButton, page.m_pScanButton->text()));
    page.hide();
}

// A tile whose record has left the list chooses nothing: Scan then asks for
// a choice instead of scanning the volume chosen before.
TEST_F(DriveTileList, ATileWithoutItsRecordLeavesNothingChosen)
{
    pApp.m_nEdition = 16;
    ListVolumes({{"One", nullptr}, {"Two", nullptr}});
    DriveListWindow page;
    page.show();
    // The clicks below are sent to real widgets, so the window must be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    CustomDriveWidget* one = page.m_listDriveTiles.at(0);
    CustomDriveWidget* two = page.m_listDriveTiles.at(1);
    // The head of the list is the disk, so One and Two are the two records after it.
    tagDriveInfo* const oneRecord = pDriveListStart->pNext;
    tagDriveInfo* const twoRecord = oneRecord->pNext;
    QTest::mouseClick(one->m_pDriveButton, Qt::LeftButton);
    ASSERT_EQ(pApp.m_pCurrentDrive, oneRecord);
    // Two's record is renumbered under its tile, as a list rebuilt elsewhere
    // leaves it until the page takes the new list.
    twoRecord->dwId = 99;
    // Two's tile still holds id 3, which no record has any more. The lookup finds nothing, and
    // One's earlier choice must be dropped as well, not kept.
    QTest::mouseClick(two->m_pDriveButton, Qt::LeftButton);
    EXPECT_EQ(pApp.m_pCurrentDrive, nullptr);
    EXPECT_TRUE(page.m_strSelectedDriveId.isEmpty());
    EXPECT_FALSE(one->m_pDriveButton->isChecked());
    QString message;
    // Set up before the click, because the message comes up while the click is being handled.
    CatchNextMessage(&message);
    QTest::mouseClick(page.m_pScanButton, Qt::LeftButton);
    EXPECT_TRUE(message.contains(QStringLiteral("Choose the location before clicking the 'Scan' button.")))
        << message.toStdString();
    EXPECT_TRUE(page.isVisible());
}
