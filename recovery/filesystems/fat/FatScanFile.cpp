/*
 * Restores the state of the FAT engine from the header of a saved scan. Fields are read at fixed
 * offsets, then the source path is settled, the boot sector is asked for the number of FAT copies,
 * and the carver gets a fresh RawFileSys. The sector multiplier has to be in place before the
 * RawFileSys is set up with it.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FatBootParameters.h"
#include "recovery/filesystems/common/ScanFilePath.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <cstring>
#include <vector>

namespace {

// The part of a scan-information header handed to the engine.
constexpr unsigned int kHeaderBytes = 2267;
// Each path field ends where the next part begins: 1337 - 1081 leaves 256 bytes for the device
// path, 2267 - 1337 leaves 930 for the image path.
constexpr unsigned int kDevicePathAt = 1081;
constexpr unsigned int kImagePathAt = 1337;

}  // namespace

bool CDosPartition::SetParametersFromScanFile(void* headerPtr)
{
    // No length comes with the pointer: the caller must supply kHeaderBytes bytes. Offsets such as
    // 107 are not aligned, so fields go through the LoadLE functions instead of a cast.
    const auto* h = static_cast<const unsigned char*>(headerPtr);
    m_nFatSectors = LoadLE32(h + 0);
    m_nRootCluster = LoadLE32(h + 4);
    m_nClusterMapSize = LoadLE32(h + 8);
    m_nNtfsRecordCount = LoadLE32(h + 20);
    m_nSectorsPerCluster = h[87];
    m_nFatType = h[88];
    m_nLinkingMode = h[89];
    m_bFromImage = h[91];
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 0;
    if (h[97] == 1)
        pApp.m_bQuickScan = 1;
    else if (h[97] == 2)
        pApp.m_bDeepScan = 1;
    m_nSectorMultiplier = LoadLE32(h + 107) ? LoadLE32(h + 107) : 1;
    m_nReservedSectors = static_cast<int32_t>(LoadLE32(h + 111));
    m_nRootDirSectors = static_cast<int32_t>(LoadLE32(h + 115));
    m_nStartSector = static_cast<long long>(LoadLE64(h + 155));
    m_nEndSector = static_cast<long long>(LoadLE64(h + 163));
    m_nTotalSectors = static_cast<long long>(LoadLE64(h + 171));
    m_nNtfsSectorsPerCluster = LoadLE16(h + 205);
    std::memcpy(m_byBootSectorWork, h + 561, sizeof m_byBootSectorWork);

    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
    QString path;
    if (m_bFromImage) {
        path = ScanFilePath(h, kImagePathAt, LoadLE32(h + 301), kHeaderBytes - kImagePathAt);
    } else {
        // A device path takes its length from the current drive, not from the header, and gets 0
        // without a drive.
        const unsigned int bytes = pApp.m_pCurrentDrive ? pApp.m_pCurrentDrive->dwDevicePathLength : 0;
        path = ScanFilePath(h, kDevicePathAt, bytes, kImagePathAt - kDevicePathAt);
    }
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;

    // The header keeps no count of FAT copies: the volume's boot sector tells
    // it when it still describes the saved geometry, else two are assumed.
    m_nFatCount = 2;
    std::vector<unsigned char> boot(SectorBytes(), 0);
    BpbInfo bpb{};
    if (ReadSectors(0, 1, boot.data(), 0) && FillBPB(boot.data(), &bpb) && bpb.SectorsPerCluster == m_nSectorsPerCluster
        && bpb.FatSectors == m_nFatSectors && bpb.ReservedSectors == m_nReservedSectors)
        m_nFatCount = bpb.FatCount;
    if (m_nSectorsPerCluster != 0) {
        m_nFatEntryCount = ClusterCount() + 2;
        m_nNextId = 2;
    }
    // The engine owns this object and the carver just borrows the pointer, so the carver must get
    // the new one before it works again.
    delete m_pRawFileSys;
    m_pRawFileSys = new RawFileSys;
    m_pRawFileSys->SetPhysicalSectorSize(m_nSectorMultiplier, false);
    m_carver.m_pRawFileSys = m_pRawFileSys;
    m_carver.m_nSectorMultiplier = m_nSectorMultiplier;
    m_carver.m_bFromImage = m_bFromImage != 0;

    return true;
}
