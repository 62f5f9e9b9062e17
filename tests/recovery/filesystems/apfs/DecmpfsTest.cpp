// Compressed files: the header, the data kept in the attribute and the piece
// table and pieces of a resource fork, made here with zlib as the file
// system's writer makes them.
#include "recovery/filesystems/apfs/Decmpfs.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

// The same size and seed give the same bytes, so results are repeatable, and the few distinct
// characters compress well. The index stays within 13 characters and never reaches the terminating
// zero: with seed 3, i = 7 gives (21 + 1) % 13 = 9, the letter i.
Bytes Text(size_t size, unsigned seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>("abcdefgh ijk\n"[(i * seed + i / 7) % 13]);
    return bytes;
}

Bytes Zlib(const Bytes& data)
{
    uLongf length = compressBound(static_cast<uLong>(data.size()));
    Bytes out(length);
    // The length goes in as the room available and comes back as the bytes written. The buffer
    // must be cut to it, or spare zeros would follow the stream.
    EXPECT_EQ(compress(out.data(), &length, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(length);
    return out;
}

// Lowest byte first. The buffer must already reach at + 4, since the index is not checked and
// nothing grows.
void PutLE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Highest byte first, so 0x100 is stored as 00 00 01 00; the same precondition on the buffer
// applies.
void PutBE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// Builds the 16-byte header and puts the data right behind it. The 64-bit size is written as two
// halves, the low one first: 0x123456789 puts 0x23456789 at byte 8 and 1 at byte 12.
Bytes Attribute(uint32_t kind, uint64_t size, const Bytes& data = {})
{
    Bytes b(16);
    PutLE32(b, 0, Decmpfs::kMagic);
    PutLE32(b, 4, kind);
    PutLE32(b, 8, static_cast<uint32_t>(size));
    PutLE32(b, 12, static_cast<uint32_t>(size >> 32));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A resource fork as the writer lays it out: its 256-byte header, the pieces'
// length, the table (count, then offset and length of each piece from the
// count on), the pieces.
Bytes Fork(const std::vector<Bytes>& pieces)
{
    Bytes table(4 + 8 * pieces.size());
    PutLE32(table, 0, static_cast<uint32_t>(pieces.size()));
    // Offsets count from the table's first byte, so the first piece starts where the table ends:
    // for three pieces at 4 + 8 * 3 = 28.
    uint32_t offset = static_cast<uint32_t>(table.size());
    Bytes body;
    for (size_t i = 0; i < pieces.size(); ++i) {
        PutLE32(table, 4 + 8 * i, offset);
        PutLE32(table, 8 + 8 * i, static_cast<uint32_t>(pieces[i].size()));
        offset += static_cast<uint32_t>(pieces[i].size());
        body.insert(body.end(), pieces[i].begin(), pieces[i].end());
    }
    // 0x104 is the 256-byte header plus the four-byte length at 0x100, so the table starts right
    // behind it. These two words are big-endian, unlike the table.
    Bytes fork(0x104);
    PutBE32(fork, 0, 0x100);
    PutBE32(fork, 0x100, static_cast<uint32_t>(table.size() + body.size()));
    fork.insert(fork.end(), table.begin(), table.end());
    fork.insert(fork.end(), body.begin(), body.end());
    return fork;
}

// The whole file from a fork, as a reader does it: table first, then pieces.
bool DecodeFork(const Decmpfs::Header& header, const Bytes& fork, Bytes* file)
{
    size_t tableLength = 0;
    // A true result with length 0 asks for more bytes. The whole fork has been passed in, so there
    // are none to add and it counts as a failure.
    if (!Decmpfs::TableLength(header, fork.data(), fork.size(), fork.size(), &tableLength) || tableLength == 0)
        return false;
    std::vector<Decmpfs::Chunk> chunks;
    if (!Decmpfs::ReadTable(header, fork.data(), tableLength, fork.size(), &chunks))
        return false;
    file->clear();
    Bytes piece;
    for (size_t i = 0; i < chunks.size(); ++i) {
        // Chunk offsets are used from the start of the fork, not from the table as they are
        // stored. The index goes along because the size expected of a piece depends on its place
        // in the file. A failure here leaves the earlier pieces in the output.
        if (!Decmpfs::DecodeChunk(header, i, fork.data() + chunks[i].offset, chunks[i].length, &piece))
            return false;
        file->insert(file->end(), piece.begin(), piece.end());
    }
    return true;
}

TEST(Decmpfs, HeaderAndKinds)
{
    Decmpfs::Header header;
    // The size is above 32 bits, so a reader that dropped the upper half would be noticed.
    const Bytes good = Attribute(4, 0x123456789ull);
    ASSERT_TRUE(Decmpfs::ReadHeader(good.data(), good.size(), &header));
    EXPECT_EQ(header.kind, 4u);
    EXPECT_EQ(header.size, 0x123456789ull);
    Bytes badMagic = good;
    badMagic[0] ^= 1;
    EXPECT_FALSE(Decmpfs::ReadHeader(badMagic.data(), badMagic.size(), &header));
    // One byte short of the header, although the buffer itself is long enough.
    EXPECT_FALSE(Decmpfs::ReadHeader(good.data(), 15, &header));
    EXPECT_FALSE(Decmpfs::ReadHeader(nullptr, 16, &header));

    // Stored and zlib are decoded; LZVN (7, 8), LZFSE (11, 12) and the rest are not.
    for (uint32_t kind : {1u, 3u, 4u})
        EXPECT_TRUE(Decmpfs::Supported(kind)) << kind;
    // 0x80000001 differs from the supported kind 1 only in its top bit, so the full 32 bits have
    // to be compared.
    for (uint32_t kind : {0u, 2u, 5u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 0x80000001u})
        EXPECT_FALSE(Decmpfs::Supported(kind)) << kind;
    EXPECT_TRUE(Decmpfs::InResourceFork(4));
    EXPECT_FALSE(Decmpfs::InResourceFork(3));
}

TEST(Decmpfs, DataKeptInTheAttribute)
{
    const Bytes text = Text(3000, 3);
    // 0xFF cannot begin a zlib stream, whose first byte has 8 in its low four bits, so the marker
    // is unambiguous.
    Bytes marked{0xFF};
    marked.insert(marked.end(), text.begin(), text.end());
    Bytes truncated = Zlib(text);
    truncated.resize(truncated.size() / 2);
    struct Case
    {
        const char* what;
        uint32_t kind;
        uint64_t size;
        Bytes data;
        bool decoded;
    };
    const Case cases[] = {
        {"stored", 1, text.size(), text, true},
        {"stored, size disagrees", 1, text.size() + 1, text, false},
        {"zlib", 3, text.size(), Zlib(text), true},
        {"zlib, kept as it is behind the marker byte", 3, text.size(), marked, true},
        {"zlib that decodes longer than the size", 3, text.size() - 1, Zlib(text), false},
        {"zlib that decodes shorter than the size", 3, text.size() + 1, Zlib(text), false},
        {"zlib cut short", 3, text.size(), truncated, false},
        {"not zlib", 3, text.size(), Bytes(40, 0x5A), false},
        {"empty file", 3, 0, Bytes{}, true},
        {"a kind not decoded", 7, text.size(), text, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decmpfs::Header header{c.kind, c.size};
        // Starts with stray bytes, so a decoder that appended to the output or left it alone for
        // an empty file would fail the comparison.
        Bytes out{1, 2, 3};
        EXPECT_EQ(Decmpfs::DecodeInline(header, c.data.data(), c.data.size(), &out), c.decoded);
        if (c.decoded) {
            // The successful cases give back the text, except the empty file, which has no data
            // and must give no bytes.
            EXPECT_TRUE(out == Bytes(c.data.empty() ? c.data : text));
        }
    }
}

TEST(Decmpfs, ResourceForkPieces)
{
    // Three pieces: 64 KiB, 64 KiB kept as it is behind the marker, and the rest.
    const Bytes text = Text(2 * 65536 + 1000, 5);
    const Bytes first(text.begin(), text.begin() + 65536);
    Bytes second{0xFF};
    second.insert(second.end(), text.begin() + 65536, text.begin() + 2 * 65536);
    const Bytes third(text.begin() + 2 * 65536, text.end());
    const Bytes fork = Fork({Zlib(first), second, Zlib(third)});
    // 132072 bytes make two full pieces of 65536 and a last one of 1000, so a valid table has
    // exactly three entries.
    const Decmpfs::Header header{4, text.size()};
    Bytes file;
    ASSERT_TRUE(DecodeFork(header, fork, &file));
    EXPECT_TRUE(file == text);

    // The table's length shows once its first words are there.
    size_t tableLength = 99;
    // Too few bytes is not an error: the call succeeds and sets the length to 0, replacing the 99.
    EXPECT_TRUE(Decmpfs::TableLength(header, fork.data(), 15, fork.size(), &tableLength));
    EXPECT_EQ(tableLength, 0u);
    EXPECT_TRUE(Decmpfs::TableLength(header, fork.data(), 0x100, fork.size(), &tableLength));
    EXPECT_EQ(tableLength, 0u);
    // 0x108 bytes just include the count at 0x104. The result is measured from the start of the
    // fork: 0x108 plus three entries of 8 bytes, 0x120.
    EXPECT_TRUE(Decmpfs::TableLength(header, fork.data(), 0x108, fork.size(), &tableLength));
    EXPECT_EQ(tableLength, 0x108u + 3 * 8);

    struct Damage
    {
        const char* what;
        size_t at;
        bool bigEndian;
        uint32_t value;
    };
    // Entries start at 0x108 and take 8 bytes, so 0x108 + 8 is the second piece's offset and 0x108
    // + 12 its length. The offset 0 in the last case points that piece at the table's own count.
    const Damage damages[] = {
        {"header length inside the fork's header", 0, true, 8},
        {"header length past the fork", 0, true, 0x7FFFFFFF},
        {"a piece more than the size needs", 0x104, false, 4},
        {"a piece fewer than the size needs", 0x104, false, 2},
        {"a count that cannot fit", 0x104, false, 0xFFFFFFFF},
        {"a piece past the fork's end", 0x108 + 8, false, 0x7FFFFFF0},
        {"a piece longer than a piece can be", 0x108 + 12, false, 200000},
        {"an empty piece", 0x108 + 12, false, 0},
        {"a piece that decodes to other bytes", 0x108 + 8, false, 0},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // A fresh copy each time, so a refusal comes from this one changed word alone.
        Bytes damaged = fork;
        if (d.bigEndian)
            PutBE32(damaged, d.at, d.value);
        else
            PutLE32(damaged, d.at, d.value);
        EXPECT_FALSE(DecodeFork(header, damaged, &file));
    }
    // A fork cut before its last piece ends.
    Bytes cut = fork;
    // The table stays whole, but the last piece now ends 10 bytes past the data.
    cut.resize(fork.size() - 10);
    EXPECT_FALSE(DecodeFork(header, cut, &file));
    // The size in the attribute decides how many bytes each piece gives.
    EXPECT_FALSE(DecodeFork(Decmpfs::Header{4, text.size() - 1}, fork, &file));
}

} // namespace
