// Saving the whole tree of the HFS benchmarks' writer volume (20,480 files,
// or 204,800 at scale) as a whole process (quick scan and save) of its own,
// against the sleuth kit's tsk_recover -a on the same volume, alone and
// after fls -r -p in turn with ours, the saved trees compared (but for the
// files the sleuth kit makes of the volume's catalog and bitmap files, and
// our AppleDouble files of the Finder's type and creator).

#include "BenchMain.h"
#include "HfsBenchImage.h"
#include "SaveBench.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"

#include <benchmark/benchmark.h>

namespace {

bool MakeImage()
{
    long long start = 0, length = 0;
    return HfsBenchVolume(true, start, length);
}

// The quick scan of the writer's volume as the scan thread runs it, its
// results kept in the window and the engine for the save.
class HfsBenchScan
{
public:
    HfsBenchScan()
    {
        long long start = 0, length = 0;
        if (!HfsBenchVolume(true, start, length))
            return;
        m_drive.dwParentId = 1;
        m_drive.bFileSystem = static_cast<uint8_t>(DriveFsCode::HfsPlus);
        m_drive.dwSectorMultiplier = 1;
        pApp.m_pCurrentDrive = &m_drive;
        pApp.m_pResultsWindow = pApp.m_pScanResults = &m_results;
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bImageSource = 1;
        pApp.m_strSaveSourcePath = HfsWriterImage();
        m_results.OnInit();
        pApp.m_bStopProcess = 0;
        pApp.m_bQuickScan = 1;
        pApp.m_bDeepScan = 0;
        LoadScanSettings();
        {
            const SourceReaderScope readers;
            m_engine.OnInit();
            m_engine.SetParameters(static_cast<uint64_t>(start), static_cast<uint64_t>(length), HfsWriterImage(), true,
                                   false, 1);
            m_engine.StandardScan();
        }
        pApp.m_pMacFileSys = &m_engine;
        pApp.m_nEdition = 16;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bCDMode = 0;
    }
    ~HfsBenchScan()
    {
        m_results.CleanList();
        m_engine.CleanList();
        pApp.m_pMacFileSys = nullptr;
        pApp.m_pResultsWindow = pApp.m_pScanResults = nullptr;
        pApp.m_pCurrentDrive = nullptr;
    }
    HfsBenchScan(const HfsBenchScan&) = delete;
    HfsBenchScan& operator=(const HfsBenchScan&) = delete;

private:
    ScanResults m_results;
    tagDriveInfo m_drive{};
    MacFileSys m_engine;
};

// Folders the whole-process saves write into, emptied between runs; named for
// this file system, so that another save benchmark may run beside this one.
const QString kProcessSave = QStringLiteral(HFS_BENCH_DIR "/save-hfs-process");

// The sleuth kit keeps no Finder information: the AppleDouble files that
// carry it are ours alone; its files of the volume's structures are its own.
bool OursAlone(const QString& path)
{
    return VolumeStructure(path) || path.section(QLatin1Char('/'), -1).startsWith(QLatin1String("._"));
}

}  // namespace

int main(int argc, char** argv)
{
    return RunSleuthKitSaves(argc, argv,
                             {MakeImage, HfsWriterImage(), {}, kProcessSave,
                              QStringLiteral(HFS_BENCH_DIR "/save-hfs-tsk"),
                              [] {
                                  const HfsBenchScan scan;
                                  SaveInto(kProcessSave);
                              },
                              OursAlone});
}
