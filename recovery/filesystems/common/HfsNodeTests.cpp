/*
 * Decides from raw bytes whether a buffer holds a catalog leaf, an extents leaf or an extents
 * header node. Both leaf tests go from the outside in: the descriptor first, then the whole offset
 * table, then each record. That order matters, since the record loops use table entries without
 * checking them again beyond what their own fields need. Nothing is kept between calls.
 */
#include "recovery/filesystems/common/HfsNodeTests.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"

namespace {

constexpr uint32_t kMinCatalogRecord = 18;
constexpr uint32_t kMaxCatalogRecord = 734;
// Two bytes of key length, a key of 10 and eight extents of 8 bytes: 2 + 10 + 64.
constexpr uint32_t kExtentRecord = 76;

// A leaf of height 1 with records and a zero reserved field.
bool LeafFraming(const unsigned char* node, uint32_t size)
{
    BTreeNodeDescriptor d;
    // The descriptor is read first because its length check also covers the two bytes at 12.
    return ReadNodeDescriptor(node, size, d) && d.kind == kLeafNode && d.height == 1 && d.records != 0
           && LoadBE16(node + 12) == 0;
}

// Entry i of the offset table (bounded by the caller: i <= records).
uint32_t TableEntry(const unsigned char* node, uint32_t size, uint32_t i)
{
    return LoadBE16(node + size - 2 - 2 * i);
}

// The offset table of `n` records: even entries, records of `minimum` to
// `maximum` bytes in order, room for one more record of `minimum` bytes
// before the table after every record but the last, and the free space
// before the table.
bool OffsetTableSound(const unsigned char* node, uint32_t size, uint64_t n, uint32_t minimum, uint32_t maximum)
{
    // This bounds the record count before the table is read. In a 4096-byte node with records of
    // at least 18 bytes, 204 records need exactly 4096 bytes and 205 fail.
    if (14 + minimum * n + 2 * (n + 1) > size)
        return false;
    // There are n + 1 entries, the last giving the start of the free space.
    for (uint32_t i = 0; i <= n; ++i)
        if (TableEntry(node, size, i) & 1)
            return false;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t o = TableEntry(node, size, j);
        const uint32_t next = TableEntry(node, size, j + 1);
        if (next <= o || next - o < minimum || next - o > maximum)
            return false;
        // For two records of at least 18 bytes in a 4096-byte node the table begins at 4090, so
        // the first record must end by 4072 and the second by 4090.
        const uint64_t limit = j + 1 < n ? size - 2 * n - 2 - minimum : size - 2 * n - 2;
        if (next > limit)
            return false;
    }
    return true;
}

}  // namespace

bool CatalogLeafNodeValidity(const unsigned char* node, uint32_t size, unsigned char* keyKind)
{
    if (keyKind)
        *keyKind = kUndecidedKeys;
    if (!LeafFraming(node, size))
        return false;
    const uint64_t n = LoadBE16(node + 10);
    if (!OffsetTableSound(node, size, n, kMinCatalogRecord, kMaxCatalogRecord))
        return false;
    unsigned long plus = 0, classic = 0;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t o = TableEntry(node, size, j);
        if (o + 8 > size)
            return false;
        // An HFS+ key has a two-byte name length at offset 6, a classic key a single byte there. A
        // zero length can pass both readings; it then counts for both and favours neither.
        const bool plusLike = LoadBE16(node + o + 6) < 256;
        const bool classicLike = size == 512 && node[o + 1] == 0 && node[o + 6] < 31;
        if (!plusLike && !classicLike)
            return false;
        plus += plusLike;
        classic += classicLike;

        // The record type after the key, in either layout.
        const uint32_t k = LoadBE16(node + o);
        bool accepted = false;
        if (static_cast<uint64_t>(o) + 2 + k + 2 <= size) {
            const uint32_t data = o + 2 + k;
            const uint16_t t = LoadBE16(node + data);
            // Types 3 and 4 are thread records, which carry a name length of their own at offset
            // 8; other types pass unexamined.
            accepted = (t != 3 && t != 4)
                       || (static_cast<uint64_t>(data) + 10 <= size && LoadBE16(node + data + 8) < 256);
        }
        if (!accepted && size == 512 && node[o + 1] == 0) {
            const uint32_t k1 = node[o];
            // Classic record data starts on an even offset: key lengths 6 and 7 both put it at o +
            // 8.
            const uint32_t data = o + 1 + k1 + ((k1 & 1) ? 0 : 1);
            if (data + 15 <= size) {
                const unsigned char t1 = node[data];
                accepted = (t1 != 3 && t1 != 4) || node[data + 14] < 31;
            }
        }
        if (!accepted)
            return false;
    }
    // A tie stays undecided. In nodes larger than 512 bytes no record counts as classic, so a node
    // that passes is reported as HFS+.
    if (keyKind && plus != classic)
        *keyKind = plus > classic ? kHfsPlusKeys : kClassicHfsKeys;
    return true;
}

bool ExtentLeafNodeValidity(const unsigned char* node, uint32_t size, uint64_t volumeBlocks, uint32_t* backwardLink,
                            uint32_t* forwardLink)
{
    BTreeNodeDescriptor d;
    if (!ReadNodeDescriptor(node, size, d))
        return false;
    // The links are filled in even if a later test fails, so they mean something only when the
    // result is true.
    if (backwardLink)
        *backwardLink = d.backwardLink;
    if (forwardLink)
        *forwardLink = d.forwardLink;
    if (!LeafFraming(node, size))
        return false;
    const uint64_t n = d.records;
    if (!OffsetTableSound(node, size, n, kExtentRecord, kExtentRecord))
        return false;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t o = TableEntry(node, size, j);
        if (LoadBE16(node + o) != 10)
            return false;
        // The eighth extent ends at byte 76 of the record, the exact size the table check
        // enforced.
        for (uint32_t k = 0; k < 8; ++k) {
            const uint32_t start = LoadBE32(node + o + 12 + 8 * k);
            const uint32_t count = LoadBE32(node + o + 16 + 8 * k);
            if (start > volumeBlocks && count > volumeBlocks)
                return false;
        }
    }
    return true;
}

bool ExtentHeaderNodeValidity(const unsigned char* node, uint32_t size)
{
    BTreeNodeDescriptor d;
    if (!ReadNodeDescriptor(node, size, d) || size < 36)
        return false;
    // The maximum key length ends at byte 36, hence the size test above.
    return d.kind == kHeaderNode && d.height == 0 && LoadBE16(node + 34) == 10 && LoadBE16(node + 12) == 0
           && d.records == 3;
}
