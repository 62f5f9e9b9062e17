// Quick and deep scans of the HFS engine on two HFS+ volumes of 20,480 files
// in 40 folders (204,800 in 400 at scale), in this process and as a whole process of their own, against
// the sleuth kit's fls -r -p -f hfs on the same volume:
// xorriso's hybrid disc (made once by tests/fixtures/make_hfs_bench_image.sh)
// and the test-side writer's volume of 4 KiB blocks, whose catalog is a tree
// of index and leaf nodes. Both are kept in the build folder.

#include "FatBenchScan.h"
#include "HfsBenchImage.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"

#include <benchmark/benchmark.h>

namespace {

// One scan of the volume as the scan thread runs it: settings loaded, the
// source kept open.
unsigned long long RunScan(bool writer, long long start, long long length, bool deep)
{
    ScanResults results;
    pApp.m_bRecoverType[0] = 1;
    MacFileSys engine;
    results.CleanList();
    results.OnInit();
    pApp.m_pResultsWindow = pApp.m_pScanResults = &results;
    pApp.m_bStopProcess = 0;
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    LoadScanSettings();
    {
        const SourceReaderScope readers;
        engine.CleanList();
        engine.OnInit();
        engine.SetParameters(static_cast<uint64_t>(start), static_cast<uint64_t>(length),
                             writer ? HfsWriterImage() : HfsXorrisoImage(), true, false, 1);
        if (deep)
            engine.DeepScan();
        else
            engine.StandardScan();
    }
    const unsigned long long files = pApp.m_nFilesFound;
    TimedRelease([&] {
        results.CleanList();
        engine.CleanList();
    });
    pApp.m_pResultsWindow = pApp.m_pScanResults = nullptr;
    return files;
}

void Scan(benchmark::State& state, bool writer, bool deep)
{
    long long start = 0, length = 0;
    if (!HfsBenchVolume(writer, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeScans(state, [] { return true; }, [=] { return RunScan(writer, start, length, deep); }, "");
}

void HfsQuickScan(benchmark::State& state)
{
    Scan(state, state.range(0) != 0, false);
}

void HfsDeepScan(benchmark::State& state)
{
    Scan(state, state.range(0) != 0, true);
}

void FlsRecursive(benchmark::State& state)
{
    const bool writer = state.range(0) != 0;
    long long start = 0, length = 0;
    if (!HfsBenchVolume(writer, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeFls(state,
            {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("hfs"), QStringLiteral("-o"),
             QString::number(start), writer ? HfsWriterImage() : HfsXorrisoImage()},
            writer ? MakeHfsWriterImage : MakeHfsXorrisoImage);
}

void HfsQuickScanProcess(benchmark::State& state)
{
    long long start = 0, length = 0;
    if (!HfsBenchVolume(state.range(0) != 0, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeOwnProcess(state, QStringLiteral("quick-%1").arg(state.range(0)));
}

// The work of one quick-scan process: the volume (0 xorriso's, 1 the writer's).
void QuickScanOnce(bool writer)
{
    long long start = 0, length = 0;
    if (HfsBenchVolume(writer, start, length))
        RunScan(writer, start, length, false);
}

// The scan of the writer's volume in this process and fls, in turn.
void ScanAgainstFls(benchmark::State& state, bool deep)
{
    long long start = 0, length = 0;
    if (!HfsBenchVolume(true, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeInProcessAlternating(
        state, {deep ? QStringLiteral("deep scan in process / fls -r -p, in turn")
                     : QStringLiteral("quick scan in process / fls -r -p, in turn"),
                [] { return true; }, [=] { return RunScan(true, start, length, deep); },
                {QStringLiteral("fls"),
                 {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("hfs"),
                  QStringLiteral("-o"), QString::number(start), HfsWriterImage()}}});
}

void HfsDeepScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, true);
}

void HfsQuickScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, false);
}

}  // namespace

// Argument 0: xorriso's volume; 1: the writer's.
BENCHMARK(HfsQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);
BENCHMARK(HfsDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
BENCHMARK(HfsQuickScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime()->Arg(0)->Arg(1);
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime()->Arg(0)->Arg(1);
BENCHMARK(HfsDeepScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(HfsQuickScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("quick-0"), [] { QuickScanOnce(false); });
    RegisterOnce(QStringLiteral("quick-1"), [] { QuickScanOnce(true); });
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("deep scan (writer's volume) / fls -r -p"), QStringLiteral("HfsDeepScan/1"),
                           QStringLiteral("FlsRecursive/1")},
                          {QStringLiteral("quick scan (xorriso's volume) / fls -r -p"),
                           QStringLiteral("HfsQuickScanProcess/0"), QStringLiteral("FlsRecursive/0")},
                          {QStringLiteral("quick scan in process / fls -r -p"), QStringLiteral("HfsQuickScan/1"),
                           QStringLiteral("FlsRecursive/1")},
                          {QStringLiteral("quick scan / fls -r -p"), QStringLiteral("HfsQuickScanProcess/1"),
                           QStringLiteral("FlsRecursive/1")}});
}
