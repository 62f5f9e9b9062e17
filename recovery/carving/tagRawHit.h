#pragma once

#include <cstdint>

// One carving hit kept until it is filed in a Raw Data tree. The node lives
// only in memory; its size is kept whole in llSize beside the 32-bit dwSize
// of the record, so that a carved file of 4 GiB or more keeps its length.
struct tagRawHit
{
    tagRawHit* pNext = nullptr;
    char16_t szTypeName[16] = {};
    char16_t* pLongName = nullptr;       // heap text, zero-terminated, or null
    uint64_t qwCluster = 0;              // probed cluster, or the start sector of a whole-disk hit
    uint32_t dwSize = 0;                 // low 32 bits of the carved size
    uint32_t dwCreateDate = 0;
    uint32_t dwCreateTime = 0;
    uint8_t byCarveExtra[16] = {};
    uint8_t bCameraModelKnown = 0;
    uint8_t bCameraModel = 0;
    uint16_t wSectorInCluster = 0;       // sector of the start cluster where the file begins
    int64_t llSize = 0;                  // the carved size in bytes
};

// An engine's list of raw hits; it owns its nodes and their long names.
struct RawHitList
{
    tagRawHit* m_pRawHitHead = nullptr;
    tagRawHit* m_pRawHitTail = nullptr;
    unsigned long long m_nRawHitCount = 0;

    void Append(tagRawHit* node);
    // Frees every node and its long name; the count stays.
    void Free();
};
