#pragma once

#include "photorepair/raw/RawPreviewExtractor.h"
#include "photorepair/raw/RawSource.h"

#include <initializer_list>
#include <vector>

// The pieces the format locators share: TIFF directory walks, the
// JPEGInterchangeFormat pair search and the marker scans of the fallback.
namespace RawPreview {

struct Located
{
    uint64_t offset = 0;
    uint32_t length = 0;
    bool Empty() const { return offset == 0 && length == 0; }
};

// How the fallback marker scan of one format recognises an image.
struct ScanRule
{
    std::vector<unsigned> seconds; // markers accepted after FF D8
    unsigned endMargin = 0;        // bytes that must follow the image's end
    bool pollInEnd = false;        // the end search also polls the stop request
    unsigned startRoom = 0;        // bytes that must lie from a start on (0: none)
};

using Stop = const std::atomic<unsigned char>&;

class TiffWalk
{
public:
    TiffWalk(RawSource& source, Stop stop) : m_src(source), m_stop(stop) {}

    // Entry position of the first entry carrying one of `tags` in the
    // directory at `dir`, 0 when none (or the count is outside 1..limit).
    uint64_t Find(uint64_t dir, std::initializer_list<uint16_t> tags, bool bothOrders,
                  unsigned limit = 76);
    // Value of that entry, 0 when none; `found` tells the two apart.
    uint32_t ValueOf(uint64_t dir, std::initializer_list<uint16_t> tags, bool bothOrders,
                     bool* found = nullptr);
    // The offset/length pair of `offsetTag` followed by `lengthTag`, from
    // entry `first` on. A continuing search goes on past a lone offset entry,
    // a stopping one ends there with length 0.
    Located Pair(uint64_t dir, bool continuing, bool bothOrders, unsigned limit = 76,
                 unsigned first = 0, uint16_t offsetTag = 0x0201, uint16_t lengthTag = 0x0202);
    // Offset of the next directory after the one at `dir`.
    uint32_t NextDirectory(uint64_t dir) { return m_src.U32(dir + 2 + 12ull * m_src.U16(dir)); }

private:
    bool Matches(uint16_t tag, uint16_t want, bool bothOrders) const;

    RawSource& m_src;
    Stop m_stop;
};

bool IsLittleHeader(RawSource& s, uint64_t at);
bool IsBigHeader(RawSource& s, uint64_t at);
// First little- or big-endian TIFF header in the file; sets the source's
// byte order to the one found. False when none (or stopped).
bool FindEmbeddedHeader(RawSource& s, Stop stop, uint64_t* base);

Located SingleScan(RawSource& s, Stop stop, const ScanRule& rule);
void MultiScan(RawSource& s, Stop stop, const ScanRule& rule, Located* first, Located* second);
// End (one past FF D9) of the first FF D9 from `from`, 0 when none.
uint64_t FindEnd(RawSource& s, Stop stop, uint64_t from, bool poll);

// Locators of the formats: fill `images` (one slot per output) and `rule`.
void LocateTiffRaw(Format format, RawSource& s, Stop stop, std::vector<Located>& images,
                   ScanRule& rule);
void LocateMoreTiffRaw(Format format, RawSource& s, Stop stop, std::vector<Located>& images,
                       ScanRule& rule);
void LocateCrw(RawSource& s, Stop stop, std::vector<Located>& images, ScanRule& rule);
// CR3: the whole extraction, images in writing order.
std::vector<Image> ExtractCr3(RawSource& s, Stop stop);
// ERF and MRW: the whole location, check and scan of their single image.
Located LocateMakerNotePreview(Format format, RawSource& s, Stop stop);

} // namespace RawPreview
