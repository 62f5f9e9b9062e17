// Peak memory of a whole quick-scan process over FAT32 images of 20,480 and
// 204,800 files beyond that of the empty program (started, nothing scanned),
// per found entry, beside the peak of the sleuth kit's fls -r -p on the same
// image. The figure is also given beyond the program with its results window
// built and nothing scanned, which holds the fixed cost of the window (its
// pictures, fonts and widgets) apart from what each entry costs. The images are made once by tests/fixtures/make_fat_bench_image.sh
// and kept in the build folder (the smaller one is the scan benchmark's).

#include "FatBenchScan.h"

#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr int kFilesPerFolder = 512;

QString Image(int folders)
{
    return folders == 40 ? QStringLiteral(FAT_BENCH_DIR "/fat32-20k.img")
                         : QStringLiteral(FAT_BENCH_DIR "/fat32-%1k.img").arg(folders * kFilesPerFolder / 1024);
}

bool MakeImage(int folders)
{
    const QString image = Image(folders);
    return QFileInfo::exists(image)
           || QProcess::execute(QStringLiteral(FAT_BENCH_SCRIPT), {image, QString::number(folders)}) == 0;
}

void ScanOnce(int folders)
{
    FatBenchScan().Run(Image(folders), false);
}

// Argument: the image's folders of 512 files.
void QuickScanPeak(benchmark::State& state)
{
    const int folders = static_cast<int>(state.range(0));
    if (!MakeImage(folders)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    long long empty = 0;
    long long window = 0;
    long long peak = 0;
    for (auto _ : state) {
        empty = OwnPeakKiB(QStringLiteral("empty"));
        window = OwnPeakKiB(QStringLiteral("window"));
        peak = OwnPeakKiB(QStringLiteral("scan-%1").arg(folders));
    }
    if (empty < 0 || window < 0 || peak < 0) {
        state.SkipWithError("the program did not finish its work");
        return;
    }
    const double entries = static_cast<double>(folders) * (kFilesPerFolder + 1);
    state.counters["empty KiB"] = static_cast<double>(empty);
    state.counters["peak KiB"] = static_cast<double>(peak);
    state.counters["beyond empty KiB"] = static_cast<double>(peak - empty);
    state.counters["bytes per entry"] = static_cast<double>(peak - empty) * 1024.0 / entries;
    state.counters["window KiB"] = static_cast<double>(window);
    state.counters["bytes per entry beyond window"] = static_cast<double>(peak - window) * 1024.0 / entries;
}

void FlsPeak(benchmark::State& state)
{
    const int folders = static_cast<int>(state.range(0));
    if (!MakeImage(folders)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    long long peak = 0;
    for (auto _ : state)
        peak = PeakKiB(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), Image(folders)});
    if (peak < 0) {
        state.SkipWithError("fls did not run");
        return;
    }
    state.counters["peak KiB"] = static_cast<double>(peak);
    state.counters["beyond empty KiB"] = static_cast<double>(peak);
}

}  // namespace

BENCHMARK(QuickScanPeak)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(FlsPeak)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("empty"), [] {});
    RegisterOnce(QStringLiteral("window"), [] { FatBenchScan idle; });
    RegisterOnce(QStringLiteral("scan-40"), [] { ScanOnce(40); });
    RegisterOnce(QStringLiteral("scan-400"), [] { ScanOnce(400); });
    const QString counter = QStringLiteral("peak KiB");
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("peak memory, 20,480 files / fls -r -p"), QStringLiteral("QuickScanPeak/40"),
                           QStringLiteral("FlsPeak/40"), counter},
                          {QStringLiteral("peak memory, 204,800 files / fls -r -p"),
                           QStringLiteral("QuickScanPeak/400"), QStringLiteral("FlsPeak/400"), counter}});
}
