/*
 * Talks to an optical drive through SCSI commands sent with the SG_IO ioctl. The medium's profile,
 * asked for once and cached, decides the sector size and the way of reading: CDs by READ CD with
 * 2352-byte sectors, everything else by a plain read of 2048-byte sectors. Output buffers must
 * therefore hold count times BlockSize bytes.
 */
#include "platform/LinuxOpticalDevice.h"

#include <cstring>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr uint32_t kRaw = 2352;
constexpr uint32_t kCooked = 2048;
constexpr unsigned kTimeoutMs = 30000;

} // namespace

std::unique_ptr<OpticalDevice> LinuxOpticalDevice::Open(const QString& node)
{
    const int fd = ::open(node.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<OpticalDevice>(new LinuxOpticalDevice(fd));
}

LinuxOpticalDevice::LinuxOpticalDevice(int fd) : m_fd(fd) {}

LinuxOpticalDevice::~LinuxOpticalDevice()
{
    ::close(m_fd);
}

int LinuxOpticalDevice::Command(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, uint8_t* sense)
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
    // Bytes the drive does not deliver then read as zero.
    if (length)
        std::memset(data, 0, length);
    if (::ioctl(m_fd, SG_IO, &io) < 0)
        return InterfaceError;
    // A caller's sense buffer must hold at least 18 bytes.
    if (sense)
        std::memcpy(sense, senseBuffer, 18);
    // A driver error counts as a transport failure only when the drive gave no status of its own;
    // a check condition goes back to the caller as its status.
    if (io.host_status || ((io.driver_status & 0x0F) && io.status == 0))
        return InterfaceError;
    return io.status;
}

bool LinuxOpticalDevice::IsCD()
{
    if (m_profile < 0) {
        const uint8_t cdb[10] = {0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0};
        uint8_t reply[8];
        // Bytes 6 and 7 hold the current profile; 0x08 to 0x0A are CD-ROM, CD-R and CD-RW. A
        // failed query is kept as 0, hence not a CD.
        m_profile = Command(cdb, 10, reply, sizeof reply, nullptr) == Good ? (reply[6] << 8 | reply[7]) : 0;
    }
    return m_profile >= 0x08 && m_profile <= 0x0A;
}

uint32_t LinuxOpticalDevice::BlockSize() const
{
    return const_cast<LinuxOpticalDevice*>(this)->IsCD() ? kRaw : kCooked;
}

bool LinuxOpticalDevice::ReadBlocks(uint64_t lba, uint32_t count, uint8_t* out)
{
    if (lba > 0xFFFFFFFFu)
        return false;
    if (IsCD()) {
        // READ CD, any sector type, sync + headers + user data + EDC/ECC.
        for (uint32_t done = 0; done < count;) {
            // 27 raw sectors are 63504 bytes, just under 64 KiB; a read of 60 goes out as 27, 27
            // and 6.
            const uint32_t n = std::min<uint32_t>(count - done, 27);
            uint8_t cdb[12] = {0xBE, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0, 0};
            MmcPut32(cdb + 2, uint32_t(lba + done));
            cdb[6] = uint8_t(n >> 16);
            cdb[7] = uint8_t(n >> 8);
            cdb[8] = uint8_t(n);
            if (Command(cdb, 12, out + uint64_t(done) * kRaw, n * kRaw, nullptr) != Good)
                return false;
            done += n;
        }
        return true;
    }
    const ssize_t bytes = ssize_t(count) * kCooked;
    return ::pread(m_fd, out, size_t(bytes), off_t(lba * kCooked)) == bytes;
}
