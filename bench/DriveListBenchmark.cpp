// The drive list of 16 devices (eight disc images, eight disk images with
// their volumes) built as the program builds it at start and after a disk
// comes: in this process and as a whole process of its own, against lsblk
// listing the machine's block devices with every column. The devices are the
// images of a folder served as the machine's disks, so no disk of the machine
// is read; the folder is made once by
// tests/fixtures/make_drive_list_bench_folder.sh and kept in the build folder.
// The same images are also attached read-only as loop devices, listed the way
// the program lists a machine's disks and by lsblk naming those devices.

#include "BenchMain.h"

#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "tests/support/TestLoopDisks.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

constexpr int kDevices = 16;

QString Folder()
{
    return QStringLiteral(DRIVE_LIST_BENCH_DIR "/drive-list-devices");
}

bool MakeFolder()
{
    const bool made = QDir(Folder()).entryList(QDir::Files).size() == kDevices
                      || QProcess::execute(QStringLiteral(DRIVE_LIST_BENCH_SCRIPT), {Folder()}) == 0;
    return made && QDir(Folder()).entryList(QDir::Files).size() == kDevices;
}

// The records of the list: whole disks, volumes and discs.
int BuildOnce()
{
    BuildDriveList();
    int records = 0;
    for (const tagDriveInfo* r = pDriveListStart; r; r = r->pNext)
        ++records;
    for (const _CD_DRIVE_RECORD* disc = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pDriveHead : nullptr; disc;
         disc = disc->pNext)
        ++records;
    return records;
}

void ServeFolder()
{
    DiskFacts::SetImageFolder(Folder());
}

void DriveList(benchmark::State& state)
{
    if (!MakeFolder()) {
        state.SkipWithError("the benchmark folder could not be made");
        return;
    }
    ServeFolder();
    int records = 0;
    for (auto _ : state)
        records = BuildOnce();
    state.counters["records"] = records;
    if (records < kDevices)
        state.SkipWithError("the drive list misses devices of the folder");
}

void DriveListProcess(benchmark::State& state)
{
    if (!MakeFolder()) {
        state.SkipWithError("the benchmark folder could not be made");
        return;
    }
    TimeOwnProcess(state, QStringLiteral("list"));
}

void LsblkAll(benchmark::State& state)
{
    TimeTool(state, QStringLiteral("lsblk"), {QStringLiteral("-O"), QStringLiteral("-J")});
}

// The list built in this process and lsblk, in turn.
void DriveListAgainstLsblk(benchmark::State& state)
{
    ServeFolder();
    TimeInProcessAlternating(state, {QStringLiteral("drive list in process / lsblk -O -J, in turn"), MakeFolder,
                                     [] { return static_cast<unsigned long long>(BuildOnce()); },
                                     {QStringLiteral("lsblk"), {QStringLiteral("-O"), QStringLiteral("-J")}},
                                     "the benchmark folder could not be made"});
}

// The images as loop devices, listed in this process through sysfs, the udev
// database and the partition tables, and by lsblk with every column for the
// same devices, then blkid naming their file systems, in turn. Where udev
// keeps no facts (a machine without udev) lsblk leaves the file systems out,
// and both the list and blkid probe every device for them.
void LoopDriveListAgainstLsblk(benchmark::State& state)
{
    if (!MakeFolder()) {
        state.SkipWithError("the benchmark folder could not be made");
        return;
    }
    TestLoopDisks loops;
    QStringList devices;
    for (const QFileInfo& image : QDir(Folder()).entryInfoList(QDir::Files, QDir::Name)) {
        const QString device = loops.Attach(image.absoluteFilePath());
        if (device.isEmpty()) {
            state.SkipWithError("this machine lets no loop device be attached");
            return;
        }
        devices << device;
    }
    TimeInProcessAlternating(
        state, {QStringLiteral("drive list of 16 loop devices in process / lsblk -O -J + blkid -p of them, in turn"),
                [] { return true; }, [] { return static_cast<unsigned long long>(BuildOnce()); },
                {QStringLiteral("lsblk"), QStringList{QStringLiteral("-O"), QStringLiteral("-J")} + devices},
                "the benchmark folder could not be made",
                {{QStringLiteral("blkid"), QStringList{QStringLiteral("-p")} + devices}}});
}

}  // namespace

BENCHMARK(DriveList)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DriveListProcess)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(LsblkAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(DriveListAgainstLsblk)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();
BENCHMARK(LoopDriveListAgainstLsblk)->Unit(benchmark::kMillisecond)->Iterations(15)->UseManualTime();

int main(int argc, char** argv)
{
    RegisterOnce(QStringLiteral("list"), [] {
        ServeFolder();
        BuildOnce();
    });
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("drive list process / lsblk -O"), QStringLiteral("DriveListProcess"),
                           QStringLiteral("LsblkAll")},
                          {QStringLiteral("drive list in process / lsblk -O"), QStringLiteral("DriveList"),
                           QStringLiteral("LsblkAll")}});
}
