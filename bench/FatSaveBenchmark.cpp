// Saving the whole tree of the FAT scan benchmark's image (20,480 files)
// through the saving thread, in this process and as a whole process (scan and
// save) of its own, against the sleuth kit's tsk_recover -a on the same image. The image is made once by tests/fixtures/make_fat_bench_image.sh.

#include "FatBenchScan.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/saving/QSavingFilesThread.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kImage = QStringLiteral(FAT_BENCH_DIR "/fat32-20k.img");

bool MakeImage()
{
    if (QFileInfo::exists(kImage))
        return true;
    return QProcess::execute(QStringLiteral(FAT_BENCH_SCRIPT), {kImage}) == 0;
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

SavingReport SaveInto(const QString& destination)
{
    QSavingFilesThread thread;
    thread.InitialSettings(pApp.m_pCurrentDrive, destination, true, nullptr, pApp.m_pNTDirHead, 0);
    thread.wait();
    return thread.LastReport();
}

void SaveWholeTree(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    scan.Run(kImage, false);
    PrepareSave(scan);
    SavingReport report;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir destination(QStringLiteral(FAT_BENCH_DIR "/save-XXXXXX"));
        state.ResumeTiming();
        report = SaveInto(destination.path());
    }
    pApp.m_pDosPartition = nullptr;
    state.counters["saved"] = static_cast<double>(report.saved);
    state.counters["failed"] = static_cast<double>(report.failed);
}

// Folders the whole-process saves write into, emptied between runs.
const QString kProcessSave = QStringLiteral(FAT_BENCH_DIR "/save-process");
const QString kToolSave = QStringLiteral(FAT_BENCH_DIR "/save-tsk");

void EmptyFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

// The whole work of one process: the scan, then the save of everything.
void ScanAndSaveOnce()
{
    FatBenchScan scan;
    scan.Run(kImage, false);
    PrepareSave(scan);
    SaveInto(kProcessSave);
    pApp.m_pDosPartition = nullptr;
}

void ScanAndSaveProcess(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    EmptyFolder(kProcessSave);
    TimeOwnProcess(state, QStringLiteral("save"), [] { EmptyFolder(kProcessSave); });
}

void TskRecoverAll(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    EmptyFolder(kToolSave);
    TimeTool(state, QStringLiteral("tsk_recover"), {QStringLiteral("-a"), kImage, kToolSave},
             [] { EmptyFolder(kToolSave); });
}

}  // namespace

BENCHMARK(SaveWholeTree)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(ScanAndSaveProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(TskRecoverAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("save"), ScanAndSaveOnce);
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("save in process / tsk_recover -a"), QStringLiteral("SaveWholeTree"),
                           QStringLiteral("TskRecoverAll")},
                          {QStringLiteral("whole-tree save / tsk_recover -a"), QStringLiteral("ScanAndSaveProcess"),
                           QStringLiteral("TskRecoverAll")}});
}
