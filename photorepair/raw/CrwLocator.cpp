// Canon CRW: the JPEG is record 0x2007 of the CIFF heap's root directory.

#include "photorepair/raw/RawLocate.h"

namespace RawPreview {

void LocateCrw(RawSource& s, Stop stop, std::vector<Located>& images, ScanRule& rule)
{
    constexpr uint64_t HeapStart = 26;
    images.assign(1, Located());
    // The rule is filled before the first return, so it is complete even when no record is found.
    rule.seconds = {0xFFDB, 0xFFC4};
    rule.endMargin = 5;
    rule.pollInEnd = false;
    s.SetBigEndian(false);
    if (!s.Equals(0, "II\x1A\0", 4) || s.Size() < 4)
        return;
    // The last four bytes of the file give the directory's place within the heap: 1000 means file
    // position 1026.
    const uint64_t dir = HeapStart + s.U32(s.Size() - 4);
    const unsigned count = s.U16(dir);
    if (count == 0 || count > 76)
        return;
    for (unsigned i = 0; i < count; ++i) {
        if (stop)
            return;
        // Ten-byte records follow the two-byte count, so record 3 starts at dir + 32.
        const uint64_t record = dir + 2 + 10ull * i;
        if (s.U16(record) == 0x2007) {
            images[0] = {HeapStart + s.U32(record + 6), s.U32(record + 2)};
            return;
        }
    }
}

} // namespace RawPreview
