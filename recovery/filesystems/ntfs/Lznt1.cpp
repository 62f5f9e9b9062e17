/*
 * Unpacks LZNT1, the compression NTFS uses for file data. Decompress walks the chunks by their
 * two-byte headers, copies the stored ones and gives the packed ones to DecodeChunk. Each chunk
 * fills its own 4096-byte step of the output, zeroed where the data falls short. Bad input ends
 * the walk with false, and `produced` then covers only the chunks before it.
 */
#include "recovery/filesystems/ntfs/Lznt1.h"

#include <cstring>

namespace Lznt1 {

namespace {

// Decodes one compressed chunk's data into `out` (4096 bytes of room);
// returns the bytes decoded, or -1 when a back reference is impossible.
long DecodeChunk(const uint8_t* data, size_t length, uint8_t* out)
{
    size_t in = 0;
    size_t pos = 0;
    while (in < length && pos < kChunkBytes) {
        const uint8_t tags = data[in++];
        for (int bit = 0; bit < 8 && in < length && pos < kChunkBytes; ++bit) {
            if (!(tags & (1u << bit))) {
                out[pos++] = data[in++];
                continue;
            }
            if (in + 2 > length || pos == 0)
                return -1;
            const unsigned token = data[in] | (data[in + 1] << 8);
            in += 2;
            // The split between offset and length moves with the position: up to byte 16 a token
            // has 4 offset and 12 length bits, from 17 to 32 it has 5 and 11.
            unsigned lengthBits = 12;
            for (size_t p = pos - 1; p >= 0x10; p >>= 1)
                --lengthBits;
            const size_t offset = (token >> lengthBits) + 1;
            const size_t count = (token & ((1u << lengthBits) - 1)) + 3;
            if (offset > pos || pos + count > kChunkBytes)
                return -1;
            // Copied byte by byte because source and target may overlap: offset 1 with count 5
            // repeats the last byte five times.
            for (size_t i = 0; i < count; ++i, ++pos)
                out[pos] = out[pos - offset];
        }
    }
    return static_cast<long>(pos);
}

}  // namespace

bool Decompress(const uint8_t* in, size_t inLength, uint8_t* out, size_t outCapacity, size_t* produced)
{
    size_t read = 0;
    size_t base = 0;
    size_t end = 0;
    bool ok = true;
    while (read + 2 <= inLength && base < outCapacity) {
        const unsigned header = in[read] | (in[read + 1] << 8);
        if (header == 0)
            break;
        const size_t stored = (header & 0x0FFF) + 1;
        // A full chunk of room is demanded even for short data, since the padding below always
        // fills 4096 bytes.
        if (outCapacity - base < kChunkBytes || read + 2 + stored > inLength) {
            ok = false;
            break;
        }
        const uint8_t* data = in + read + 2;
        if (!(header & 0x8000)) {
            if (stored != kChunkBytes) {
                ok = false;
                break;
            }
            std::memcpy(out + base, data, kChunkBytes);
            end = base + kChunkBytes;
        } else {
            const long decoded = DecodeChunk(data, stored, out + base);
            if (decoded < 0) {
                ok = false;
                break;
            }
            std::memset(out + base + decoded, 0, kChunkBytes - static_cast<size_t>(decoded));
            end = base + static_cast<size_t>(decoded);
        }
        read += 2 + stored;
        base += kChunkBytes;
    }
    if (produced)
        *produced = end;
    return ok;
}

}  // namespace Lznt1
