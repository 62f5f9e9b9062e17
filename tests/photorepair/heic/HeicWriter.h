#pragma once

#include <QByteArray>
#include <QList>

// Test-side HEIC writer, from the public ISO base-media and HEIF box layouts:
// a grid photo whose primary item is the grid, whose tiles are hidden "hvc1"
// items with length-prefixed NAL units, in the two box orders the repair
// knows.
namespace HeicWriter {

enum class Order { Iphone, Android };

struct Photo
{
    Order order = Order::Iphone;
    // NAL units as stored (without length prefix). Units that open with a
    // slice-header pattern become the tile items 1, 2, ...; other units sit
    // between them unreferenced.
    QList<QByteArray> units;
    unsigned entryCount = 0;    // "iinf" entry count N (padding entries repeat item 1)
    unsigned gridId = 0;        // item ID of the grid
    unsigned columns = 1, rows = 1, tileWidth = 64, tileHeight = 64;
    QByteArray hvcC;            // payload of the "hvcC" property
    bool idatBeforeIref = false; // Android order: "idat" ahead of "iref"
    // Tiles in the grid, the first ones; 0: all. The tile units after them
    // (a thumbnail, as Android cameras store one) are hidden items of their
    // own numbered from gridId + 1.
    unsigned gridTiles = 0;
    // iPhone order only: the layout the repair's stored rows rebuild byte for
    // byte ("ftyp" of 24 bytes, "iloc" sized for N entries holding the tile
    // items, the grid item and the mark 00 00 00 01, then the tiles inside
    // it), instead of a compact "iloc" and an "mdat" behind "meta".
    bool storedLayout = false;
};

// Where the writer put things, for damaging and for expected bytes.
struct Layout
{
    QByteArray iinf, iref, iprp, idat; // the item boxes, whole
    quint32 metaSize = 0;
    int ftypType = 0;   // position of the "ftyp" type
    int metaType = 0;
    int ilocType = 0;
    int pitmType = 0;
    int firstTile = 0;  // length prefix of the first unit
    QList<quint32> tileSizes; // length prefix + unit, of the tile units
};

QByteArray Write(const Photo& photo, Layout* layout = nullptr);

// A fake tile unit: the pattern and `size` - 4 filler bytes.
QByteArray FakeTile(const QByteArray& pattern, int size, char fill);

// Big-endian numbers as the boxes store them.
QByteArray U16(unsigned v);
QByteArray U32(quint32 v);

// 28 01 AF 80 and its kin as byte strings.
QByteArray Pattern(unsigned char a, unsigned char b, unsigned char c, unsigned char d);

} // namespace HeicWriter
