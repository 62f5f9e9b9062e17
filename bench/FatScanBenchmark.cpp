// Quick and deep scans of the FAT engine on a FAT32 image of 20,480 files,
// against the sleuth kit's fls -r on the same image. The image is made once
// by tests/fixtures/make_fat_bench_image.sh and kept in the build folder.

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>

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
    ScanResults results;
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    drive->dwSectorMultiplier = 1;
    pApp.m_pCurrentDrive = drive;
    pApp.m_bRecoverType[0] = 1;
    CDosPartition engine;
    const long long sectors = QFileInfo(kImage).size() / 512;
    unsigned long long files = 0;
    for (auto _ : state) {
        results.CleanList();
        results.OnInit();
        engine.CleanUp();
        engine.OnInitialize();
        pApp.m_bStopProcess = 0;
        engine.SetParameters(0, sectors, kImage, 1);
        if (deep) {
            pApp.m_bDeepSearchRunning = 1;
            engine._SearchDirsAdvance();
        } else {
            engine._SearchDirsStandard();
        }
        files = pApp.m_nFilesFound;
    }
    state.counters["files"] = static_cast<double>(files);
    engine.CleanUp();
    results.CleanList();
    pApp.m_pCurrentDrive = nullptr;
    std::free(drive);
}

void FatQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void FatDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

void FlsRecursive(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    long long lines = 0;
    for (auto _ : state) {
        QProcess fls;
        fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), kImage});
        fls.waitForFinished(-1);
        lines = fls.readAllStandardOutput().count('\n');
    }
    state.counters["entries"] = static_cast<double>(lines);
}

}  // namespace

BENCHMARK(FatQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FatDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
