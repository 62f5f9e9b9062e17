// Saving the whole tree of the exFAT scan benchmark's image (20,480 files, or
// 204,800 at scale) as a whole process (quick scan and save) of its own,
// against the sleuth kit's tsk_recover -a on the same image, alone and after
// fls -r -p in turn with ours, the saved trees compared (but for the files
// the sleuth kit makes of the bitmap and up-case table). The image is made
// once by tests/fixtures/make_exfat_bench_image.sh.

#include "BenchMain.h"
#include "SaveBench.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scan/ScanThreads.h"
#include "tests/support/VolumeRecord.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

QString Image()
{
    return ScaledImage(EXFAT_BENCH_DIR, "exfat", ".img");
}

bool MakeImage()
{
    return MakeScaledImage(Image(), EXFAT_BENCH_SCRIPT);
}

// The quick scan of the whole image through the exFAT scan thread, its
// results kept in the window and the engine for the save.
class ExFatBenchScan
{
public:
    ExFatBenchScan()
    {
        m_drive.dwSectorMultiplier = 1;
        const QString image = Image();
        MakeVolumeRecord(m_drive, image, QFileInfo(image).size() / 512, 3);
        pApp.m_pCurrentDrive = &m_drive;
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bImageSource = 1;
        pApp.m_pExFAT = &m_engine;
        m_results.OnInit();
        pApp.m_pResultsWindow = pApp.m_pScanResults = &m_results;
        pApp.m_bQuickScan = 1;
        pApp.m_bDeepScan = 0;
        {
            QExFatThread thread;
            if (thread.SetInitialSettings(false))
                thread.wait();
        }
        pApp.m_nEdition = 16;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bCDMode = 0;
    }
    ~ExFatBenchScan()
    {
        m_results.CleanList();
        m_engine.CleanUp();
        pApp.m_pExFAT = nullptr;
        pApp.m_pResultsWindow = pApp.m_pScanResults = nullptr;
        pApp.m_pCurrentDrive = nullptr;
    }
    ExFatBenchScan(const ExFatBenchScan&) = delete;
    ExFatBenchScan& operator=(const ExFatBenchScan&) = delete;

private:
    ScanResults m_results;
    tagDriveInfo m_drive{};
    CexFAT m_engine;
};

// Folders the whole-process saves write into, emptied between runs; named for
// this file system, so that another save benchmark may run beside this one.
const QString kProcessSave = QStringLiteral(EXFAT_BENCH_DIR "/save-exfat-process");

}  // namespace

int main(int argc, char** argv)
{
    return RunSleuthKitSaves(argc, argv,
                             {MakeImage, Image(), {}, kProcessSave, QStringLiteral(EXFAT_BENCH_DIR "/save-exfat-tsk"),
                              [] {
                                  const ExFatBenchScan scan;
                                  SaveInto(kProcessSave);
                              },
                              VolumeStructure});
}
