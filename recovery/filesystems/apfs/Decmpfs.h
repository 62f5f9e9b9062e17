#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Files that the file system keeps compressed: a com.apple.decmpfs extended
// attribute starts with a 16-byte header (magic "fpmc", compression kind,
// uncompressed size); the compressed bytes follow it in the attribute or lie
// in the file's resource fork, cut into independently compressed pieces of
// 64 KiB of file data each. These routines take bytes read from the disk as
// they are and check every count and offset against what they were given.
namespace Decmpfs {

constexpr uint32_t kMagic = 0x636D7066;
constexpr uint64_t kChunkBytes = 65536;

struct Header
{
    uint32_t kind = 0;
    uint64_t size = 0;   // the file's real size
};

// The header of an attribute of at least 16 bytes with the magic.
bool ReadHeader(const unsigned char* attribute, size_t length, Header* header);

// Kinds whose bytes these routines can give back: stored (1) and zlib in the
// attribute (3) or in the resource fork (4).
bool Supported(uint32_t kind);
bool InResourceFork(uint32_t kind);

// The file's bytes from the data that follows the header in the attribute;
// false when they do not decode to exactly `header.size` bytes.
bool DecodeInline(const Header& header, const unsigned char* data, size_t length, std::vector<unsigned char>* out);

// One compressed piece of the resource fork: where it lies in the fork.
struct Chunk
{
    uint64_t offset = 0;
    uint32_t length = 0;
};

// How many bytes from the fork's start hold the piece table, once `head`
// (the fork's first bytes) shows it; 0 when the head is too short to say,
// and false when the table is damaged or cannot lie in `forkLength`.
bool TableLength(const Header& header, const unsigned char* head, size_t headLength, uint64_t forkLength,
                 size_t* tableLength);

// The pieces, in file order, from the table at the fork's start (`table`
// holds at least TableLength() bytes). Every piece lies within the fork and
// there is one for each 64 KiB of the file.
bool ReadTable(const Header& header, const unsigned char* table, size_t tableLength, uint64_t forkLength,
               std::vector<Chunk>* chunks);

// Decodes piece `index` (its compressed bytes) into the file's bytes of that
// piece; false unless it gives exactly the piece's share of the size.
bool DecodeChunk(const Header& header, size_t index, const unsigned char* data, size_t length,
                 std::vector<unsigned char>* out);

// The file bytes that piece `index` holds.
size_t ChunkShare(const Header& header, size_t index);

} // namespace Decmpfs
