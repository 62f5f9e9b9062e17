#include "recovery/carving/ZipRecords.h"

#include "recovery/carving/SourceWindow.h"
#include "recovery/carving/StopRequest.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint64_t kLocalHead = 30;
constexpr uint64_t kCentralHead = 46;
constexpr uint64_t kEndRecord = 22;
// The Zip64 end record's signature and its own length field (that length
// counts what follows the field), and the fixed-size locator behind it.
constexpr uint64_t kZip64EndHead = 12;
constexpr uint64_t kZip64Locator = 20;
constexpr uint64_t kSignedDescriptor = 16;
// CRC, compressed and uncompressed size of a descriptor without its signature.
constexpr uint64_t kBareDescriptor = 12;
constexpr uint16_t kSizesFollowData = 0x0008;
constexpr uint16_t kZip64Extra = 0x0001;
// The search for a descriptor gives up behind this many bytes of data.
constexpr uint64_t kLargestEntry = 1073741824;

bool Reach(SourceWindow& w, uint64_t at, uint64_t width)
{
    return w.Contains(at, width) || (w.Load(at) && w.Contains(at, width));
}

// The lengths of a data descriptor with and without its signature: sizes of
// 8 bytes each when the entry has a Zip64 extra field, 4 otherwise.
struct Descriptor
{
    uint64_t signedBytes;
    uint64_t bareBytes;
};
Descriptor DescriptorOf(bool zip64)
{
    return zip64 ? Descriptor{kSignedDescriptor + 8, kBareDescriptor + 8} : Descriptor{kSignedDescriptor, kBareDescriptor};
}

// The end of a streamed entry's data descriptor, 0 when none is found before
// the source ends. A descriptor counts only when its compressed size is the
// number of bytes between the data's start and itself, so "PK" bytes inside
// the compressed data are stepped over.
uint64_t DescriptorEnd(SourceWindow& w, uint64_t dataStart, bool zip64)
{
    const Descriptor d = DescriptorOf(zip64);
    uint64_t q = dataStart;
    for (;;) {
        if (StopRequested() || q - dataStart > kLargestEntry)
            return 0;
        // A bare descriptor is recognised by the header behind it, so the
        // window keeps the descriptor's bytes in front of the position.
        const uint64_t back = std::min(d.bareBytes, q - dataStart);
        if (!w.Contains(q, d.signedBytes) || q - w.Base() < back) {
            if (!w.Load(q - back) || !w.Contains(q, d.signedBytes))
                return 0;
        }
        const unsigned char* base = w.At(w.Base(), w.Size());
        const unsigned char* from = base + (q - w.Base());
        const unsigned char* last = base + w.Size() - d.signedBytes;
        const void* hit = std::memchr(from, 'P', static_cast<size_t>(last - from) + 1);
        if (!hit) {
            q = w.Base() + static_cast<uint64_t>(last - base) + 1;
            continue;
        }
        const uint64_t p = w.Base() + static_cast<uint64_t>(static_cast<const unsigned char*>(hit) - base);
        q = p + 1;
        const bool highZero = !zip64 || w.U32(p + 12, false) == 0;
        if (w.Matches(p, "PK\x07\x08", 4) && w.U32(p + 8, false) == p - dataStart && highZero)
            return p + d.signedBytes;
        if ((w.Matches(p, "PK\x03\x04", 4) || w.Matches(p, "PK\x01\x02", 4)) && p - dataStart >= d.bareBytes
            && w.Contains(p - d.bareBytes, d.bareBytes)
            && w.U32(p - d.bareBytes + 4, false) == p - dataStart - d.bareBytes
            && (!zip64 || w.U32(p - d.bareBytes + 8, false) == 0))
            return p;
    }
}

// The compressed size of the local header at `v`, from its Zip64 extra
// field when it has one (`zip64` then set).
uint64_t CompressedSize(const SourceWindow& w, uint64_t v, uint16_t nameLength, uint16_t extraLength, bool& zip64)
{
    uint64_t compressed = w.U32(v + 18, false);
    zip64 = false;
    const uint64_t extra = v + kLocalHead + nameLength;
    for (uint64_t e = extra; e + 4 <= extra + extraLength;) {
        const uint16_t size = w.U16(e + 2, false);
        if (w.U16(e, false) == kZip64Extra) {
            zip64 = true;
            // Uncompressed, then compressed size, when the header's fields are full.
            if (compressed == 0xFFFFFFFFu && size >= 16)
                compressed = uint64_t(w.U32(e + 12, false)) | uint64_t(w.U32(e + 16, false)) << 32;
            break;
        }
        e += 4 + size;
    }
    return compressed;
}

// The parts of an Office Open XML package stand in their application's
// folder ("word/document.xml"), beside the package's "[Content_Types].xml";
// a plain archive may hold "words/a.txt" or "xlnotes.txt" just as well.
struct OfficeParts
{
    bool contentTypes = false;
    bool word = false;
    bool excel = false;
    bool powerPoint = false;
};

void NoteOfficePart(const SourceWindow& w, uint64_t name, uint16_t nameLength, OfficeParts& parts)
{
    const auto named = [&](const char* text) {
        const uint64_t length = std::strlen(text);
        return nameLength > length && w.Matches(name, text, length);
    };
    if (nameLength == 19 && w.Matches(name, "[Content_Types].xml", 19))
        parts.contentTypes = true;
    parts.word = parts.word || named("word/");
    parts.excel = parts.excel || named("xl/");
    parts.powerPoint = parts.powerPoint || named("ppt/");
}

} // namespace

ZipWalk WalkZipRecords(SourceWindow& w)
{
    ZipWalk walk;
    OfficeParts parts;
    uint64_t v = 0;
    for (;;) {
        if (StopRequested())
            break;
        if (!Reach(w, v, 4)) {
            walk.readFailed = true;
            break;
        }
        if (w.Matches(v, "PK\x03\x04", 4)) {
            if (!Reach(w, v, kLocalHead + 4)) {
                walk.readFailed = true;
                break;
            }
            const uint16_t nameLength = w.U16(v + 26, false);
            const uint16_t extraLength = w.U16(v + 28, false);
            if (!Reach(w, v, kLocalHead + uint64_t(nameLength) + extraLength)) {
                walk.readFailed = true;
                break;
            }
            NoteOfficePart(w, v + kLocalHead, nameLength, parts);
            bool zip64 = false;
            const uint64_t compressed = CompressedSize(w, v, nameLength, extraLength, zip64);
            const uint64_t data = v + kLocalHead + nameLength + extraLength;
            const bool described = (w.U16(v + 6, false) & kSizesFollowData) != 0;
            if (described && compressed == 0) {
                v = DescriptorEnd(w, data, zip64);
                if (v == 0) {
                    walk.readFailed = true;
                    break;
                }
            } else {
                v = data + compressed;
                // A writer that knew the sizes may still add the descriptor.
                const Descriptor d = DescriptorOf(zip64);
                if (described && Reach(w, v, 4))
                    v += w.Matches(v, "PK\x07\x08", 4) ? d.signedBytes : d.bareBytes;
            }
        } else if (w.Matches(v, "PK\x01\x02", 4)) {
            if (!Reach(w, v, kCentralHead)) {
                walk.readFailed = true;
                break;
            }
            v += kCentralHead + uint64_t(w.U16(v + 28, false)) + w.U16(v + 30, false) + w.U16(v + 32, false);
            walk.central = true;
        } else if (w.Matches(v, "PK\x06\x06", 4) && walk.central) {
            // An archive past the classic limits (sizes, offsets or entry
            // counts) keeps them in a Zip64 end record in front of the end
            // record.
            if (!Reach(w, v, kZip64EndHead)) {
                walk.readFailed = true;
                break;
            }
            const uint64_t length = uint64_t(w.U32(v + 8, false)) << 32 | w.U32(v + 4, false);
            if (length > kLargestEntry)
                break;
            v += kZip64EndHead + length;
        } else if (w.Matches(v, "PK\x06\x07", 4) && walk.central) {
            v += kZip64Locator;
        } else if (w.Matches(v, "PK\x05\x06", 4) && walk.central) {
            if (!Reach(w, v, kEndRecord)) {
                walk.readFailed = true;
                break;
            }
            const uint64_t end = v + kEndRecord + w.U16(v + 20, false);
            // The archive comment must be there too.
            if (!Reach(w, end - 1, 1) || end > w.Base() + w.Valid()) {
                walk.readFailed = true;
                break;
            }
            v = end;
            walk.ended = true;
            break;
        } else {
            break;
        }
    }
    if (!walk.readFailed)
        walk.end = v;
    walk.word = parts.contentTypes && parts.word;
    walk.excel = parts.contentTypes && parts.excel;
    walk.powerPoint = parts.contentTypes && parts.powerPoint;
    return walk;
}
