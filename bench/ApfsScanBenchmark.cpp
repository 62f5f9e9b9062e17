// Quick and deep scans of the APFS engine on a container of 20,000 files
// (204,800 at scale), in this process and as a whole process of their own, against the sleuth kit's
// fls -r -p and fsapfsinfo -H on the same image. The
// image is made once by tests/fixtures/make_apfs_images.py and kept in the
// build folder.

#include "ApfsBenchImage.h"
#include "BenchMain.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/ScanResults.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

// One scan of the container's first volume as the scan thread runs it:
// settings loaded, the source kept open.
unsigned long long RunScan(bool deep)
{
    // Outlives the engine, which is declared in the inner block below.
    ScanResults results;
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    const QString image = ApfsBenchImage();
    const int units = qMin(image.size(), 127);
    std::memcpy(drive->wszVolumeName, image.utf16(), static_cast<size_t>(units) * 2);
    drive->dwNameLength = static_cast<uint32_t>(units * 2);
    drive->dwSectorMultiplier = 1;
    // This call fills the volume list in pApp.m_apfsVol, so it comes before
    // FillVolumeSuperBlockList.
    FirstApfsVolume(&drive->APFSVolumeEntry);
    pApp.m_apfsVol.FillVolumeSuperBlockList();
    pApp.m_pCurrentDrive = drive;
    pApp.m_pScanResults = &results;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    unsigned long long files = 0;
    {
        // The inner block ends the engine's life before the globals are cleared and the drive is
        // freed.
        QAPFS engine;
        results.CleanList();
        results.OnInit();
        engine.CleanUp();
        engine.OnInitialize();
        pApp.m_bStopProcess = 0;
        // The flags exclude each other and must match the search method chosen below.
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        LoadScanSettings();
        {
            // The scope closes right after the search, so letting go of the source counts as scan
            // time and not as release.
            const SourceReaderScope readers;
            if (engine.SetParameters(1)) {
                if (deep)
                    engine.SearchDirsAdvance();
                else
                    engine.SearchDirsStandard();
            }
        }
        // Taken before the release, which empties the results and the engine.
        files = pApp.m_nFilesFound;
        // Giving up the results is measured apart from the scan: if a run takes 1.0 s and 0.1 s of
        // it is spent here, 0.9 s is reported as the scan. In a process started with --once it
        // simply runs.
        TimedRelease([&] {
            results.CleanList();
            engine.CleanUp();
        });
    }
    // Cleared before the free, so that pApp is not left pointing to a released drive or to results
    // that end with this function.
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pScanResults = nullptr;
    std::free(drive);
    return files;
}

void Scan(benchmark::State& state, bool deep)
{
    // TimeScans makes the image before its clock starts and keeps the count of the last scan as
    // the "files" counter.
    TimeScans(state, MakeApfsBenchImage, [deep] { return RunScan(deep); }, "the benchmark image could not be made");
}

// The image is made here because the child only runs RunScan, which expects it to exist; the
// making thus stays outside the child's time.
void ScanProcess(benchmark::State& state, const QString& job)
{
    if (!MakeApfsBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeOwnProcess(state, job);
}

void ApfsQuickScanProcess(benchmark::State& state)
{
    // The job name has to be one registered in main. For an unknown name the child exits with 2,
    // and the benchmark ends with an error.
    ScanProcess(state, QStringLiteral("quick"));
}

void ApfsDeepScanProcess(benchmark::State& state)
{
    ScanProcess(state, QStringLiteral("deep"));
}

void ApfsQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void ApfsDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

// TimeTool first runs the program once untimed to count its output lines, then times runs whose
// output is discarded.
void Tool(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    if (!MakeApfsBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeTool(state, program, arguments);
}

void FlsRecursive(benchmark::State& state)
{
    _APFSVolumeEntry volume{};
    // The order matters: the volume can be read only once the image exists. Tool asks for the
    // image again, which then costs no more than a check that the file is there.
    if (!MakeApfsBenchImage() || !FirstApfsVolume(&volume)) {
        state.SkipWithError("the benchmark image has no volume");
        return;
    }
    // -B takes the block number of the volume's superblock, which differs between images and is
    // therefore read from the entry.
    Tool(state, QStringLiteral("fls"),
         {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-P"), QStringLiteral("apfs"), QStringLiteral("-B"),
          QString::number(volume.qwVolumeSuperBlock), ApfsBenchImage()});
}

void FsapfsinfoHierarchy(benchmark::State& state)
{
    // No volume is looked up, since this tool is given just the image.
    Tool(state, QStringLiteral("fsapfsinfo"), {QStringLiteral("-H"), ApfsBenchImage()});
}

// A scan in this process and fls, in turn.
void ScanAgainstFls(benchmark::State& state, bool deep)
{
    _APFSVolumeEntry volume{};
    if (!MakeApfsBenchImage() || !FirstApfsVolume(&volume)) {
        state.SkipWithError("the benchmark image has no volume");
        return;
    }
    // The side that goes first changes with every pair: the scan leads in the first, fls in the
    // second, the scan again in the third. A drift of the machine or a warmer cache therefore does
    // not favour one side throughout.
    TimeInProcessAlternating(
        state, {deep ? QStringLiteral("deep scan in process / fls -r -p, in turn")
                     : QStringLiteral("quick scan in process / fls -r -p, in turn"),
                MakeApfsBenchImage, [deep] { return RunScan(deep); },
                {QStringLiteral("fls"),
                 {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-P"), QStringLiteral("apfs"),
                  QStringLiteral("-B"), QString::number(volume.qwVolumeSuperBlock), ApfsBenchImage()}}});
}

void ApfsDeepScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, true);
}

void ApfsQuickScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, false);
}

}  // namespace

// Without repetitions, the ratios use the mean over these iterations.
BENCHMARK(ApfsQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ApfsDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ApfsQuickScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ApfsDeepScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(FsapfsinfoHierarchy)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime();
// Five iterations are five pairs. The time shown is the scan's alone; the ratio to fls is printed
// on lines of its own after the others.
BENCHMARK(ApfsDeepScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(ApfsQuickScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    // The jobs must be registered before RunBenchmarks, which looks up the name after --once, runs
    // that job and returns without starting any benchmark.
    RegisterOnce(QStringLiteral("quick"), [] { RunScan(false); });
    RegisterOnce(QStringLiteral("deep"), [] { RunScan(true); });
    const QString fls = QStringLiteral("FlsRecursive");
    // Below 1 the scan was faster: 0.5 s against 2.0 s prints 0.25. When a filter leaves out
    // either side, the line reads n/a.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("quick scan / fsapfsinfo -H"), QStringLiteral("ApfsQuickScanProcess"),
                           QStringLiteral("FsapfsinfoHierarchy")},
                          {QStringLiteral("deep scan in process / fls -r -p"), QStringLiteral("ApfsDeepScan"), fls},
                          {QStringLiteral("deep scan / fls -r -p"), QStringLiteral("ApfsDeepScanProcess"), fls},
                          {QStringLiteral("quick scan in process / fls -r -p"), QStringLiteral("ApfsQuickScan"), fls},
                          {QStringLiteral("quick scan / fls -r -p"), QStringLiteral("ApfsQuickScanProcess"), fls}});
}
