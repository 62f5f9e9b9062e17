/*
 * Runs the FAT engine over an image through the global pApp, which the constructor points at a
 * zeroed drive record and the destructor detaches before freeing it, so only one such object
 * should be alive at a time. Each Run first empties the lists left by the previous one, so an
 * object can scan repeatedly. The file count is read back from pApp.
 */
#include "FatBenchScan.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanSettings.h"
#include "recovery/results/ScanResults.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <cstdlib>

FatBenchScan::FatBenchScan()
    : m_results(std::make_unique<ScanResults>()),
      m_drive(static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo))))
{
    m_drive->dwSectorMultiplier = 1;
    pApp.m_pCurrentDrive = m_drive;
    pApp.m_bRecoverType[0] = 1;
}

FatBenchScan::~FatBenchScan()
{
    Release();
    pApp.m_pCurrentDrive = nullptr;
    std::free(m_drive);
}

void FatBenchScan::Release()
{
    m_results->CleanList();
    engine.CleanUp();
}

unsigned long long FatBenchScan::Run(const QString& image, bool deep)
{
    Release();
    m_results->OnInit();
    engine.OnInitialize();
    pApp.m_bStopProcess = 0;
    LoadScanSettings();
    const SourceReaderScope readers;
    // The length is in whole 512-byte sectors, rounded down: 1,300 bytes give 2.
    engine.SetParameters(0, QFileInfo(image).size() / 512, image, 1);
    if (deep) {
        pApp.m_bDeepSearchRunning = 1;
        engine._SearchDirsAdvance();
    } else {
        engine._SearchDirsStandard();
    }
    return pApp.m_nFilesFound;
}

void TimeFls(benchmark::State& state, const QStringList& arguments, bool (*makeImage)())
{
    if (!makeImage()) {
        state.SkipWithError("the benchmark image could not be made");
        return;
    }
    TimeTool(state, QStringLiteral("fls"), arguments);
}
