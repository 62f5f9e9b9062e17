// Tape archives: the member headers walked by the sizes they give, to the
// zero blocks that end the archive. Every member header carries the ustar
// signature, so an archive measured whole is stepped over: its members start
// no files of their own.
#include "recovery/carving/CarvedResult.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kTarBlock = 512;
// Writers fill the archive's last record of 20 blocks with zeros.
constexpr uint64_t kTarRecord = 20 * kTarBlock;
constexpr uint64_t kTarWindow = 65536;

// A numeric header field: octal digits between optional spaces and a NUL or
// space terminator, or (first byte 0x80) a big-endian binary number, as
// writers store sizes of 8 GiB and more. False for anything else.
bool ReadTarNumber(const unsigned char* field, size_t width, uint64_t& value)
{
    value = 0;
    if (field[0] == 0x80) {
        for (size_t i = 1; i < width; ++i) {
            if (value >> 56)
                return false;
            value = value << 8 | field[i];
        }
        return true;
    }
    size_t i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    bool digits = false;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value >> 60)
            return false;
        value = value << 3 | uint64_t(field[i] - '0');
        digits = true;
    }
    if (i < width && field[i] != 0 && field[i] != ' ')
        return false;
    return digits || i < width;
}

// Whether the checksum field holds the sum of the header's bytes, the field
// itself counted as spaces; older writers summed them as signed bytes.
bool ChecksumHolds(const unsigned char* header)
{
    uint64_t stored = 0;
    if (!ReadTarNumber(header + 148, 8, stored))
        return false;
    int64_t unsignedSum = 0;
    int64_t signedSum = 0;
    for (uint64_t i = 0; i < kTarBlock; ++i) {
        const unsigned char byte = i >= 148 && i < 156 ? ' ' : header[i];
        unsignedSum += byte;
        signedSum += static_cast<signed char>(byte);
    }
    return static_cast<int64_t>(stored) == unsignedSum || static_cast<int64_t>(stored) == signedSum;
}

bool IsZeroTarBlock(const unsigned char* block)
{
    return std::all_of(block, block + kTarBlock, [](unsigned char b) { return b == 0; });
}

// The value of "size" in the records of a pax extended header: each record
// is "LENGTH KEY=VALUE\n". False when it has none.
bool PaxSize(const unsigned char* data, uint64_t length, uint64_t& size)
{
    uint64_t at = 0;
    while (at < length) {
        uint64_t recordLength = 0;
        uint64_t i = at;
        while (i < length && data[i] >= '0' && data[i] <= '9' && recordLength < length)
            recordLength = recordLength * 10 + uint64_t(data[i++] - '0');
        if (recordLength == 0 || recordLength > length - at || i >= length || data[i] != ' ')
            return false;
        const char* key = reinterpret_cast<const char*>(data + i + 1);
        const uint64_t rest = at + recordLength - (i + 1);
        if (rest > 5 && std::memcmp(key, "size=", 5) == 0) {
            uint64_t value = 0;
            bool digits = false;
            for (uint64_t k = 5; k < rest && key[k] >= '0' && key[k] <= '9' && !(value >> 59); ++k) {
                value = value * 10 + uint64_t(key[k] - '0');
                digits = true;
            }
            if (digits) {
                size = value;
                return true;
            }
        }
        at += recordLength;
    }
    return false;
}

// Moves the window to `v` when `width` bytes there are not all in it, and
// tells whether they came from the source (past its end the window holds zeros).
bool TarReach(SourceWindow& w, uint64_t v, uint64_t width)
{
    if ((!w.Loaded() || !w.Contains(v, width)) && !w.Load(v))
        return false;
    return w.Contains(v, width) && v + width <= w.Base() + w.Valid();
}

} // namespace

bool RawFileSys::TAR(void* record, QString sourcePath, long long startSector, bool* exact)
{
    CarvedResult result(record);
    SourceWindow w(*this, sourcePath, startSector, RoundUpToSectors(kTarWindow, SectorMultiplier() * 512u));
    // A signature without a sound header is no archive.
    if (!TarReach(w, 0, kTarBlock) || !ChecksumHolds(w.At(0, kTarBlock)))
        return false;

    uint64_t v = 0;
    uint64_t paxSize = 0;
    bool paxSized = false;
    bool ended = false;
    while (!StopRequested()) {
        if (!TarReach(w, v, kTarBlock))
            break;
        const unsigned char* header = w.At(v, kTarBlock);
        if (IsZeroTarBlock(header)) {
            // The end: two zero blocks, or one that nothing sound follows.
            v += kTarBlock;
            if (TarReach(w, v, kTarBlock) && IsZeroTarBlock(w.At(v, kTarBlock)))
                v += kTarBlock;
            ended = true;
            break;
        }
        // A header that is none (written over, or a damaged block) ends the
        // archive in front of it.
        if (!ChecksumHolds(header))
            break;
        uint64_t size = 0;
        if (!ReadTarNumber(header + 124, 12, size))
            break;
        const unsigned char type = header[156];
        if (paxSized) {
            size = paxSize;
            paxSized = false;
        }
        // Links, devices, folders and pipes store no data, whatever the size field says.
        if (type >= '1' && type <= '6')
            size = 0;
        uint64_t next = v + kTarBlock;
        // An old-style sparse member continues its map in extension blocks.
        if (type == 'S' && header[482] != 0) {
            for (;;) {
                if (!TarReach(w, next, kTarBlock))
                    break;
                const bool more = w.At(next, kTarBlock)[504] != 0;
                next += kTarBlock;
                if (!more)
                    break;
            }
        }
        // A pax header's "size" record stands for the next member's size field.
        if ((type == 'x' || type == 'X') && size > 0 && size <= kTarWindow && TarReach(w, next, size))
            paxSized = PaxSize(w.At(next, size), size, paxSize);
        const uint64_t data = RoundUpToSectors(size, kTarBlock);
        if (data < size || next + data < next)
            break;
        v = next + data;
    }
    if (v == 0 || StopRequested())
        return false;
    // Writers fill the last record: its zero blocks are the archive's too.
    if (ended) {
        while (v % kTarRecord != 0 && TarReach(w, v, kTarBlock) && IsZeroTarBlock(w.At(v, kTarBlock)))
            v += kTarBlock;
    }
    result.SetSize(v);
    result.FinishExtent();
    if (exact)
        *exact = true;
    return true;
}
