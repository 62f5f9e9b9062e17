// Saving the whole tree of the FAT scan benchmark's image (20,480 files, or
// 204,800 at scale) through the saving thread, in this process and as a whole
// process (scan and save) of its own, and through the results window's
// Recover command with its dialogs and progress, against the sleuth kit's
// tsk_recover -a on the same image. The image is made once by
// tests/fixtures/make_fat_bench_image.sh.

#include "FatBenchScan.h"
#include "SaveBench.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"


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

// Marks the scanned whole tree for the saving thread, as the results window
// does for a FAT volume.
void PrepareSave(FatBenchScan& scan)
{
    pApp.m_pCurrentDrive->bFileSystem = 2;
    pApp.m_pCurrentDrive->dwParentId = 1;
    pApp.m_pDosPartition = &scan.engine;
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
}

void SaveWholeTree(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    scan.Run(Image(), false);
    PrepareSave(scan);
    const SavingReport report = TimeSavesInto(state, QStringLiteral(FAT_BENCH_DIR "/save-XXXXXX"));
    pApp.m_pDosPartition = nullptr;
    state.counters["saved"] = static_cast<double>(report.saved);
    state.counters["failed"] = static_cast<double>(report.failed);
}

// Recover in the results window on the scanned volume, everything marked.
void SaveThroughWindow(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    const unsigned long long found = scan.Run(Image(), false);
    PrepareSave(scan);
    TimeSavesThroughWindow(state, scan.Window(), FAT_BENCH_DIR);
    pApp.m_pDosPartition = nullptr;
    state.counters["files"] = static_cast<double>(found);
}

// Folders the whole-process saves write into, emptied between runs; named for
// this file system, so that another save benchmark may run beside this one.
const QString kProcessSave = QStringLiteral(FAT_BENCH_DIR "/save-fat-process");

// The whole work of one process: the scan, then the save of everything.
void ScanAndSaveOnce()
{
    FatBenchScan scan;
    scan.Run(Image(), false);
    PrepareSave(scan);
    SaveInto(kProcessSave);
    pApp.m_pDosPartition = nullptr;
}

}  // namespace

BENCHMARK(SaveWholeTree)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SaveThroughWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunSleuthKitSaves(argc, argv,
                             {MakeImage, Image(), {}, kProcessSave, QStringLiteral(FAT_BENCH_DIR "/save-fat-tsk"),
                              ScanAndSaveOnce},
                             {{QStringLiteral("save in process / tsk_recover -a"), QStringLiteral("SaveWholeTree"),
                               QStringLiteral("TskRecoverAll")},
                              {QStringLiteral("save through the window / tsk_recover -a"),
                               QStringLiteral("SaveThroughWindow"), QStringLiteral("TskRecoverAll")}});
}
