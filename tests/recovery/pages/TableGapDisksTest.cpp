// Disks whose partition tables have a freed slot before used ones, as a
// partition deleted with sgdisk or sfdisk leaves them (GPT with its first
// slot free, GPT with an EFI system partition and a free slot after it, MBR
// with its first slot free, an extended chain whose first logical volume was
// emptied), and the GPT again with its slots renumbered: the drive page of
// the data edition offers every volume behind the free slot, where partx
// places it, and a quick scan of each finds the files fls lists.
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

QString GapDisk(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/table-gaps/") + name;
}

using Placement = std::set<std::pair<long long, long long>>;   // first sector, sectors

// The partitions partx reads from the image that hold a file system: not an
// MBR's extended partition, which holds the others, nor the EFI system
// partition, which the drive page leaves out.
Placement PlacedByPartx(const QString& image)
{
    QProcess partx;
    partx.start(QStringLiteral("partx"), {QStringLiteral("-g"), QStringLiteral("-o"),
                                          QStringLiteral("START,SECTORS,TYPE"), image});
    partx.waitForFinished(30000);
    Placement placed;
    for (const QString& line : QString::fromUtf8(partx.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() != 3)
            continue;
        const QString type = fields[2].toLower();
        if (type == QLatin1String("0x5") || type == QLatin1String("0xf")
            || type == QLatin1String("c12a7328-f81f-11d2-ba4b-00a0c93ec93b"))
            continue;
        placed.insert({fields[0].toLongLong(), fields[1].toLongLong()});
    }
    return placed;
}

// The volume records of the disk served from `image`.
QList<const tagDriveInfo*> VolumesOf(const QString& image)
{
    QList<const tagDriveInfo*> volumes;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        if (r->dwParentId != 0 && QFileInfo(DeviceNames::Resolve(DevicePathOf(r))) == QFileInfo(image))
            volumes << r;
    return volumes;
}

// Live files by path as fls lists them, and as the scan found them below
// the root `rootId`; the volume's own files ($MFT and the like) left out.
std::set<QString> Listed(const QString& image, long long start)
{
    std::set<QString> files;
    for (const ListedItem& item : ListWithFls(image, start))
        if (!item.folder && !item.deleted)
            files.insert(item.path);
    return files;
}
std::set<QString> Found(unsigned long long rootId)
{
    std::set<QString> files;
    for (const FoundItem& item : FoundItems(rootId))
        if (!item.folder && !item.deleted && !item.path.startsWith(QLatin1Char('$')))
            files.insert(item.path);
    return files;
}

class TableGapDisks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartDataEditionIn(m_state.Folder());
        DiskFacts::SetImageFolder(QStringLiteral(SUITE_FIXTURE_DIR "/table-gaps"));
        BuildDriveList();
        m_page = new DriveListWindow;
        pApp.m_pDriveListWindow = m_page;
        m_page->show();
    }
    void TearDown() override { PutAwayPages(); }

    // The quick scan of the volume at `start` of `image`, clicked on the
    // drive page, to its end and back; the files it found.
    std::set<QString> ScanFiles(const QString& image, long long start)
    {
        const tagDriveInfo* volume = nullptr;
        for (const tagDriveInfo* v : VolumesOf(image))
            volume = static_cast<long long>(v->llStartSector) == start ? v : volume;
        CustomDriveWidget* tile = volume ? TileOfRecord(m_page, volume) : nullptr;
        if (!tile) {
            ADD_FAILURE() << "no tile";
            return {};
        }
        const unsigned long long rootId = volume->bFileSystem == 4 ? 5 : 1;
        tile->m_pDriveButton->click();
        m_page->m_pScanButton->click();
        ScanResults* results = pApp.m_pResultsWindow;
        if (m_page->isVisible() || !results
            || !WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000)) {
            ADD_FAILURE() << "the scan did not end";
            return {};
        }
        CompletionDialog()->close();
        std::set<QString> files = Found(rootId);
        // Back builds the drive list again: the records are new after it.
        ClickBack(results, false);
        EXPECT_TRUE(WaitFor(
            [this] {
                return m_page->isVisible() && !pApp.m_bThreadBusy && !m_page->m_DriveRefreshThread.isRunning()
                       && !pApp.m_bDriveListRefreshing;
            },
            30000));
        return files;
    }

    WidgetTestState m_state;
    DriveListWindow* m_page = nullptr;
};

} // namespace

TEST_F(TableGapDisks, EveryVolumeBehindAFreedSlotIsOfferedWherePartxPlacesItAndScansToWhatFlsLists)
{
    Shot(QStringLiteral("table-gap-disks"));
    const struct
    {
        const char* image;
        int volumes;
        bool scanned;   // the renumbered table is only compared
    } disks[] = {{"a-gpt-hole.img", 2, true},  {"b-gpt-efi-hole.img", 1, true}, {"c-gpt-sorted.img", 2, false},
                 {"d-mbr-hole.img", 2, true},  {"e-mbr-chain.img", 2, true}};
    int offered = 0;
    for (const auto& disk : disks) {
        SCOPED_TRACE(disk.image);
        const QString image = GapDisk(QLatin1String(disk.image));
        const Placement want = PlacedByPartx(image);
        ASSERT_EQ(static_cast<int>(want.size()), disk.volumes);
        Placement listed;
        for (const tagDriveInfo* volume : VolumesOf(image)) {
            listed.insert({volume->llStartSector, volume->llSectorCount});
            offered += TileOfRecord(m_page, volume) ? 1 : 0;
        }
        EXPECT_EQ(listed, want);
        for (const auto& placed : disk.scanned ? listed : Placement()) {
            const long long start = placed.first;
            SCOPED_TRACE(start);
            const std::set<QString> files = Listed(image, start);
            EXPECT_GE(files.size(), 2u);
            EXPECT_EQ(ScanFiles(image, start), files);
        }
    }
    std::printf("[ figure ] %d volumes offered on the drive page of the 9 partx lists\n", offered);
    EXPECT_EQ(offered, 9);
}
