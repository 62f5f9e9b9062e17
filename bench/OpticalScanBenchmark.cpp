// The optical reader's scan (ISO 9660, Rock Ridge and Joliet views) of an
// image of 20,480 files (204,800 at scale), in this process and as a whole process of its own,
// against isoinfo -R -l and 7z l on the same image.
// The image is made once by tests/fixtures/make_optical_bench_image.sh and
// kept in the build folder.

#include "BenchMain.h"
#include "OpticalBenchDisc.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/OpticalScanRun.h"
#include "recovery/results/ScanResults.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

namespace {

// One read of the image as the optical scan thread runs it: the disc found
// in its drive, settings loaded, the source kept open.
unsigned long long RunScan()
{
    ScanResults results;
    CCDInfo info;
    InsertOpticalBenchDisc(info);
    pApp.m_bRecoverType[0] = 1;
    results.CleanList();
    results.OnInit();
    LoadScanSettings();
    unsigned long long files = 0;
    {
        const SourceReaderScope readers;
        CDFilesys reader;
        RunOpticalScan(&reader);
        files = pApp.m_nFilesFound;
        TimedRelease([&] {
            results.CleanList();
            reader.CleanUp();
        });
    }
    pApp.m_pCDInfo = nullptr;
    return files;
}

// The program shows its drive list before a person starts a scan: by then
// the toolkit has made its first fonts, styles and image readers. A window
// of such widgets is shown once so that the first timed scan does not pay
// that set-up, which no scan of the program pays.
void ShowFirstWindow()
{
    QMainWindow window;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* tree = new QTreeWidget;
    tree->setStyleSheet(QStringLiteral("QTreeView{border:none;}"));
    layout->addWidget(tree);
    auto* button = new QPushButton(QStringLiteral("Scan"));
    button->setIcon(QIcon(QStringLiteral(":/images/CDDVD/iso.png")));
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
    layout->addWidget(button);
    layout->addWidget(new QLabel(QStringLiteral("Drive")));
    window.setCentralWidget(central);
    window.show();
    QCoreApplication::processEvents();
}

void OpticalScan(benchmark::State& state)
{
    if (!MakeOpticalBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    ShowFirstWindow();
    TimeScans(state, MakeOpticalBenchImage, RunScan, "the benchmark image could not be made");
}

void OpticalScanProcess(benchmark::State& state)
{
    if (!MakeOpticalBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeOwnProcess(state, QStringLiteral("scan"));
}

void ListWith(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    if (!MakeOpticalBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeTool(state, program, arguments);
}

void IsoinfoRockRidge(benchmark::State& state)
{
    ListWith(state, QStringLiteral("isoinfo"),
             {QStringLiteral("-R"), QStringLiteral("-l"), QStringLiteral("-i"), OpticalBenchImage()});
}

void SevenZipList(benchmark::State& state)
{
    ListWith(state, QStringLiteral("7z"), {QStringLiteral("l"), OpticalBenchImage()});
}

// The scan in this process and isoinfo, in turn.
void OpticalScanAgainstIsoinfo(benchmark::State& state)
{
    if (!MakeOpticalBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    ShowFirstWindow();
    TimeInProcessAlternating(state, {QStringLiteral("scan in process / isoinfo -R -l, in turn"), MakeOpticalBenchImage,
                                 RunScan,
                                 {QStringLiteral("isoinfo"),
                                  {QStringLiteral("-R"), QStringLiteral("-l"), QStringLiteral("-i"),
                                   OpticalBenchImage()}}});
}

}  // namespace

BENCHMARK(OpticalScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpticalScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(IsoinfoRockRidge)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(SevenZipList)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OpticalScanAgainstIsoinfo)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("scan"), [] { RunScan(); });
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("scan / 7z l"), QStringLiteral("OpticalScanProcess"),
                           QStringLiteral("SevenZipList")},
                          {QStringLiteral("scan in process / isoinfo -R -l"), QStringLiteral("OpticalScan"),
                           QStringLiteral("IsoinfoRockRidge")},
                          {QStringLiteral("scan / isoinfo -R -l"), QStringLiteral("OpticalScanProcess"),
                           QStringLiteral("IsoinfoRockRidge")}});
}
