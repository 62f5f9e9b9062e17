/*
 * Reads TIFF directories out of a loaded window: entry fields, value sizes, arrays, text and
 * header byte order. Searches pass a visitor to the shared Walk, which ends at the window's edge,
 * on a stop request or when the visitor returns false. Values of up to 4 bytes are taken from the
 * entry itself, larger ones from their offset, which is why many functions need the entry's
 * position as well as its contents.
 */
#include "recovery/carving/TiffDirectory.h"

#include "recovery/carving/CarvedNameText.h"
#include "recovery/core/GlobalApp.h"

#include <algorithm>

namespace TiffDirectory {

// Multiplied in 64 bits, so a damaged count cannot wrap to a small size: 0x40000000 LONGs give 4
// GiB, not 0. Three RATIONALs give 24 bytes.
uint64_t ValueBytes(uint16_t type, uint32_t count)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return count;
    case 3: case 8: return uint64_t(count) * 2;
    case 4: case 9: case 11: return uint64_t(count) * 4;
    case 5: case 10: case 12: return uint64_t(count) * 8;
    default: return 0;
    }
}

Entry EntryAt(const SourceWindow& w, uint64_t at, bool bigEndian)
{
    return {w.U16(at, bigEndian), w.U16(at + 2, bigEndian), w.U32(at + 4, bigEndian), w.U32(at + 8, bigEndian)};
}

bool Stopped()
{
    return pApp.m_bStopProcess != 0;
}

// On failure `bigEndian` keeps its former value.
bool HeaderOrder(const SourceWindow& w, uint64_t at, bool& bigEndian)
{
    if (w.Matches(at, "II\x2A\x00", 4))
        bigEndian = false;
    else if (w.Matches(at, "MM\x00\x2A", 4))
        bigEndian = true;
    else
        return false;
    return true;
}

// The window is used twice, first for the header and then for IFD0, so on success it stands at
// IFD0. `ifd0` is already set when the second load fails.
bool LoadIfd0(SourceWindow& w, const char* header, bool bigEndian, uint64_t bytes, uint64_t& ifd0)
{
    w.Resize(w.SectorBytes(), false);
    if (!w.Load(0) || !w.Matches(0, header, 4))
        return false;
    ifd0 = w.U32(4, bigEndian);
    w.Resize(bytes, false);
    return w.Load(ifd0);
}

// `found` stays unchanged when the result is false, which is also the outcome when a stop request
// ends the walk early.
bool FindEntry(const SourceWindow& w, uint64_t at, bool bigEndian, uint16_t tag, Entry& found)
{
    bool hit = false;
    Walk(w, at, CountAt(w, at, bigEndian), bigEndian, [&](const Entry& e, uint64_t) {
        if (e.tag != tag)
            return true;
        found = e;
        hit = true;
        return false;
    });
    return hit;
}

void TakeThumbnail(const SourceWindow& w, uint64_t at, bool bigEndian, int32_t& offset, int32_t& length,
                   uint64_t base)
{
    Walk(w, at, CountAt(w, at, bigEndian), bigEndian, [&](const Entry& e, uint64_t) {
        if (e.tag == JpegOffset)
            offset = static_cast<int32_t>(base + e.value);
        else if (e.tag == JpegLength) {
            // The walk can end here because TIFF stores entries in ascending tag order, which puts
            // the offset (0x0201) before the length (0x0202). Outputs whose tag is missing keep
            // their old values.
            length = static_cast<int32_t>(e.value);
            return false;
        }
        return true;
    });
}

bool ReadU32(SourceWindow& scratch, uint64_t offset, bool bigEndian, uint32_t& value)
{
    // A window that already covers the place is reused, so neighbouring reads cost one load.
    if (!scratch.Contains(offset, 4) && !scratch.Load(offset))
        return false;
    value = scratch.U32(offset, bigEndian);
    return true;
}

std::vector<uint32_t> ValuesOf(SourceWindow& scratch, const SourceWindow& w, const Entry& e, uint64_t at,
                               bool bigEndian, uint32_t maxCount)
{
    std::vector<uint32_t> values;
    if (e.type != 3 && e.type != 4)
        return values;
    const uint64_t unit = e.type == 3 ? 2 : 4;
    const uint64_t count = std::min<uint64_t>(e.count, maxCount);
    // Decided by the stored count, not the capped one, because the stored count determines where
    // the writer put the array. Two SHORTs fill 4 bytes and stay inline; three need 6 and are
    // stored at the offset.
    const bool inline_ = uint64_t(e.count) * unit <= 4;
    if (!inline_) {
        // The extra sector leaves room for an array that starts in mid-sector. This replaces what
        // `scratch` held, so it must not be the window the caller is still walking.
        scratch.Resize(count * unit + scratch.SectorBytes(), true);
        if (!scratch.Load(e.value))
            return values;
    }
    const SourceWindow& from = inline_ ? w : scratch;
    const uint64_t base = inline_ ? at + 8 : e.value;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t p = base + i * unit;
        // An array cut off by the window's end yields the values before the cut, so the result can
        // be shorter than the count.
        if (!from.Contains(p, unit))
            break;
        values.push_back(unit == 2 ? from.U16(p, bigEndian) : from.U32(p, bigEndian));
    }
    return values;
}

const unsigned char* ValueAt(const SourceWindow& w, const Entry& e, uint64_t bytes, uint64_t at, uint64_t base)
{
    // `base` applies to stored offsets alone; an inline value is found from the entry's position.
    return bytes <= 4 ? w.At(at + 8, bytes) : w.At(base + e.value, bytes);
}

QByteArray TextOf(const SourceWindow& w, const Entry& e, uint64_t at, uint64_t base, uint64_t limit)
{
    const uint64_t bytes = ValueBytes(e.type, e.count);
    if (bytes == 0)
        return QByteArray();
    if (bytes >= limit) {
        // Only a larger window could have held it.
        w.NoteReach(w.Base(), bytes + 1);
        return QByteArray();
    }
    const unsigned char* p = ValueAt(w, e, bytes, at, base);
    return p ? QByteArray(reinterpret_cast<const char*>(p), static_cast<int>(bytes)) : QByteArray();
}

void CaptureNameTag(CarvedNameText::CameraPieces& pieces, const SourceWindow& w, const Entry& e, uint64_t at,
                    uint64_t base)
{
    if (e.tag == DateTime || e.tag == DateTimeOriginal) {
        const QByteArray date = TextOf(w, e, at, base, w.Size());
        if (!date.isEmpty())
            pieces.SetDate(date);
        return;
    }
    if (e.tag != Make && e.tag != Model)
        return;
    // The count serves directly as the byte length, which holds for ASCII text at one byte per
    // character. An empty entry captures nothing.
    const unsigned char* p = e.count == 0 ? nullptr : ValueAt(w, e, e.count, at, base);
    if (!p)
        return;
    if (e.tag == Make)
        pieces.CaptureMake(p, e.count);
    else
        pieces.CaptureModel(p, e.count);
}

} // namespace TiffDirectory
