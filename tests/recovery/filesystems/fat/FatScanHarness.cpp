/*
 * Drives one FAT engine through whole scans without the user interface. The engine, the drive
 * record and the results window are tied together through the global pApp, so one harness at a
 * time can be active. Scan resets that state first, which lets a test scan several images in turn,
 * and Read then uses the geometry and FAT left by the latest scan.
 */
#include "FatScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QFileInfo>

#include <cstdlib>
#include <cstring>

FatScanHarness::FatScanHarness()
{
    m_results = std::make_unique<ScanResults>();
    drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
}

FatScanHarness::~FatScanHarness()
{
    engine.CleanUp();
    m_results->CleanList();
    // A drive set by someone else since then is left in place.
    if (pApp.m_pCurrentDrive == drive)
        pApp.m_pCurrentDrive = nullptr;
    std::free(drive);
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
}

QList<FoundItem> FatScanHarness::Scan(const QString& image, bool deep, unsigned int multiplier, long long startSector,
                                      long long sectors)
{
    m_results->CleanList();
    m_results->OnInit();
    pApp.m_pResultsWindow = m_results.get();
    pApp.m_pCurrentDrive = drive;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = everything ? 1 : 0;
    drive->dwSectorMultiplier = multiplier;
    // The image size is turned into engine sectors: 8 MiB at multiplier 8 is 8388608 / 4096 =
    // 2048, less the start sector.
    if (sectors < 0)
        sectors = QFileInfo(image).size() / (512LL * multiplier) - startSector;
    engine.CleanUp();
    engine.OnInitialize();
    pApp.m_bQuickScan = deep ? 0 : 1;
    pApp.m_bDeepScan = deep ? 1 : 0;
    engine.SetParameters(startSector, startSector + sectors, image, 1);
    if (deep) {
        pApp.m_bDeepSearchRunning = 1;
        engine._SearchDirsAdvance();
    } else {
        engine._SearchDirsStandard();
    }

    return FoundItems();
}

void FatScanHarness::ReadyForSaving()
{
    drive->bFileSystem = 2;
    drive->dwParentId = 1;
    pApp.m_pDosPartition = &engine;
    pApp.m_nEdition = 16;
    pApp.m_nActiveParentHash = 1;
    pApp.m_bThreadBusy = 0;
    pApp.m_bStopProcess = 0;
    pApp.m_bFileFilterMode = 0;
}

QByteArray FatScanHarness::Read(const FoundItem& item)
{
    unsigned long length = 0;
    uint32_t* list = engine.GetClusterList(static_cast<unsigned long>(item.start), length, item.size, item.deleted);
    QByteArray data;
    const int clusterBytes = engine.m_nSectorsPerCluster * static_cast<int>(engine.SectorBytes());
    QByteArray cluster(clusterBytes, '\0');
    // The length is in bytes, four for each cluster number.
    for (unsigned long i = 0; i < length / sizeof(uint32_t); ++i) {
        // Cleared each time, so bytes a read does not deliver are zero and not those of the
        // previous cluster.
        cluster.fill('\0');
        engine.ReadCluster(list[i], 0, cluster.data(), engine.m_nSectorsPerCluster, 0);
        data += cluster;
    }
    std::free(list);
    // Whole clusters were read; this cuts off the slack after the file's end.
    return data.left(static_cast<int>(item.size));
}

QString FatImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/fat/") + name;
}
