// The optical scan over a disc image: the disc probe (volume descriptors,
// sessions, UDF anchors, Apple maps), the ISO 9660/Joliet/Rock Ridge, UDF and
// HFS/HFS+ readers through the scan the optical scan thread runs, then the
// sector lists and reads the savers use for the first found files. Built with
// UDF_WALK, every session is taken for UDF alone, so that the input's bytes
// go to the UDF reader (anchor, descriptors, partition maps, allocation
// table, metadata file, folders, the table of older volumes that sector 15
// names) whatever the probe made of them.

#include "platform/disk/DeviceNames.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/OpticalScanRun.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <vector>

namespace {

const QString kBsdName = QStringLiteral("disk70");
constexpr int kFilesRead = 16;
// Sectors read of each file.
constexpr uint64_t kSectorsRead = 4;

ScanResults* g_results = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzStartUp();
    g_results = new ScanResults;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2048)
        return 0;
    const MemorySource source(data, size);
    DeviceNames::Register(kBsdName, source.Path());
    CCDInfo info;
    pApp.m_pCDInfo = &info;
    info.TestDevice(kBsdName, QStringLiteral("/dev/r") + kBsdName);
    info.m_pSelectedDrive = info.m_pDriveHead;
#ifdef UDF_WALK
    for (_CD_DRIVE_RECORD* drive = info.m_pDriveHead; drive; drive = drive->pNext)
        for (_CD_SESSION_INFO* session = drive->pSessions; session; session = session->pNext) {
            session->nUdfSeen = 1;
            session->nIsoSeen = session->nHfsSeen = 0;
            for (_CD_TRACK_INFO* track = session->pTracks; track; track = track->pNext)
                track->bReadable = 1;
        }
    // The table of older file systems and the further volume that sector 15
    // names, taken as the probe takes them on a rewritable disc.
    if (_CD_DRIVE_RECORD* drive = info.m_pSelectedDrive; drive && size >= 16 * 2048) {
        const uint8_t* record = data + 15 * 2048;
        auto le32 = [](const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); };
        drive->dwTableSector = le32(record + 32);
        drive->dwSecondMarker = le32(record + 36);
        drive->nOldFileSystem = drive->dwTableSector != 0;
        drive->nNoTableSector = drive->dwTableSector == 0;
    }
#endif

    g_results->CleanList();
    g_results->OnInit();
    pApp.m_pScanResults = g_results;
    pApp.m_pResultsWindow = g_results;
    pApp.m_bStopProcess = 0;
    pApp.m_bRecoverType[0] = 1;
    CDFilesys reader;
    if (info.m_pSelectedDrive && RunOpticalScan(&reader)) {
        int read = 0;
        std::vector<unsigned char> sector(2352);
        for (const tagNTDIR* r = pApp.m_pNTDirHead; r && read < kFilesRead; r = r->pNext) {
            if (r->bAttributes & 0x10)
                continue;
            ++read;
            const std::vector<DiscPiece> pieces = reader.GetPieces(r->qwStartLocation, r->dwReserved60, r->llFileSize,
                                                                   (r->bTypeFlags & 0x10) ? 1 : 0, r->bAttributes);
            const uint64_t unit = (r->bAttributes & 0x40) ? 2352 : (r->bAttributes & 0x80) ? 2324 : 2048;
            uint64_t sectors = 0;
            for (const DiscPiece& piece : pieces)
                for (uint64_t at = piece.position; at < piece.position + piece.length && sectors < kSectorsRead;
                     at = (at / unit + 1) * unit, ++sectors)
                    reader.ReadSectors(at / unit, 1, sector.data(), 0, r->bAttributes, r->bCameraModel);
        }
    }
    reader.CleanUp();
    g_results->CleanList();
    pApp.m_pScanResults = nullptr;
    pApp.m_pResultsWindow = nullptr;
    pApp.m_pCDInfo = nullptr;
    // The drive list frees a disc's records only when it is built again; here
    // every input is its own list.
    info.CleanUP();
    DeviceNames::Unregister(kBsdName);
    return 0;
}
