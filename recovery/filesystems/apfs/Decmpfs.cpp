/*
 * Reads the header of a compressed file's attribute and turns the stored or zlib data back into
 * exactly the number of bytes the header or the piece calls for. ReadHeader comes first, as its
 * result steers the other routines: data in the attribute goes through DecodeInline in one step,
 * while a resource fork needs TableLength, then ReadTable, then DecodeChunk for each piece. Both
 * zlib routes end in Inflate, which treats a short or long result as failure. No state is kept
 * between calls, so the caller holds the header and the piece list.
 */
#include "recovery/filesystems/apfs/Decmpfs.h"

#include "recovery/DiskManager/ByteOrder.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace Decmpfs {

namespace {

constexpr uint32_t kStored = 1;
constexpr uint32_t kZlibInline = 3;
constexpr uint32_t kZlibFork = 4;
// The resource fork's own header, then the piece data's length (big-endian).
constexpr size_t kForkHeader = 16;
constexpr size_t kTableEntry = 8;
// A piece of 64 KiB that zlib cannot shrink is kept whole behind one marker
// byte; nothing longer is a piece.
constexpr uint32_t kLongestChunk = kChunkBytes + 1024;

// Rounds up, so a short last piece counts: 65536 bytes make one piece, 65537 make two and an empty
// file none.
uint64_t ChunkCount(const Header& header)
{
    return (header.size + kChunkBytes - 1) / kChunkBytes;
}

// zlib data that must give exactly `expected` bytes, or, behind the marker
// byte, the bytes stored as they are.
bool Inflate(const unsigned char* data, size_t length, size_t expected, std::vector<unsigned char>* out)
{
    out->clear();
    if (length == 0)
        return expected == 0;
    // A zlib stream cannot be mistaken for the marker, because the low four bits of its first byte
    // name the method, which is 8 for deflate (0x78, for example).
    if ((data[0] & 0x0F) == 0x0F) {
        if (length - 1 != expected)
            return false;
        out->assign(data + 1, data + length);
        return true;
    }
    // zlib counts its buffers in uInt, so a larger length would be cut short by the casts below.
    if (length > std::numeric_limits<uInt>::max() || expected > std::numeric_limits<uInt>::max())
        return false;
    out->resize(expected);
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    // One byte of room more than expected shows data that decodes too long.
    unsigned char extra = 0;
    stream.next_out = out->data();
    stream.avail_out = static_cast<uInt>(expected);
    int status = inflate(&stream, Z_FINISH);
    // With the output full, zlib may still have the end of the stream to process, so a second call
    // gets room to finish. If it writes the spare byte, total_out becomes expected + 1 and the
    // comparison below fails.
    if (status != Z_STREAM_END && stream.avail_out == 0) {
        stream.next_out = &extra;
        stream.avail_out = 1;
        status = inflate(&stream, Z_FINISH);
    }
    const bool exact = status == Z_STREAM_END && stream.total_out == expected;
    inflateEnd(&stream);
    if (!exact)
        out->clear();
    return exact;
}

} // namespace

bool ReadHeader(const unsigned char* attribute, size_t length, Header* header)
{
    if (!attribute || length < 16 || LoadLE32(attribute) != kMagic)
        return false;
    header->kind = LoadLE32(attribute + 4);
    header->size = LoadLE64(attribute + 8);
    return true;
}

bool Supported(uint32_t kind)
{
    return kind == kStored || kind == kZlibInline || kind == kZlibFork;
}

bool InResourceFork(uint32_t kind)
{
    return kind == kZlibFork;
}

bool DecodeInline(const Header& header, const unsigned char* data, size_t length, std::vector<unsigned char>* out)
{
    out->clear();
    switch (header.kind) {
    case kStored:
        if (length != header.size)
            return false;
        out->assign(data, data + length);
        return true;
    case kZlibInline:
        // The size comes from the disk and Inflate allocates that much before decoding, so it is
        // capped at 65536 * 1024 bytes, or 64 MiB.
        return header.size <= kChunkBytes * 1024 && Inflate(data, length, static_cast<size_t>(header.size), out);
    default:
        return false;
    }
}

// For a size of 150000, pieces 0 and 1 hold 65536 bytes each, piece 2 holds the remaining 18928
// and piece 3 gives 0.
size_t ChunkShare(const Header& header, size_t index)
{
    const uint64_t start = static_cast<uint64_t>(index) * kChunkBytes;
    if (start >= header.size)
        return 0;
    return static_cast<size_t>(header.size - start < kChunkBytes ? header.size - start : kChunkBytes);
}

bool TableLength(const Header& header, const unsigned char* head, size_t headLength, uint64_t forkLength,
                 size_t* tableLength)
{
    *tableLength = 0;
    if (header.kind != kZlibFork)
        return false;
    // True with a length of 0 asks the caller for a longer head; false is final.
    if (headLength < kForkHeader)
        return true;
    const uint64_t dataAt = LoadBE32(head);
    if (dataAt < kForkHeader || dataAt + 8 > forkLength)
        return false;
    if (headLength < dataAt + 8)
        return true;
    // The fork's header is big-endian, but the piece count and the table entries are
    // little-endian.
    const uint64_t count = LoadLE32(head + dataAt + 4);
    if (count != ChunkCount(header))
        return false;
    // With the data at 256 and three pieces, the table ends at 256 + 8 + 3 * 8 = 288.
    const uint64_t length = dataAt + 8 + count * kTableEntry;
    if (length > forkLength)
        return false;
    *tableLength = static_cast<size_t>(length);
    return true;
}

bool ReadTable(const Header& header, const unsigned char* table, size_t tableLength, uint64_t forkLength,
               std::vector<Chunk>* chunks)
{
    chunks->clear();
    size_t needed = 0;
    if (!TableLength(header, table, tableLength, forkLength, &needed) || needed == 0 || needed > tableLength)
        return false;
    // Offsets count from the piece data's start, just after its length word.
    const uint64_t dataAt = LoadBE32(table) + 4;
    const uint64_t count = LoadLE32(table + dataAt);
    for (uint64_t i = 0; i < count; ++i) {
        const unsigned char* entry = table + dataAt + 4 + i * kTableEntry;
        Chunk chunk;
        // With the data at 256, offsets count from 260, so an entry offset of 28 means fork byte
        // 288. The sum is made in 64 bits and cannot wrap.
        chunk.offset = dataAt + LoadLE32(entry);
        chunk.length = LoadLE32(entry + 4);
        if (chunk.length == 0 || chunk.length > kLongestChunk || chunk.offset + chunk.length > forkLength) {
            chunks->clear();
            return false;
        }
        chunks->push_back(chunk);
    }
    return true;
}

bool DecodeChunk(const Header& header, size_t index, const unsigned char* data, size_t length,
                 std::vector<unsigned char>* out)
{
    if (header.kind != kZlibFork) {
        out->clear();
        return false;
    }
    return Inflate(data, length, ChunkShare(header, index), out);
}

} // namespace Decmpfs
