// The T2/Apple-silicon engine's raw block scan (leaf nodes and carving of
// every other sector, with the full signature list) on the APFS container of
// 20,000 files, against a plain read of the same image: in 8 MiB reads here,
// and by dd. The image is made once by tests/fixtures/make_apfs_images.py
// and kept in the build folder.

#include "BenchMain.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/results/ScanResults.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QString kImage = QStringLiteral(APFS_BENCH_DIR "/apfs-20k.img");

// A file already in place counts as made, whatever it holds, so the slow script runs once per
// build folder. Otherwise success means exit code 0; a script that can't start or crashes gives a
// negative value and so reads as a failure.
bool MakeImage()
{
    if (QFileInfo::exists(kImage))
        return true;
    return QProcess::execute(QStringLiteral(APFS_BENCH_PYTHON),
                             {QStringLiteral(APFS_BENCH_SCRIPT), kImage, QStringLiteral("20000")})
           == 0;
}

// Fills the global pApp by hand with the state a scan reads, then times whole scans of the image.
// The resets at the head of the loop run with the clock on, so they count towards the result.
void T2M1RawBlockScan(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    pApp.m_nEdition = 16;
    pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
    pApp.CreateList();
    ScanResults results;
    // calloc zeroes every field not set below. The memory must go back through std::free, as at
    // the end.
    auto* drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    // Lengths are in UTF-16 units here and in bytes in dwNameLength: a path of 40 characters
    // copies 80 bytes and stores 80. The cap of 127 units limits the copy to 254 bytes.
    const int units = qMin(kImage.size(), 127);
    std::memcpy(drive->wszVolumeName, kImage.utf16(), static_cast<size_t>(units) * 2);
    drive->dwNameLength = static_cast<uint32_t>(units * 2);
    drive->dwSectorMultiplier = 1;
    drive->bFileSystem = 7;
    pApp.m_pCurrentDrive = drive;
    pApp.m_pScanResults = &results;
    pApp.m_bRecoverType[0] = 1;
    pApp.m_bImageSource = 1;
    T2M1ChipEngine engine;
    unsigned long long files = 0;
    for (auto _ : state) {
        results.CleanList();
        results.OnInit();
        engine.CleanUp();
        engine.Initialize();
        pApp.m_bStopProcess = 0;
        pApp.m_bQuickScan = 0;
        pApp.m_bDeepScan = 1;
        // No mount point: the deep scan is the raw pass and the leaf records.
        engine.SetParameters(QString(), true);
        engine.SearchDirsAdvance();
        // Overwritten in each round, so the counter reports the last scan and not a sum.
        files = pApp.m_nFilesFound;
    }
    state.counters["files"] = static_cast<double>(files);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFileInfo(kImage).size());
    // The engine and the list are emptied while pApp still points at the drive and the results.
    // The pointers are cleared next, because both targets end with this function.
    engine.CleanUp();
    results.CleanList();
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pScanResults = nullptr;
    std::free(drive);
}

void PlainRead(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    std::vector<char> window(8 << 20);
    for (auto _ : state) {
        // Opened anew in each round, so reading starts at offset 0 again. The loop ends on 0 at
        // the end of the file and on -1 after an error.
        QFile image(kImage);
        image.open(QIODevice::ReadOnly);
        while (image.read(window.data(), static_cast<qint64>(window.size())) > 0) {
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFileInfo(kImage).size());
}

void DdRead(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    for (auto _ : state) {
        QProcess dd;
        dd.start(QStringLiteral("dd"), {QStringLiteral("if=") + kImage, QStringLiteral("of=/dev/null"),
                                        QStringLiteral("bs=8M")});
        // Waits without a time limit; leaving the scope earlier would kill dd in the QProcess
        // destructor. Starting the process is part of the measured time.
        dd.waitForFinished(-1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * QFileInfo(kImage).size());
}

}  // namespace

BENCHMARK(T2M1RawBlockScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DdRead)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // The second and third strings repeat the function names registered above, so a renamed
    // benchmark has to be renamed here too.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("raw block scan / plain read"), QStringLiteral("T2M1RawBlockScan"), QStringLiteral("PlainRead")},
                          {QStringLiteral("raw block scan / dd"), QStringLiteral("T2M1RawBlockScan"), QStringLiteral("DdRead")}});
}
