// A quick scan of a FAT32 image of 20,480 files driven through the results
// window (offscreen): scan start, worker thread, progress, scan end and the
// root listing, against the FAT engine alone and the sleuth kit's fls -r -p.

#include "FatBenchScan.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/MsgInfoDlg.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

const QString kImage = QStringLiteral(FAT_BENCH_DIR "/fat32-20k.img");

bool MakeImage()
{
    if (QFileInfo::exists(kImage))
        return true;
    return QProcess::execute(QStringLiteral(FAT_BENCH_SCRIPT), {kImage}) == 0;
}

void CloseCompletionDialogs()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<MsgInfoDlg*>(widget); dialog && dialog->isVisible())
            dialog->close();
}

void WindowQuickScan(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    if (!pApp.m_pDosPartition)
        pApp.m_pDosPartition = new CDosPartition;
    pApp.m_nEdition = 16;
    pApp.m_bImageSource = 1;
    pApp.m_bRecoverType[0] = 1;
    tagDriveInfo drive;
    std::memset(&drive, 0, sizeof drive);
    drive.bFileSystem = 2;
    drive.dwParentId = 3;
    drive.dwSectorMultiplier = 1;
    drive.llSectorCount = QFileInfo(kImage).size() / 512;
    std::memcpy(drive.wszDevicePath, kImage.utf16(), static_cast<size_t>(kImage.size()) * 2);
    drive.dwDevicePathLength = static_cast<uint32_t>(kImage.size() * 2);
    unsigned long long files = 0;
    int rows = 0;
    for (auto _ : state) {
        pApp.m_pCurrentDrive = &drive;
        auto window = std::make_unique<ScanResults>();
        window->OnInitializeScan();
        if (!window->OnStartScanningProcess()) {
            state.SkipWithError("the scan did not start");
            return;
        }
        // The scan has ended when the window has turned to its results.
        while (window->m_threadFileSys.isRunning() || pApp.m_bThreadBusy || window->m_btnStop->isVisible()) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::usleep(200);
        }
        files = pApp.m_nFilesFound;
        rows = window->m_treeRight->topLevelItemCount();
        state.PauseTiming();
        CloseCompletionDialogs();
        window->CleanList();
        window.reset();
        pApp.m_pCurrentDrive = nullptr;
        state.ResumeTiming();
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["root rows"] = rows;
}

void EngineQuickScan(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    unsigned long long files = 0;
    for (auto _ : state)
        files = scan.Run(kImage, false);
    state.counters["files"] = static_cast<double>(files);
}

void FlsRecursivePaths(benchmark::State& state)
{
    TimeFls(state, {QStringLiteral("-r"), QStringLiteral("-p"), kImage}, MakeImage);
}

}  // namespace

BENCHMARK(WindowQuickScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(EngineQuickScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FlsRecursivePaths)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("window scan / engine scan"), QStringLiteral("WindowQuickScan"),
                           QStringLiteral("EngineQuickScan")},
                          {QStringLiteral("window scan / fls -r -p"), QStringLiteral("WindowQuickScan"),
                           QStringLiteral("FlsRecursivePaths")}});
}
