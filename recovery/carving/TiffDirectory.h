#pragma once

#include "recovery/carving/SourceWindow.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace CarvedNameText {
class CameraPieces;
}

// The TIFF directory walk shared by the TIFF and camera-RAW detectors: a
// directory is a 16-bit entry count, 12-byte entries (tag, type, count, value
// or value offset) and the 32-bit offset of the next directory, all in the
// file's byte order.
namespace TiffDirectory {

namespace Tags {
enum Tag : uint16_t {
    ImageWidth = 0x0100,
    ImageLength = 0x0101,
    Compression = 0x0103,
    ImageDescription = 0x010E,
    Make = 0x010F,
    Model = 0x0110,
    StripOffsets = 0x0111,
    StripByteCounts = 0x0117,
    XResolution = 0x011A,
    DocumentName = 0x010D,
    DateTime = 0x0132,
    TileOffsets = 0x0144,
    TileByteCounts = 0x0145,
    SubIFDs = 0x014A,
    JpegOffset = 0x0201,
    JpegLength = 0x0202,
    Xmp = 0x02BC,
    ExifIfd = 0x8769,
    MakerNote = 0x927C,
    DateTimeOriginal = 0x9003,
    PixelXDimension = 0xA002,
    PixelYDimension = 0xA003,
    DngVersion = 0xC612,
    DngPrivateData = 0xC634,
};
} // namespace Tags
using namespace Tags;

struct Entry
{
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
};

// Bytes of an entry's value: count x the size of its type; 0 for an unknown type.
uint64_t ValueBytes(uint16_t type, uint32_t count);

// The entry at file offset `at`; fields outside the window read as 0.
Entry EntryAt(const SourceWindow& w, uint64_t at, bool bigEndian);

// Whether the stop request of the scan is set.
bool Stopped();

// Walks the entries of the directory whose count field is at file offset
// `at`, in stored order, while they lie whole in the window, fewer than
// `count` have been seen and no stop is requested. `visit(entry, position)`
// returns false to end the walk. Returns the number of entries visited.
template <typename Visit>
uint32_t Walk(const SourceWindow& w, uint64_t at, uint32_t count, bool bigEndian, Visit visit)
{
    uint32_t k = 0;
    for (; k < count && !Stopped(); ++k) {
        const uint64_t e = at + 2 + 12ull * k;
        if (!w.Contains(e, 12))
            break;
        if (!visit(EntryAt(w, e, bigEndian), e)) {
            ++k;
            break;
        }
    }
    return k;
}

// The directory at file offset `at` in a window loaded there: its count.
inline uint16_t CountAt(const SourceWindow& w, uint64_t at, bool bigEndian)
{
    return w.U16(at, bigEndian);
}
// The next-directory offset that follows `count` entries of the directory at `at`.
inline uint32_t NextAt(const SourceWindow& w, uint64_t at, uint32_t count, bool bigEndian)
{
    return w.U32(at + 2 + 12ull * count, bigEndian);
}

// The byte order of a TIFF header ("II*\0" or "MM\0*") at `at`; false for anything else.
bool HeaderOrder(const SourceWindow& w, uint64_t at, bool& bigEndian);

// Reads the file's first sector, tests its first four bytes against
// `header` and loads `w` (resized to `bytes`) at IFD0, whose offset goes to `ifd0`.
bool LoadIfd0(SourceWindow& w, const char* header, bool bigEndian, uint64_t bytes, uint64_t& ifd0);

// The first entry of the directory at `at` with a given tag.
bool FindEntry(const SourceWindow& w, uint64_t at, bool bigEndian, uint16_t tag, Entry& found);

// The JPEGInterchangeFormat pair of the directory at `at` as the second
// preview; offsets count from `base`.
void TakeThumbnail(const SourceWindow& w, uint64_t at, bool bigEndian, int32_t& offset, int32_t& length,
                   uint64_t base = 0);

// A single SHORT or LONG value: a SHORT stands in the first two bytes of
// the value field (entry position `at`).
inline uint32_t ScalarOf(const SourceWindow& w, const Entry& e, uint64_t at, bool bigEndian)
{
    return e.type == 3 ? w.U16(at + 8, bigEndian) : e.value;
}

// The 32-bit value at a file offset, read through `scratch` (loaded at that
// place). False when the read brings nothing back.
bool ReadU32(SourceWindow& scratch, uint64_t offset, bool bigEndian, uint32_t& value);

// The values of a SHORT or LONG array entry (at most `maxCount` of them),
// inline or at the value offset; empty when the array cannot be read.
std::vector<uint32_t> ValuesOf(SourceWindow& scratch, const SourceWindow& w, const Entry& e, uint64_t at,
                               bool bigEndian, uint32_t maxCount);

// The value bytes of a text entry, when they lie whole in the window and
// their size is below `limit`; empty otherwise.
QByteArray TextOf(const SourceWindow& w, const Entry& e, uint64_t at, uint64_t base, uint64_t limit);

// The `bytes` value bytes of the entry at `at`: in the entry itself when they
// fit in its 4-byte field, else at `base` + its offset; null when outside the window.
const unsigned char* ValueAt(const SourceWindow& w, const Entry& e, uint64_t bytes, uint64_t at, uint64_t base = 0);

// Takes Make, Model, DateTime and DateTimeOriginal entries (at `at`) into the
// camera-RAW name pieces; offsets count from `base`.
void CaptureNameTag(CarvedNameText::CameraPieces& pieces, const SourceWindow& w, const Entry& e, uint64_t at,
                    uint64_t base = 0);

} // namespace TiffDirectory
