// A quick scan of a FAT32 image of 20,480 files driven through the results
// window (offscreen) the way the drive page starts it: scan start, the window
// shown, worker thread, progress, scan end, the root listing and the
// completion summary, run by the event loop; against the FAT engine alone and
// the sleuth kit's fls -r -p. Neither side times the release of the previous
// scan's results, and the window is built before its scan is timed (its build
// time is the counter "window build ms"). The counter "after job ms" is the
// part of the window's time that follows the end of the engine's job on the
// scan thread: what the window adds that does not run beside the scan.
//
// Then the marks of a folder of 8,000 files shown in the details view: the
// master check box clicked to unmark and mark them all, against the same
// marks made with the folder's own box in the left tree (its records marked
// below it and its contents listed again).

#include "FatBenchScan.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/ScanThread.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <benchmark/benchmark.h>

#include <atomic>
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
    double buildMs = 0;
    double afterJobMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        pApp.m_pCurrentDrive = &drive;
        QElapsedTimer build;
        build.start();
        auto window = std::make_unique<ScanResults>();
        buildMs = static_cast<double>(build.nsecsElapsed()) / 1e6;
        // Queued after the window's own slot: the loop ends once the window
        // has listed the root and shown how the scan ended.
        QEventLoop loop;
        QObject::connect(&window->m_threadFileSys, &ScanThread::ShowRootChildItems, &loop, &QEventLoop::quit,
                         Qt::QueuedConnection);
        // The first end signal leaves the scan thread once the job is done.
        QElapsedTimer run;
        std::atomic<qint64> jobEndNs{0};
        QObject::connect(&window->m_threadFileSys, &ScanThread::HideMacFileSysWidget,
                         [&] { jobEndNs = run.nsecsElapsed(); });
        state.ResumeTiming();
        run.start();
        window->OnInitializeScan();
        if (!window->OnStartScanningProcess()) {
            state.SkipWithError("the scan did not start");
            return;
        }
        window->show();
        loop.exec();
        // What the end of the scan changed is painted.
        QApplication::processEvents();
        afterJobMs = static_cast<double>(run.nsecsElapsed() - jobEndNs) / 1e6;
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
    state.counters["window build ms"] = buildMs;
    state.counters["after job ms"] = afterJobMs;
}

void EngineQuickScan(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    unsigned long long files = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scan.Window()->CleanList();
        scan.engine.CleanUp();
        state.ResumeTiming();
        files = scan.Run(kImage, false);
    }
    state.counters["files"] = static_cast<double>(files);
}

void FlsRecursivePaths(benchmark::State& state)
{
    TimeFls(state, {QStringLiteral("-r"), QStringLiteral("-p"), kImage}, MakeImage);
}

const QString kCrowdedImage = QStringLiteral(FAT_BENCH_DIR "/fat32-8k-folder.img");
constexpr int kCrowdedFiles = 8000;

bool MakeCrowdedImage()
{
    if (QFileInfo::exists(kCrowdedImage))
        return true;
    return QProcess::execute(QStringLiteral(FAT_BENCH_SCRIPT),
                             {kCrowdedImage, QStringLiteral("1"), QString::number(kCrowdedFiles)})
           == 0;
}

// The crowded folder scanned, its window shown with the folder's files in
// the details view.
class CrowdedFolder
{
public:
    bool Open()
    {
        // The photo edition, whose views list what a FAT scan finds.
        pApp.m_nEdition = 16;
        if (!MakeCrowdedImage() || m_scan.Run(kCrowdedImage, false) != kCrowdedFiles)
            return false;
        ScanResults* w = Window();
        w->OnHideMacFileSysWidget(QString());
        w->DisplayRootChild();
        w->show();
        QApplication::processEvents();
        for (QTreeWidgetItemIterator it(w->m_treeLeft); *it && !m_folder; ++it)
            if ((*it)->text(LeftColumn::Name) == QLatin1String("Folder 1"))
                m_folder = *it;
        if (!m_folder)
            return false;
        w->m_treeLeft->setCurrentItem(m_folder);
        w->OnRightTreeWidgetItemShow(m_folder, 0);
        return Listed();
    }
    ScanResults* Window() const { return m_scan.Window(); }
    QTreeWidgetItem* Folder() const { return m_folder; }
    // Whether the details view has listed the folder, which it does in
    // batches between events.
    bool Listed() const
    {
        QElapsedTimer waited;
        waited.start();
        do
            QApplication::processEvents();
        while ((pApp.m_bShowingItems || Window()->m_treeRight->topLevelItemCount() < kCrowdedFiles)
               && waited.elapsed() < 120000);
        return Window()->m_treeRight->topLevelItemCount() == kCrowdedFiles;
    }
    // Whether the records and the status line say that `marked` files are marked.
    bool Marked(unsigned long long marked) const
    {
        return pApp.m_nMarkedFiles == marked && Window()->m_header->m_pCheckBox->checkState()
                                                    == (marked ? Qt::Checked : Qt::Unchecked);
    }

private:
    FatBenchScan m_scan;
    QTreeWidgetItem* m_folder = nullptr;
};

// One click of the master check box unmarks the folder's files, the next
// marks them again: both clicks timed, the event loop run after each.
void MasterCheckBox(benchmark::State& state)
{
    CrowdedFolder folder;
    if (!folder.Open()) {
        state.SkipWithError("the crowded folder could not be made or listed");
        return;
    }
    QCheckBox* box = folder.Window()->m_header->m_pCheckBox;
    for (auto _ : state) {
        box->click();
        QApplication::processEvents();
        const bool unmarked = folder.Marked(0);
        box->click();
        QApplication::processEvents();
        if (!unmarked || !folder.Marked(kCrowdedFiles)) {
            state.SkipWithError("the master check box did not change every mark");
            return;
        }
    }
    state.counters["rows"] = kCrowdedFiles;
}

// The same two changes through the folder's box in the left tree.
void FolderCheckBox(benchmark::State& state)
{
    CrowdedFolder folder;
    if (!folder.Open()) {
        state.SkipWithError("the crowded folder could not be made or listed");
        return;
    }
    for (auto _ : state) {
        for (const Qt::CheckState wanted : {Qt::Unchecked, Qt::Checked}) {
            folder.Folder()->setCheckState(LeftColumn::Name, wanted);
            folder.Window()->OnRightTreeWidgetItemShow(folder.Folder(), 0);
            if (!folder.Listed()) {
                state.SkipWithError("the folder was not listed again");
                return;
            }
        }
        if (!folder.Marked(kCrowdedFiles)) {
            state.SkipWithError("the folder's box did not change every mark");
            return;
        }
    }
    state.counters["rows"] = kCrowdedFiles;
}

}  // namespace

BENCHMARK(WindowQuickScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(EngineQuickScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(FlsRecursivePaths)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(MasterCheckBox)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FolderCheckBox)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("window scan / engine scan"), QStringLiteral("WindowQuickScan"),
                           QStringLiteral("EngineQuickScan")},
                          {QStringLiteral("master check box / folder's check box, 8,000 rows"),
                           QStringLiteral("MasterCheckBox"), QStringLiteral("FolderCheckBox")},
                          {QStringLiteral("window scan / fls -r -p"), QStringLiteral("WindowQuickScan"),
                           QStringLiteral("FlsRecursivePaths")}});
}
