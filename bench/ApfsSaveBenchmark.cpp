// Saving the whole tree of the APFS scan benchmark's container (20,000
// files, or 204,800 at scale): through the saving thread in this process
// against tsk_recover -a, and as a whole process (quick scan and save)
// against fls -r -p and tsk_recover -a, the two timed in turn with the saved
// trees compared.

#include "ApfsBenchImage.h"
#include "BenchMain.h"
#include "SaveBench.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/results/ScanResults.h"


#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The quick scan of the container's first volume as the scan thread runs
// it, its results kept in the window and the engine for the save.
class ApfsBenchScan
{
public:
    ApfsBenchScan()
        : m_results(std::make_unique<ScanResults>()),
          m_drive(static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo))))
    {
        const QString image = ApfsBenchImage();
        const int units = qMin(image.size(), 127);
        std::memcpy(m_drive->wszVolumeName, image.utf16(), static_cast<size_t>(units) * 2);
        m_drive->dwNameLength = static_cast<uint32_t>(units * 2);
        m_drive->dwSectorMultiplier = 1;
        m_drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::Apfs);
        FirstApfsVolume(&m_drive->APFSVolumeEntry);
        pApp.m_apfsVol.FillVolumeSuperBlockList();
        pApp.m_pCurrentDrive = m_drive;
        pApp.m_pScanResults = m_results.get();
        pApp.m_pResultsWindow = m_results.get();
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bImageSource = 1;
        pApp.m_strSaveSourcePath = image;
        m_results->OnInit();
        m_engine.OnInitialize();
        pApp.m_bStopProcess = 0;
        pApp.m_bQuickScan = 1;
        pApp.m_bDeepScan = 0;
        LoadScanSettings();
        {
            const SourceReaderScope readers;
            if (m_engine.SetParameters(1))
                m_engine.SearchDirsStandard();
        }
        m_found = pApp.m_nFilesFound;
        pApp.m_pAPFSEngine = &m_engine;
        pApp.m_nEdition = 16;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bCDMode = 0;
    }
    ~ApfsBenchScan()
    {
        m_results->CleanList();
        m_engine.CleanUp();
        pApp.m_pAPFSEngine = nullptr;
        pApp.m_pResultsWindow = nullptr;
        pApp.m_pScanResults = nullptr;
        pApp.m_pCurrentDrive = nullptr;
        std::free(m_drive);
    }
    ApfsBenchScan(const ApfsBenchScan&) = delete;
    ApfsBenchScan& operator=(const ApfsBenchScan&) = delete;

    unsigned long long Found() const { return m_found; }

private:
    std::unique_ptr<ScanResults> m_results;
    tagDriveInfo* m_drive;
    QAPFS m_engine;
    unsigned long long m_found = 0;
};

// The volume's place for the sleuth kit's -B.
QString VolumeBlock()
{
    _APFSVolumeEntry volume{};
    return FirstApfsVolume(&volume) ? QString::number(volume.qwVolumeSuperBlock) : QString();
}

QStringList PoolArguments()
{
    return {QStringLiteral("-P"), QStringLiteral("apfs"), QStringLiteral("-B"), VolumeBlock()};
}

void SaveWholeTree(benchmark::State& state)
{
    if (!MakeApfsBenchImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    const ApfsBenchScan scan;
    const SavingReport report = TimeSavesInto(state, QStringLiteral(APFS_BENCH_DIR "/save-XXXXXX"));
    state.counters["files"] = static_cast<double>(scan.Found());
    state.counters["saved"] = static_cast<double>(report.saved);
    state.counters["failed"] = static_cast<double>(report.failed);
}

// Folders the whole-process saves write into, emptied before each run.
const QString kProcessSave = QStringLiteral(APFS_BENCH_DIR "/save-apfs-process");

}  // namespace

BENCHMARK(SaveWholeTree)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return RunSleuthKitSaves(argc, argv,
                             {MakeApfsBenchImage, ApfsBenchImage(), PoolArguments(), kProcessSave,
                              QStringLiteral(APFS_BENCH_DIR "/save-apfs-tsk"),
                              [] {
                                  const ApfsBenchScan scan;
                                  SaveInto(kProcessSave);
                              },
                              nullptr, 3},
                             {{QStringLiteral("save in process / tsk_recover -a"), QStringLiteral("SaveWholeTree"),
                               QStringLiteral("TskRecoverAll")}});
}
