#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <cstring>

namespace {

// How far the end-of-image marker is looked for behind the start of scan.
constexpr uint64_t kSearchWindow = 1048576;
constexpr int kSearchWindows = 30;
constexpr uint64_t kSizeBudget = kSearchWindow * kSearchWindows;

bool Stopped()
{
    return pApp.m_bStopProcess != 0;
}

bool IsHeaderApp(uint8_t marker)
{
    return marker == 0xE0 || marker == 0xFE || marker == 0xE2 || marker == 0xEC || marker == 0xED || marker == 0xEE;
}

// Markers of the segments a JPEG may open with behind its start-of-image
// marker, besides the header ones: the other application segments, the
// tables (stripping tools leave a DQT first, some encoders a DHT) and the
// frame header.
bool OpensImage(uint8_t marker)
{
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE || marker == 0xDB || marker == 0xC4
           || marker == 0xCC || marker == 0xDD || (marker >= 0xC0 && marker <= 0xC3)
           || (marker >= 0xC9 && marker <= 0xCB);
}

// How the entropy-coded data of a scan ends.
enum class ScanEnd
{
    Image,     // the end-of-image marker
    Segment,   // a table or the next scan of a progressive image
    Cut,       // a marker that cannot follow: the image was cut off there
    Open,      // no end within the search budget or the source
};

// Markers that may stand between the scans of one image.
bool BetweenScans(uint8_t marker)
{
    return marker == 0xC4 || marker == 0xCC || marker == 0xDA || marker == 0xDB || marker == 0xDC
           || marker == 0xDD || marker == 0xFE || (marker >= 0xE0 && marker <= 0xEF);
}

// Walks the entropy-coded data from `from`. Inside it 0xFF is followed only
// by 0x00 (a stuffed byte), more 0xFF (fill) or a restart marker; any other
// marker ends the data. `at` is the offset behind FF D9 for Image, the
// marker's own offset for Segment and Cut, and how far the search came for
// Open. An older photo overwritten by a newer one thus ends in front of the
// newer one's FF D8 instead of running on into it.
ScanEnd EntropyEnd(SourceWindow& data, uint64_t from, uint64_t& at)
{
    uint64_t reached = from;
    bool lastWasFF = false;
    for (int n = 0; n < kSearchWindows && !Stopped(); ++n) {
        if (!data.Load(reached))
            break;
        // Only bytes really read are searched: the end of the source ends the search.
        const unsigned char* bytes = data.At(data.Base(), data.Size());
        const uint64_t valid = data.Valid();
        uint64_t i = reached - data.Base();
        while (i < valid) {
            if (!lastWasFF) {
                const void* ff = std::memchr(bytes + i, 0xFF, valid - i);
                if (!ff) {
                    i = valid;
                    break;
                }
                i = static_cast<uint64_t>(static_cast<const unsigned char*>(ff) - bytes) + 1;
                lastWasFF = true;
                continue;
            }
            const unsigned char b = bytes[i];
            if (b == 0xFF) {
                ++i;
                continue;
            }
            if (b == 0x00 || (b >= 0xD0 && b <= 0xD7)) {
                lastWasFF = false;
                ++i;
                continue;
            }
            const uint64_t marker = data.Base() + i - 1;
            if (b == 0xD9) {
                at = marker + 2;
                return ScanEnd::Image;
            }
            at = marker;
            return BetweenScans(b) ? ScanEnd::Segment : ScanEnd::Cut;
        }
        reached = data.Base() + i;
        if (valid < data.Size())
            break;
    }
    at = reached;
    return ScanEnd::Open;
}

uint64_t ValueBytes(uint16_t type, uint32_t count, uint64_t previous)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return count;
    case 3: case 8: return uint64_t(count) * 2;
    case 4: case 9: case 11: return uint64_t(count) * 4;
    case 5: case 10: case 12: return uint64_t(count) * 8;
    default: return previous;
    }
}

// What the EXIF segment gives: embedded images and the name material.
struct ExifFacts
{
    QByteArray date;
    char strings[256] = {};
};

// Marks the embedded JPEG images of the EXIF segment in the extent record:
// the first one in the preview pair, later ones in the thumbnail pair.
void MarkEmbeddedImages(const SourceWindow& b, uint64_t from, uint64_t to, tagExtentInfo* extent)
{
    bool firstClosed = false;
    // An end marker may be the last two bytes of the segment's sectors.
    for (uint64_t q = from; q <= to && q + 2 <= b.End(); ++q) {
        if (Stopped())
            return;
        if (b.Matches(q, "\xFF\xD8\xFF", 3)) {
            if (!firstClosed)
                extent->dwPreviewOffset = static_cast<uint32_t>(q);
            else
                extent->nThumbnailOffset = static_cast<int32_t>(q);
        } else if (b.Matches(q, "\xFF\xD9", 2)) {
            if (!firstClosed) {
                if (extent->dwPreviewOffset != 0) {
                    extent->dwPreviewLength = static_cast<uint32_t>(q + 2 - extent->dwPreviewOffset);
                    firstClosed = true;
                }
            } else if (extent->nThumbnailOffset != 0) {
                extent->nThumbnailLength = static_cast<int32_t>(q + 2 - uint64_t(extent->nThumbnailOffset));
            }
        }
    }
}

// Date and the run of strings of IFD0 (make, model and the like).
void ReadIfd0Strings(SourceWindow& b, uint64_t tiff, ExifFacts& facts)
{
    const uint64_t length = b.Size();
    const bool bigEndian = b.Matches(tiff, "MM\x00\x2A\x00\x00\x00\x08", 8);
    const uint16_t count = b.U16(tiff + 8, bigEndian);
    uint64_t total = 0;
    uint64_t size = 0;
    for (uint32_t k = 0; k < count && !Stopped(); ++k) {
        const uint64_t entry = tiff + 10 + 12ull * k;
        if (!b.Contains(entry, 12))
            break;
        size = ValueBytes(b.U16(entry + 2, bigEndian), b.U32(entry + 4, bigEndian), size);
        // Offsets count from the TIFF header, wherever the segment stands in
        // the file; one inside the header is a value of its own.
        const uint64_t offset = b.U32(entry + 8, bigEndian);
        const uint64_t a = offset + tiff;
        if (offset <= 8 || a >= length)
            continue;
        if (a + size >= length || total + size > 255)
            break;
        const uint64_t before = total;
        total += size;
        if (size <= 4)
            continue;
        unsigned char* data = b.MutableAt(a, size);
        int zeros = 0;
        int colons = 0;
        for (uint64_t i = 0; i < size; ++i) {
            if (data[i] == ':') {
                data[i] = '-';
                ++colons;
            } else if (data[i] == 0) {
                ++zeros;
            }
        }
        if (zeros >= 2)
            continue;
        if (colons >= 4) {
            if (size < 128)
                facts.date = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
            continue;
        }
        for (uint64_t i = 0; i < size; ++i)
            facts.strings[before + i] = data[i] == 0 ? ' ' : static_cast<char>(data[i]);
    }
}

} // namespace

bool RawFileSys::JPEG(void* record, QString sourcePath, long long startSector, bool* exact)
{
    auto* entry = static_cast<tagNTDIR*>(record);
    tagExtentInfo scratch{};
    tagExtentInfo* extent = entry->pCarveExtra ? entry->pCarveExtra : &scratch;
    entry->llFileSize = static_cast<int64_t>(kSizeBudget);

    SourceWindow w(*this, sourcePath, startSector, 2ull * SectorMultiplier() * 512u);
    const uint64_t W = w.Size();
    if (!w.Load(0)) {
        entry->llFileSize = 0;
        extent->dwPreviewLength = 0;
        return false;
    }

    bool seen = false;
    bool exifFollows = false;
    uint64_t p = 0;
    // The segment behind the first one, which may end past the first window
    // (a JFIF segment with a thumbnail of its own).
    SourceWindow second(*this, sourcePath, startSector, W);
    const SourceWindow* behindFirst = &w;
    if (w.Matches(0, "\xFF\xD8\xFF", 3) && IsHeaderApp(w.U8(3))) {
        seen = true;
        const uint64_t l0 = w.U16(4, true);
        p = l0 + 4;
        if (!w.Contains(p, 6))
            behindFirst = second.Load(p) ? &second : nullptr;
        exifFollows = behindFirst && behindFirst->Contains(p, 6)
                      && (behindFirst->Matches(p, "\xFF\xE1", 2) || behindFirst->Matches(p, "\xFF\xD8\xFF\xE1", 4));
    } else if (w.Matches(0, "\xFF\xD8\xFF", 3) && w.U8(3) != 0xE1 && OpensImage(w.U8(3))) {
        // Its segments are walked from the first one on.
        seen = true;
        p = 2;
    }

    ExifFacts facts;
    uint16_t width = 0;
    uint16_t height = 0;
    bool walk = true;
    if (exifFollows || w.Matches(0, "\xFF\xD8\xFF\xE1", 4) || w.Matches(0, "\xFF\xE1", 2)) {
        const SourceWindow& at = exifFollows ? *behindFirst : w;
        if (at.Contains(p, 5)) {
            if (at.Matches(p, "\xFF\xE1", 2))
                p += 2;
            else if (at.Matches(p, "\xFF\xD8\xFF\xE1", 4))
                p += 4;
        }
        const uint64_t P = p;
        const uint64_t e1 = P + at.U16(P, true);
        SourceWindow b(*this, sourcePath, startSector, 0);
        b.Resize(e1, true);
        if (!b.Load(0)) {
            p = e1;
            walk = false;
        } else {
            MarkEmbeddedImages(b, P + 2, e1, extent);
            if (b.Contains(P + 8, 10) && !Stopped())
                ReadIfd0Strings(b, P + 8, facts);
            seen = true;
            p = e1;
        }
    }

    bool found = false;
    while (walk && !found && !Stopped()) {
        if (!w.Load(p))
            break;
        const uint64_t o = p - w.Base();
        if (w.U8(p) != 0xFF) {
            p += 1;
            break;
        }
        const uint8_t marker = w.U8(p + 1);
        const uint64_t segment = w.U16(p + 2, true);
        switch (marker) {
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0xE6: case 0xE7:
        case 0xE8: case 0xE9: case 0xEA: case 0xEB: case 0xEC: case 0xEE: case 0xEF: case 0xFE:
        case 0xDB: case 0xC4: case 0xDD: case 0xDC: case 0xCC:
            p += 2 + segment;
            continue;
        // The frame header of each non-hierarchical coding process: baseline,
        // extended sequential (coarse 16-bit tables, 12-bit samples),
        // progressive and lossless, with Huffman or arithmetic coding.
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC9: case 0xCA: case 0xCB:
            height = w.U16(p + 5, true);
            width = w.U16(p + 7, true);
            p += 2 + segment;
            continue;
        case 0xED: {
            SourceWindow app13(*this, sourcePath, startSector, 0);
            app13.Resize(segment + o + 2, true);
            if (app13.Load(p)) {
                const uint64_t first = p + 2;
                for (uint64_t i = 0; i <= segment && app13.Contains(first + i, 4) && !Stopped(); ++i) {
                    const uint64_t at = first + i;
                    if (app13.Matches(at, "\xFF\xD8\xFF", 3)) {
                        extent->nThumbnailOffset = static_cast<int32_t>(at);
                    } else if (app13.Matches(at, "\xFF\xD9", 2) && extent->nThumbnailOffset != 0) {
                        extent->nThumbnailLength = static_cast<int32_t>(at + 2 - uint64_t(extent->nThumbnailOffset));
                        break;
                    }
                }
                p += 2 + segment;
                continue;
            }
            p += 2 + segment;
            walk = false;
            continue;
        }
        case 0xDA: {
            SourceWindow data(*this, sourcePath, startSector, kSearchWindow);
            uint64_t at = 0;
            switch (EntropyEnd(data, p + 2 + segment, at)) {
            case ScanEnd::Image:
                found = seen = true;
                break;
            case ScanEnd::Segment:
                break;
            case ScanEnd::Cut:
            case ScanEnd::Open:
                walk = false;
                break;
            }
            p = at;
            continue;
        }
        default:
            p += 1;
            walk = false;
            continue;
        }
    }

    if (!seen) {
        entry->llFileSize = 0;
        extent->dwPreviewLength = 0;
        return false;
    }
    entry->llFileSize = static_cast<int64_t>(p);
    // An embedded image without its end marker is no preview: the file is.
    if (extent->dwPreviewLength == 0) {
        extent->dwPreviewOffset = 0;
        extent->dwPreviewLength = static_cast<uint32_t>(p);
    }
    // Only an image closed by its end marker is known whole: the scan may then
    // step over it. An unterminated one ends where the search gave up, which
    // says nothing about where the next file starts.
    if (exact)
        *exact = found;

    QString& name = pApp.m_strCarvingName;
    name.clear();
    if (!facts.date.isEmpty())
        CarvedNameText::AppendDate(name, facts.date);
    if (facts.strings[0] != 0)
        name += QString::fromLatin1(facts.strings);
    CarvedNameText::AppendSize(name, width, height);
    CarvedNameText::AppendSector(name, startSector);
    return true;
}
