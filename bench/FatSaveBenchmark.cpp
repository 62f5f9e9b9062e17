// Saving the whole tree of the FAT scan benchmark's image (20,480 files)
// through the saving thread, against the sleuth kit's tsk_recover -a on the
// same image. The image is made once by tests/fixtures/make_fat_bench_image.sh.

#include "FatBenchScan.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/saving/QSavingFilesThread.h"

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

void SaveWholeTree(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    scan.Run(kImage, false);
    pApp.m_pCurrentDrive->bFileSystem = 2;
    pApp.m_pCurrentDrive->dwParentId = 1;
    pApp.m_pDosPartition = &scan.engine;
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    SavingReport report;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir destination(QStringLiteral(FAT_BENCH_DIR "/save-XXXXXX"));
        QSavingFilesThread thread;
        state.ResumeTiming();
        thread.InitialSettings(pApp.m_pCurrentDrive, destination.path(), true, nullptr, pApp.m_pNTDirHead, 0);
        thread.wait();
        report = thread.LastReport();
    }
    pApp.m_pDosPartition = nullptr;
    state.counters["saved"] = static_cast<double>(report.saved);
    state.counters["failed"] = static_cast<double>(report.failed);
}

void TskRecoverAll(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir destination(QStringLiteral(FAT_BENCH_DIR "/tsk-XXXXXX"));
        state.ResumeTiming();
        QProcess::execute(QStringLiteral("tsk_recover"), {QStringLiteral("-a"), kImage, destination.path()});
    }
}

}  // namespace

BENCHMARK(SaveWholeTree)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(TskRecoverAll)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv);
}
