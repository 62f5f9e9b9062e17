#pragma once

#include <cstdint>

// One run of an HFS or HFS+ fork: allocation blocks, or absolute sectors in
// the catalog list of a deep scan. Saved scans store the record whole, so its
// packed layout is a file format.
#pragma pack(push, 1)
struct ExtentInfo
{
    uint64_t qwStart;
    uint32_t dwCount;
    ExtentInfo* pNext;
};
#pragma pack(pop)
static_assert(sizeof(ExtentInfo) == 20, "extent records are 20 bytes");

// A list of extent records that owns them. The tail always names the last
// record, also after another list was linked on, so later appends never cut
// off what was linked.
struct ExtentList
{
    ExtentInfo* head = nullptr;
    ExtentInfo* tail = nullptr;

    bool Append(uint64_t start, uint32_t count);
    // Moves every record of `other` to the end of this list.
    void Splice(ExtentList& other);
    unsigned long Count() const;
    void Free();
};
