#include "photorepair/heic/HeicHeader.h"

#include "photorepair/raw/RawSource.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace HeicHeader {

namespace {

using HeicBoxOrder::Order;
using namespace HeicLayout;

// Tile items: the category's tile count, the counted tiles, or N - 3.
enum class Tiles { Fixed, Counted, NMinus3 };

struct Row
{
    uint16_t gridItem = 0;   // the grid item's ID, the primary item
    uint32_t tileItems = 0;
};

struct StoredRow
{
    Order order;
    Category category;
    std::initializer_list<unsigned> accepted; // "iinf" entry counts N
    unsigned gridItem;                        // grid item ID; 0: N - 2
    Tiles tiles;
    unsigned fixedTiles;
};

const StoredRow Rows[] = {
    {Order::Iphone, standard_selfie, {9}, 7, Tiles::Counted, 0},
    {Order::Iphone, standard_selfie, {38, 39, 40}, 36, Tiles::Counted, 0},
    {Order::Iphone, standard, {51, 52, 53, 54, 55}, 49, Tiles::Fixed, 48},
    {Order::Iphone, square_Iphone_OR_selfieThreeRatioFour_Android, {39, 41}, 37, Tiles::Fixed, 36},
    {Order::Iphone, square_selfieIphone_OR_FullPhotoAndroid, {28, 30}, 26, Tiles::Fixed, 25},
    {Order::Iphone, nine_ratio_Sixteen, {43, 45}, 41, Tiles::Fixed, 40},
    {Order::Iphone, selfie_nine_ratio_Sixteen, {31, 33}, 29, Tiles::Fixed, 28},
    {Order::Android, Three_RatioFour, {51, 73}, 0, Tiles::NMinus3, 0},
    {Order::Android, one_Ratio_one, {39, 52}, 0, Tiles::NMinus3, 0},
    {Order::Android, selfie_Three_Ratio_Four, {33, 38}, 0, Tiles::NMinus3, 0},
    {Order::Android, selfie_one_ratio_one, {28}, 0, Tiles::NMinus3, 0},
    {Order::Android, selfie_Nine_ratio_Sixteen, {31}, 0, Tiles::NMinus3, 0},
    {Order::Android, Nine_Ratio_Sixteen, {43, 63}, 0, Tiles::NMinus3, 0},
    {Order::Android, FullPhoto, {27, 35, 53}, 0, Tiles::NMinus3, 0},
    {Order::Android, FullPhoto_selfie, {24}, 0, Tiles::NMinus3, 0},
    {Order::Android, High_MP_Camera, {269, 435}, 0, Tiles::NMinus3, 0},
};

const unsigned char Ftyp[24] = {0, 0, 0, 0x18, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                                0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
// "meta" header, "hdlr" for "pict"
const unsigned char MetaStart[42] = {
    'm', 'e', 't', 'a', 0, 0, 0, 0,
    0, 0, 0, 0x22, 'h', 'd', 'l', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 'p', 'i', 'c', 't',
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// "dinf" holding a "dref" with one self-contained "url "
const unsigned char Dinf[36] = {0, 0, 0, 0x24, 'd', 'i', 'n', 'f', 0, 0, 0, 0x1C, 'd', 'r',
                                'e', 'f', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0x0C, 'u', 'r',
                                'l', ' ', 0, 0, 0, 1};
// "pitm" up to its item ID, which names the grid: a primary item must be one
// that "iloc" locates, or readers refuse the photo.
const unsigned char PitmHead[12] = {0, 0, 0, 0x0E, 'p', 'i', 't', 'm', 0, 0, 0, 0};
// The size field of the "mdat" head: a 64-bit size follows the type.
const unsigned char EndMark[4] = {0, 0, 0, 1};

void Put16(QByteArray& out, unsigned value)
{
    out.append(char(value >> 8)).append(char(value));
}

void Put32(QByteArray& out, uint32_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

void Set32(QByteArray& out, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char(value >> (24 - 8 * i));
}

uint32_t Get32(const QByteArray& bytes, int at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

void PutBytes(QByteArray& out, const unsigned char* bytes, int count)
{
    out.append(reinterpret_cast<const char*>(bytes), count);
}

// The first position from `from` where the four letters stand; the search
// does not walk the box tree. False at the end of the file or on a stop.
bool Find(RawSource& source, uint64_t from, const char* type, uint64_t& at,
          const std::atomic<unsigned char>& stop)
{
    for (uint64_t p = from; p + 4 <= source.Size(); ++p) {
        if (stop)
            return false;
        if (source.Equals(p, type, 4)) {
            at = p;
            return true;
        }
    }
    return false;
}

// The row of the first category flag that has one in this order, if its N
// is among the accepted counts.
bool PickRow(const HeicState& tiles, Order order, unsigned n, Row& row)
{
    for (const StoredRow& stored : Rows) {
        if (stored.order != order || !tiles.m_HeicLayoutFlags[stored.category])
            continue;
        if (std::find(stored.accepted.begin(), stored.accepted.end(), n) == stored.accepted.end())
            continue;
        row.gridItem = uint16_t(stored.gridItem ? stored.gridItem : n - 2);
        switch (stored.tiles) {
        case Tiles::Fixed: row.tileItems = stored.fixedTiles; break;
        case Tiles::Counted: row.tileItems = tiles.tileCount; break;
        case Tiles::NMinus3: row.tileItems = n - 3; break;
        }
        return true;
    }
    return false;
}

bool HasRowFor(const HeicState& tiles, Order order)
{
    for (const StoredRow& stored : Rows)
        if (stored.order == order && tiles.m_HeicLayoutFlags[stored.category])
            return true;
    return false;
}

// The "iinf" box with the entries of the items that the new "iloc" locates
// (the tile items 1 to `tileItems` and the grid) and no others: an item
// without data, such as the thumbnail or the Exif block, makes readers
// refuse the whole photo. The entry count and the box size are those of the
// entries kept. A box whose entries cannot be walked is kept as it is.
QByteArray LocatedEntriesOnly(const QByteArray& iinf, uint32_t tileItems, uint16_t grid)
{
    if (iinf.size() < 14)
        return iinf;
    const int countBytes = iinf[8] == 0 ? 2 : 4;
    int at = 12 + countBytes;
    if (at > iinf.size())
        return iinf;
    QByteArray kept;
    uint32_t count = 0;
    while (at < iinf.size()) {
        if (at + 8 > iinf.size())
            return iinf;
        const uint32_t size = Get32(iinf, at);
        if (size < 8 || size > uint32_t(iinf.size() - at))
            return iinf;
        if (iinf.mid(at + 4, 4) != "infe" || size < 14)
            return iinf;
        const uint32_t id = iinf[at + 8] >= 3 ? (size >= 16 ? Get32(iinf, at + 12) : 0)
                                              : (Get32(iinf, at + 10) & 0xFFFF);
        if ((id >= 1 && id <= tileItems) || id == grid) {
            kept.append(iinf.mid(at, int(size)));
            ++count;
        }
        at += int(size);
    }
    QByteArray out = iinf.left(12);
    if (countBytes == 2)
        Put16(out, count);
    else
        Put32(out, count);
    out.append(kept);
    Set32(out, 0, uint32_t(out.size()));
    return out;
}

} // namespace

QByteArray Build(RawSource& boxes, const HeicState& tiles, Order order,
                 const std::atomic<unsigned char>& stop, uint32_t& items, uint32_t& itemCount)
{
    const uint64_t size = boxes.Size();
    if (order == Order::None || size == 0 || stop || !HasRowFor(tiles, order))
        return {};

    // Where "meta" stands (the last one before "iinf") and N.
    uint64_t meta = 0;
    bool haveN = false;
    unsigned n = 0;
    for (uint64_t p = 0; p + 4 <= size; ++p) {
        if (stop)
            return {};
        if (p >= 4 && boxes.Equals(p, "meta", 4) && p + 8 < size) {
            meta = p;
        } else if (boxes.Equals(p, "iinf", 4)) {
            haveN = p + 10 <= size;
            if (haveN) {
                unsigned char count[2];
                boxes.Read(p + 8, count, 2);
                n = (unsigned(count[0]) << 8) | count[1];
            }
            break;
        }
    }
    Row row;
    if (!haveN || !PickRow(tiles, order, n, row))
        return {};

    QByteArray out;
    PutBytes(out, Ftyp, sizeof Ftyp);
    // Every size field is measured from the bytes that went in: the old
    // "meta" size and an "iloc" sized for N entries describe another header,
    // and readers refuse a box that does not end where its size says.
    const int metaAt = out.size();
    Put32(out, 0);
    PutBytes(out, MetaStart, sizeof MetaStart);
    if (order == Order::Iphone)
        PutBytes(out, Dinf, sizeof Dinf);
    PutBytes(out, PitmHead, sizeof PitmHead);
    Put16(out, row.gridItem);

    // The item boxes, whole; one that is missing or does not lie wholly in
    // the file is left out.
    const uint64_t from = order == Order::Iphone ? 0 : meta;
    for (const char* type : {"iinf", "iref", "iprp", "idat"}) {
        uint64_t at = 0;
        if (!Find(boxes, from, type, at, stop)) {
            if (stop)
                return {};
            continue;
        }
        if (at < 4)
            continue;
        const uint32_t boxSize = boxes.U32Big(at - 4);
        if (boxSize < 8 || boxSize >= size || at - 4 + boxSize > size)
            continue;
        QByteArray box(int(boxSize), '\0');
        if (!boxes.Read(at - 4, reinterpret_cast<unsigned char*>(box.data()), boxSize))
            continue;
        out.append(std::strcmp(type, "iinf") == 0 ? LocatedEntriesOnly(box, row.tileItems, row.gridItem) : box);
    }

    // "iloc": version 1, 4-byte offsets and lengths, one entry per tile item
    // and the grid. The item count is that of the entries written: a selfie
    // row whose N belongs to the other tile count would otherwise send
    // readers through the tile data for items that are not there.
    const int ilocAt = out.size();
    Put32(out, 0);
    out.append("iloc", 4);
    Put32(out, 0x01000000);
    out.append(char(0x44)).append(char(0));
    Put16(out, row.tileItems + 1);

    // Tile offsets are first written from the start of the tile data and
    // moved by the header's length once it is complete; the tile copy sets
    // them again from the tiles it appends.
    const int firstItem = out.size();
    uint32_t offset = 0;
    for (uint32_t k = 1; k <= row.tileItems; ++k) {
        if (stop)
            return {};
        const uint32_t length = k - 1 < uint32_t(HeicState::TileSizeEntries)
                                    ? tiles.m_nTileSize[k - 1] : 0;
        Put16(out, k);
        Put16(out, 0); // construction method 0: the data lies in the file
        Put16(out, 0);
        Put16(out, 1);
        Put32(out, offset);
        Put32(out, length);
        offset += length;
    }
    // The grid item: 8 bytes in "idat".
    Put16(out, row.gridItem);
    Put16(out, 1);
    Put16(out, 0);
    Put16(out, 1);
    Put32(out, 0);
    Put32(out, 8);
    Set32(out, ilocAt, uint32_t(out.size() - ilocAt));
    Set32(out, metaAt, uint32_t(out.size() - metaAt));

    // The tiles go into an "mdat" box. Its head opens with 00 00 00 01, a
    // 64-bit size following, which the tile copy fills in once it knows how
    // much it wrote; until then the box holds nothing.
    PutBytes(out, EndMark, sizeof EndMark);
    out.append("mdat", 4);
    Put32(out, 0);
    Put32(out, MdatHeadSize);

    const uint32_t tileData = uint32_t(out.size());
    for (uint32_t k = 0; k < row.tileItems; ++k) {
        const int field = firstItem + int(16 * k) + 8;
        Set32(out, field, tileData + Get32(out, field));
    }
    items = uint32_t(firstItem);
    itemCount = row.tileItems;
    return out;
}

} // namespace HeicHeader
