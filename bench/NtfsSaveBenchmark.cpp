// Saving the whole tree of the NTFS scan benchmark's image (20,480 files, or
// 204,800 at scale) through the results window's Recover command with its
// dialogs and progress, and as a whole process (scan and save) of its own,
// against the sleuth kit's tsk_recover -a on the same image. The image is
// made once by tests/fixtures/make_ntfs_bench_image.sh.

#include "BenchMain.h"
#include "SaveBench.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/ScanThreads.h"
#include "tests/support/VolumeRecord.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

QString Image()
{
    return ScaledImage(NTFS_BENCH_DIR, "ntfs", ".img");
}

bool MakeImage()
{
    return MakeScaledImage(Image(), NTFS_BENCH_SCRIPT);
}

// The quick scan of the whole image through the NTFS scan thread, its
// results kept in the window and the engine for the save.
class NtfsBenchScan
{
public:
    NtfsBenchScan()
        : m_results(std::make_unique<ScanResults>()),
          m_drive(static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo))))
    {
        m_drive->dwSectorMultiplier = 1;
        const QString image = Image();
        MakeVolumeRecord(*m_drive, image, QFileInfo(image).size() / 512, 4);
        pApp.m_pCurrentDrive = m_drive;
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bImageSource = 1;
        m_results->OnInit();
        pApp.m_pResultsWindow = m_results.get();
        pApp.m_pNTFileSys = &m_engine;
        pApp.m_bQuickScan = 1;
        pApp.m_bDeepScan = 0;
        QNTFSThread thread;
        if (thread.SetInitialSettings(false))
            thread.wait();
        m_found = pApp.m_nFilesFound;
        pApp.m_nEdition = 16;
        pApp.m_nActiveParentHash = 1;
    }
    ~NtfsBenchScan()
    {
        m_results->CleanList();
        m_engine.CleanUp();
        m_engine.CleanHandle();
        pApp.m_pNTFileSys = nullptr;
        pApp.m_pResultsWindow = nullptr;
        pApp.m_pScanResults = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        std::free(m_drive);
    }
    NtfsBenchScan(const NtfsBenchScan&) = delete;
    NtfsBenchScan& operator=(const NtfsBenchScan&) = delete;

    ScanResults* Window() const { return m_results.get(); }
    unsigned long long Found() const { return m_found; }

private:
    std::unique_ptr<ScanResults> m_results;
    tagDriveInfo* m_drive;
    NTFileSys m_engine;
    unsigned long long m_found = 0;
};

void SaveThroughWindow(benchmark::State& state)
{
    if (!MakeImage()) {
        state.SkipWithError("the benchmark image could not be made (ntfs-3g mount refused)");
        return;
    }
    NtfsBenchScan scan;
    TimeSavesThroughWindow(state, scan.Window(), NTFS_BENCH_DIR);
    state.counters["files"] = static_cast<double>(scan.Found());
}

// Folders the whole-process saves write into, emptied between runs; named for
// this file system, so that another save benchmark may run beside this one.
const QString kProcessSave = QStringLiteral(NTFS_BENCH_DIR "/save-ntfs-process");

}  // namespace

BENCHMARK(SaveThroughWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunSleuthKitSaves(argc, argv,
                             {MakeImage, Image(), {}, kProcessSave, QStringLiteral(NTFS_BENCH_DIR "/save-ntfs-tsk"),
                              [] {
                                  const NtfsBenchScan scan;
                                  SaveInto(kProcessSave);
                              }},
                             {{QStringLiteral("save through the window / tsk_recover -a"),
                               QStringLiteral("SaveThroughWindow"), QStringLiteral("TskRecoverAll")}});
}
