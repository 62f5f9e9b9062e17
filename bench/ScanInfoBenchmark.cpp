// Saving and reloading the scan information of a 20,480-file FAT32 result,
// beside the quick scan that made it; and the lost-volume search of a 2 GiB
// sparse disk, beside a plain read of the same disk and gpart's search.
// The images are made once by the scripts under tests/fixtures and kept in
// the build folder.

#include "FatBenchScan.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/QSearchVolumeThread.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const QString kFatImage = QStringLiteral(SCANINFO_BENCH_DIR "/fat32-20k.img");
// Written by SaveScanInformation and read by ReloadScanInformation; it stays on disk between
// starts of the program.
const QString kScanFile = QStringLiteral(SCANINFO_BENCH_DIR "/fat32-20k.scan");
const QString kDiskImage = QStringLiteral(SCANINFO_BENCH_DIR "/lost-volumes-2g.img");

bool MakeFatImage()
{
    // An image that exists is used as it is, so after a change to the script the old image has to
    // be deleted before a new one is made. Otherwise the script must exit with 0.
    return QFileInfo::exists(kFatImage) || QProcess::execute(QStringLiteral(FAT_BENCH_SCRIPT), {kFatImage}) == 0;
}

bool MakeDiskImage()
{
    return QFileInfo::exists(kDiskImage)
           || QProcess::execute(QStringLiteral(LOST_VOLUME_BENCH_SCRIPT), {kDiskImage}) == 0;
}

// A record of an image file, as the drive list holds it.
tagDriveInfo* ImageRecord(const QString& image, unsigned int diskType)
{
    // calloc leaves each field not set below at zero, among them the parent id that
    // LostVolumeSearch tests. The caller takes over the record: SaveScanInformation releases it
    // with std::free, and LostVolumeSearch puts it in the drive list.
    auto* record = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    record->dwNameLength = PutUtf16(record->wszDisplayName, 128, QFileInfo(image).fileName());
    PutUtf16(record->wszVolumeName, 128, QFileInfo(image).fileName());
    record->dwDevicePathLength = PutUtf16(record->wszDevicePath, 64, image);
    record->llDiskSize = QFileInfo(image).size();
    record->dwSectorMultiplier = 1;
    record->dwDiskType = diskType;
    record->dwId = 1;
    return record;
}

void FatQuickScan(benchmark::State& state)
{
    if (!MakeFatImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    // The counter is overwritten on each pass, so it shows the file count of the last scan, not a
    // sum.
    for (auto _ : state)
        state.counters["files"] = static_cast<double>(scan.Run(kFatImage, false));
}

void SaveScanInformation(benchmark::State& state)
{
    if (!MakeFatImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    FatBenchScan scan;
    // The scan that supplies the records runs before the loop, so only the saving is timed.
    scan.Run(kFatImage, false);
    tagDriveInfo* drive = ImageRecord(kFatImage, 5);
    drive->bFileSystem = 2;
    // SetInitialSettings receives just a path and two settings, so the drive and the engine are
    // handed over through pApp and must be in place before the first save.
    pApp.m_pCurrentDrive = drive;
    pApp.m_pDosPartition = &scan.engine;
    pApp.m_nEdition = 16;
    ThreadForSavingScanInfo thread;
    for (auto _ : state) {
        // kScanFile lives as long as the program, so the pointer to its text stays good while the
        // thread works.
        thread.SetInitialSettings(reinterpret_cast<const QChar*>(kScanFile.utf16()), true, 3);
        thread.wait();
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(kScanFile).size());
    state.counters["saved"] = pApp.m_bScanInfoSaved;
    // Both globals point at things that end with this function, the record and the local scan's
    // engine, so they are cleared before the record is freed.
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_pDosPartition = nullptr;
    std::free(drive);
}

void ReloadScanInformation(benchmark::State& state)
{
    // A file kept from an earlier start is enough, so this benchmark can also be run alone.
    if (!QFileInfo::exists(kScanFile)) {
        state.SkipWithError("run SaveScanInformation first");
        return;
    }
    pApp.m_nEdition = 16;
    ScanResults window;
    ThreadForSavingScanInfo thread(nullptr, &window);
    for (auto _ : state) {
        state.PauseTiming();
        // Each reload starts from an emptied and newly initialised window; otherwise a pass would
        // begin with the results of the one before. This preparation is kept out of the timing.
        window.CleanList();
        window.OnInit();
        state.ResumeTiming();
        thread.SetInitialSettings(reinterpret_cast<const QChar*>(kScanFile.utf16()), false, 0);
        thread.wait();
    }
    // The count is taken before the list is cleaned.
    state.counters["files"] = static_cast<double>(pApp.m_nFilesFound);
    window.CleanList();
    pApp.m_pCurrentDrive = nullptr;
}

void LostVolumeSearch(benchmark::State& state)
{
    if (!MakeDiskImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    unsigned long long found = 0;
    for (auto _ : state) {
        // Volumes found by an earlier pass must not be counted again, so the list starts empty.
        // ImageRecord gives the disk id 1, and the id counter is set just past it.
        FreeDriveList();
        dwGlobalId = 2;
        tagDriveInfo* disk = ImageRecord(kDiskImage, 1);
        AppendToDriveList(disk);
        pApp.m_pCurrentDrive = disk;
        pApp.m_bStopProcess = 0;
        QSearchVolumeThread thread;
        thread.PrepareSearch();
        // The search is called directly with the whole disk's sector count, and its results are
        // then read from the global drive list.
        thread.SearchVolume(thread.DiskSectorCount());
        found = 0;
        for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
            found += r->dwParentId != 0 && r->dwVolumeKind == 1 ? 1 : 0;
    }
    state.counters["volumes"] = static_cast<double>(found);
    // The current drive is a record of the list about to be freed, so the pointer is dropped
    // first.
    pApp.m_pCurrentDrive = nullptr;
    FreeDriveList();
}

void PlainRead(benchmark::State& state)
{
    if (!MakeDiskImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    QByteArray buffer(1 << 20, '\0');
    for (auto _ : state) {
        QFile file(kDiskImage);
        file.open(QIODevice::ReadOnly);
        qint64 total = 0;
        // read gives 0 at the end of the file and -1 on an error, and either ends the loop. The
        // disk is read in pieces of up to 1 MiB, into one buffer made before the timing.
        for (qint64 n; (n = file.read(buffer.data(), buffer.size())) > 0;)
            total += n;
        // Keeps the compiler from dropping the sum, which nothing else uses.
        benchmark::DoNotOptimize(total);
    }
}

void Gpart(benchmark::State& state)
{
    if (!MakeDiskImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    // gpart guesses at every sector and takes many minutes on 2 GiB: it is
    // given a bounded time, and a run cut short is reported as such with
    // what it had printed by then.
    constexpr int kGpartLimitMs = 180000;
    long long found = 0;
    bool cutShort = false;
    for (auto _ : state) {
        QProcess gpart;
        gpart.start(QStringLiteral("gpart"), {kDiskImage});
        if (!gpart.waitForStarted()) {
            state.SkipWithError("gpart did not run");
            return;
        }
        // waitForFinished gives false when the limit passes first, which is how a cut-off run is
        // recognised.
        cutShort = !gpart.waitForFinished(kGpartLimitMs);
        if (cutShort) {
            gpart.kill();
            // kill only asks for the end; this second wait lets the process be gone before its
            // output is read and the QProcess is destroyed.
            gpart.waitForFinished();
        }
        // Counts the lines of gpart's report by their fixed wording, so a cut-off run still gives
        // the number printed so far.
        found = gpart.readAllStandardOutput().count("Possible partition");
    }
    state.counters["volumes"] = static_cast<double>(found);
    state.counters["cut_short"] = cutShort ? 1 : 0;
}

}  // namespace

// Benchmarks run in the order they are registered, so SaveScanInformation must stay ahead of
// ReloadScanInformation, which needs its file.
BENCHMARK(FatQuickScan)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SaveScanInformation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReloadScanInformation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LostVolumeSearch)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Gpart)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Each entry holds a label and two benchmark names in the label's order. The names must match
    // the functions registered above, so renaming one means changing it here too.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("save scan information / quick scan"), QStringLiteral("SaveScanInformation"), QStringLiteral("FatQuickScan")},
                          {QStringLiteral("reload scan information / quick scan"), QStringLiteral("ReloadScanInformation"), QStringLiteral("FatQuickScan")},
                          {QStringLiteral("lost-volume search / plain read"), QStringLiteral("LostVolumeSearch"), QStringLiteral("PlainRead")},
                          {QStringLiteral("lost-volume search / gpart"), QStringLiteral("LostVolumeSearch"), QStringLiteral("Gpart")}});
}
