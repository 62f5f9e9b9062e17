// Quick and deep scans of the HFS engine on two HFS+ volumes of 20,480 files
// in 40 folders (204,800 in 400 at scale), in this process and as a whole process of their own, against
// the sleuth kit's fls -r -p -f hfs on the same volume:
// xorriso's hybrid disc (made once by tests/fixtures/make_hfs_bench_image.sh)
// and the test-side writer's volume of 4 KiB blocks, whose catalog is a tree
// of index and leaf nodes. Both are kept in the build folder.

#include "FatBenchScan.h"
#include "HfsVolumeWriter.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

QString XorrisoImage()
{
    return ScaledImage(HFS_BENCH_DIR, "hfsplus", ".iso");
}

QString WriterImage()
{
    return ScaledImage(HFS_BENCH_DIR, "hfsplus-writer", ".img");
}

bool MakeXorrisoImage()
{
    const QString image = XorrisoImage();
    if (!QFileInfo::exists(image + QStringLiteral(".part")))
        QFile::remove(image);   // made only in part: made again
    return MakeScaledImage(image, HFS_BENCH_SCRIPT);
}

// The writer's volume, accepted only when fls lists every file.
bool MakeWriterImage()
{
    if (QFileInfo::exists(WriterImage()))
        return true;
    const int files = BenchFolders() * 512;
    const QString made = WriterImage() + QStringLiteral(".new");
    QFile file(made);
    if (!file.open(QIODevice::WriteOnly) || !file.resize((qint64(128) << 20) * BenchFolders() / 40))
        return false;
    file.close();
    HfsVolumeWriter writer;
    writer.bulkFiles = files;
    if (!writer.WriteOver(made))
        return false;
    QProcess fls;
    fls.start(QStringLiteral("fls"),
              {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("hfs"), made});
    if (!fls.waitForFinished(600000) || fls.readAllStandardOutput().count("\tfolder ") != files + files / 512)
        return false;
    return QFile::rename(made, WriterImage());
}

// The HFS+ volume of the image: first sector and length.
bool Volume(bool writer, long long& start, long long& length)
{
    if (writer) {
        if (!MakeWriterImage())
            return false;
        start = 0;
        length = QFileInfo(WriterImage()).size() / 512;
        return true;
    }
    if (!MakeXorrisoImage())
        return false;
    QFile part(XorrisoImage() + QStringLiteral(".part"));
    if (!part.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = part.readAll().simplified().split(' ');
    if (fields.size() != 2)
        return false;
    start = fields[0].toLongLong();
    length = fields[1].toLongLong();
    return true;
}

// One scan of the volume as the scan thread runs it: settings loaded, the
// source kept open.
unsigned long long RunScan(bool writer, long long start, long long length, bool deep)
{
    ScanResults results;
    pApp.m_bRecoverType[0] = 1;
    MacFileSys engine;
    results.CleanList();
    results.OnInit();
    pApp.m_pResultsWindow = pApp.m_pScanResults = &results;
    pApp.m_bStopProcess = 0;
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    LoadScanSettings();
    {
        const SourceReaderScope readers;
        engine.CleanList();
        engine.OnInit();
        engine.SetParameters(static_cast<uint64_t>(start), static_cast<uint64_t>(length),
                             writer ? WriterImage() : XorrisoImage(), true, false, 1);
        if (deep)
            engine.DeepScan();
        else
            engine.StandardScan();
    }
    const unsigned long long files = pApp.m_nFilesFound;
    TimedRelease([&] {
        results.CleanList();
        engine.CleanList();
    });
    pApp.m_pResultsWindow = pApp.m_pScanResults = nullptr;
    return files;
}

void Scan(benchmark::State& state, bool writer, bool deep)
{
    long long start = 0, length = 0;
    if (!Volume(writer, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeScans(state, [] { return true; }, [=] { return RunScan(writer, start, length, deep); }, "");
}

void HfsQuickScan(benchmark::State& state)
{
    Scan(state, state.range(0) != 0, false);
}

void HfsDeepScan(benchmark::State& state)
{
    Scan(state, state.range(0) != 0, true);
}

void FlsRecursive(benchmark::State& state)
{
    const bool writer = state.range(0) != 0;
    long long start = 0, length = 0;
    if (!Volume(writer, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeFls(state,
            {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("hfs"), QStringLiteral("-o"),
             QString::number(start), writer ? WriterImage() : XorrisoImage()},
            writer ? MakeWriterImage : MakeXorrisoImage);
}

void HfsQuickScanProcess(benchmark::State& state)
{
    long long start = 0, length = 0;
    if (!Volume(state.range(0) != 0, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeOwnProcess(state, QStringLiteral("quick-%1").arg(state.range(0)));
}

// The work of one quick-scan process: the volume (0 xorriso's, 1 the writer's).
void QuickScanOnce(bool writer)
{
    long long start = 0, length = 0;
    if (Volume(writer, start, length))
        RunScan(writer, start, length, false);
}

// The scan of the writer's volume in this process and fls, in turn.
void ScanAgainstFls(benchmark::State& state, bool deep)
{
    long long start = 0, length = 0;
    if (!Volume(true, start, length)) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeInProcessAlternating(
        state, {deep ? QStringLiteral("deep scan in process / fls -r -p, in turn")
                     : QStringLiteral("quick scan in process / fls -r -p, in turn"),
                [] { return true; }, [=] { return RunScan(true, start, length, deep); },
                {QStringLiteral("fls"),
                 {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"), QStringLiteral("hfs"),
                  QStringLiteral("-o"), QString::number(start), WriterImage()}}});
}

void HfsDeepScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, true);
}

void HfsQuickScanAgainstFls(benchmark::State& state)
{
    ScanAgainstFls(state, false);
}

}  // namespace

// Argument 0: xorriso's volume; 1: the writer's.
BENCHMARK(HfsQuickScan)->Unit(benchmark::kMillisecond)->Iterations(3)->Arg(0)->Arg(1);
BENCHMARK(HfsDeepScan)->Unit(benchmark::kMillisecond)->Iterations(2)->Arg(0)->Arg(1);
BENCHMARK(HfsQuickScanProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime()->Arg(0)->Arg(1);
BENCHMARK(FlsRecursive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime()->Arg(0)->Arg(1);
BENCHMARK(HfsDeepScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(HfsQuickScanAgainstFls)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("quick-0"), [] { QuickScanOnce(false); });
    RegisterOnce(QStringLiteral("quick-1"), [] { QuickScanOnce(true); });
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("deep scan (writer's volume) / fls -r -p"), QStringLiteral("HfsDeepScan/1"),
                           QStringLiteral("FlsRecursive/1")},
                          {QStringLiteral("quick scan (xorriso's volume) / fls -r -p"),
                           QStringLiteral("HfsQuickScanProcess/0"), QStringLiteral("FlsRecursive/0")},
                          {QStringLiteral("quick scan in process / fls -r -p"), QStringLiteral("HfsQuickScan/1"),
                           QStringLiteral("FlsRecursive/1")},
                          {QStringLiteral("quick scan / fls -r -p"), QStringLiteral("HfsQuickScanProcess/1"),
                           QStringLiteral("FlsRecursive/1")}});
}
