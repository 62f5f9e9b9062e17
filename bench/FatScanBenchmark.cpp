// Quick and deep scans of the FAT engine on a FAT32 image of 20,480 files
// (204,800 at scale), in this process and as a whole process of their own,
// against the sleuth kit's fls -r -p on the same image. The image is made once
// by tests/fixtures/make_fat_bench_image.sh and kept in the build folder.

#include "FatBenchScan.h"

#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

QString Image()
{
    return ScaledImage(FAT_BENCH_DIR, "fat32", ".img");
}

bool MakeImage()
{
    return MakeScaledImage(Image(), FAT_BENCH_SCRIPT);
}

// One FatBenchScan serves all the scans of a benchmark, so its results window is built once,
// outside the function that is handed over to be timed.
void Scan(benchmark::State& state, bool deep)
{
    FatBenchScan scan;
    TimeScans(state, MakeImage,
              [&scan, deep] {
                  const unsigned long long files = scan.Run(Image(), deep);
                  // Run would empty the lists itself at the start of the next scan; releasing here
                  // gives that work to TimedRelease instead, and the next Run finds them already
                  // empty.
                  TimedRelease([&scan] { scan.Release(); });
                  return files;
              },
              "the benchmark image could not be made");
}

void FatQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void FatDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

// The image has to be made here, because the work registered as "quick" in main scans it without
// making it first.
void FatQuickScanProcess(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeOwnProcess(state, QStringLiteral("quick"));
}

void FlsRecursive(benchmark::State& state)
{
    TimeFls(state, {QStringLiteral("-r"), QStringLiteral("-p"), Image()}, MakeImage);
}

// A scan in this process and fls, in turn.
void ScanAgainstFls(benchmark::State& state, bool deep)
{
    // Declared before the call because the lambda holds it by reference and uses it for each scan.
    FatBenchScan scan;
    TimeInProcessAlternating(state, {deep ? QStringLiteral("deep scan in process / fls -r -p, in turn")
                                          : QStringLiteral("quick scan in process / fls -r -p, in turn"),
                                     MakeImage,
                                     [&scan, deep] {
                                         const unsigned long long files = scan.Run(Image(), deep);
                                         TimedRelease([&scan] { scan.Release(); });
                                         return files;
                                     },
                                     {QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), Image()}}});
}

void FatDeepScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, true);
}

void FatQuickScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, false);
}

}  // namespace

BENCHMARK(FatQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FatDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
// One iteration repeated five times, with only the aggregates reported, shows the spread between
// whole processes. UseManualTime takes the time the benchmark sets itself, not the time spent in
// its loop.
BENCHMARK(FatQuickScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FatDeepScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(FatQuickScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    // The name must match the one FatQuickScanProcess passes to TimeOwnProcess. The temporary
    // FatBenchScan is destroyed at the end of the statement, so this work includes releasing the
    // results as well as the scan.
    RegisterOnce(QStringLiteral("quick"), [] { FatBenchScan().Run(Image(), false); });
    // Each row holds a label, our benchmark and the one it is set against. The names must stay
    // equal to the registered function names; the two benchmarks run in turn pass their labels
    // themselves.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("deep scan / fls -r -p"), QStringLiteral("FatDeepScan"),
                           QStringLiteral("FlsRecursive")},
                          {QStringLiteral("quick scan in process / fls -r -p"),
                           QStringLiteral("FatQuickScan"),
                           QStringLiteral("FlsRecursive")},
                          {QStringLiteral("quick scan / fls -r -p"),
                           QStringLiteral("FatQuickScanProcess"),
                           QStringLiteral("FlsRecursive")}});
}
