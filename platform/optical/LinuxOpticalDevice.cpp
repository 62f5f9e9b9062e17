/*
 * Serves a real optical drive through its node: MMC commands go out as SG_IO requests, and sector
 * reads take a path that depends on the medium. Two answers are fetched on first use and then
 * kept: the current profile, which decides between raw CD frames and 2048-byte reads, and the
 * table of contents, which tells audio from data sectors and stands in for READ TRACK INFORMATION.
 * A read from a CD is split into runs of one kind, and these into the pieces one request may hold.
 */
#include "platform/optical/LinuxOpticalDevice.h"

#include "platform/optical/DriveNode.h"

#include <algorithm>
#include <cstring>
#include <linux/cdrom.h>
#include <scsi/sg.h>

namespace {

constexpr unsigned kTimeoutMs = 30000;
// 27 frames are 63504 bytes, the most whole frames that fit in 64 KiB.
constexpr uint32_t kReadCdFrames = 27;      // frames of one READ CD
constexpr int kAudioFrames = 75;            // the kernel's limit of one audio read

} // namespace

std::unique_ptr<OpticalDevice> LinuxOpticalDevice::Open(const QString& node)
{
    std::unique_ptr<DriveNode> opened = DriveNode::Open(node);
    if (!opened)
        return nullptr;
    return std::make_unique<LinuxOpticalDevice>(std::move(opened));
}

LinuxOpticalDevice::LinuxOpticalDevice(std::unique_ptr<DriveNode> node) : m_node(std::move(node)) {}

LinuxOpticalDevice::~LinuxOpticalDevice() = default;

// Returns the SCSI status as the drive gave it, or InterfaceError when the arguments are unusable
// or the request did not get through. The upper bound on cdbLength is the size of the local copy
// of the command block.
int LinuxOpticalDevice::SendCommand(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense)
{
    if (!cdb || cdbLength < 6 || cdbLength > 16 || (!data && length))
        return InterfaceError;
    uint8_t command[16];
    std::memcpy(command, cdb, size_t(cdbLength));
    uint8_t senseBuffer[32] = {};
    sg_io_hdr_t io{};
    io.interface_id = 'S';
    io.cmdp = command;
    io.cmd_len = uint8_t(cdbLength);
    io.dxfer_direction = length ? SG_DXFER_FROM_DEV : SG_DXFER_NONE;
    io.dxferp = data;
    io.dxfer_len = length;
    io.sbp = senseBuffer;
    io.mx_sb_len = sizeof senseBuffer;
    io.timeout = kTimeoutMs;
    // Cleared beforehand, so that a reply shorter than `length` is followed by zeros and not by
    // the caller's old bytes.
    if (length)
        std::memset(data, 0, length);
    if (m_node->Ioctl(SG_IO, &io) < 0)
        return InterfaceError;
    // Written whatever the status is, so a `sense` that is not null must have room for 18 bytes.
    if (sense)
        std::memcpy(sense, senseBuffer, 18);
    // With a check condition the driver status may merely announce that sense data is there, so it
    // counts as a failure just while the SCSI status is zero.
    if (io.host_status || ((io.driver_status & 0x0F) && io.status == 0))
        return InterfaceError;
    return io.status;
}

// The fallback covers the form of READ TRACK INFORMATION that asks by track number (address type
// 1). Its result replaces the drive's status, while `sense` keeps what the failed command left
// there.
int LinuxOpticalDevice::Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense)
{
    const int status = SendCommand(cdb, cdbLength, data, length, sense);
    // Drives that read pressed discs only may not know READ TRACK
    // INFORMATION; the kernel's table of contents then gives the track.
    if (status != Good && cdb && cdbLength >= 10 && cdb[0] == 0x52 && (cdb[1] & 3) == 1)
        return TrackInformation(MmcBig32(cdb + 2), data, length);
    return status;
}

const QList<LinuxOpticalDevice::TocTrack>& LinuxOpticalDevice::Tracks()
{
    if (m_tocRead)
        return m_tracks;
    // Set before the table is read, so a drive without a usable one is not asked again and the
    // list stays empty.
    m_tocRead = true;
    cdrom_tochdr header{};
    if (m_node->Ioctl(CDROMREADTOCHDR, &header) < 0 || header.cdth_trk0 == 0 || header.cdth_trk1 < header.cdth_trk0)
        return m_tracks;
    // Filled apart from m_tracks and stored at the end, so a failure half way leaves no partial
    // table.
    QList<TocTrack> tracks;
    // Goes one step past the last track to ask for the lead-out, whose start closes that track:
    // with tracks 1 to 3 the fourth request is for CDROM_LEADOUT.
    for (int number = header.cdth_trk0; number <= header.cdth_trk1 + 1; ++number) {
        cdrom_tocentry entry{};
        entry.cdte_track = uint8_t(number > header.cdth_trk1 ? CDROM_LEADOUT : number);
        entry.cdte_format = CDROM_LBA;
        if (m_node->Ioctl(CDROMREADTOCENTRY, &entry) < 0 || entry.cdte_addr.lba < 0)
            return m_tracks;
        const uint32_t start = uint32_t(entry.cdte_addr.lba);
        if (!tracks.isEmpty()) {
            if (start < tracks.last().start)
                return m_tracks;   // a table out of order is not used
            tracks.last().end = start;
        }
        if (number <= header.cdth_trk1) {
            TocTrack track;
            track.number = uint8_t(number);
            track.audio = !(entry.cdte_ctrl & CDROM_DATA_TRACK);
            track.start = start;
            tracks << track;
        }
    }
    m_tracks = tracks;
    return m_tracks;
}

// Builds the drive's 48-byte reply from the table of contents and cuts it to `length`. A number
// that is not in the table gives a check condition and leaves `data` untouched.
int LinuxOpticalDevice::TrackInformation(uint32_t number, uint8_t* data, uint32_t length)
{
    for (const TocTrack& t : Tracks()) {
        if (t.number != number)
            continue;
        uint8_t r[48] = {};
        // The length field does not count its own two bytes: 48 - 2 = 46.
        MmcPut16(r, 46);
        r[2] = t.number;
        r[3] = 1;
        r[5] = t.audio ? 0x00 : 0x04;
        // The table of contents tells just audio from data, so a data track is reported as mode 1.
        r[6] = t.audio ? 0x0F : 0x01;
        r[7] = 0x02;   // the last recorded address is valid
        MmcPut32(r + 8, t.start);
        MmcPut32(r + 24, t.end - t.start);
        // A track from 0 to 1000 ends at sector 999; an empty one gives its start, as end - 1
        // would lie before it.
        MmcPut32(r + 28, t.end > t.start ? t.end - 1 : t.start);
        if (data) {
            std::memset(data, 0, length);
            std::memcpy(data, r, std::min<size_t>(length, sizeof r));
        }
        return Good;
    }
    return CheckCondition;
}

bool LinuxOpticalDevice::IsCD()
{
    // -1 means not asked yet. A failed request is stored as 0, which is no CD profile, so the
    // drive is not asked again and its sectors are read as 2048 bytes.
    if (m_profile < 0) {
        const uint8_t cdb[10] = {0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0};
        uint8_t reply[8];
        m_profile = SendCommand(cdb, 10, reply, sizeof reply, nullptr) == Good ? (reply[6] << 8 | reply[7]) : 0;
    }
    // Profiles 0x08 to 0x0A are CD-ROM, CD-R and CD-RW.
    return m_profile >= 0x08 && m_profile <= 0x0A;
}

uint32_t LinuxOpticalDevice::BlockSize() const
{
    // The first call may send a command and store the profile, which is why the const has to be
    // cast away.
    return const_cast<LinuxOpticalDevice*>(this)->IsCD() ? kRawSectorBytes : kCookedSectorBytes;
}

// A sector outside the listed tracks, or on a disc without a usable table, counts as data and goes
// to READ CD.
bool LinuxOpticalDevice::IsAudio(uint64_t lba)
{
    for (const TocTrack& t : Tracks())
        if (lba >= t.start && lba < t.end)
            return t.audio;
    return false;
}

bool LinuxOpticalDevice::ReadAudio(uint32_t lba, uint32_t count, uint8_t* out)
{
    for (uint32_t done = 0; done < count;) {
        // 200 frames go out as requests of 75, 75 and 50. When one fails, `out` keeps the frames
        // read before it.
        const int n = int(std::min<uint32_t>(count - done, kAudioFrames));
        cdrom_read_audio request{};
        request.addr.lba = int(lba + done);
        request.addr_format = CDROM_LBA;
        request.nframes = n;
        request.buf = out + uint64_t(done) * kRawSectorBytes;
        if (m_node->Ioctl(CDROMREADAUDIO, &request) < 0)
            return false;
        done += uint32_t(n);
    }
    return true;
}

bool LinuxOpticalDevice::ReadCdFrames(uint32_t lba, uint32_t count, uint8_t* out)
{
    // READ CD, any sector type, sync + headers + user data + EDC/ECC.
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min<uint32_t>(count - done, kReadCdFrames);
        uint8_t cdb[12] = {0xBE, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0, 0};
        MmcPut32(cdb + 2, lba + done);
        cdb[6] = uint8_t(n >> 16);
        cdb[7] = uint8_t(n >> 8);
        cdb[8] = uint8_t(n);
        if (SendCommand(cdb, 12, out + uint64_t(done) * kRawSectorBytes, n * kRawSectorBytes, nullptr) != Good)
            return false;
        done += n;
    }
    return true;
}

bool LinuxOpticalDevice::ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out)
{
    // Sector numbers are cut to 32 bits further down, so a range beyond that is refused first.
    if (lba + count > 0xFFFFFFFFu)
        return false;
    if (!IsCD()) {
        const long long bytes = (long long)count * kCookedSectorBytes;
        // A read that comes back short counts as failed, as the caller expects whole sectors.
        return m_node->ReadAt(out, size_t(bytes), lba * kCookedSectorBytes) == bytes;
    }
    // Runs of audio and of data sectors, each read its own way.
    for (uint32_t done = 0; done < count;) {
        const bool audio = IsAudio(lba + done);
        // Extends the run while the kind stays the same: with audio up to sector 1000 and data
        // after it, ten sectors from 995 are read as five and five.
        uint32_t n = 1;
        while (done + n < count && IsAudio(lba + done + n) == audio)
            ++n;
        uint8_t* into = out + uint64_t(done) * kRawSectorBytes;
        if (!(audio ? ReadAudio(uint32_t(lba + done), n, into) : ReadCdFrames(uint32_t(lba + done), n, into)))
            return false;
        done += n;
    }
    return true;
}
