#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct OpticalFileFacts;

// The bytes of the small files of a disc saved so far, by where they lie on
// it. The ISO 9660, Joliet and Rock Ridge views of a disc name the same
// extents, so each file of the second and third view is written from here
// rather than read from the disc again. Only plain data in one run of
// sectors is kept, read whole without a sector in doubt; once the budget is
// spent nothing more is kept (the files kept first stay, to be met again in
// the next view).
class DiscExtentCache
{
public:
    // Whether a file of these facts may be kept at all.
    static bool Keepable(const OpticalFileFacts& facts);
    // The bytes kept for a file of the same extent; null when none are.
    const std::vector<unsigned char>* Find(const OpticalFileFacts& facts) const;
    // Keeps the bytes read of a keepable file, within the budget.
    void Keep(const OpticalFileFacts& facts, std::vector<unsigned char> bytes);
    void Clear();

private:
    struct Extent
    {
        uint64_t start;
        int64_t size;
        uint32_t dataOffset;
        uint8_t sectorMode;
        bool operator==(const Extent& other) const
        {
            return start == other.start && size == other.size && dataOffset == other.dataOffset
                   && sectorMode == other.sectorMode;
        }
    };
    struct ExtentHash
    {
        size_t operator()(const Extent& e) const;
    };
    static Extent ExtentOf(const OpticalFileFacts& facts);

    std::unordered_map<Extent, std::vector<unsigned char>, ExtentHash> m_kept;
    size_t m_bytes = 0;
};
