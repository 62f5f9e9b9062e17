/*
 * Decides whether a HEIC file is structurally complete without decoding its pictures: the
 * top-level boxes must fill the file exactly, and the data of each "hvc1" item must be located and
 * parse as HEVC units. Intact on a RawSource works in stages that feed one another: the top-level
 * boxes, the parts of "meta", the item locations and types, then the bytes behind each location.
 * Reader bounds its reads by a limit the caller passes, and the first failed check ends the run
 * with false. The path and byte-array overloads open a stream and hand it to the same check.
 */
#include "photorepair/heic/HeicIntegrity.h"

#include "photorepair/raw/RawSource.h"

#include <QFile>

#include <cstdio>

#include <cstdint>
#include <vector>

namespace {

// Positions are absolute file offsets. BoxAt fills them so that at + 8 <= payload <= end.
struct Box
{
    uint64_t at = 0;      // its size field; the type follows
    uint64_t payload = 0; // first byte after the header
    uint64_t end = 0;     // one past the box
};

// Big-endian numbers and boxes of a file through RawSource's window, every
// read bounded by the box it belongs to.
class Reader
{
public:
    explicit Reader(RawSource& source) : m_source(source) {}

    uint64_t Size() const { return m_source.Size(); }

    // A big-endian number of `width` bytes (0 to 8) at `at`; false past `limit`.
    bool Number(uint64_t at, int width, uint64_t limit, uint64_t* value) const
    {
        // Subtracting from the limit, once `at` is known not to exceed it, avoids a sum that could
        // wrap. A width of 0 passes and yields 0, which is how "iloc" fields declared absent are
        // read.
        if (at > limit || uint64_t(width) > limit - at || limit > Size())
            return false;
        unsigned char bytes[8] = {};
        if (width > 0 && !m_source.Read(at, bytes, unsigned(width)))
            return false;
        uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | bytes[i];
        *value = v;
        return true;
    }

    bool TypeIs(uint64_t at, const char* type) const { return m_source.Equals(at, type, 4); }

    // The box at `at`, which must end by `limit`.
    bool BoxAt(uint64_t at, uint64_t limit, Box* box) const
    {
        uint64_t size = 0;
        if (!Number(at, 4, limit, &size) || at + 8 > limit)
            return false;
        box->at = at;
        uint64_t header = 8;
        // A size of 1 announces a 64-bit size after the type, making the header 16 bytes long. A
        // size of 0 lets the box run to the limit, the end of its parent or of the file.
        if (size == 1) {
            if (!Number(at + 8, 8, limit, &size))
                return false;
            header = 16;
        } else if (size == 0) {
            size = limit - at;
        }
        // The lower bound also keeps Children moving: a box takes at least 8 bytes, so its loop
        // ends.
        if (size < header || size > limit - at)
            return false;
        box->payload = at + header;
        box->end = at + size;
        return true;
    }

    // The boxes that fill [from, to) exactly, or false.
    bool Children(uint64_t from, uint64_t to, std::vector<Box>* boxes) const
    {
        // One to seven leftover bytes fail in BoxAt. An empty range succeeds with no boxes, so
        // callers must test for the boxes they need.
        for (uint64_t at = from; at < to;) {
            Box box;
            if (!BoxAt(at, to, &box))
                return false;
            boxes->push_back(box);
            at = box.end;
        }
        return true;
    }

private:
    // The source must outlive the Reader. Being a reference, it can be read from const methods
    // even where the source's own functions are not const.
    RawSource& m_source;
};

// As read from "iloc", the offset counts from the file's start for method 0 and from the data of
// "idat" for method 1. Intact converts both to file positions before ItemBytes uses them.
struct Extent
{
    uint64_t offset;
    uint64_t length;
};

struct Item
{
    uint64_t id = 0;
    // Where the data lies: 0 in the file, 1 in "idat", 2 in other items. It stays 0 for a version
    // 0 "iloc", which has no such field.
    int method = 0;
    std::vector<Extent> extents;
};

// One known brand suffices, major or compatible. The first step is 8 bytes because the minor
// version follows the major brand: with the payload at 8, brands are read at 8, 16, 20 and so on.
bool BrandsFit(const Reader& r, const Box& ftyp)
{
    for (uint64_t at = ftyp.payload; at + 4 <= ftyp.end; at += at == ftyp.payload ? 8 : 4) {
        for (const char* known : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}) {
            if (r.TypeIs(at, known))
                return true;
        }
    }
    return false;
}

// Walks the box with a running position, as the field widths are declared in the box itself. On
// false, `items` may already hold the entries read so far.
bool ReadLocations(const Reader& r, const Box& iloc, std::vector<Item>* items)
{
    uint64_t version = 0, sizes = 0, more = 0, count = 0;
    uint64_t at = iloc.payload;
    if (!r.Number(at, 1, iloc.end, &version) || version > 2 || !r.Number(at + 4, 1, iloc.end, &sizes)
        || !r.Number(at + 5, 1, iloc.end, &more))
        return false;
    // Each half byte is a width in bytes: 0x44 followed by 0x00 means 4-byte offsets, 4-byte
    // lengths and no base offset.
    const int offsetSize = int(sizes >> 4), lengthSize = int(sizes & 15), baseSize = int(more >> 4);
    const int indexSize = version >= 1 ? int(more & 15) : 0;
    for (int width : {offsetSize, lengthSize, baseSize, indexSize}) {
        if (width != 0 && width != 4 && width != 8)
            return false;
    }
    // Version 2 widens the item count as well as the item IDs.
    const int idWidth = version == 2 ? 4 : 2;
    at += 6;
    if (!r.Number(at, idWidth, iloc.end, &count))
        return false;
    at += uint64_t(idWidth);
    for (uint64_t i = 0; i < count; ++i) {
        Item item;
        uint64_t method = 0, reference = 0, base = 0, extents = 0;
        if (!r.Number(at, idWidth, iloc.end, &item.id))
            return false;
        at += uint64_t(idWidth);
        if (version >= 1) {
            if (!r.Number(at, 2, iloc.end, &method))
                return false;
            at += 2;
        }
        item.method = int(method & 15);
        if (!r.Number(at, 2, iloc.end, &reference) || !r.Number(at + 2, baseSize, iloc.end, &base)
            || !r.Number(at + 2 + uint64_t(baseSize), 2, iloc.end, &extents))
            return false;
        // Data in another file is none of this photo's.
        if (reference != 0)
            return false;
        // Passes the 2-byte data reference, the base offset and the 2-byte extent count.
        at += 4 + uint64_t(baseSize);
        for (uint64_t e = 0; e < extents; ++e) {
            uint64_t offset = 0, length = 0;
            // The extent index is stepped over unread; the bounds test of the next read catches a
            // position past the box.
            at += uint64_t(indexSize);
            if (!r.Number(at, offsetSize, iloc.end, &offset)
                || !r.Number(at + uint64_t(offsetSize), lengthSize, iloc.end, &length))
                return false;
            at += uint64_t(offsetSize + lengthSize);
            // A wrapped sum could land on a valid-looking position.
            if (base > UINT64_MAX - offset)
                return false;
            item.extents.push_back({base + offset, length});
        }
        items->push_back(std::move(item));
    }
    return at <= iloc.end;
}

// The coded image items of "iinf": item ids whose type is "hvc1".
bool ReadCodedItems(const Reader& r, const Box& iinf, std::vector<uint64_t>* coded, std::vector<uint64_t>* all)
{
    uint64_t version = 0, count = 0;
    if (!r.Number(iinf.payload, 1, iinf.end, &version))
        return false;
    const int countWidth = version == 0 ? 2 : 4;
    if (!r.Number(iinf.payload + 4, countWidth, iinf.end, &count))
        return false;
    std::vector<Box> entries;
    // The stated count must equal the number of entries that fill the box.
    if (!r.Children(iinf.payload + 4 + uint64_t(countWidth), iinf.end, &entries) || entries.size() != count)
        return false;
    for (const Box& infe : entries) {
        uint64_t entryVersion = 0, id = 0;
        if (!r.TypeIs(infe.at + 4, "infe") || !r.Number(infe.payload, 1, infe.end, &entryVersion))
            return false;
        // These older entries carry no four-letter item type. They enter neither list, so a
        // primary item described by one fails the check in Intact.
        if (entryVersion < 2)
            continue;
        const int idWidth = entryVersion == 2 ? 2 : 4;
        if (!r.Number(infe.payload + 4, idWidth, infe.end, &id))
            return false;
        // The 2 extra bytes are the protection index. For a version 2 entry with an 8-byte header
        // at 100, the ID is at 112 and the type at 116.
        const uint64_t typeAt = infe.payload + 4 + uint64_t(idWidth) + 2;
        if (typeAt + 4 > infe.end)
            return false;
        all->push_back(id);
        if (r.TypeIs(typeAt, "hvc1"))
            coded->push_back(id);
    }
    return true;
}

// The bytes of an item's extents, one after another, as positions in the
// file: a unit's length field may straddle two extents.
class ItemBytes
{
public:
    ItemBytes(const Reader& r, const std::vector<Extent>& extents) : m_reader(r), m_extents(extents)
    {
        for (const Extent& e : extents)
            m_size += e.length;
    }
    uint64_t Size() const { return m_size; }
    // `count` bytes (up to 8) from `at` as a big-endian number.
    uint64_t Number(uint64_t at, int count) const
    {
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) {
            uint64_t within = at + uint64_t(i);
            uint64_t byte = 0;
            // Finds the extent holding this byte by taking off the lengths before it. With extents
            // of 3 and 10 bytes, position 4 is byte 1 of the second. A position past the last
            // extent reads as 0.
            for (const Extent& e : m_extents) {
                if (within < e.length) {
                    m_reader.Number(e.offset + within, 1, m_reader.Size(), &byte);
                    break;
                }
                within -= e.length;
            }
            v = (v << 8) | byte;
        }
        return v;
    }

private:
    // Both references must outlive this object, which copies neither the reader nor the extents.
    const Reader& m_reader;
    const std::vector<Extent>& m_extents;
    uint64_t m_size = 0;
};

// HEVC units with 4-byte lengths that fill the data exactly, at least one of
// them a slice.
bool CodedUnitsFill(const ItemBytes& data)
{
    bool slice = false;
    for (uint64_t at = 0; at < data.Size();) {
        // The smallest unit is 4 length bytes plus the 2-byte unit header. This also keeps the
        // subtraction in the length test below from wrapping.
        if (data.Size() - at < 6)
            return false;
        const uint64_t length = data.Number(at, 4);
        if (length < 2 || length > data.Size() - at - 4)
            return false;
        const uint64_t first = data.Number(at + 4, 1);
        const uint64_t second = data.Number(at + 5, 1);
        // The forbidden bit clear and a temporal layer of one or more.
        if ((first & 0x80) != 0 || (second & 7) == 0)
            return false;
        // The unit type is the six bits below the forbidden bit, and types under 32 are slices:
        // 0x26 gives 19, a slice, while 0x40 gives 32, a parameter set.
        slice = slice || ((first >> 1) & 0x3F) < 32;
        at += 4 + length;
    }
    // Empty data skips the loop and is refused here too.
    return slice;
}

// The order of the tests matters: `end - e.offset` is taken only once the offset is known to lie
// before the end. Empty extents are refused.
bool Inside(const Extent& e, uint64_t begin, uint64_t end)
{
    return e.length != 0 && e.offset >= begin && e.offset < end && e.length <= end - e.offset;
}

} // namespace

namespace HeicIntegrity {

bool Intact(RawSource& source)
{
    const Reader r(source);
    std::vector<Box> top;
    if (!r.Children(0, r.Size(), &top) || top.empty() || !r.TypeIs(top[0].at + 4, "ftyp") || !BrandsFit(r, top[0]))
        return false;
    const Box* meta = nullptr;
    std::vector<Box> media;
    for (const Box& box : top) {
        if (r.TypeIs(box.at + 4, "meta")) {
            if (meta)
                return false;
            meta = &box;
        } else if (r.TypeIs(box.at + 4, "mdat")) {
            media.push_back(box);
        }
    }
    std::vector<Box> parts;
    // The 4 bytes skipped are the version and flags of "meta", which precede its child boxes.
    if (!meta || media.empty() || !r.Children(meta->payload + 4, meta->end, &parts))
        return false;
    const Box* iloc = nullptr;
    const Box* iinf = nullptr;
    const Box* pitm = nullptr;
    const Box* idat = nullptr;
    for (const Box& box : parts) {
        // Picks the pointer for the box's type, so that a second box of the same type is refused
        // below. Other types are ignored. The pointers refer into `parts`, which must not change
        // from here on.
        const Box** slot = r.TypeIs(box.at + 4, "iloc")   ? &iloc
                           : r.TypeIs(box.at + 4, "iinf") ? &iinf
                           : r.TypeIs(box.at + 4, "pitm") ? &pitm
                           : r.TypeIs(box.at + 4, "idat") ? &idat
                                                          : nullptr;
        if (slot && *slot)
            return false;
        if (slot)
            *slot = &box;
    }
    std::vector<Item> items;
    std::vector<uint64_t> coded, listed;
    uint64_t version = 0, primary = 0;
    if (!iloc || !iinf || !pitm || !ReadLocations(r, *iloc, &items) || !ReadCodedItems(r, *iinf, &coded, &listed)
        || coded.empty() || !r.Number(pitm->payload, 1, pitm->end, &version)
        || !r.Number(pitm->payload + 4, version == 0 ? 2 : 4, pitm->end, &primary))
        return false;
    bool primaryListed = false;
    // The primary item has to be listed but need not be coded itself, as it may be a grid
    // assembled from coded tiles.
    for (uint64_t id : listed)
        primaryListed = primaryListed || id == primary;
    if (!primaryListed)
        return false;
    for (const Item& item : items) {
        // Where in the file the item's bytes lie.
        std::vector<Extent> inFile;
        for (const Extent& e : item.extents) {
            if (item.method == 0) {
                bool placed = false;
                // The extent must fit within a single "mdat"; one spanning two boxes is refused.
                for (const Box& m : media)
                    placed = placed || Inside(e, m.payload, m.end);
                if (!placed)
                    return false;
                inFile.push_back(e);
            } else if (item.method == 1 && idat) {
                // Offsets into "idat" count from its data.
                if (e.offset >= idat->end - idat->payload)
                    return false;
                // With "idat" data at 500, an extent of offset 0 and length 8 becomes file bytes
                // 500 to 507.
                const Extent inData{idat->payload + e.offset, e.length};
                if (!Inside(inData, idat->payload, idat->end))
                    return false;
                inFile.push_back(inData);
            } else if (item.method != 2) {
                // Reached for unknown methods and for method 1 without an "idat". Method 2 extents
                // pass but add nothing to `inFile`, so a coded item stored that way fails as
                // empty.
                return false;
            }
        }
        for (uint64_t id : coded) {
            if (id == item.id && !CodedUnitsFill(ItemBytes(r, inFile)))
                return false;
        }
    }
    // Every coded image has its data located.
    for (uint64_t id : coded) {
        // Catches coded items that have no "iloc" entry, which the loop over the items cannot
        // notice.
        bool located = false;
        for (const Item& item : items)
            located = located || (item.id == id && !item.extents.empty());
        if (!located)
            return false;
    }
    return true;
}

namespace {

// The source is let go of before its stream is closed.
bool IntactStream(FILE* file)
{
    // Takes ownership of the stream and closes it below; a failed open arrives here as null and
    // counts as not intact.
    if (!file)
        return false;
    bool intact = false;
    {
        RawSource source(file);
        intact = Intact(source);
    }
    std::fclose(file);
    return intact;
}

} // namespace

bool Intact(const QString& path)
{
    return IntactStream(std::fopen(QFile::encodeName(path).constData(), "rb"));
}

bool Intact(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    // The cast only satisfies the signature of fmemopen, as the stream is opened for reading. The
    // stream uses the array's own buffer and is closed before the call returns.
    return IntactStream(fmemopen(const_cast<char*>(bytes.constData()), size_t(bytes.size()), "rb"));
}

} // namespace HeicIntegrity
