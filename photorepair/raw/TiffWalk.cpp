/*
 * Walks TIFF directories: a 2-byte entry count, then 12-byte entries of tag, type, count and
 * value. Find locates an entry and ValueOf reads its value, while Pair gathers an image's offset
 * and length from two neighbouring entries. The header tests accept only a header whose first
 * directory is at 8. Directory numbers follow the byte order set on the source, so that has to be
 * right before a walk.
 */
#include "photorepair/raw/RawLocate.h"

namespace RawPreview {

bool TiffWalk::Matches(uint16_t tag, uint16_t want, bool bothOrders) const
{
    // With bothOrders, a want of 0x8769 also matches 0x6987.
    return tag == want || (bothOrders && tag == uint16_t((want >> 8) | (want << 8)));
}

uint64_t TiffWalk::Find(uint64_t dir, std::initializer_list<uint16_t> tags, bool bothOrders,
                        unsigned limit)
{
    const unsigned count = m_src.U16(dir);
    // A count above the limit is refused, so a wrong address does not lead to a long walk.
    if (count == 0 || count > limit)
        return 0;
    for (unsigned i = 0; i < count; ++i) {
        if (m_stop)
            return 0;
        const uint64_t entry = dir + 2 + 12ull * i;
        const uint16_t tag = m_src.U16(entry);
        // The first matching entry in the directory wins, whatever the order of tags.
        for (uint16_t want : tags)
            if (Matches(tag, want, bothOrders))
                return entry;
    }
    return 0;
}

uint32_t TiffWalk::ValueOf(uint64_t dir, std::initializer_list<uint16_t> tags, bool bothOrders,
                           bool* found)
{
    const uint64_t entry = Find(dir, tags, bothOrders);
    // Tells a missing entry from one whose value is 0.
    if (found)
        *found = entry != 0;
    return entry ? m_src.U32(entry + 8) : 0;
}

Located TiffWalk::Pair(uint64_t dir, bool continuing, bool bothOrders, unsigned limit,
                       unsigned first, uint16_t offsetTag, uint16_t lengthTag)
{
    Located found;
    const unsigned count = m_src.U16(dir);
    if (count == 0 || count > limit)
        return found;
    for (unsigned i = first; i < count;) {
        if (m_stop)
            break;
        const uint64_t entry = dir + 2 + 12ull * i;
        if (!Matches(m_src.U16(entry), offsetTag, bothOrders)) {
            ++i;
            continue;
        }
        found.offset = m_src.U32(entry + 8);
        // The length has to be in the very next entry: its tag is 12 bytes on, its value 20.
        if (Matches(m_src.U16(entry + 12), lengthTag, bothOrders)) {
            found.length = m_src.U32(entry + 20);
            return found;
        }
        // The offset goes back with length 0, which ExtractFramed does not accept as an image.
        if (!continuing)
            return found;
        // Passes the offset entry and the neighbour just tested.
        i += 2;
    }
    return found;
}

bool IsLittleHeader(RawSource& s, uint64_t at)
{
    return s.Equals(at, "II*\0\x08\0\0\0", 8);
}

bool IsBigHeader(RawSource& s, uint64_t at)
{
    return s.Equals(at, "MM\0*\0\0\0\x08", 8);
}

bool FindEmbeddedHeader(RawSource& s, Stop stop, uint64_t* base)
{
    for (uint64_t p = 0; p < s.Size(); ++p) {
        if (stop)
            return false;
        if (s.Byte(p) != 'I' && s.Byte(p) != 'M')
            continue;
        if (IsLittleHeader(s, p) || IsBigHeader(s, p)) {
            // The source keeps this byte order for the caller's walks from base.
            s.SetBigEndian(IsBigHeader(s, p));
            *base = p;
            return true;
        }
    }
    return false;
}

} // namespace RawPreview
