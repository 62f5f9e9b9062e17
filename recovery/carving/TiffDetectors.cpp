/*
 * Recognises TIFF images and Minolta raw files at a given start sector, works out where each one
 * ends, and fills in the file record, the preview position and the carving name. Both detectors
 * test the signature through a small window first, then parse the headers with the shared
 * directory helpers. The TIFF one takes its length from MeasureTiff and trims it to what the
 * source can deliver; the Minolta one computes it from the sensor dimensions. Both append date,
 * camera text, dimensions and sector to one application-wide name, and both give up when the
 * scan's stop request is set.
 */
#include "recovery/carving/CarvedNameText.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/TiffDirectory.h"
#include "recovery/carving/TiffExtent.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <algorithm>

namespace {

// Largest value searched for an embedded JPEG thumbnail.
constexpr uint64_t kThumbnailSearchLimit = 16u * 1024 * 1024;
// Largest block of Minolta headers read at once; real ones are far smaller.
constexpr uint64_t kMinoltaHeaderLimit = 16u * 1024 * 1024;

// Tags of this file beyond the shared directory walk's.
enum LocalTag : uint16_t {
    Iptc = 33723,
    MinoltaPreviewStart = 136,
    MinoltaPreviewLength = 137,
};

using IfdEntry = TiffDirectory::Entry;
using TiffDirectory::EntryAt;
using TiffDirectory::Stopped;
using TiffDirectory::ValueBytes;
using namespace TiffDirectory::Tags;

// Reads four bytes, so the caller must already hold that many. The fourth byte narrows the match
// to a few marker kinds: FF D8 FF E0 passes, FF D8 FF DB does not.
bool IsJpegStart(const unsigned char* p)
{
    return p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF
           && (p[3] == 0xE0 || p[3] == 0xFE || p[3] == 0xE2 || p[3] == 0xEC || p[3] == 0xED || p[3] == 0xEE);
}

// The end a measurement may give at most: `end` itself when its last byte
// can be read, else the end of the source, found by halving the distance
// between a sector that reads and one that does not.
uint64_t WithinSource(const RawFileSys& fs, const QString& path, long long startSector, uint64_t end)
{
    SourceWindow probe(fs, path, startSector, 0);
    probe.Resize(probe.SectorBytes(), true);
    // Both tests are needed: a load can succeed and still bring back fewer bytes than asked for,
    // leaving `at` past the valid part.
    const auto readable = [&](uint64_t at) { return probe.Load(at) && at < probe.Base() + probe.Valid(); };
    if (end == 0 || readable(end - 1))
        return end;
    // Sector 0 is taken as readable because the caller has already read the header there. From
    // here on `good` lies in a sector that reads and `bad` is a position that does not, so the
    // loop ends with the two in neighbouring sectors.
    uint64_t good = 0;
    uint64_t bad = end - 1;
    while (bad / probe.SectorBytes() - good / probe.SectorBytes() > 1) {
        const uint64_t middle = good + (bad - good) / 2;
        if (readable(middle))
            good = middle;
        else
            bad = middle;
    }
    // The sector that does not read at `bad` may still hold the source's last bytes.
    if (readable(bad / probe.SectorBytes() * probe.SectorBytes()) || readable(good))
        return probe.Base() + probe.Valid();
    return 0;
}

} // namespace

bool RawFileSys::Tiff(void* record, QString sourcePath, long long startSector)
{
    auto* entry = static_cast<tagNTDIR*>(record);
    tagExtentInfo scratch{};
    // The extra record is optional; without one the preview fields go to a local that is dropped
    // on return, so the code below needs no null tests.
    tagExtentInfo& extent = entry->pCarveExtra ? *entry->pCarveExtra : scratch;
    const uint64_t W = 2ull * SectorMultiplier() * 512u;
    SourceWindow head(*this, sourcePath, startSector, W);
    if (!head.Load(0))
        return false;
    bool bigEndian;
    if (head.Matches(0, "II\x2A\x00", 4))
        bigEndian = false;
    else if (head.Matches(0, "MM\x00\x2A", 4))
        bigEndian = true;
    else
        return false;

    const uint64_t o0 = head.U32(4, bigEndian);
    // A second window, because IFD0 may lie far from the header. Positions in both windows are
    // file offsets.
    SourceWindow ifd(*this, sourcePath, startSector, W);
    if (!ifd.Load(o0))
        return false;
    const uint16_t c0 = ifd.U16(o0, bigEndian);

    uint64_t size = 0;
    QByteArray date;
    QByteArray model;
    uint32_t width = 0;
    uint32_t height = 0;
    QString& name = pApp.m_strCarvingName;
    if (!Stopped()) {
        // Camera-raw files carry sub-directories or a DNG version: theirs is another detector.
        bool cameraRaw = false;
        uint64_t exifIfd = 0;
        // This pass runs before the name, the preview or the record is touched, so a file left to
        // another detector leaves no trace. The last matching entry decides: with tags in
        // ascending order, an IPTC entry (33723) cancels an earlier SubIFDs (330), while a
        // DngVersion (50706) after it sets the flag again.
        for (uint32_t k = 0; k < c0 && ifd.Contains(o0 + 2 + 12ull * k, 12); ++k) {
            const IfdEntry e = EntryAt(ifd, o0 + 2 + 12ull * k, bigEndian);
            if (e.tag == SubIFDs || e.tag == DngVersion)
                cameraRaw = true;
            else if (e.tag == Iptc)
                cameraRaw = false;
            else if (e.tag == ExifIfd)
                exifIfd = e.value;
        }
        if (cameraRaw)
            return false;

        bool seenWidth = false, seenHeight = false, seenDocument = false, seenDate = false, seenModel = false;
        // DocumentName, DateTime and Model, first occurrence of each.
        auto takeNameTag = [&](const IfdEntry& e) {
            bool& seen = e.tag == DocumentName ? seenDocument : e.tag == DateTime ? seenDate : seenModel;
            if (seen)
                return;
            // Marked before the value is read, so an unreadable first occurrence is not replaced
            // by a later one.
            seen = true;
            const uint64_t bytes = ValueBytes(e.type, e.count);
            SourceWindow value(*this, sourcePath, startSector, W);
            if (bytes >= W || !value.Load(e.value) || !value.Contains(e.value, bytes))
                return;
            const QByteArray text(reinterpret_cast<const char*>(value.At(e.value, bytes)), int(bytes));
            if (e.tag == DocumentName) {
                if (text.startsWith("NEW")) {
                    // This assigns rather than appends, replacing whatever the name held; date,
                    // model, dimensions and sector are added behind it afterwards.
                    name = QString::fromUtf8(CarvedNameText::UpToNul(text));
                    name.remove(QStringLiteral(".tiff"));
                }
            } else if (e.tag == DateTime) {
                date = text;
            } else {
                model = text;
            }
        };
        for (uint32_t k = 0; k < c0 && ifd.Contains(o0 + 2 + 12ull * k, 12) && !Stopped(); ++k) {
            const uint64_t at = o0 + 2 + 12ull * k;
            const IfdEntry e = EntryAt(ifd, at, bigEndian);
            // A SHORT fills just the first two bytes of the value field. In a big-endian file a
            // width of 640 is stored as 02 80 00 00, which read as a LONG would give 41943040.
            const uint32_t dimension = e.type == 4 ? e.value : ifd.U16(at + 8, bigEndian);
            if (e.tag == ImageWidth && !seenWidth) {
                seenWidth = true;
                width = dimension;
            } else if (e.tag == ImageLength && !seenHeight) {
                seenHeight = true;
                height = dimension;
            } else if (e.tag == DocumentName || e.tag == DateTime || e.tag == Model) {
                takeNameTag(e);
            }
        }

        const TiffExtent extent0 = MeasureTiff(*this, sourcePath, startSector, o0, exifIfd, bigEndian);
        // A size of 0 means rejection. It results when no directory has a StripByteCounts entry,
        // when a next-directory link is broken, or when nothing of the source can be read.
        size = extent0.strips && !extent0.broken ? WithinSource(*this, sourcePath, startSector, extent0.end) : 0;

        // A JPEG thumbnail in the data of IFD0's last entry (Photoshop resources).
        const uint64_t lastAt = o0 + 2 + 12ull * (c0 ? c0 - 1 : 0);
        if (size != 0 && c0 != 0 && ifd.Contains(lastAt, 12)) {
            const IfdEntry last = EntryAt(ifd, lastAt, bigEndian);
            const uint64_t lastBytes = ValueBytes(last.type, last.count);
            // Values of up to 4 bytes sit inside the entry and have no data elsewhere to search.
            if (lastBytes > 4 && last.value > o0) {
                const uint64_t bytes = std::min(lastBytes, kThumbnailSearchLimit);
                SourceWindow data(*this, sourcePath, startSector, 0);
                // The remainder makes room for the bytes between the preceding sector boundary and
                // the value. With 512-byte sectors, a value at 1300 needs 276 more bytes, since
                // its sector starts at 1024.
                data.Resize(bytes + (last.value % data.SectorBytes()), true);
                if (data.Load(last.value)) {
                    // The thumbnail's end marker may take the data's last two bytes.
                    const uint64_t dataEnd = last.value + bytes;
                    // One pass finds both markers: while the preview offset is 0 it looks for a
                    // start, afterwards for an end. A start needs four bytes left in the data, an
                    // end needs two.
                    for (uint64_t i = last.value; i + 2 <= dataEnd && !Stopped(); ++i) {
                        const unsigned char* p = data.At(i, 2);
                        if (!p)
                            break;
                        if (extent.dwPreviewOffset == 0 && i + 4 <= dataEnd && data.At(i, 4) && IsJpegStart(p)) {
                            extent.dwPreviewOffset = static_cast<uint32_t>(i);
                        } else if (extent.dwPreviewOffset != 0 && p[0] == 0xFF && p[1] == 0xD9) {
                            // The two bytes of the end marker belong to the thumbnail: a start at
                            // 1000 and a marker at 5000 give a length of 4002.
                            extent.dwPreviewLength = static_cast<uint32_t>(i + 2 - extent.dwPreviewOffset);
                            break;
                        }
                    }
                }
            }
        }
        // A stop can cut the measurement short, so a size obtained under one is discarded.
        if (Stopped())
            size = 0;
    }

    if (!date.isEmpty())
        CarvedNameText::AppendDate(name, date);
    if (!model.isEmpty())
        name += QString::fromUtf8(CarvedNameText::UpToNul(model));
    CarvedNameText::AppendSize(name, width, height);
    CarvedNameText::AppendSector(name, startSector);

    entry->llFileSize = static_cast<int64_t>(size);
    // Without an embedded thumbnail the file serves as its own preview, from offset 0 over the
    // whole size.
    if (extent.dwPreviewOffset == 0)
        extent.dwPreviewLength = static_cast<uint32_t>(size);
    return size != 0;
}

bool RawFileSys::Minolta(void* record, QString sourcePath, long long startSector)
{
    auto* entry = static_cast<tagNTDIR*>(record);
    tagExtentInfo scratch{};
    tagExtentInfo& extent = entry->pCarveExtra ? *entry->pCarveExtra : scratch;
    SourceWindow head(*this, sourcePath, startSector, uint64_t(SectorMultiplier()) * 512u);
    if (!head.Load(0) || !head.Matches(0, "\0MRM", 4))
        return false;
    // The count leaves out the 8 bytes holding the signature and the count itself, so image data
    // starts at headerBytes + 8. Minolta fields are read as big-endian throughout.
    const uint64_t headerBytes = head.U32(4, true);
    if (headerBytes > kMinoltaHeaderLimit)
        return false;
    const uint64_t dataStart = headerBytes + 8;
    SourceWindow b(*this, sourcePath, startSector, 0);
    b.Resize(headerBytes, true);
    if (!b.Load(0) || Stopped())
        return false;

    const uint64_t length = b.Size();
    bool found = false;
    uint16_t width = 0;
    uint16_t height = 0;
    QByteArray date;
    QByteArray make;
    // The scan goes byte by byte and looks for block names, so it does not depend on the blocks'
    // order.
    for (uint64_t i = 0; i + 5 <= length;) {
        if (Stopped())
            return false;
        if (b.Matches(i, "\0WBG", 4) || b.Matches(i, "\0RIF", 4) || b.Matches(i, "\0PAD", 4)) {
            // Jumps over the contents of these blocks so that their bytes are not taken for block
            // names. The minimum of 1 keeps the loop moving when the stored length is 0.
            i += std::max<uint64_t>(1, b.U32(i + 4, true));
        } else if (b.Matches(i, "\0PRD", 4)) {
            height = b.U16(i + 16, true);
            width = b.U16(i + 18, true);
            uint64_t bits = b.U8(i + 24);
            if (bits == 0)
                bits = 12;
            // Image data is packed without padding, so 2000 rows of 3000 pixels at 12 bits take
            // 9000000 bytes, added to dataStart. The product is formed in 64 bits, and a later PRD
            // block would overwrite the result.
            entry->llFileSize = static_cast<int64_t>(dataStart + uint64_t(height) * width * bits / 8);
            found = true;
            ++i;
        } else if (b.Matches(i, "\0TTW", 4) && b.Matches(i + 8, "MM\x00\x2A", 4)) {
            // The embedded TIFF follows the block's 8-byte name and length. Offsets inside it
            // count from this position, hence the `tiff +` in the reads below.
            const uint64_t tiff = i + 8;
            uint64_t exif = 0;
            // The directory is expected directly behind the 8-byte TIFF header; the header's own
            // offset field is not consulted.
            const uint16_t count = b.U16(tiff + 8, true);
            uint64_t reached = tiff + 10;
            for (uint32_t k = 0; k < count && b.Contains(tiff + 10 + 12ull * k, 12); ++k) {
                const IfdEntry e = EntryAt(b, tiff + 10 + 12ull * k, true);
                const uint64_t bytes = ValueBytes(e.type, e.count);
                const unsigned char* value = b.At(tiff + e.value, bytes);
                if (e.tag == DateTime && bytes < length && value)
                    date = QByteArray(reinterpret_cast<const char*>(value), int(bytes));
                else if (e.tag == Make && bytes >= 1 && bytes <= 128 && value)
                    make = QByteArray(reinterpret_cast<const char*>(value), int(bytes));
                else if (e.tag == ExifIfd)
                    exif = e.value;
                // Marks the end of the last entry walked, so that the outer scan can resume behind
                // the directory.
                reached = tiff + 10 + 12ull * (k + 1);
            }
            uint64_t makerNote = 0;
            if (exif != 0) {
                const uint64_t exifAt = tiff + exif;
                const uint16_t exifCount = b.U16(exifAt, true);
                for (uint32_t k = 0; k < exifCount && b.Contains(exifAt + 2 + 12ull * k, 12); ++k) {
                    const IfdEntry e = EntryAt(b, exifAt + 2 + 12ull * k, true);
                    if (e.tag == MakerNote)
                        makerNote = e.value;
                }
            }
            if (makerNote != 0) {
                const uint64_t noteAt = tiff + makerNote;
                const uint16_t noteCount = b.U16(noteAt, true);
                bool start = false;
                bool span = false;
                for (uint32_t k = 0; k < noteCount && b.Contains(noteAt + 2 + 12ull * k, 12) && !(start && span);
                     ++k) {
                    const IfdEntry e = EntryAt(b, noteAt + 2 + 12ull * k, true);
                    if (e.tag == MinoltaPreviewStart) {
                        // Turned from an offset within the embedded TIFF into a file offset: with
                        // the TIFF at 200, a value of 5000 becomes 5200.
                        extent.dwPreviewOffset = static_cast<uint32_t>(tiff + e.value);
                        start = true;
                    } else if (e.tag == MinoltaPreviewLength) {
                        extent.dwPreviewLength = e.value;
                        span = true;
                    }
                    reached = noteAt + 2 + 12ull * (k + 1);
                }
            }
            // The directories may lie anywhere in the block, so `reached` can fall behind the
            // current position; i + 1 guarantees progress.
            i = std::max(i + 1, reached);
        } else {
            ++i;
        }
    }
    // Without a PRD block there is no size. The shared name is first changed after this test, so a
    // failed detection leaves it as it was.
    if (!found)
        return false;

    QString& name = pApp.m_strCarvingName;
    if (!date.isEmpty())
        CarvedNameText::AppendDate(name, date);
    if (!make.isEmpty())
        name += QString::fromUtf8(CarvedNameText::UpToNul(make));
    CarvedNameText::AppendSize(name, width, height);
    CarvedNameText::AppendSector(name, startSector);
    if (extent.dwPreviewOffset == 0)
        extent.dwPreviewLength = static_cast<uint32_t>(entry->llFileSize);
    return true;
}
