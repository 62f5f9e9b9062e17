#include "photorepair/heic/HeicIntegrity.h"

#include <QFile>

#include <cstdint>
#include <vector>

namespace {

struct Box
{
    QByteArray type;
    uint64_t payload = 0; // first byte after the header
    uint64_t end = 0;     // one past the box
};

class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    uint64_t Size() const { return uint64_t(m_bytes.size()); }

    // A big-endian number of `width` bytes (0 to 8) at `at`; false past `limit`.
    bool Number(uint64_t at, int width, uint64_t limit, uint64_t* value) const
    {
        if (at > limit || uint64_t(width) > limit - at || limit > Size())
            return false;
        uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v = (v << 8) | uint8_t(m_bytes[int(at) + i]);
        *value = v;
        return true;
    }

    // The box at `at`, which must end by `limit`.
    bool BoxAt(uint64_t at, uint64_t limit, Box* box) const
    {
        uint64_t size = 0;
        if (!Number(at, 4, limit, &size) || at + 8 > limit)
            return false;
        box->type = m_bytes.mid(int(at) + 4, 4);
        uint64_t header = 8;
        if (size == 1) {
            if (!Number(at + 8, 8, limit, &size))
                return false;
            header = 16;
        } else if (size == 0) {
            size = limit - at;
        }
        if (size < header || size > limit - at)
            return false;
        box->payload = at + header;
        box->end = at + size;
        return true;
    }

    // The boxes that fill [from, to) exactly, or false.
    bool Children(uint64_t from, uint64_t to, std::vector<Box>* boxes) const
    {
        for (uint64_t at = from; at < to;) {
            Box box;
            if (!BoxAt(at, to, &box))
                return false;
            boxes->push_back(box);
            at = box.end;
        }
        return true;
    }

    const QByteArray& Bytes() const { return m_bytes; }

private:
    const QByteArray& m_bytes;
};

struct Extent
{
    uint64_t offset;
    uint64_t length;
};

struct Item
{
    uint64_t id = 0;
    int method = 0;
    std::vector<Extent> extents;
};

bool HeifBrand(const QByteArray& brand)
{
    for (const char* known : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"}) {
        if (brand == known)
            return true;
    }
    return false;
}

bool BrandsFit(const Reader& r, const Box& ftyp)
{
    for (uint64_t at = ftyp.payload; at + 4 <= ftyp.end; at += at == ftyp.payload ? 8 : 4) {
        if (HeifBrand(r.Bytes().mid(int(at), 4)))
            return true;
    }
    return false;
}

bool ReadLocations(const Reader& r, const Box& iloc, std::vector<Item>* items)
{
    uint64_t version = 0, sizes = 0, more = 0, count = 0;
    uint64_t at = iloc.payload;
    if (!r.Number(at, 1, iloc.end, &version) || version > 2 || !r.Number(at + 4, 1, iloc.end, &sizes)
        || !r.Number(at + 5, 1, iloc.end, &more))
        return false;
    const int offsetSize = int(sizes >> 4), lengthSize = int(sizes & 15), baseSize = int(more >> 4);
    const int indexSize = version >= 1 ? int(more & 15) : 0;
    for (int width : {offsetSize, lengthSize, baseSize, indexSize}) {
        if (width != 0 && width != 4 && width != 8)
            return false;
    }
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
        at += 4 + uint64_t(baseSize);
        for (uint64_t e = 0; e < extents; ++e) {
            uint64_t offset = 0, length = 0;
            at += uint64_t(indexSize);
            if (!r.Number(at, offsetSize, iloc.end, &offset)
                || !r.Number(at + uint64_t(offsetSize), lengthSize, iloc.end, &length))
                return false;
            at += uint64_t(offsetSize + lengthSize);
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
    if (!r.Children(iinf.payload + 4 + uint64_t(countWidth), iinf.end, &entries) || entries.size() != count)
        return false;
    for (const Box& infe : entries) {
        uint64_t entryVersion = 0, id = 0;
        if (infe.type != "infe" || !r.Number(infe.payload, 1, infe.end, &entryVersion))
            return false;
        if (entryVersion < 2)
            continue;
        const int idWidth = entryVersion == 2 ? 2 : 4;
        if (!r.Number(infe.payload + 4, idWidth, infe.end, &id))
            return false;
        const uint64_t typeAt = infe.payload + 4 + uint64_t(idWidth) + 2;
        if (typeAt + 4 > infe.end)
            return false;
        all->push_back(id);
        if (r.Bytes().mid(int(typeAt), 4) == "hvc1")
            coded->push_back(id);
    }
    return true;
}

// HEVC units with 4-byte lengths that fill the data exactly, at least one of
// them a slice.
bool CodedUnitsFill(const QByteArray& data)
{
    bool slice = false;
    for (int at = 0; at < data.size();) {
        if (data.size() - at < 6)
            return false;
        const uint32_t length = uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16
                                | uint32_t(uint8_t(data[at + 2])) << 8 | uint8_t(data[at + 3]);
        if (length < 2 || length > uint32_t(data.size() - at - 4))
            return false;
        const uint8_t first = uint8_t(data[at + 4]);
        const uint8_t second = uint8_t(data[at + 5]);
        // The forbidden bit clear and a temporal layer of one or more.
        if ((first & 0x80) != 0 || (second & 7) == 0)
            return false;
        slice = slice || ((first >> 1) & 0x3F) < 32;
        at += 4 + int(length);
    }
    return slice;
}

bool Inside(const Extent& e, uint64_t begin, uint64_t end)
{
    return e.length != 0 && e.offset >= begin && e.offset < end && e.length <= end - e.offset;
}

} // namespace

namespace HeicIntegrity {

bool Intact(const QByteArray& file)
{
    const Reader r(file);
    std::vector<Box> top;
    if (!r.Children(0, r.Size(), &top) || top.empty() || top[0].type != "ftyp" || !BrandsFit(r, top[0]))
        return false;
    const Box* meta = nullptr;
    std::vector<Box> media;
    for (const Box& box : top) {
        if (box.type == "meta") {
            if (meta)
                return false;
            meta = &box;
        } else if (box.type == "mdat") {
            media.push_back(box);
        }
    }
    std::vector<Box> parts;
    if (!meta || media.empty() || !r.Children(meta->payload + 4, meta->end, &parts))
        return false;
    const Box* iloc = nullptr;
    const Box* iinf = nullptr;
    const Box* pitm = nullptr;
    const Box* idat = nullptr;
    for (const Box& box : parts) {
        const Box** slot = box.type == "iloc"   ? &iloc
                           : box.type == "iinf" ? &iinf
                           : box.type == "pitm" ? &pitm
                           : box.type == "idat" ? &idat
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
    for (uint64_t id : listed)
        primaryListed = primaryListed || id == primary;
    if (!primaryListed)
        return false;
    for (const Item& item : items) {
        QByteArray data;
        for (const Extent& e : item.extents) {
            bool placed = false;
            if (item.method == 0) {
                for (const Box& m : media)
                    placed = placed || Inside(e, m.payload, m.end);
            } else if (item.method == 1 && idat) {
                // Offsets into "idat" count from its data.
                if (e.offset >= idat->end - idat->payload)
                    return false;
                const Extent inData{idat->payload + e.offset, e.length};
                if (!Inside(inData, idat->payload, idat->end))
                    return false;
                data += file.mid(int(inData.offset), int(inData.length));
                continue;
            } else {
                placed = item.method == 2;
            }
            if (!placed)
                return false;
            if (item.method == 0)
                data += file.mid(int(e.offset), int(e.length));
        }
        for (uint64_t id : coded) {
            if (id == item.id && !CodedUnitsFill(data))
                return false;
        }
    }
    // Every coded image has its data located.
    for (uint64_t id : coded) {
        bool located = false;
        for (const Item& item : items)
            located = located || (item.id == id && !item.extents.empty());
        if (!located)
            return false;
    }
    return true;
}

bool Intact(const QString& path)
{
    QFile file(path);
    // A photo larger than any camera writes is not read whole for this.
    constexpr qint64 kLargest = qint64(512) << 20;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargest)
        return false;
    return Intact(file.readAll());
}

} // namespace HeicIntegrity
