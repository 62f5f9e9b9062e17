// A compressed file's attribute and resource fork decoded as the APFS and
// HFS+ savers do it: the attribute's data, or the fork's piece table and
// pieces, the fork given whole and in pieces of a few bytes, as readers of
// its runs give it. Input: the attribute's length (2 bytes, little-endian),
// the attribute, then the fork.
#include "recovery/filesystems/apfs/DecmpfsReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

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
    // A damaged size may claim terabytes: inline data decodes at once.
    if (!Decmpfs::ReadHeader(attribute, attributeLength, &header)
        || (!Decmpfs::InResourceFork(header.kind) && header.size > (1u << 20)))
        return 0;
    for (const size_t pieceLength : {forkLength, static_cast<size_t>(7)}) {
        size_t at = 0;
        DecmpfsReader reader(
            attribute, attributeLength, forkLength, [&at] { at = 0; },
            [&](const unsigned char** piece, size_t* length) {
                if (at >= forkLength)
                    return false;
                *piece = fork + at;
                *length = std::min(std::max<size_t>(pieceLength, 1), forkLength - at);
                at += *length;
                return true;
            });
        const unsigned char* piece = nullptr;
        size_t length = 0;
        // The pieces decode to at most 64 KiB each.
        for (int i = 0; i < 64 && reader.Next(&piece, &length); ++i) {
        }
    }
    return 0;
}
