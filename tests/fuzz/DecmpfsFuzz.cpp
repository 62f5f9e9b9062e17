// A compressed file's attribute and resource fork decoded as the APFS file
// reader does it: the attribute's data, or the fork's piece table and pieces.
// Input: the attribute's length (2 bytes, little-endian), the attribute, then
// the fork.
#include "recovery/filesystems/apfs/Decmpfs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t attributeLength = data[0] | (data[1] << 8);
    if (attributeLength > size - 2)
        return 0;
    const uint8_t* attribute = data + 2;
    const uint8_t* fork = attribute + attributeLength;
    const size_t forkLength = size - 2 - attributeLength;
    Decmpfs::Header header;
    if (!Decmpfs::ReadHeader(attribute, attributeLength, &header) || !Decmpfs::Supported(header.kind))
        return 0;
    // A damaged size may claim terabytes: the pieces decode to at most 64 KiB each.
    std::vector<unsigned char> out;
    if (!Decmpfs::InResourceFork(header.kind)) {
        if (header.size <= (1u << 20))
            Decmpfs::DecodeInline(header, attribute + 16, attributeLength - 16, &out);
        return 0;
    }
    size_t tableLength = 0;
    if (!Decmpfs::TableLength(header, fork, forkLength, forkLength, &tableLength) || tableLength == 0)
        return 0;
    std::vector<Decmpfs::Chunk> chunks;
    if (!Decmpfs::ReadTable(header, fork, tableLength, forkLength, &chunks))
        return 0;
    for (size_t i = 0; i < chunks.size() && i < 64; ++i)
        Decmpfs::DecodeChunk(header, i, fork + chunks[i].offset, chunks[i].length, &out);
    return 0;
}
