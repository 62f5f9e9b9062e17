/*
 * Restores an exFAT engine from the header of a saved scan, giving it that scan's geometry and
 * source. Fixed little-endian offsets supply the layout, linking mode and sector range; then the
 * carver is set up, the found counters are zeroed and the source path is taken from the image or
 * the device field.
 */
#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/ScanFilePath.h"
#include "recovery/filesystems/exfat/CexFAT.h"

#include <cstring>

namespace {

// The part of a scan-information header handed to the engine.
constexpr unsigned int kHeaderBytes = 2267;
// The device path field ends where the image path begins: 1337 - 1081 leaves it 256 bytes, and
// 2267 - 1337 leaves 930 for the image path.
constexpr unsigned int kDevicePathAt = 1081;
constexpr unsigned int kImagePathAt = 1337;

}  // namespace

// The header must hold at least kHeaderBytes bytes: offsets are not checked against a length, and
// the result is true whatever the fields contain.
bool CexFAT::SetParametersFromScanFile(void* headerPtr)
{
    const auto* h = static_cast<const unsigned char*>(headerPtr);
    m_nFatLength = LoadLE32(h + 0);
    m_nRootCluster = LoadLE32(h + 4);
    m_nHeaderValue = LoadLE32(h + 8);
    m_nNtfsRecordCount = LoadLE32(h + 20);
    m_nClusterCount = LoadLE32(h + 44);
    m_nNtfsSectorsPerCluster = LoadLE16(h + 60);
    m_nForeignFATSectorsPerCluster = h[87];
    m_nBootKind = h[88];
    m_nLinkingMode = h[89];
    m_bFromImage = h[91];
    // 1 means a quick scan and 2 a deep one; another value clears both flags.
    pApp.m_bQuickScan = h[97] == 1 ? 1 : 0;
    pApp.m_bDeepScan = h[97] == 2 ? 1 : 0;
    m_nDataAreaStart = static_cast<long long>(LoadLE64(h + 98));
    // A stored 0 becomes 1, since a zero multiplier would make the sector size zero.
    m_nSectorMultiplier = LoadLE32(h + 107) ? LoadLE32(h + 107) : 1;
    m_nFatOffset = static_cast<int32_t>(LoadLE32(h + 111));
    m_nStartSector = static_cast<long long>(LoadLE64(h + 155));
    m_nEndSector = static_cast<long long>(LoadLE64(h + 163));
    m_nTotalSectors = static_cast<long long>(LoadLE64(h + 171));
    // Files saved before the 32-bit field at 48 existed hold only the 16 bits at 205.
    const uint32_t sectorsPerCluster = LoadLE32(h + 48);
    m_nSectorsPerCluster = sectorsPerCluster ? sectorsPerCluster : LoadLE16(h + 205);
    m_nHFSSectorsPerBlock = LoadLE16(h + 211);
    m_nHFSCatalogNodeSize = LoadLE16(h + 267);
    std::memcpy(m_HFSRecoveryBlock, h + 561, sizeof m_HFSRecoveryBlock);
    m_nNextId = 5;
    MakeCarver();

    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
    QString path;
    if (m_bFromImage) {
        path = ScanFilePath(h, kImagePathAt, LoadLE32(h + 301), kHeaderBytes - kImagePathAt);
    } else {
        const unsigned int bytes = pApp.m_pCurrentDrive ? pApp.m_pCurrentDrive->dwDevicePathLength : 0;
        path = ScanFilePath(h, kDevicePathAt, bytes, kImagePathAt - kDevicePathAt);
    }
    pApp.m_strSourcePath = path;
    pApp.m_strSaveSourcePath = path;
    return true;
}
