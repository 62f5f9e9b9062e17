#include "recovery/filesystems/common/HfsNodeTests.h"

#include "recovery/DiskManager/ByteOrder.h"

namespace {

constexpr uint32_t kDescriptorBytes = 14;
constexpr uint16_t kLeafOfHeightOne = 0xFF01;
constexpr uint16_t kHeaderNode = 0x0100;
constexpr uint32_t kMinCatalogRecord = 18;
constexpr uint32_t kMaxCatalogRecord = 734;
constexpr uint32_t kExtentRecord = 76;

struct Descriptor
{
    uint16_t kindHeight = 0;
    uint16_t records = 0;
    uint16_t reserved = 0;
};

bool ReadDescriptor(const unsigned char* node, uint32_t size, Descriptor& d)
{
    if (!node || size < kDescriptorBytes)
        return false;
    d.kindHeight = LoadBE16(node + 8);
    d.records = LoadBE16(node + 10);
    d.reserved = LoadBE16(node + 12);
    return true;
}

// Entry i of the offset table (bounded by the caller: i <= records).
uint32_t TableEntry(const unsigned char* node, uint32_t size, uint32_t i)
{
    return LoadBE16(node + size - 2 - 2 * i);
}

}  // namespace

bool CatalogLeafNodeValidity(const unsigned char* node, uint32_t size, unsigned char* keyKind)
{
    if (keyKind)
        *keyKind = kUndecidedKeys;
    Descriptor d;
    if (!ReadDescriptor(node, size, d) || d.kindHeight != kLeafOfHeightOne || d.reserved != 0 || d.records == 0)
        return false;
    const uint64_t n = d.records;
    if (20 * n + 16 > size)
        return false;
    for (uint32_t i = 0; i <= n; ++i)
        if (TableEntry(node, size, i) & 1)
            return false;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t o = TableEntry(node, size, j);
        const uint32_t next = TableEntry(node, size, j + 1);
        if (next <= o || next - o < kMinCatalogRecord || next - o > kMaxCatalogRecord)
            return false;
        const uint64_t limit = j + 1 < n ? size - 2 * n - 20 : size - 2 * n - 2;
        if (next > limit)
            return false;
    }
    unsigned long plus = 0, classic = 0;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t o = TableEntry(node, size, j);
        if (o + 8 > size)
            return false;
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
            accepted = (t != 3 && t != 4)
                       || (static_cast<uint64_t>(data) + 10 <= size && LoadBE16(node + data + 8) < 256);
        }
        if (!accepted && size == 512 && node[o + 1] == 0) {
            const uint32_t k1 = node[o];
            const uint32_t data = o + 1 + k1 + ((k1 & 1) ? 0 : 1);
            if (data + 15 <= size) {
                const unsigned char t1 = node[data];
                accepted = (t1 != 3 && t1 != 4) || node[data + 14] < 31;
            }
        }
        if (!accepted)
            return false;
    }
    if (keyKind && plus != classic)
        *keyKind = plus > classic ? kHfsPlusKeys : kClassicHfsKeys;
    return true;
}

bool ExtentLeafNodeValidity(const unsigned char* node, uint32_t size, uint64_t volumeBlocks, uint32_t* backwardLink,
                            uint32_t* forwardLink)
{
    Descriptor d;
    if (!ReadDescriptor(node, size, d))
        return false;
    if (backwardLink)
        *backwardLink = LoadBE32(node + 4);
    if (forwardLink)
        *forwardLink = LoadBE32(node);
    if (d.kindHeight != kLeafOfHeightOne || d.reserved != 0 || d.records == 0)
        return false;
    const uint64_t n = d.records;
    if (78 * n + 16 > size)
        return false;
    for (uint32_t i = 0; i <= n; ++i)
        if (TableEntry(node, size, i) & 1)
            return false;
    for (uint32_t j = 0; j < n; ++j) {
        const uint32_t o = TableEntry(node, size, j);
        const uint32_t next = TableEntry(node, size, j + 1);
        if (next != o + kExtentRecord)
            return false;
        const uint64_t limit = j + 1 < n ? size - 2 * n - 78 : size - 2 * n - 2;
        if (next > limit || LoadBE16(node + o) != 10)
            return false;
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
    Descriptor d;
    if (!ReadDescriptor(node, size, d) || size < 36)
        return false;
    return d.kindHeight == kHeaderNode && LoadBE16(node + 34) == 10 && d.reserved == 0 && d.records == 3;
}
