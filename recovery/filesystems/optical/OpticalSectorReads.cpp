#include "recovery/filesystems/optical/CDFilesys.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"


#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kRaw = 2352;
constexpr uint32_t kCooked = 2048;
constexpr uint32_t kForm2 = 2324;
constexpr uint64_t kGroup = 50;   // sectors of one device read

// Where the user data of one sector lies and how long it is.
struct UserData
{
    uint32_t offset;
    uint32_t length;
};

// The user data of a sector read as a frame of `block` bytes. Kind 1 and 2
// never give more than 2048 bytes, kind 60 never more than 2324.
UserData Locate(const unsigned char* frame, uint32_t block, unsigned char kind)
{
    if (block != kRaw)
        return {0, kind == 0 ? block : std::min(block, kCooked)};
    const unsigned char mode = frame[15];
    switch (kind) {
    case 0:
        return {0, kRaw};
    case 1:
        // A CD read raw: mode 2 sectors hold their data after the subheader.
        return {mode == 2 ? 24u : 16u, kCooked};
    case 2:
    case 60: {
        uint32_t offset = 24, length = kind == 2 ? kCooked : kForm2;
        if (mode == 1) {
            offset = 16;
            length = kCooked;
        } else if (mode == 2) {
            length = (frame[18] & 0x20) ? kForm2 : kCooked;
        }
        return {offset, std::min(length, kind == 2 ? kCooked : kForm2)};
    }
    default:
        return {0, 0};
    }
}

} // namespace

bool CDFilesys::Stopped() const
{
    return pApp.m_bStopProcess != 0;
}

// Reads sectors one group (or one sector) at a time; a group that fails is
// read again sector by sector, so that only the bad sectors are lost. The
// user data of each sector follows that of the one before.
bool CDFilesys::ReadUnits(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind, unsigned char cls,
                          bool oneByOne, bool fromFile)
{
    m_badSectors.clear();
    pApp.m_nCDReadLength = 0;
    if (!out || count == 0 || (kind != 0 && kind != 1 && kind != 2 && kind != 60))
        return false;
    std::memset(out, 0, 8);
    const unsigned char mediaClass = m_bMediaClass;
    const bool cdRaw = mediaClass == 1 && cls == 1;

    OpticalDevice* device = nullptr;
    // An image is read through the read family: inside a scan it keeps the
    // image open rather than opening it for every directory read.
    const QString image = fromFile ? QString::fromUtf8(m_sourcePath) : QString();
    uint32_t block = kCooked;
    if (fromFile) {
        if (ReadSourceBytes(image, 0, out, 0) < 0)
            return false;
        block = m_nPlainImage ? kCooked : (cdRaw || kind != 1 ? kRaw : kCooked);
    } else {
        device = OpticalDevices::Get(pApp.m_nCDDescriptor);
        if (!device)
            return false;
        block = device->BlockSize();
    }
    auto readFrames = [&](uint64_t first, uint64_t n, unsigned char* into) {
        if (!fromFile)
            return device->ReadBlocks(first, uint32_t(n), into);
        const unsigned int bytes = static_cast<unsigned int>(n * block);
        return ReadSourceBytes(image, first * block, into, bytes) == static_cast<long long>(bytes);
    };

    const uint64_t group = oneByOne ? 1 : kGroup;
    // One buffer for every read of the disc, grown to the largest group read
    // so far: a new one for each directory read made the heap give its top
    // back and fault it in again, which showed in the scan of large discs.
    const size_t frameBytes = size_t(std::min(group, count) * block);
    if (m_frames.size() < frameBytes)
        m_frames.resize(frameBytes);
    unsigned char* const frames = m_frames.data();
    // A device that holds only the user data gives it straight into `out`.
    const bool userData = !fromFile && kind != 0;
    uint64_t written = 0;
    for (uint64_t done = 0; done < count;) {
        const uint64_t n = std::min(group, count - done);
        if (userData && device->ReadUserData(sector + done, uint32_t(n), out + written)) {
            written += n * kCooked;
            done += n;
            continue;
        }
        std::vector<bool> good(size_t(n), true);
        if (!readFrames(sector + done, n, frames)) {
            for (uint64_t i = 0; i < n; ++i)
                good[size_t(i)] = readFrames(sector + done + i, 1, frames + i * block);
        }
        for (uint64_t i = 0; i < n; ++i) {
            const unsigned char* frame = frames + i * block;
            static const unsigned char blank[kRaw] = {};
            UserData data = Locate(good[size_t(i)] ? frame : blank, block, kind);
            if (m_nPlainImage && fromFile)
                data = {0, kCooked};
            if (good[size_t(i)])
                std::memcpy(out + written, frame + data.offset, data.length);
            else {
                std::memset(out + written, 0, data.length);
                m_badSectors.append(sector + done + i);
            }
            written += data.length;
        }
        done += n;
    }
    pApp.m_nCDReadLength = written;
    return m_badSectors.isEmpty();
}

bool CDFilesys::ReadFromDisc(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind, unsigned char cls)
{
    if (count > kGroup)
        return ReadLargeDisc(sector, count, out, kind, cls);
    return ReadUnits(sector, count, out, kind, cls, false, false);
}

bool CDFilesys::ReadLargeDisc(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind,
                              unsigned char cls)
{
    return ReadUnits(sector, count, out, kind, cls, false, false);
}

bool CDFilesys::ReadFromFile(uint64_t sector, uint64_t count, unsigned char* out, unsigned char kind, unsigned char cls)
{
    return ReadUnits(sector, count, out, kind, cls, false, true);
}

bool CDFilesys::ReadIso(uint64_t sector, uint64_t count, unsigned char* out)
{
    if (m_bImageMode)
        return ReadFromFile(sector, count, out, m_pSessionTail ? m_pSessionTail->session.bSessionMode : 1,
                            m_bMediaClass);
    return ReadFromDisc(sector, count, out, 1, 1);
}

bool CDFilesys::ReadSectors(uint64_t sector, uint64_t count, unsigned char* out, int embeddedCheck,
                            unsigned char flags, unsigned char kind)
{
    const unsigned char passed = m_bMediaClass == 1 ? kind : 1;
    bool ok = false;
    if (m_bImageMode)
        ok = ReadFromFile(sector, count, out, passed, m_bMediaClass);
    else if (flags & 0x40 && !OpticalDevices::Get(pApp.m_nCDDescriptor))
        return true;
    else
        ok = ReadFromDisc(sector, count, out, passed, m_bMediaClass);
    if (!embeddedCheck || !out)
        return ok;
    // Data recorded inside a UDF file entry: kept within that entry's sector
    // and within the caller's buffer.
    const uint16_t tag = uint16_t(out[0] | out[1] << 8);
    if ((tag != 261 && tag != 266) || out[27] != 5)
        return ok;
    const bool extended = tag == 266;
    auto le32 = [&](int at) {
        return uint32_t(out[at]) | uint32_t(out[at + 1]) << 8 | uint32_t(out[at + 2]) << 16
               | uint32_t(out[at + 3]) << 24;
    };
    const uint64_t attributes = le32(extended ? 208 : 168);
    const uint64_t length = le32(extended ? 212 : 172);
    const uint64_t from = (extended ? 216 : 176) + attributes;
    const uint64_t capacity = std::min<uint64_t>(kCooked, count * kCooked);
    if (from >= kCooked)
        return ok;
    const uint64_t take = std::min(length, capacity - from);
    unsigned char embedded[kCooked];
    std::memcpy(embedded, out + from, size_t(take));
    std::memset(out, 0, kCooked);
    std::memcpy(out, embedded, size_t(take));
    pApp.m_nCDReadLength = take;
    return ok;
}

std::vector<DiscPiece> CDFilesys::GetPieces(uint64_t start, uint32_t dataOffset, int64_t size, int fragmented,
                                            unsigned char flags) const
{
    // Audio sectors are saved raw, whole mode 2 form 2 tracks with their 2324 bytes a sector.
    const uint64_t z = (flags & 0x40) ? kRaw : (flags & 0x80) ? kForm2 : kCooked;
    uint64_t left = size > 0 ? uint64_t(size) : 0;
    // A file holds no more than its disc: a damaged entry that claims more
    // is read only as far as the disc goes.
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    if (drive && drive->llDiscSectors > 0)
        left = std::min(left, uint64_t(drive->llDiscSectors) * z);
    std::vector<DiscPiece> pieces;
    const uint64_t first = start * z + dataOffset;
    if (!fragmented) {
        if (left > 0)
            pieces.push_back({first, left});
        return pieces;
    }
    if (!pApp.m_pCDInfo)
        return pieces;
    // The record of the file's first byte; the views of a disc that list the
    // same file keep one each, all alike.
    for (const _CD_FRAGMENT_RECORD* f = pApp.m_pCDInfo->m_pFragmentHead; f; f = f->pNext) {
        if (f->qwKey != first || !f->pStarts || !f->pLengths)
            continue;
        for (uint32_t i = 0; i < f->dwCount && left > 0; ++i) {
            const uint64_t length = std::min(f->pLengths[i], left);
            if (length > 0)
                pieces.push_back({f->pStarts[i], length});
            left -= length;
        }
        break;
    }
    return pieces;
}
