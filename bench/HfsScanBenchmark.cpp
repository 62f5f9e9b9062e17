// Quick and deep scans of the HFS engine on an HFS+ volume of 20,480 files in
// 40 folders, against the sleuth kit's fls -r -f hfs on the same volume. The
// image is made once by tests/fixtures/make_hfs_bench_image.sh and kept in
// the build folder.

#include "FatBenchScan.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

const QString kImage = QStringLiteral(HFS_BENCH_DIR "/hfsplus-20k.iso");

bool MakeImage()
{
    if (QFileInfo::exists(kImage) && QFileInfo::exists(kImage + QStringLiteral(".part")))
        return true;
    return QProcess::execute(QStringLiteral(HFS_BENCH_SCRIPT), {kImage}) == 0;
}

bool Partition(long long& start, long long& length)
{
    QFile part(kImage + QStringLiteral(".part"));
    if (!part.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = part.readAll().simplified().split(' ');
    if (fields.size() != 2)
        return false;
    start = fields[0].toLongLong();
    length = fields[1].toLongLong();
    return true;
}

void Scan(benchmark::State& state, bool deep)
{
    long long start = 0, length = 0;
    if (!MakeImage() || !Partition(start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    ScanResults results;
    pApp.m_bRecoverType[0] = 1;
    MacFileSys engine;
    unsigned long long files = 0;
    for (auto _ : state) {
        results.CleanList();
        results.OnInit();
        pApp.m_pResultsWindow = pApp.m_pScanResults = &results;
        pApp.m_bStopProcess = 0;
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        engine.CleanList();
        engine.OnInit();
        engine.SetParameters(static_cast<uint64_t>(start), static_cast<uint64_t>(length), kImage, true, false, 1);
        if (deep)
            engine.DeepScan();
        else
            engine.StandardScan();
        files = pApp.m_nFilesFound;
    }
    engine.CleanList();
    results.CleanList();
    pApp.m_pResultsWindow = pApp.m_pScanResults = nullptr;
    state.counters["files"] = static_cast<double>(files);
}

void HfsQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void HfsDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

void FlsRecursive(benchmark::State& state)
{
    long long start = 0, length = 0;
    if (!MakeImage() || !Partition(start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeFls(state,
            {QStringLiteral("-r"), QStringLiteral("-f"), QStringLiteral("hfs"), QStringLiteral("-o"),
             QString::number(start), kImage},
            MakeImage);
}

}  // namespace

BENCHMARK(HfsQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HfsDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
