// Quick and deep scans of the APFS engine on a container of 20,000 files,
// against the sleuth kit's fls -r and fsapfsinfo -H on the same image. The
// image is made once by tests/fixtures/make_apfs_images.py and kept in the
// build folder.

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/ScanResults.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

const QString kImage = QStringLiteral(APFS_BENCH_DIR "/apfs-20k.img");

bool MakeImage()
{
    if (QFileInfo::exists(kImage))
        return true;
    return QProcess::execute(QStringLiteral(APFS_BENCH_PYTHON),
                             {QStringLiteral(APFS_BENCH_SCRIPT), kImage, QStringLiteral("20000")})
           == 0;
}

// The container's first volume, as the drive list shows it.
bool FirstVolume(_APFSVolumeEntry* volume)
{
    QString path = kImage;
    pApp.m_apfsVol.InitNXSBList(1);
    if (!pApp.m_apfsVol.ValidateContainerSuperBlocks(path.data(), 0) || !pApp.m_apfsVol.m_pVolumeEntryHead)
        return false;
    std::memcpy(volume, pApp.m_apfsVol.m_pVolumeEntryHead, sizeof *volume);
    return true;
}

void Scan(benchmark::State& state, bool deep)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    ScanResults results;
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    const int units = qMin(kImage.size(), 127);
    std::memcpy(drive->wszVolumeName, kImage.utf16(), static_cast<size_t>(units) * 2);
    drive->dwNameLength = static_cast<uint32_t>(units * 2);
    drive->dwSectorMultiplier = 1;
    FirstVolume(&drive->APFSVolumeEntry);
    pApp.m_apfsVol.FillVolumeSuperBlockList();
    pApp.m_pCurrentDrive = drive;
    pApp.m_pScanResults = &results;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    QAPFS engine;
    unsigned long long files = 0;
    for (auto _ : state) {
        results.CleanList();
        results.OnInit();
        engine.CleanUp();
        engine.OnInitialize();
        pApp.m_bStopProcess = 0;
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        if (engine.SetParameters(1)) {
            if (deep)
                engine.SearchDirsAdvance();
            else
                engine.SearchDirsStandard();
        }
        files = pApp.m_nFilesFound;
    }
    state.counters["files"] = static_cast<double>(files);
    engine.CleanUp();
    results.CleanList();
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pScanResults = nullptr;
    std::free(drive);
}

void ApfsQuickScan(benchmark::State& state)
{
    Scan(state, false);
}

void ApfsDeepScan(benchmark::State& state)
{
    Scan(state, true);
}

void Tool(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    long long lines = 0;
    for (auto _ : state) {
        QProcess tool;
        tool.start(program, arguments);
        tool.waitForFinished(-1);
        lines = tool.readAllStandardOutput().count('\n');
    }
    state.counters["entries"] = static_cast<double>(lines);
}

void FlsRecursive(benchmark::State& state)
{
    _APFSVolumeEntry volume{};
    if (!MakeImage() || !FirstVolume(&volume)) {
        state.SkipWithError("the benchmark image has no volume");
        return;
    }
    Tool(state, QStringLiteral("fls"),
         {QStringLiteral("-r"), QStringLiteral("-P"), QStringLiteral("apfs"), QStringLiteral("-B"),
          QString::number(volume.qwVolumeSuperBlock), kImage});
}

void FsapfsinfoHierarchy(benchmark::State& state)
{
    Tool(state, QStringLiteral("fsapfsinfo"), {QStringLiteral("-H"), kImage});
}

}  // namespace

BENCHMARK(ApfsQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ApfsDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FsapfsinfoHierarchy)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
