/*
 * Builds a HEIC grid photo in memory, box by box, and reports where its parts landed. Write first
 * packs the units and picks out the tiles, then makes the item boxes, and last joins them in one
 * of two orders. Item locations are absolute file offsets, so the size of everything ahead of the
 * media must be known before "iloc" is written.
 */
#include "tests/photorepair/heic/HeicWriter.h"

namespace HeicWriter {

QByteArray U16(unsigned v)
{
    QByteArray b;
    b.append(char(v >> 8)).append(char(v));
    return b;
}

QByteArray U32(quint32 v)
{
    return U16(v >> 16) + U16(v & 0xFFFF);
}

namespace {

QByteArray Box(const char* type, const QByteArray& payload)
{
    return U32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

QByteArray FullBox(const char* type, unsigned version, unsigned flags, const QByteArray& payload)
{
    // Version fills the top byte and flags the lower 24 bits: version 2 with flag 1 is 02 00 00
    // 01. The header is thus 12 bytes, the 12 in Write's position sums.
    return Box(type, U32((version << 24) | flags) + payload);
}

QByteArray Infe(unsigned id, const char* type, bool hidden)
{
    return FullBox("infe", 2, hidden ? 1 : 0, U16(id) + U16(0) + QByteArray(type, 4) + QByteArray(1, '\0'));
}

bool IsTile(const QByteArray& unit)
{
    if (unit.size() < 4)
        return false;
    const QByteArray head = unit.left(4);
    return head == Pattern(0x28, 1, 0xAF, 0x84) || head == Pattern(0x28, 1, 0xAF, 0x80)
           || head == Pattern(0x28, 1, 0xAE, 0xE0) || head == Pattern(0x26, 1, 0xAF, 0xB0)
           || head == Pattern(0x26, 1, 0xAF, 0xE0);
}

QByteArray Ispe(unsigned w, unsigned h)
{
    return FullBox("ispe", 0, 0, U32(w) + U32(h));
}

QByteArray ItemEntry(unsigned id, unsigned method, quint32 offset, quint32 length)
{
    // Sixteen bytes: ID, construction method (0 a file offset, 1 an offset into "idat"), data
    // reference, extent count, then the extent. Write's position sums count 16 per item and must
    // follow a change here.
    return U16(id) + U16(method) + U16(0) + U16(1) + U32(offset) + U32(length);
}

} // namespace

QByteArray Pattern(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    const char bytes[4] = {char(a), char(b), char(c), char(d)};
    return QByteArray(bytes, 4);
}

QByteArray FakeTile(const QByteArray& pattern, int size, char fill)
{
    return pattern + QByteArray(size - 4, fill);
}

QByteArray Write(const Photo& photo, Layout* layout)
{
    Layout local;
    Layout& out = layout ? *layout : local;
    // Clears a reused layout, or tileSizes would grow with each call.
    out = Layout();

    QList<int> tileUnits;
    QByteArray tileData;
    QList<int> unitOffsets; // within tileData
    for (int i = 0; i < photo.units.size(); ++i) {
        // Offsets point at the length prefix, which belongs to the item's data: after a first unit
        // of 100 bytes the second starts at 104.
        unitOffsets.append(tileData.size());
        tileData += U32(quint32(photo.units[i].size())) + photo.units[i];
        if (IsTile(photo.units[i])) {
            tileUnits.append(i);
            out.tileSizes.append(quint32(photo.units[i].size() + 4));
        }
    }
    const unsigned tiles = unsigned(tileUnits.size());
    const unsigned grid = photo.gridId;
    const unsigned inGrid = photo.gridTiles ? photo.gridTiles : tiles;
    // Tiles past the grid are numbered after it: with 5 tiles, 4 of them in the grid, and gridId
    // 50, the fifth gets 51.
    const auto idOf = [&](unsigned k) { return k > inGrid ? grid + k - inGrid : k; };

    // Items: 1..tiles the hidden tiles, the grid (the primary item), and
    // padding entries that repeat item 1 up to the entry count.
    QByteArray entries;
    for (unsigned k = 1; k <= tiles; ++k)
        entries += Infe(idOf(k), "hvc1", true);
    entries += Infe(grid, "grid", false);
    // An entryCount below tiles + 1 adds no padding, and the real count is written.
    unsigned count = tiles + 1;
    for (; count < photo.entryCount; ++count)
        entries += Infe(1, "hvc1", true);
    out.iinf = FullBox("iinf", 0, 0, U16(count) + entries);

    QByteArray dimgGrid = U16(grid) + U16(inGrid);
    for (unsigned k = 1; k <= inGrid; ++k)
        dimgGrid += U16(k);
    out.iref = FullBox("iref", 0, 0, Box("dimg", dimgGrid));

    const unsigned width = photo.columns * photo.tileWidth, height = photo.rows * photo.tileHeight;
    const QByteArray ipco = Box("ipco", Box("hvcC", photo.hvcC) + Ispe(photo.tileWidth, photo.tileHeight)
                                            + Ispe(width, height));
    // Property 1 hvcC, 2 tile ispe, 3 picture ispe; essential bit on hvcC.
    QByteArray associations;
    unsigned associated = 0;
    // The top bit of an association byte is the essential flag and the rest the property index, so
    // 0x81 is property 1. The byte before them is their count.
    for (unsigned k = 1; k <= tiles; ++k, ++associated)
        associations += U16(idOf(k)) + QByteArray(1, 2) + QByteArray(1, char(0x81)) + QByteArray(1, 2);
    associations += U16(grid) + QByteArray(1, 1) + QByteArray(1, 3);
    ++associated;
    out.iprp = Box("iprp", ipco + FullBox("ipma", 0, 0, U32(associated) + associations));
    // Grid description, whose 8 bytes are the length "iloc" gives for the grid. Rows and columns
    // are stored less one, and flags 0 mean 16-bit picture sizes: 8 columns of 64 become 7 and
    // 512.
    out.idat = Box("idat", QByteArray(1, 0) + QByteArray(1, 0) + QByteArray(1, char(photo.rows - 1))
                               + QByteArray(1, char(photo.columns - 1)) + U16(width) + U16(height));

    const QByteArray hdlr = FullBox("hdlr", 0, 0, U32(0) + "pict" + QByteArray(12, '\0') + QByteArray(2, '\0'));
    const QByteArray pitm = FullBox("pitm", 0, 0, U16(grid));
    const QByteArray ftyp = Box("ftyp", QByteArray("heic") + U32(0) + "mif1heic");

    // Every item located: the tiles in the "mdat" whose data starts at
    // `mdatData`, the grid in "idat".
    const auto compactIloc = [&](int mdatData) {
        QByteArray body = U32(0x01000000) + QByteArray(1, 0x44) + QByteArray(1, 0) + U16(tiles + 1);
        for (unsigned k = 1; k <= tiles; ++k)
            body += ItemEntry(idOf(k), 0, quint32(mdatData + unitOffsets[tileUnits[int(k) - 1]]),
                              out.tileSizes[int(k) - 1]);
        return Box("iloc", body + ItemEntry(grid, 1, 0, 8));
    };

    QByteArray file = ftyp;
    out.ftypType = 4;
    if (photo.order == Order::Iphone) {
        const QByteArray dinf = Box("dinf", FullBox("dref", 0, 0, U32(1) + FullBox("url ", 0, 1, {})));
        const QByteArray items = hdlr + dinf + pitm + out.iinf + out.iref + out.iprp + out.idat;
        const int metaStart = file.size();
        const int ilocStart = metaStart + 12 + items.size();
        QByteArray iloc;
        if (photo.storedLayout) {
            // Room for a 16-byte head and entryCount items. Two tiles of 100 bytes with their
            // prefixes need 68 + 200 = 268, so entryCount must be at least 16, which gives 272 and
            // 4 bytes of padding.
            const quint32 ilocSize = 16 * (photo.entryCount + 1);
            const int headerEnd = ilocStart + 16 + 16 * int(tiles) + 16 + 4;
            QByteArray body = U32(0x01000000) + QByteArray(1, 0x44) + QByteArray(1, 0) + U16(tiles + 1);
            quint32 offset = quint32(headerEnd);
            for (unsigned k = 1; k <= tiles; ++k) {
                body += ItemEntry(k, 0, offset, out.tileSizes[int(k) - 1]);
                offset += out.tileSizes[int(k) - 1];
            }
            body += ItemEntry(grid, 1, 0, 8) + U32(1) + tileData;
            if (quint32(body.size() + 8) > ilocSize)
                return {}; // the tiles do not fit behind the items
            body += QByteArray(int(ilocSize) - 8 - body.size(), '\0');
            iloc = U32(ilocSize) + "iloc" + body;
            out.firstTile = headerEnd;
        } else {
            // Skips the "iloc" head, 16 bytes per item and the "mdat" header, which holds only
            // while "iloc" ends "meta" and "mdat" follows directly.
            const int mdatData = ilocStart + 16 + 16 * int(tiles + 1) + 8;
            iloc = compactIloc(mdatData);
            out.firstTile = mdatData;
        }
        const QByteArray meta = FullBox("meta", 0, 0, items + iloc);
        out.metaSize = quint32(meta.size());
        out.metaType = metaStart + 4;
        out.pitmType = metaStart + 12 + hdlr.size() + dinf.size() + 4;
        out.ilocType = ilocStart + 4;
        file += meta;
        if (!photo.storedLayout)
            file += Box("mdat", tileData);
    } else {
        // The media comes before "meta" here, so its offset does not depend on the size of the
        // item boxes.
        const int mdatData = file.size() + 8;
        file += Box("mdat", tileData);
        out.firstTile = mdatData;
        const QByteArray iloc = compactIloc(mdatData);
        const QByteArray tail = photo.idatBeforeIref ? out.idat + out.iref : out.iref + out.idat;
        const int metaStart = file.size();
        const QByteArray meta = FullBox("meta", 0, 0, hdlr + out.iinf + pitm + out.iprp + iloc + tail);
        out.metaSize = quint32(meta.size());
        out.metaType = metaStart + 4;
        // These sums repeat the order in which "meta" was joined; a box moved there must move here
        // too.
        out.pitmType = metaStart + 12 + hdlr.size() + out.iinf.size() + 4;
        out.ilocType = metaStart + 12 + hdlr.size() + out.iinf.size() + pitm.size() + out.iprp.size() + 4;
        file += meta;
    }
    return file;
}

} // namespace HeicWriter
