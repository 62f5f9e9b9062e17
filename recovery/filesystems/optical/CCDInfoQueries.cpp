// The MMC queries of a drive: the medium, inquiry, mode and configuration,
// the disc information and the table of contents.

#include "recovery/filesystems/optical/CCDInfo.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/filesystems/optical/CCDInfoRecords.h"

#include <cstring>

using namespace CCDInfoRecords;

namespace {

// Asks the drive about itself and its medium and fills the current drive record from the answers.
// ReadDiscInformation directs the work: identity and profile first, then mounted sizes, the audio
// or data kind, disc information and the track list, and last the sessions. Later steps rest on
// fields set by earlier ones, such as bMediaClass, bVolumeKind and bSessions, so the order
// matters. Most queries go through Query, whose zeroed buffer makes fields the drive did not send
// read as 0.
constexpr uint32_t kDiscBuffer = 4096;
constexpr uint32_t kTrackBuffer = 68;

// Sets the allocation length of a 10-byte MMC command block.
void SetLength(uint8_t* cdb, uint32_t length)
{
    cdb[7] = uint8_t(length >> 8);
    cdb[8] = uint8_t(length);
}

}  // namespace

// The two-step MMC query: 4 bytes first, then the reported length, never
// more than the buffer holds.
int CCDInfo::Query(OpticalDevice* device, uint8_t* cdb, uint8_t* buffer, uint32_t size)
{
    std::memset(buffer, 0, size);
    uint8_t sense[18];
    SetLength(cdb, 4);
    int status = device->Command(cdb, 10, buffer, 4, sense);
    if (status != OpticalDevice::Good)
        return status;
    // The length field does not count its own two bytes, and the sum is rounded up to an even
    // number: a field of 33 gives 35, so 36 bytes are asked for.
    uint32_t wanted = ((uint32_t(buffer[0]) << 8 | buffer[1]) + 2 + 1) & ~1u;
    wanted = std::min(wanted, size);
    SetLength(cdb, wanted);
    return device->Command(cdb, 10, buffer, wanted, sense);
}

// The first short command must succeed. After that only a check condition counts as no medium;
// another failure of the longer query still returns true.
bool CCDInfo::MediaExist(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x51};
    uint8_t sense[18];
    uint8_t buffer[4] = {};
    SetLength(cdb, 4);
    if (device->Command(cdb, 10, buffer, 4, sense) != OpticalDevice::Good)
        return false;
    uint8_t full[kDiscBuffer];
    return Query(device, cdb, full, sizeof full) != OpticalDevice::CheckCondition;
}

void CCDInfo::DiskInquiry(OpticalDevice* device)
{
    const uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    uint8_t reply[36] = {};
    uint8_t sense[18];
    // Device type 5 is an optical drive. For another type, or a failed command, the vendor, model
    // and firmware texts stay as they are.
    if (device->Command(cdb, 6, reply, sizeof reply, sense) != OpticalDevice::Good || reply[0] != 5)
        return;
    auto trimmed = [&](int from, int length) {
        return QByteArray(reinterpret_cast<const char*>(reply + from), length).trimmed();
    };
    CopyText(m_pCurrentDrive->szVendor, 64, trimmed(8, 8));
    CopyText(m_pCurrentDrive->szModel, 64, trimmed(16, 16));
    CopyText(m_pCurrentDrive->szFirmware, 64, trimmed(32, 4));
}

void CCDInfo::ModeSense10(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x5A, 0, 0x2A};
    uint8_t reply[256];
    Query(device, cdb, reply, sizeof reply);   // the capabilities are not used
}

void CCDInfo::GetConfiguration(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x46};
    // Sent in one step, not through Query: this reply starts with a 4-byte length, and Query would
    // take its two high bytes for the whole length.
    SetLength(cdb, 2048);
    uint8_t reply[2048] = {};
    uint8_t sense[18];
    const int status = device->Command(cdb, 10, reply, sizeof reply, sense);
    // An interface error keeps the old class and text, while another failure counts as profile 0
    // and so gives class 0.
    if (status == OpticalDevice::InterfaceError)
        return;
    const unsigned int profile = status == OpticalDevice::Good ? (unsigned(reply[6]) << 8 | reply[7]) : 0;
    // Examples: profile 0x08 gives class 1, 0x10 gives 2 and 0x43 gives 3. RawReadCD treats
    // classes 2 and 3 as mode 1 without looking at the sector header.
    CopyText(m_pCurrentDrive->szMediaType, 64, MediaTypeOfProfile(profile));
    // A readable medium of a profile not in the table is read as 2048-byte data.
    m_pCurrentDrive->bMediaClass = profile == 0 ? 0 : profile <= 0x0A ? 1 : (profile >= 0x40 && profile < 0x50) ? 3 : 2;
}

unsigned char CCDInfo::VolumeKindFromToc(OpticalDevice* device)
{
    uint8_t cdb[10] = {0x43, 0, 0};
    uint8_t reply[kDiscBuffer];
    if (Query(device, cdb, reply, sizeof reply) != OpticalDevice::Good)
        return 0;
    // The length is cut to the buffer, so the loop stays inside it. Two tracks and the lead-out
    // make 4 + 3 * 8 = 28 bytes, read at 4, 12 and 20.
    const uint32_t length = std::min<uint32_t>((uint32_t(reply[0]) << 8 | reply[1]) + 2, sizeof reply);
    bool audio = false, data = false;
    for (uint32_t at = 4; at + 8 <= length; at += 8) {
        // 0xAA is the lead-out, which is no track and must not count as audio or data.
        if (reply[at + 2] == 0xAA)
            continue;
        (reply[at + 1] & 0x04 ? data : audio) = true;
    }
    // Returns 3 for a mixed disc, 1 for audio, 2 for data and 0 for an empty list. Kind 1 leads to
    // BuildAudioSession; kind 3 lets ReadTrackZoneInformation mark tracks as audio.
    return audio && data ? 3 : audio ? 1 : data ? 2 : 0;
}

void CCDInfo::ReadDiscInformation(OpticalDevice* device, const char* bsdName)
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    DiskInquiry(device);
    ModeSense10(device);
    // Must come before the track queries below, since TrackRule reads sectors and RawReadCD goes
    // by bMediaClass.
    GetConfiguration(device);
    ListMountedVolumeForSize(bsdName);

    // Sizes of several mounted volumes add up, while the name of the last one in the chain wins.
    for (_CD_MOUNTED_VOLUME_INFO* v = drive->pMountedVolumes; v; v = v->pNext) {
        CopyText(drive->szVolumeName, sizeof drive->szVolumeName, v->szName);
        drive->llDiscSize += v->llUsedBytes;
        drive->llDiscSectors += int64_t(v->qwUsedBlocks);
    }
    // Linux has no audio-CD file system: audio or data comes from the
    // control bits of the table of contents.
    drive->bVolumeKind = VolumeKindFromToc(device);

    ReadDiskInformation(device);
    // Blank media are what the drive says, not what is mounted: an unmounted
    // (perhaps damaged) disc is scanned.
    if (drive->bDiscStatus == 0 || drive->bSessions == 0) {
        drive->nHasData = 0;
        drive->dwBlankMedia = 1;
        return;
    }
    ++m_bDataDriveCount;
    drive->nHasData = 1;
    drive->dwBlankMedia = 0;
    ReadTOC(device, false);
    // ReadTOC sets this flag when the drive refuses the track list, so the count raised above is
    // taken back.
    if (drive->dwBlankMedia) {
        drive->nHasData = 0;
        --m_bDataDriveCount;
        return;
    }
    if (drive->llDiscSize <= 2048) {
        // Not mounted: the size is what the tracks hold.
        uint64_t end = 0;
        // The farthest track end is taken, not the sum of sizes, so gaps between sessions count.
        // Tracks at 0 with 1000 sectors and at 1200 with 300 give 1500 sectors, 3072000 bytes.
        for (_CD_SESSION_TRACK_LBA_INFO* t = drive->pTocTracks; t; t = t->pNext)
            end = std::max<uint64_t>(end, uint64_t(t->dwStart) + t->dwSize);
        drive->llDiscSectors = int64_t(end);
        drive->llDiscSize = int64_t(end) * 2048;
    }
    drive->pSessions = nullptr;
    if (drive->bVolumeKind == 1)
        BuildAudioSession();
    else
        BuildDataSessions();
    // The name is tested once, before the loop, so the last session that has a name supplies it:
    // "A", "B" and an unnamed third give "B".
    if (!drive->szVolumeName[0])
        for (_CD_SESSION_INFO* s = drive->pSessions; s; s = s->pNext)
            if (s->szVolumeName[0])
                CopyText(drive->szVolumeName, sizeof drive->szVolumeName, s->szVolumeName);
}

void CCDInfo::ReadDiskInformation(OpticalDevice* device)
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    uint8_t reply[kDiscBuffer];
    // Sets the session and track counts from the table of contents first; the comparisons below
    // correct them, and they stand alone if the next query fails.
    ReadTOC(device, true);
    uint8_t cdb[10] = {0x51};
    if (Query(device, cdb, reply, sizeof reply) != OpticalDevice::Good)
        return;
    // Byte 2 packs three fields. 0x1E gives erasable 1, last session state 3 and disc status 2.
    drive->nErasable = (reply[2] >> 4) & 1;
    drive->bDiscStatus = reply[2] & 3;
    drive->bLastSessionState = (reply[2] >> 2) & 3;
    drive->pDiscInfoTracks = nullptr;
    m_pDiscInfoTail = nullptr;
    const uint8_t sessions = reply[4];
    const uint8_t lastTrack = reply[6];
    if (drive->bLastSessionState == 1 && drive->bDiscStatus == 1 && drive->bSessions < sessions) {
        drive->bSessions = sessions;
        drive->bTracks = sessions == 1 ? std::min<uint8_t>(lastTrack, 2) : lastTrack;
    } else {
        // Here the last reported session is left out, so the count becomes the larger of the
        // earlier one and the reported one less 1: 1 and 3 give 2, while 2 and 3 stay 2. Tracks
        // follow the same rule.
        if (drive->bSessions + 1 < sessions)
            drive->bSessions = uint8_t(sessions - 1);
        if (drive->bTracks + 1 < lastTrack)
            drive->bTracks = uint8_t(lastTrack - 1);
        if (drive->bSessions == 0)
            return;
    }
    for (unsigned i = 1; i <= drive->bSessions; ++i) {
        auto* record = NewRecord<_CD_SESSION_TRACK_LBA_INFO>();
        if (!record)
            return;
        Append(drive->pDiscInfoTracks, record);
        ReadTrackZoneInformation(device, record, i, 1, true);
        TrackRule(device, record, i == drive->bSessions);
    }
}

void CCDInfo::ReadTOC(OpticalDevice* device, bool sessionSummary)
{
    _CD_DRIVE_RECORD* drive = m_pCurrentDrive;
    uint8_t reply[kDiscBuffer];
    uint8_t cdb[10] = {0x43, 0x02, uint8_t(sessionSummary ? 1 : 0)};
    const int status = Query(device, cdb, reply, sizeof reply);
    if (sessionSummary) {
        if (status == OpticalDevice::Good) {
            // In the session summary byte 3 is the last complete session and byte 6 the first
            // track of that session, so bTracks is provisional. The full pass raises it to the
            // last track number.
            drive->bSessions = reply[3];
            drive->bTracks = reply[6];
        }
        return;
    }
    if (status == OpticalDevice::CheckCondition)
        drive->dwBlankMedia = 1;
    if (status != OpticalDevice::Good)
        return;
    const uint8_t last = reply[3];
    m_nSizeFromTrack = 0;
    if (drive->llDiscSize == 2048 && drive->bDiscStatus != 0 && drive->pDiscInfoTracks
        && drive->pDiscInfoTracks->dwSize >= 2) {
        const _CD_SESSION_TRACK_LBA_INFO* first = drive->pDiscInfoTracks;
        const uint64_t n = first->dwNextWritable ? first->dwNextWritable : first->dwSize;
        drive->llDiscSize = int64_t(n * 2048);
        drive->llDiscSectors = int64_t(n);
        m_nSizeFromTrack = 1;
    }
    drive->pTocTracks = nullptr;
    m_pTocTail = nullptr;
    if (drive->bTracks > last) {
        m_nTocTrackCount = drive->bTracks;
    } else {
        drive->bTracks = last;
        m_nTocTrackCount = last;
        if (last == 0) {
            drive->dwBlankMedia = 0;
            return;
        }
    }
    // Must be reset before the loop, because the clamp carries from one track to the next.
    m_bSessionClamp = 0;
    for (int i = 1; i <= m_nTocTrackCount; ++i) {
        auto* record = NewRecord<_CD_SESSION_TRACK_LBA_INFO>();
        if (!record)
            break;
        // Chained before it is filled, so the record belongs to the drive even when its query
        // fails.
        Append(drive->pTocTracks, record);
        ReadTrackZoneInformation(device, record, unsigned(i), 1, false);
        TrackRule(device, record, i == m_nTocTrackCount);
    }
    drive->dwBlankMedia = 0;
}

void CCDInfo::ReadTrackZoneInformation(OpticalDevice* device, _CD_SESSION_TRACK_LBA_INFO* record, unsigned int number,
                                       unsigned char type, bool raw)
{
    uint8_t reply[kTrackBuffer];
    uint8_t cdb[10] = {0x52, uint8_t(type & 3)};
    MmcPut32(cdb + 2, number);
    // On failure the new record stays zeroed. Its session 0 matches none in BuildDataSessions,
    // which counts from 1.
    if (Query(device, cdb, reply, sizeof reply) != OpticalDevice::Good)
        return;
    if (raw) {
        record->bSession = reply[3];
        record->bMode = reply[6] & 0x0F;
    } else {
        // A track's session may exceed that of the track before by at most one: reported sessions
        // 1, 1, 3 become 1, 1, 2.
        record->bSession = std::min<uint8_t>(reply[3], uint8_t(m_bSessionClamp + 1));
        m_bSessionClamp = record->bSession;
        record->bMode = reply[6] & 0x0F;
        // On a mixed disc 15 means audio and TrackRule leaves it alone; on others 255 means
        // unknown, so the first sector is asked for the mode.
        if (record->bMode == 0x0F)
            record->bMode = m_pCurrentDrive->bVolumeKind == 3 ? 15 : 255;
        if (m_pCurrentDrive->bMediaClass >= 2)
            record->bMode = 1;
    }
    record->bTrack = reply[2];
    record->dwNWAValid = reply[7] & 1;
    record->dwLRAValid = (reply[7] >> 1) & 1;
    record->dwStart = Be32(reply + 8);
    record->dwNextWritable = Be32(reply + 12);
    record->dwSize = Be32(reply + 24);
    record->dwLastRecorded = Be32(reply + 28);
}
