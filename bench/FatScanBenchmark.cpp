// Quick and deep scans of the FAT engine on a FAT32 image of 20,480 files,
// in this process and as a whole process of their own, against the sleuth
// kit's fls -r -p on the same image. The image is made once by
// tests/fixtures/make_fat_bench_image.sh and kept in the build folder.

#include "FatBenchScan.h"

#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

const QString kImage = QStringLiteral(FAT_BENCH_DIR "/fat32-20k.img");

bool MakeImage()
{
    if (QFileInfo::exists(kImage))
        return true;
    return QProcess::execute(QStringLiteral(FAT_BENCH_SCRIPT), {kImage}) == 0;
}

void Scan(benchmark::State& state, bool deep)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    unsigned long long files = 0;
    for (auto _ : state)
        files = scan.Run(kImage, deep);
    state.counters["files"] = static_cast<double>(files);
}

void FatQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void FatDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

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
    TimeFls(state, {QStringLiteral("-r"), QStringLiteral("-p"), kImage}, MakeImage);
}

}  // namespace

BENCHMARK(FatQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FatDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FatQuickScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("quick"), [] { FatBenchScan().Run(kImage, false); });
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
