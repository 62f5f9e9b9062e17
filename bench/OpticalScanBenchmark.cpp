// The optical reader's scan (ISO 9660, Rock Ridge and Joliet views) of an
// image of 20,480 files, against isoinfo -R -l and 7z l on the same image.
// The image is made once by tests/fixtures/make_optical_bench_image.sh and
// kept in the build folder.

#include "platform/DeviceNames.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/OpticalScanRun.h"
#include "recovery/results/ScanResults.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

const QString kImage = QStringLiteral(OPTICAL_BENCH_DIR "/iso-20k.iso");

bool MakeImage()
{
    if (QFileInfo::exists(kImage))
        return true;
    return QProcess::execute(QStringLiteral(OPTICAL_BENCH_SCRIPT), {kImage}) == 0;
}

void OpticalScan(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    ScanResults results;
    DeviceNames::Register(QStringLiteral("disk90"), kImage);
    CCDInfo info;
    pApp.m_pCDInfo = &info;
    info.TestDevice(QStringLiteral("disk90"), QStringLiteral("/dev/rdisk90"));
    info.m_pSelectedDrive = info.m_pDriveHead;
    pApp.m_bRecoverType[0] = 1;
    unsigned long long files = 0;
    for (auto _ : state) {
        results.CleanList();
        results.OnInit();
        CDFilesys reader;
        RunOpticalScan(&reader);
        files = pApp.m_nFilesFound;
        reader.CleanUp();
    }
    state.counters["files"] = static_cast<double>(files);
    results.CleanList();
    pApp.m_pCDInfo = nullptr;
}

void ListWith(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    long long lines = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("the lister did not run");
            return;
        }
        lines = process.readAllStandardOutput().count('\n');
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void IsoinfoRockRidge(benchmark::State& state)
{
    ListWith(state, QStringLiteral("isoinfo"), {QStringLiteral("-R"), QStringLiteral("-l"), QStringLiteral("-i"), kImage});
}

void SevenZipList(benchmark::State& state)
{
    ListWith(state, QStringLiteral("7z"), {QStringLiteral("l"), kImage});
}

}  // namespace

BENCHMARK(OpticalScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IsoinfoRockRidge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SevenZipList)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
