// Quick and deep scans of the exFAT engine on an image of 20,480 files in 40
// folders (204,800 in 400 at scale), in this process and as a whole process of their own, against the
// sleuth kit's fls -r -p -f exfat on the same image. The
// image is made once by tests/fixtures/make_exfat_bench_image.sh and kept in
// the build folder.

#include "FatBenchScan.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/ScanThreads.h"
#include "tests/support/VolumeRecord.h"

#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString Image()
{
    return ScaledImage(EXFAT_BENCH_DIR, "exfat", ".img");
}

bool MakeImage()
{
    return MakeScaledImage(Image(), EXFAT_BENCH_SCRIPT);
}

// The exFAT scan thread over the whole image, as the results window starts it
// after clearing the previous results.
unsigned long long RunScan(bool deep)
{
    ScanResults results;
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    drive->dwSectorMultiplier = 1;
    const QString image = Image();
    MakeVolumeRecord(*drive, image, QFileInfo(image).size() / 512, 3);
    pApp.m_pCurrentDrive = drive;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    CexFAT engine;
    pApp.m_pExFAT = &engine;
    results.CleanList();
    results.OnInit();
    pApp.m_pResultsWindow = pApp.m_pScanResults = &results;
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    {
        QExFatThread thread;
        if (thread.SetInitialSettings(deep))
            thread.wait();
    }
    const unsigned long long files = pApp.m_nFilesFound;
    TimedRelease([&] {
        results.CleanList();
        engine.CleanUp();
    });
    pApp.m_pExFAT = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pResultsWindow = pApp.m_pScanResults = nullptr;
    std::free(drive);
    return files;
}

void Scan(benchmark::State& state, bool deep)
{
    TimeScans(state, MakeImage, [deep] { return RunScan(deep); }, "the benchmark image could not be made");
}

void ExFatQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void ExFatDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

void ExFatQuickScanProcess(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeOwnProcess(state, QStringLiteral("quick"));
}

void FlsRecursive(benchmark::State& state)
{
    TimeFls(state, {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("exfat"), Image()},
            MakeImage);
}

// A scan in this process and fls, in turn.
void ScanAgainstFls(benchmark::State& state, bool deep)
{
    TimeInProcessAlternating(state, {deep ? QStringLiteral("deep scan in process / fls -r -p, in turn")
                                          : QStringLiteral("quick scan in process / fls -r -p, in turn"),
                                     MakeImage, [deep] { return RunScan(deep); },
                                     {QStringLiteral("fls"),
                                      {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"),
                                       QStringLiteral("exfat"), Image()}}});
}

void ExFatDeepScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, true);
}

void ExFatQuickScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, false);
}

}  // namespace

BENCHMARK(ExFatQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExFatDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ExFatQuickScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ExFatDeepScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(ExFatQuickScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("quick"), [] { RunScan(false); });
    const QString fls = QStringLiteral("FlsRecursive");
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("deep scan / fls -r -p"), QStringLiteral("ExFatDeepScan"), fls},
                          {QStringLiteral("quick scan in process / fls -r -p"), QStringLiteral("ExFatQuickScan"), fls},
                          {QStringLiteral("quick scan / fls -r -p"), QStringLiteral("ExFatQuickScanProcess"), fls}});
}
