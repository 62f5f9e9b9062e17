// The lost-volume search on damaged 2 GiB disks beside TestDisk's search
// (testdisk /log /cmd IMAGE <map>,analyze,search): per disk the volumes each
// finds at a start the intact disk had, what else each lists, and the time.
// The disks are made once by tests/fixtures/make_damaged_bench_disks.sh and
// kept in the build folder. The last line is the time ratio over all disks.

#include "FatBenchScan.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/QSearchVolumeThread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const QString kFolder = QStringLiteral(LOST_BENCH_DIR);
// The benchmark argument is an index into this list, so a disk added here also needs the
// DenseRange(0, 4) of both benchmarks widened.
const char* const kDisks[] = {"mbr", "gpt", "wholentfs", "wholefat32", "wholeexfat"};

// Sums in milliseconds over all disks. Each benchmark adds to its own, and main reads them after
// the run.
double g_oursMs = 0;
double g_theirsMs = 0;

bool MakeDisks()
{
    // This one file stands for the whole set: if it exists, the script is not run, even when
    // another disk's files are gone. Delete it to have the disks made again.
    return QFileInfo::exists(kFolder + QStringLiteral("/wholeexfat.starts"))
           || QProcess::execute(QStringLiteral(LOST_BENCH_SCRIPT), {kFolder}) == 0;
}

QString Disk(int index, const char* suffix)
{
    return kFolder + QLatin1Char('/') + QLatin1String(kDisks[index]) + QLatin1String(suffix);
}

// Reads the true start sectors, one decimal number per line, skipping blank lines. A file that
// can't be opened gives an empty set, which shows as 0 volumes in the report.
QSet<long long> Starts(int index)
{
    QSet<long long> starts;
    QFile file(Disk(index, ".starts"));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                starts.insert(line.trimmed().toLongLong());
        }
    }
    return starts;
}

// With expected starts {2048, 1050624} and found {2048, 4096} this reports 2 volumes, 1 found and
// 1 other. Only start sectors are compared, not sizes or file systems.
void Report(benchmark::State& state, const QSet<long long>& expected, const QSet<long long>& found)
{
    state.counters["volumes"] = static_cast<double>(expected.size());
    state.counters["found"] = static_cast<double>((found & expected).size());
    state.counters["others"] = static_cast<double>((found - expected).size());
}

void Search(benchmark::State& state)
{
    if (!MakeDisks()) {
        state.SkipWithError("the benchmark disks could not be made");
        return;
    }
    const int index = static_cast<int>(state.range(0));
    const QString image = Disk(index, ".img");
    state.SetLabel(kDisks[index]);
    QSet<long long> found;
    for (auto _ : state) {
        FreeDriveList();
        // The disk's record takes id 1 below, so the counter is moved past it.
        dwGlobalId = 2;
        // The zeroed memory leaves dwParentId at 0, and that is how the loop over the list later
        // tells the disk itself from the volumes found on it.
        auto* disk = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
        disk->dwDevicePathLength = PutUtf16(disk->wszDevicePath, 64, image);
        disk->llDiskSize = QFileInfo(image).size();
        disk->dwSectorMultiplier = 1;
        disk->dwDiskType = 1;
        disk->dwId = 1;
        AppendToDriveList(disk);
        pApp.m_pCurrentDrive = disk;
        pApp.m_bStopProcess = 0;
        QElapsedTimer timer;
        // The clock starts once the record is in place, so the ratio in the last line leaves out
        // the setup, while the benchmark's own time includes it.
        timer.start();
        QSearchVolumeThread thread;
        thread.PrepareSearch();
        // Called directly instead of through the thread's start, so the search runs here and has
        // ended when the clock is read.
        thread.SearchVolume(thread.DiskSectorCount());
        g_oursMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        found.clear();
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext) {
            if (r->dwParentId != 0 && r->dwVolumeKind == 1)
                found.insert(static_cast<long long>(r->llStartSector));
        }
    }
    Report(state, Starts(index), found);
    // The pointer is cleared before the list it points into is freed.
    pApp.m_pCurrentDrive = nullptr;
    FreeDriveList();
}

// The starts of the partitions TestDisk's search printed to its log: LBA
// columns on a GPT disk, cylinder/head/sector ones (255 heads, 63 sectors)
// otherwise.
QSet<long long> TestDiskFinds(const QString& log)
{
    QSet<long long> starts;
    // Only the text from the last search_part() on is read, so entries printed before it do not
    // count as finds. Without that heading the result is empty.
    const int from = log.lastIndexOf(QLatin1String("search_part()"));
    if (from < 0)
        return starts;
    // Matches start and end as cylinder, head and sector, then the size, with an optional label in
    // brackets. It must be tried before the other pattern, which would also match such a line but
    // take the end's head number for the start.
    static const QRegularExpression chs(
        QStringLiteral("^     \\S.*?\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s+\\d+\\s+\\d+\\s+\\d+\\s+\\d+( \\[.*\\])?$"));
    static const QRegularExpression lba(QStringLiteral("^     \\S.*?\\s+(\\d+)\\s+\\d+\\s+\\d+( \\[.*\\])?$"));
    bool refused = false;
    for (const QString& line : log.mid(from).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("The following partition can't be recovered"))) {
            // The entry right after this message is left out. The continue keeps the flag set for
            // that one line, after which it is cleared at the foot of the loop.
            refused = true;
            continue;
        }
        QRegularExpressionMatch match = chs.match(line);
        long long start = -1;
        // Sectors count from 1, hence the final - 1. For 0/32/33 this gives (0 * 255 + 32) * 63 +
        // 33 - 1 = 2048.
        if (match.hasMatch())
            start = (match.captured(1).toLongLong() * 255 + match.captured(2).toLongLong()) * 63
                    + match.captured(3).toLongLong() - 1;
        else if ((match = lba.match(line)).hasMatch())
            start = match.captured(1).toLongLong();
        if (start >= 0 && !refused)
            starts.insert(start);
        refused = false;
    }
    return starts;
}

void TestDisk(benchmark::State& state)
{
    if (!MakeDisks()) {
        state.SkipWithError("the benchmark disks could not be made");
        return;
    }
    const int index = static_cast<int>(state.range(0));
    state.SetLabel(kDisks[index]);
    QFile mapFile(Disk(index, ".map"));
    mapFile.open(QIODevice::ReadOnly);
    const QString map = QString::fromLatin1(mapFile.readAll()).trimmed();
    QSet<long long> found;
    for (auto _ : state) {
        // A new working folder for each pass means the log read below can only come from this run.
        QTemporaryDir folder;
        QProcess testdisk;
        testdisk.setWorkingDirectory(folder.path());
        QElapsedTimer timer;
        timer.start();
        testdisk.start(QStringLiteral("testdisk"), {QStringLiteral("/log"), QStringLiteral("/cmd"), Disk(index, ".img"),
                                                    map + QStringLiteral(",analyze,search")});
        // The limit of 600,000 ms is ten minutes; a missing program or a longer run ends the
        // benchmark with an error.
        if (!testdisk.waitForStarted() || !testdisk.waitForFinished(600000)) {
            state.SkipWithError("testdisk did not run");
            return;
        }
        // Starting the process is included here, whereas the search it is compared with runs
        // inside this process.
        g_theirsMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        QFile log(folder.filePath(QStringLiteral("testdisk.log")));
        log.open(QIODevice::ReadOnly);
        found = TestDiskFinds(QString::fromUtf8(log.readAll()));
    }
    Report(state, Starts(index), found);
}

}  // namespace

BENCHMARK(Search)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TestDisk)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    const int result = RunBenchmarks(argc, argv, {});
    // The sum stays 0 when no TestDisk run completed, for example when a filter left them out, and
    // there is then nothing to divide by. With 500 ms against 2000 ms the line shows 0.25, so a
    // value below 1 means the search was faster.
    if (g_theirsMs > 0)
        std::printf("ratio search/testdisk time: %.2f (%.0f ms / %.0f ms)\n", g_oursMs / g_theirsMs, g_oursMs, g_theirsMs);
    return result;
}
