// Quick and deep scans of the NTFS engine on an NTFS image of 20,480 files
// (204,800 at scale),
// in this process and as a whole process of their own, against the sleuth
// kit's fls -r -p on the same image. The image is made
// once by tests/fixtures/make_ntfs_bench_image.sh and kept in the build folder.

#include "FatBenchScan.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/ScanThreads.h"
#include "tests/support/VolumeRecord.h"

#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

QString Image()
{
    return ScaledImage(NTFS_BENCH_DIR, "ntfs", ".img");
}

bool MakeImage()
{
    return MakeScaledImage(Image(), NTFS_BENCH_SCRIPT);
}

// The NTFS scan thread over the whole image, as the results window starts it.
unsigned long long RunScan(bool deep)
{
    auto results = std::make_unique<ScanResults>();
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    drive->dwSectorMultiplier = 1;
    const QString image = Image();
    MakeVolumeRecord(*drive, image, QFileInfo(image).size() / 512, 4);
    pApp.m_pCurrentDrive = drive;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    results->OnInit();
    pApp.m_pResultsWindow = results.get();
    unsigned long long files = 0;
    {
        NTFileSys engine;
        pApp.m_pNTFileSys = &engine;
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        QNTFSThread thread;
        if (thread.SetInitialSettings(deep))
            thread.wait();
        pApp.m_bDeepSearchRunning = 0;
        files = pApp.m_nFilesFound;
        TimedRelease([&] {
            results->CleanList();
            engine.CleanUp();
        });
        // The scan thread's own last step (kept for a deep scan of the same volume).
        engine.CleanHandle();
        pApp.m_pNTFileSys = nullptr;
    }
    pApp.m_pResultsWindow = nullptr;
    pApp.m_pScanResults = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    std::free(drive);
    return files;
}

void Scan(benchmark::State& state, bool deep)
{
    TimeScans(state, MakeImage, [deep] { return RunScan(deep); }, "the benchmark image could not be made (ntfs-3g mount refused)");
}

void NtfsQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void NtfsDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

void NtfsQuickScanProcess(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made (ntfs-3g mount refused)");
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
    TimeInProcessAlternating(state, {deep ? QStringLiteral("deep scan in process / fls -r -p, in turn")
                                      : QStringLiteral("quick scan in process / fls -r -p, in turn"),
                                 MakeImage, [deep] { return RunScan(deep); },
                                 {QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), Image()}},
                                 "the benchmark image could not be made (ntfs-3g mount refused)"});
}

void NtfsDeepScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, true);
}

void NtfsQuickScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, false);
}

}  // namespace

BENCHMARK(NtfsQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(NtfsDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(NtfsQuickScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(NtfsDeepScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(NtfsQuickScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("quick"), [] { RunScan(false); });
    const QString fls = QStringLiteral("FlsRecursive");
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("deep scan / fls -r -p"), QStringLiteral("NtfsDeepScan"), fls},
                          {QStringLiteral("quick scan in process / fls -r -p"), QStringLiteral("NtfsQuickScan"), fls},
                          {QStringLiteral("quick scan / fls -r -p"), QStringLiteral("NtfsQuickScanProcess"), fls}});
}
