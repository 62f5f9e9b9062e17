// Disks partitioned by fdisk (one primary partition, three, logical ones in an
// extended partition, slots out of disk order, small partitions down to 16
// sectors) on devices of 512- to 4096-byte logical sectors, each partition a
// FAT volume made by mkfs.fat under one type byte: fdisk's default 0x83, the
// FAT types, 0x07, 0xAF and 0x42. Whatever the byte says, the drive page
// offers every partition as the volume it holds, and a quick scan of its tile
// saves every file the sleuth kit copies out of it (tsk_recover -o), with its
// bytes.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/DriveTile.h"
#include "tests/recovery/filesystems/optical/OpticalHarness.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestLoopDisks.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct MbrRow
{
    std::string layout;   // single, primary, logical, logicals, unordered, small
    unsigned int sector;  // the device's logical sector in bytes
    std::string type;     // the type byte of every partition, in hex
};

void PrintTo(const MbrRow& row, std::ostream* out)
{
    *out << row.layout << " on " << row.sector << " type 0x" << row.type;
}

QString SweepPath(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/mbr-type-sweep/") + name;
}

QString Base(const MbrRow& row)
{
    return QStringLiteral("%1-s%2").arg(QString::fromStdString(row.layout)).arg(row.sector);
}

// The partitions fdisk made, by their first sector (the device's sectors).
QList<long long> Partitions(const MbrRow& row)
{
    QList<long long> starts;
    QFile list(SweepPath(Base(row) + QStringLiteral(".parts")));
    if (list.open(QIODevice::ReadOnly))
        for (const QByteArray& line : list.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                starts << line.split(' ').value(0).toLongLong();
    return starts;
}

// Cells over the whole table, printed once at its end.
int g_cells = 0;
int g_offered = 0;
int g_saved = 0;

class MbrTypeSweep : public ::testing::TestWithParam<MbrRow>
{
protected:
    void SetUp() override { StartDataEditionIn(m_state.Folder()); }
    void TearDown() override { PutAwayPages(); }

    // The volume at `start` of the one disk: its tile clicked and quick
    // scanned, everything marked and saved into `into`. False when it is
    // not offered.
    bool ScanAndSave(long long start, const QString& into)
    {
        const tagDriveInfo* volume = nullptr;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            if (r->dwParentId != 0 && static_cast<long long>(r->llStartSector) == start)
                volume = r;
        auto* page = new DriveListWindow;
        pApp.m_pDriveListWindow = page;
        page->show();
        CustomDriveWidget* tile = volume ? TileOfRecord(page, volume) : nullptr;
        if (!tile)
            return false;
        tile->m_pDriveButton->click();
        page->m_pScanButton->click();
        ScanResults* results = pApp.m_pResultsWindow;
        if (page->isVisible() || !results || !WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000)) {
            ADD_FAILURE() << "the scan did not end";
            return true;
        }
        CompletionDialog()->close();
        EXPECT_TRUE(MarkAll(results));
        Person person;
        person.renameAll = true;
        RecoverInto(results, into, person);
        EXPECT_GE(SavedCountIn(person.messages), 3) << Joined(person.messages);
        // Put away as a person leaves it; the drive list stays that of the
        // one disk attached here.
        results->hide();
        delete page;
        pApp.m_pDriveListWindow = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        return true;
    }

    WidgetTestState m_state;
    // Only the devices attached here are listed, never a disk of the machine.
    TestLoopDisks m_loops;
};

TEST_P(MbrTypeSweep, EveryPartitionIsOfferedAndItsFilesSavedAsTheSleuthKitCopiesThem)
{
    const MbrRow& row = GetParam();
    const QString image = SweepPath(Base(row) + QStringLiteral("-%1.img").arg(QString::fromStdString(row.type)));
    ASSERT_TRUE(QFile::exists(image)) << image.toStdString();
    const QList<long long> starts = Partitions(row);
    ASSERT_FALSE(starts.isEmpty());
    if (::geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    if (m_loops.Attach(image, row.sector).isEmpty())
        GTEST_SKIP() << "no loop device of " << row.sector << "-byte sectors can be attached here";
    BuildDriveList();
    for (const long long start : starts) {
        SCOPED_TRACE("partition at " + std::to_string(start));
        ++g_cells;
        QTemporaryDir into;
        if (!ScanAndSave(start, into.path())) {
            ADD_FAILURE() << "not offered";
            continue;
        }
        ++g_offered;
        const QMap<QString, QByteArray> theirs = FilesBelow(SweepPath(Base(row) + QStringLiteral("-p%1.ref").arg(start)));
        ASSERT_EQ(theirs.size(), 3);
        const QMap<QString, QByteArray> saved = FilesBelow(into.path());
        int same = 0;
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it)
            for (auto s = saved.cbegin(); s != saved.cend(); ++s)
                if (s.key().endsWith(QLatin1Char('/') + it.key()) && s.value() == it.value()) {
                    ++same;
                    break;
                }
        EXPECT_EQ(same, theirs.size()) << "saved: " << Joined(QStringList(saved.keys()));
        g_saved += same == theirs.size() ? 1 : 0;
    }
}

// Two suites for each sector size, each within a test's time: the layouts
// of one or a few primary entries, and those of logical entries, disk order
// and small volumes. The small volumes are there for their size: the FAT
// types and fdisk's default. The FAT types keep the walk's own rule, which
// the other sector sweeps take at every size: between the two ends of the
// range only one of them is laid beside the types whose start is read.
std::vector<MbrRow> MbrRows(unsigned int sector, bool logical)
{
    const bool ends = sector == 512 || sector == 4096;
    const std::string types = ends ? "83 01 06 0b 0c 07 af 42" : "83 0c 07 af 42";
    const std::vector<const char*> layouts = logical ? std::vector<const char*>{"logicals", "unordered", "small"}
                                                     : std::vector<const char*>{"single", "primary", "logical"};
    std::vector<MbrRow> rows;
    for (const char* layout : layouts)
        for (const char* type : {"83", "01", "06", "0b", "0c", "07", "af", "42"})
            if (types.find(type) != std::string::npos
                && (std::string(layout) != "small" || std::string("83 01 06 0b 0c").find(type) != std::string::npos))
                rows.push_back({layout, sector, type});
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<MbrRow>& info)
{
    return info.param.layout + "_type" + info.param.type;
}

INSTANTIATE_TEST_SUITE_P(Sectors512, MbrTypeSweep, ::testing::ValuesIn(MbrRows(512, false)), RowName);
INSTANTIATE_TEST_SUITE_P(Sectors512Logical, MbrTypeSweep, ::testing::ValuesIn(MbrRows(512, true)), RowName);
INSTANTIATE_TEST_SUITE_P(Sectors1024, MbrTypeSweep, ::testing::ValuesIn(MbrRows(1024, false)), RowName);
INSTANTIATE_TEST_SUITE_P(Sectors1024Logical, MbrTypeSweep, ::testing::ValuesIn(MbrRows(1024, true)), RowName);
INSTANTIATE_TEST_SUITE_P(Sectors2048, MbrTypeSweep, ::testing::ValuesIn(MbrRows(2048, false)), RowName);
INSTANTIATE_TEST_SUITE_P(Sectors2048Logical, MbrTypeSweep, ::testing::ValuesIn(MbrRows(2048, true)), RowName);
INSTANTIATE_TEST_SUITE_P(Sectors4096, MbrTypeSweep, ::testing::ValuesIn(MbrRows(4096, false)), RowName);
INSTANTIATE_TEST_SUITE_P(Sectors4096Logical, MbrTypeSweep, ::testing::ValuesIn(MbrRows(4096, true)), RowName);

// The table's figure, after its last row.
class MbrTypeSweepFigure : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (g_cells > 0)
            std::printf("[ figure ] MBR partitions offered: %d of %d; saved as tsk_recover copies them: %d of %d\n",
                        g_offered, g_cells, g_saved, g_cells);
    }
};
const auto* const kFigure = ::testing::AddGlobalTestEnvironment(new MbrTypeSweepFigure);

} // namespace
