// The first sectors of a session read for the file systems they hold.

#include "recovery/filesystems/optical/CCDInfo.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/filesystems/optical/CCDInfoRecords.h"

#include <cstring>

using namespace CCDInfoRecords;

namespace {

// Reads single sectors of the open disc and notes in the current session which of ISO 9660,
// Joliet, UDF and HFS they show. ProbeSector drops repeats and calls RawReadCD, which brings both
// block sizes into one raw layout, picks the user data offset and passes the sector to
// ProbeDescriptors. That method may call ProbeSector again for a sector the disc points to.
// Results go to m_pCurrentSession and m_pCurrentDrive, so both must be set before a probe; a read
// that just asks for the mode needs the drive alone.
constexpr uint32_t kRaw = 2352;

// Joined byte by byte because fields such as the root at 158 are not aligned to four bytes: 10 01
// 00 00 gives 0x110, or 272.
uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

void CCDInfo::ProbeSector(uint32_t sector)
{
    // Pointers on the disc may lead back to a sector being probed.
    if (m_probing.contains(sector))
        return;
    // Entered before the read, so a pointer back to this sector met during the read ends at the
    // test above. A sector that fails to read stays marked too and is not tried again until
    // BuildDataSessions clears the set or removes the sector.
    m_probing.insert(sector);
    RawReadCD(m_nDevice, sector, nullptr);
}

// The result says whether the sector was read, not whether a file system was found on it. With
// `mode` the method returns before the descriptor probe, so TrackRule can call it while no session
// exists yet. A failed read leaves `*mode` untouched, and FirstSectorMode relies on that for its
// preset.
bool CCDInfo::RawReadCD(int descriptor, unsigned long sector, unsigned char* mode)
{
    OpticalDevice* device = OpticalDevices::Get(descriptor);
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    if (!device || !drive || sector > 0xFFFFFFFFul)
        return false;
    const bool dvd = drive->bMediaClass == 2 || drive->bMediaClass == 3;
    const uint32_t block = device->BlockSize();
    if (block != kRaw && block != 2048)
        return false;
    unsigned char raw[kRaw] = {};
    if (block == 2048) {
        // 2048 bytes of user data behind a header that says mode 1.
        if (!device->ReadBlocks(sector, 1, raw + 16))
            return false;
        // Byte 15 of a raw CD sector is its mode, after 12 sync bytes and a 3-byte address.
        // Setting it here lets 2048-byte blocks take the same branches and offsets as raw ones.
        raw[15] = 1;
    } else if (!device->ReadBlocks(sector, 1, raw)) {
        return false;
    }
    // Mode 2 is split by bit 0x20 of the submode byte at 18, which marks form 2: 0x28 there gives
    // 60, 0x08 gives 2.
    if (mode) {
        if (dvd) {
            *mode = 1;
        } else if (raw[15] == 0) {
            *mode = 0;
            CopyText(drive->szDiscType, 64, "CD-ROM");
            CopyText(drive->szModeText, 64, "Raw Mode");
        } else if (raw[15] == 2) {
            *mode = raw[18] & 0x20 ? 60 : 2;
        } else {
            *mode = 1;
        }
        return true;
    }
    if (dvd) {
        CopyText(drive->szDiscType, 64, drive->bMediaClass == 2 ? "DVD" : "BD");
        CopyText(drive->szModeText, 64, drive->bMediaClass == 2 ? "DVD Mode" : "BD Mode");
    } else if (raw[15] == 2) {
        CopyText(drive->szDiscType, 64, "CD-ROM XA");
        if (m_pCurrentSession && m_pCurrentSession->bSessionMode == 2)
            CopyText(drive->szModeText, 64, "Mode 2 Form1");
    } else if (raw[15] == 1) {
        CopyText(drive->szDiscType, 64, "CD-DA/CD-ROM");
        if (m_pCurrentSession && m_pCurrentSession->bSessionMode == 1)
            CopyText(drive->szModeText, 64, "Mode 1");
    }
    // The offsets follow the drive's mode text, not this sector alone. When the text is none of
    // these, the offsets of the last match stay in force.
    const QByteArray text(drive->szModeText);
    if (text == "Mode 1" || text == "DVD Mode" || text == "BD Mode") {
        const unsigned char offsets[5] = {16, 23, 57, 174, 56};
        std::memcpy(m_bOffsets, offsets, 5);
    } else if (text == "Mode 2 Form1") {
        // Mode 2 form 1 has an 8-byte subheader before the user data, so these offsets are 8
        // higher than those of mode 1: 16 becomes 24, 174 becomes 182.
        const unsigned char offsets[5] = {24, 31, 65, 182, 64};
        std::memcpy(m_bOffsets, offsets, 5);
    }
    if (m_pCurrentSession)
        ProbeDescriptors(uint32_t(sector), raw);
    return true;
}

void CCDInfo::ProbeDescriptors(uint32_t sector, const unsigned char* raw)
{
    _CD_SESSION_INFO* s = m_pCurrentSession;
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    const unsigned char* u = raw + m_bOffsets[0];   // 2048 bytes of user data
    // ISO 9660 and UDF recognition descriptors both keep their five-letter identifier at byte 1,
    // after a type byte.
    const QByteArray id(reinterpret_cast<const char*>(u + 1), 5);
    bool keepTerminator = false;
    if (id == "BEA01") {
        s->nUdfSeen = 1;
        s->dwBea01Sector = sector;
        if (!s->nIsoSeen && !s->szVolumeName[0])
            CopyText(s->szVolumeName, 64, "UDF");
        keepTerminator = true;
    } else if (id == "CD001") {
        s->nIsoSeen = 1;
        if (u[0] == 0 && sector == 17) {
            s->nBootRecord = 1;
            s->dwBootRecordSector = 17;
        } else if (u[0] == 255) {
            s->nTerminatorSeen = 1;
            s->dwTerminatorSector = sector;
            m_nTerminator = 1;
            keepTerminator = true;
        } else if (u[0] == 2) {
            // Descriptors beyond the slots are ignored.
            if (s->dwSupplementaryCount < kDescriptorSlots)
                s->dwSupplementarySectors[s->dwSupplementaryCount++] = sector;
        } else if (u[0] == 1) {
            if (s->dwPrimaryCount < kDescriptorSlots)
                s->dwPrimarySectors[s->dwPrimaryCount++] = sector;
        }
    } else if (id.startsWith("NSR0") && (id[4] == '2' || id[4] == '3')) {
        s->dwNsrSector = sector;
        s->bNsrVersion = uint8_t(id[4] - '0');
        keepTerminator = true;
    } else if (id == "TEA01") {
        s->dwTea01Sector = sector;
        keepTerminator = true;
    }
    // UDF recognition descriptors may follow the ISO terminator without clearing the flag. With a
    // terminator in 18, BEA01 in 19, NSR02 in 20 and TEA01 in 21 it stays 1; an empty sector 22
    // sets it to 0.
    if (!keepTerminator)
        m_nTerminator = 0;

    // Dropping zero bytes also turns a Joliet name of 16-bit characters into plain text: 00 41 00
    // 42 becomes "AB".
    auto volumeName = [&](const unsigned char* field) {
        QByteArray name;
        for (int i = 0; i < 32; ++i)
            if (field[i])
                name += char(field[i]);
        CopyText(s->szVolumeName, 64, name.trimmed());
    };
    if (s->dwPrimaryCount == 1 && sector == s->dwProbeStart + 16) {
        volumeName(u + 40);
        // The root directory record starts at 156 and its little-endian extent at 158.
        // NameFileSystem later compares this sector with the supplementary root.
        s->dwPrimaryRoot = Le32(u + 158);
    }
    if (s->dwSupplementaryCount == 1 && !s->nTerminatorSeen && id == "CD001" && u[0] == 2) {
        s->dwSupplementaryRoot = Le32(u + 158);
        if (!s->dwPrimaryCount)
            volumeName(u + 40);
    }
    if (sector == s->dwProbeStart + 17 && s->nBootRecord) {
        const QByteArray system(reinterpret_cast<const char*>(u + 7), 32);
        drive->nBootable = u[0] == 0 && system.left(system.indexOf('\0')) == "EL TORITO SPECIFICATION";
    }
    // Tag 2 is the UDF anchor. It must also name its own sector at byte 12, which rules out chance
    // matches; byte 20 gives the start of the main descriptor sequence.
    if (sector == s->dwProbeStart && u[0] == 2 && u[1] == 0 && Le32(u + 12) == sector) {
        s->dwAnchorSector = sector;
        ProbeSector(Le32(u + 20));
    }
    if (sector == 15) {
        if (u[3] == 'M' && u[4] == 'S') {
            drive->dwTableSector = Le32(u + 32);
            drive->dwSecondMarker = Le32(u + 36);
            drive->nNoTableSector = drive->dwSecondMarker > 32 && drive->dwTableSector == 0;
            // dwTableSector has to be stored before this nested probe, which compares its own
            // sector with it to set nOldFileSystem.
            ProbeSector(drive->dwTableSector);
        }
        return;
    }
    if (drive->dwTableSector && sector == drive->dwTableSector && std::memcmp(u, "CSMVPSMV", 8) == 0)
        drive->nOldFileSystem = 1;
    if (sector == s->dwProbeStart + 256)
        ProbeSector(Le32(u + 20));
    // Tag 1 is the UDF primary volume descriptor. An ISO primary also begins with 1, but its byte
    // 1 is 'C', so the zero test keeps the two apart.
    if (Le32(u + 12) == sector && u[0] == 1 && u[1] == 0)
        TakeUdfVolumeName(u);
    if (sector == s->dwProbeStart)
        s->nHfsSeen = CheckForHFS(const_cast<unsigned char*>(u));
}

void CCDInfo::TakeUdfVolumeName(const unsigned char* u)
{
    _CD_SESSION_INFO* s = m_pCurrentSession;
    // A UDF name replaces an ISO name found earlier. With a compression id other than 8 or 16 the
    // name stays empty.
    std::memset(s->szVolumeName, 0, sizeof s->szVolumeName);
    if (u[24] == 8) {
        const QByteArray name(reinterpret_cast<const char*>(u + 25), 30);
        CopyText(s->szVolumeName, 64, name.left(name.indexOf('\0')));
    } else if (u[24] == 16) {
        std::memcpy(s->szVolumeName, u + 26, 29);
    }
    s->nUdfSeen = 1;
}

int CCDInfo::CheckForHFS(unsigned char* u)
{
    _CD_SESSION_INFO* s = m_pCurrentSession;
    int result = 0;
    // An Apple partition map counts in 512-byte blocks: its first entry is block 1, and the loop
    // looks at blocks 2 and 3, bytes 1024 and 1536 of this sector.
    if (u[512] == 'P' && u[513] == 'M') {
        // The map's entries in this sector: the first Apple_HFS partition.
        for (int block = 2; block < 4; ++block) {
            // Ten bytes are compared, the closing zero included, so a longer type that merely
            // begins with Apple_HFS does not match.
            const unsigned char* entry = u + 512 * block;
            if (entry[0] != 'P' || entry[1] != 'M' || std::memcmp(entry + 48, "Apple_HFS", 10) != 0)
                continue;
            result = 1;
            s->dwHfsPartitionStart = Be32(entry + 8);
            s->dwHfsPartitionBlocks = Be32(entry + 12);
            break;
        }
        if (!s->szVolumeName[0])
            CopyText(s->szVolumeName, 64, "HFS Disc");
    }
    // A volume with no map at the session start: the header at byte 1024.
    // Without the boot signature before it, only a header whose version and
    // allocation block size are those of a real volume is taken.
    const unsigned char* start = u + 1024;
    const bool signed55 = u[510] == 0x55 && u[511] == 0xAA;
    const uint32_t plusBlock = Be32(start + 40);
    const uint32_t classicBlock = Be32(start + 20);
    // An allocation block of 4096 passes; 4000 is refused because 4000 % 512 is 416.
    const bool plausible = (start[0] == 'H' && ((start[1] == '+' && start[3] == 4) || (start[1] == 'X' && start[3] == 5))
                            && plusBlock >= 512 && plusBlock % 512 == 0)
                           || (start[0] == 'B' && start[1] == 'D' && classicBlock >= 512 && classicBlock % 512 == 0);
    if (signed55 || (!result && plausible)) {
        const unsigned char* header = start;
        if ((header[0] == 'H' && (header[1] == '+' || header[1] == 'X'))) {
            if (!s->szVolumeName[0])
                CopyText(s->szVolumeName, 64, "HFS Disc");
            s->dwHfsPartitionStart = 0;
            result = 1;
        } else if (header[0] == 'B' && header[1] == 'D') {
            if (!s->szVolumeName[0]) {
                const int length = std::min<int>(header[36], 27);   // a Pascal string of at most 27
                CopyText(s->szVolumeName, 64, QByteArray(reinterpret_cast<const char*>(header + 37), length));
            }
            s->dwHfsPartitionStart = 0;
            result = 1;
        }
    }
    return result;
}

// The first readable sector among the first 50 decides: 1 when one of its first 16 bytes is not
// zero, otherwise 2. No device or no readable sector also gives 2.
int CCDInfo::CheckMediaType(int descriptor)
{
    OpticalDevice* device = OpticalDevices::Get(descriptor);
    if (!device)
        return 2;
    const uint32_t block = device->BlockSize();
    QByteArray buffer(int(block), '\0');
    auto* data = reinterpret_cast<uint8_t*>(buffer.data());
    for (uint32_t sector = 0; sector < 50; ++sector) {
        if (!device->ReadBlocks(sector, 1, data))
            continue;
        for (int i = 0; i < 16; ++i)
            if (data[i])
                return 1;
        return 2;
    }
    return 2;
}
