// The older UDF volumes of a rewritable disc. A recorder that adds a session
// to such a disc leaves the volumes of earlier sessions where they were and
// lists them in a table of older file systems, named by a record in sector
// 15 (the disc probe keeps what it found in the drive record); each record
// of the table gives the place of one volume. A further sector-15 record at
// the start of a volume the table does not list marks that volume as missing
// from it.
#include "recovery/filesystems/optical/UDFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/IsoBytes.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kLongestTable = 64;   // sectors of the table read at most
constexpr uint64_t kAnchorPastPlace = 257;   // a record's place is the volume's anchor sector + 1
constexpr uint32_t kPlaceRecord = 32;    // bytes of a record holding a place

uint64_t Le64(const unsigned char* p)
{
    return uint64_t(IsoLe32(p)) | uint64_t(IsoLe32(p + 4)) << 32;
}

} // namespace

void UDFileSys::ReadOlderVolumes()
{
    const CCDInfo* info = pApp.m_pCDInfo;
    const _CD_DRIVE_RECORD* drive = info ? info->m_pSelectedDrive : nullptr;
    if (!drive)
        return;
    m_bMarkerRecord = false;
    // The current volume's place holds no older one.
    m_oldBases.insert(m_pReader->CurrentSession()->session.dwStart);
    if (drive->nOldFileSystem)
        ReadOldFileSystem(drive->dwTableSector);
    // The second value of sector 15 names a volume whose own sector 15 holds
    // such a record too. A value within the first sectors would name this
    // record itself, and so the current volume.
    const uint64_t second = drive->dwSecondMarker;
    if ((drive->nOldFileSystem || drive->nNoTableSector) && second > 32 && !pApp.m_bStopProcess
        && HoldsMarkerRecord(second + 15)) {
        m_bMarkerRecord = true;
        m_nOldBase = second;
        FillOldAnchorToLVD();
    }
}

bool UDFileSys::HoldsMarkerRecord(uint64_t sector)
{
    std::vector<unsigned char> s;
    return ReadDiscSector(sector, &s) && s[3] == 'M' && s[4] == 'S';
}

// The table is one stream of records over consecutive sectors, each with its
// length at byte 8; a record whose bytes 5 to 7 are "CES" (a volume
// descriptor of the ISO 9660 side) ends the UDF part of it, as does a record
// of no length.
void UDFileSys::ReadOldFileSystem(uint32_t tableSector)
{
    std::vector<unsigned char> stream, sector;
    auto load = [&](uint64_t end) {
        while (stream.size() < end) {
            const uint64_t next = stream.size() / kSectorBytes;
            if (next >= kLongestTable || !ReadDiscSector(tableSector + next, &sector))
                return false;
            stream.insert(stream.end(), sector.begin(), sector.end());
        }
        return true;
    };
    for (uint64_t at = 0; !pApp.m_bStopProcess && load(at + 16);) {
        const uint16_t length = IsoLe16(stream.data() + at + 8);
        if (length == 0 || std::memcmp(stream.data() + at + 5, "CES", 3) == 0)
            return;
        // A shorter record (the table's own header) places no volume.
        if (length >= kPlaceRecord && load(at + kPlaceRecord)) {
            const uint64_t place = Le64(stream.data() + at + 24);
            if (place >= kAnchorPastPlace) {
                m_nOldBase = place - kAnchorPastPlace;
                FillOldAnchorToLVD();
            }
        }
        at += length;
    }
}

void UDFileSys::FillOldAnchorToLVD()
{
    // Each volume once, and no more than the session record keeps.
    if (m_oldBases.contains(m_nOldBase) || m_nOldAttempt + 1 >= kOldUdfSlots)
        return;
    m_oldBases.insert(m_nOldBase);
    ++m_nOldAttempt;
    if (!FillAnchorToLVD(true))
        return;
    _CD_SESSION_INFO& session = m_pReader->CurrentSession()->session;
    session.dwUdfOldSequenceSectors[m_nOldAttempt] = uint32_t(m_nSequenceSector);
    KeepRevision(session.szUdfOldRevisions[m_nOldAttempt]);
    ListVolume(m_bMarkerRecord ? QStringLiteral(" [Missing]") : QStringLiteral(" [Old]"));
}
