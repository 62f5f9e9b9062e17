// How the deep scan of a FAT32 volume without boot sectors grows with the
// volume: the geometry search over the dot-entry hits and FAT copies, then
// the cluster search, on volumes of 256 MiB to 4 GiB with one-sector
// clusters (the most clusters a volume of that size can have). The sleuth
// kit's fls -r lists the intact volume beside it. The images are made once
// by tests/fixtures/make_fat_layouts.sh and kept in the build folder.

#include "FatBenchScan.h"

#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

QString Layout(long long mib)
{
    return QStringLiteral("fat32-%1m-s1").arg(mib);
}

QString Image(long long mib, bool damaged)
{
    return QStringLiteral(FAT_BENCH_DIR "/%1%2.img").arg(Layout(mib), damaged ? QStringLiteral("-noboot") : QString());
}

bool MakeImage(long long mib)
{
    if (QFileInfo::exists(Image(mib, true)))
        return true;
    return QProcess::execute(QStringLiteral(FAT_LAYOUT_SCRIPT),
                             {QStringLiteral(FAT_BENCH_DIR), Layout(mib), QString::number(mib), QStringLiteral("-F"),
                              QStringLiteral("32"), QStringLiteral("-s"), QStringLiteral("1")})
           == 0;
}

void FatDeepScanWithoutBootSector(benchmark::State& state)
{
    const long long mib = state.range(0);
    if (!MakeImage(mib)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    unsigned long long files = 0;
    for (auto _ : state)
        files = scan.Run(Image(mib, true), true);
    state.counters["files"] = static_cast<double>(files);
    state.counters["sectors_per_cluster"] = scan.engine.m_nSectorsPerCluster;
    state.counters["MiB"] = static_cast<double>(mib);
}

void FlsOfTheIntactVolume(benchmark::State& state)
{
    const long long mib = state.range(0);
    if (!MakeImage(mib)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    long long lines = 0;
    for (auto _ : state) {
        QProcess fls;
        fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), Image(mib, false)});
        fls.waitForFinished(-1);
        lines = fls.readAllStandardOutput().count('\n');
    }
    state.counters["entries"] = static_cast<double>(lines);
}

}  // namespace

BENCHMARK(FatDeepScanWithoutBootSector)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FlsOfTheIntactVolume)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("deep scan without boot sector, 256 MiB / fls -r"), QStringLiteral("FatDeepScanWithoutBootSector/256"), QStringLiteral("FlsOfTheIntactVolume/256")},
                          {QStringLiteral("deep scan without boot sector, 1 GiB / fls -r"), QStringLiteral("FatDeepScanWithoutBootSector/1024"), QStringLiteral("FlsOfTheIntactVolume/1024")},
                          {QStringLiteral("deep scan without boot sector, 4 GiB / fls -r"), QStringLiteral("FatDeepScanWithoutBootSector/4096"), QStringLiteral("FlsOfTheIntactVolume/4096")}});
}
