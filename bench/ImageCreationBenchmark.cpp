// Image creation of a 1 GiB source through the copy thread, beside dd with
// 4 MiB blocks copying the same source into the same folder. Both report
// bytes per second; the source is made once under the build tree.

#include "FatBenchScan.h"

#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/QCreateImageThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The size is exact on purpose: it decides whether a kept source can be reused, and both
// benchmarks measure their result against it. In sectors of 512 bytes it is 2,097,152.
constexpr long long kSourceBytes = 1024LL * 1024 * 1024;
const QString kFolder = QStringLiteral(IMAGING_BENCH_DIR);
const QString kSource = kFolder + QStringLiteral("/imaging-source.img");

bool MakeSource()
{
    // A missing file has size 0 and a source cut short has a smaller one, so both are made afresh;
    // only a file of exactly 1 GiB is reused.
    if (QFileInfo(kSource).size() == kSourceBytes)
        return true;
    // dd does not create folders, so the folder must exist first. The 256 blocks of 4 MiB come to
    // exactly kSourceBytes.
    QDir().mkpath(kFolder);
    // Random bytes, so no layer below can shortcut zeros.
    return QProcess::execute(QStringLiteral("dd"), {QStringLiteral("if=/dev/urandom"), QStringLiteral("of=") + kSource,
                                                    QStringLiteral("bs=4M"), QStringLiteral("count=256"),
                                                    QStringLiteral("status=none")})
               == 0
           && QFileInfo(kSource).size() == kSourceBytes;
}

tagDriveInfo SourceRecord()
{
    // Zeroing the whole record first leaves each field that is not set below at 0 instead of at
    // stack garbage.
    tagDriveInfo record;
    memset(&record, 0, sizeof record);
    record.dwDevicePathLength = PutUtf16(record.wszDevicePath, 64, kSource);
    record.dwNameLength = PutUtf16(record.wszDisplayName, 128, QStringLiteral("Bench Source"));
    record.dwDiskType = 1;
    record.dwId = 1;
    record.llDiskSize = kSourceBytes;
    record.bFileSystem = 2;
    return record;
}

void CopyThreadImage(benchmark::State& state)
{
    if (!MakeSource()) {
        state.SkipWithError("the source could not be made");
        return;
    }
    tagDriveInfo source = SourceRecord();
    // The global points at a local record, so it has to be cleared before this function returns.
    pApp.m_pCurrentDrive = &source;
    const QString image = kFolder + QStringLiteral("/made-by-thread.dmg");
    bool succeeded = true;
    for (auto _ : state) {
        state.PauseTiming();
        // The old image is deleted with the clock stopped, so each pass writes a new file and the
        // deletion is not measured.
        QFile::remove(image);
        pApp.m_bStopProcess = 0;
        state.ResumeTiming();
        QCreateImageThread thread;
        bool success = false;
        // A connection to a lambda without a receiver object is direct: it runs in the emitting
        // thread and needs no event loop here. The flag is read only after wait() has returned.
        QObject::connect(&thread, &QCreateImageThread::OnCreateImageSuccess, [&] { success = true; });
        thread.SetInitialSettings(QStringLiteral("0"), QString::number(kSourceBytes / 512));
        thread.SetDestinationPathSettings(image);
        thread.wait();
        // One incomplete pass spoils the whole run: the signal must have come and the sector count
        // must be the full 2,097,152.
        succeeded = succeeded && success && thread.SectorsWritten() == static_cast<uint64_t>(kSourceBytes / 512);
    }
    pApp.m_pCurrentDrive = nullptr;
    QFile::remove(image);
    if (!succeeded)
        state.SkipWithError("the copy thread did not report a whole image");
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}

void DdImage(benchmark::State& state)
{
    if (!MakeSource()) {
        state.SkipWithError("the source could not be made");
        return;
    }
    const QString image = kFolder + QStringLiteral("/made-by-dd.img");
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(image);
        state.ResumeTiming();
        QProcess::execute(QStringLiteral("dd"), {QStringLiteral("if=") + kSource, QStringLiteral("of=") + image,
                                                 QStringLiteral("bs=4M"), QStringLiteral("status=none")});
    }
    // The size is taken before the image is removed, since a deleted file would read as 0.
    if (QFileInfo(image).size() != kSourceBytes)
        state.SkipWithError("dd did not copy the whole source");
    QFile::remove(image);
    state.SetBytesProcessed(state.iterations() * kSourceBytes);
}

}  // namespace

// Real time is used because the copying happens in another thread or process, whose work the CPU
// time of the benchmark thread would not show.
BENCHMARK(CopyThreadImage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DdImage)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("image creation / dd bs=4M"), QStringLiteral("CopyThreadImage"), QStringLiteral("DdImage")}});
}
