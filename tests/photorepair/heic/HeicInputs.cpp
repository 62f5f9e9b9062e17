/*
 * Produces the bytes the HEIC tests feed in and compare against. Fixture files come from a shell
 * script that runs on the first request, and real tiles and their hvcC are then cut out of those
 * files by box search. ExpectedRebuild assembles a complete expected file from the writer's
 * layouts and a stored row, measuring all sizes before it writes an offset. Thin helpers at the
 * end read and write files and run heif-info.
 */
#include "tests/photorepair/heic/HeicInputs.h"

#include "platform/tools/ToolRunner.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using HeicWriter::U16;
using HeicWriter::U32;

// Payload of the first box of the type, searched by its letters.
QByteArray Payload(const QByteArray& file, const char* type)
{
    const int at = file.indexOf(QByteArray(type, 4));
    // Covers both letters not found (-1) and a match too near the start to have a size field
    // before it.
    if (at < 4)
        return {};
    const quint32 size = (quint32(quint8(file[at - 4])) << 24) | (quint32(quint8(file[at - 3])) << 16)
                         | (quint32(quint8(file[at - 2])) << 8) | quint8(file[at - 1]);
    // The size counts its own 4 bytes and the 4 type letters, hence the 8 taken off.
    return file.mid(at + 4, int(size) - 8);
}

quint32 Be(const QByteArray& bytes, int at, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The writer's "iinf" (version 0, "infe" version 2 entries) with the entries
// of the tile items up to `tileItems` and of the grid alone.
QByteArray LocatedEntries(const QByteArray& iinf, unsigned tileItems, unsigned grid)
{
    QByteArray entries;
    unsigned count = 0;
    // Entries start at 14, behind size, type, version with flags and a 2-byte count; inside an
    // entry the item id sits at 12.
    for (int at = 14; at + 14 <= iinf.size(); at += int(Be(iinf, at, 4))) {
        const unsigned id = Be(iinf, at + 12, 2);
        if ((id >= 1 && id <= tileItems) || id == grid) {
            entries += iinf.mid(at, int(Be(iinf, at, 4)));
            ++count;
        }
    }
    // Size and count are written anew, since dropped entries make both smaller than in the source
    // box.
    return U32(quint32(14 + entries.size())) + "iinf" + U32(0) + U16(count) + entries;
}

QByteArray TileFile(int n)
{
    return ReadAll(HeicFixture(QString("tile-%1.heic").arg(n)));
}

} // namespace

QString HeicFixture(const QString& name)
{
    // The static runs the script once per process; a failing script is reported only in the test
    // that asked first, and later calls still get the folder.
    static const QString folder = [] {
        const QString dir = QString(SUITE_FIXTURE_DIR) + "/heic";
        const ToolOutput made = ToolRunner::Run(
            "bash", {QString(SUITE_SOURCE_DIR) + "/tests/fixtures/make-heic.sh", dir});
        EXPECT_EQ(made.exitCode, 0) << made.text.constData();
        return dir;
    }();
    return folder + "/" + name;
}

QByteArray RealHvcC()
{
    return Payload(TileFile(0), "hvcC");
}

QList<QByteArray> RealTiles(int count)
{
    QList<QByteArray> units;
    for (int i = 0; i < count; ++i)
        units.append(Payload(TileFile(i % 8), "mdat").mid(4)); // one unit per file
    // The first 4 payload bytes are the unit's length field, which callers add again when they
    // write it.
    return units;
}

QList<QByteArray> FakeTiles(int count)
{
    QList<QByteArray> units;
    // The length argument runs 12, 19, 26, 33, 40, 47, 14 and repeats after 40 tiles, so
    // neighbours differ and a shifted offset shows up.
    for (int i = 0; i < count; ++i)
        units.append(HeicWriter::FakeTile(HeicWriter::Pattern(0x28, 1, 0xAF, 0x80), 12 + (i * 7) % 40,
                                          char(0x11 + i % 100)));
    return units;
}

QByteArray ExpectedRebuild(const HeicWriter::Layout& boxes, const HeicWriter::Layout& tiles,
                           const QByteArray& damaged, HeicWriter::Order order, const StoredRow& row,
                           const QList<QByteArray>& tilesCopied)
{
    const bool iphone = order == HeicWriter::Order::Iphone;
    QByteArray items = U32(34) + "hdlr" + U32(0) + U32(0) + "pict" + QByteArray(14, '\0');
    if (iphone)
        items += U32(36) + "dinf" + U32(28) + "dref" + U32(0) + U32(1) + U32(12) + "url " + U32(1);
    items += U32(14) + "pitm" + U32(0) + U16(row.gridItem);
    // A box left empty in the layout simply drops out here, and the measured "meta" size shrinks
    // with it.
    items += LocatedEntries(boxes.iinf, row.tileItems, row.gridItem) + boxes.iref + boxes.iprp + boxes.idat;
    // A 16-byte head plus 16 bytes per item, the grid included: 48 tiles give 16 + 16 * 49 = 800,
    // or 0x320.
    const quint32 ilocSize = 16 + 16 * (row.tileItems + 1);
    const quint32 metaSize = 12 + quint32(items.size()) + ilocSize;
    // ftyp, meta, the "mdat" head; the tiles follow.
    const quint32 headerSize = 24 + metaSize + 16;

    QByteArray data;
    if (iphone) {
        // Runs to the end of the file, so units between the tiles are kept too.
        data = damaged.mid(tiles.firstTile);
    } else {
        for (const QByteArray& unit : tilesCopied)
            data += U32(quint32(unit.size())) + unit;
    }

    QByteArray out = U32(24) + "ftyp" + "heic" + U32(0) + "mif1" + "heic";
    out += U32(metaSize) + "meta" + U32(0) + items;
    // Version 1 with 4-byte offsets and lengths and no base offset, which is what makes each entry
    // 16 bytes.
    out += U32(ilocSize) + "iloc" + U32(0x01000000) + char(0x44) + char(0) + U16(row.tileItems + 1);
    // Items point at the tiles as they were appended (here every unit of an
    // iPhone-order photo is a tile); items past them keep what the census
    // foresaw, counted on from the header.
    QList<quint32> appended;
    if (iphone) {
        appended = tiles.tileSizes;
    } else {
        for (const QByteArray& unit : tilesCopied)
            appended.append(quint32(unit.size() + 4));
    }
    quint32 offset = headerSize;
    quint32 foreseen = headerSize;
    for (unsigned k = 1; k <= row.tileItems; ++k) {
        const quint32 census = int(k) <= tiles.tileSizes.size() ? tiles.tileSizes[int(k) - 1] : 0;
        out += U16(k) + U16(0) + U16(0) + U16(1);
        if (int(k) <= appended.size()) {
            out += U32(offset) + U32(appended[int(k) - 1]);
            offset += appended[int(k) - 1];
        } else {
            // With 8 units copied and 21 tile items, item 9 starts at the header plus the first
            // eight census sizes; an item beyond the census gets length 0.
            out += U32(foreseen) + U32(census);
        }
        foreseen += census;
    }
    // Construction method 1 makes the offset count from the "idat" payload, where the grid takes 8
    // bytes.
    out += U16(row.gridItem) + U16(1) + U16(0) + U16(1) + U32(0) + U32(8);
    // A size of 1 means that the real one follows the type in 8 bytes, so the head is 16 long.
    out += U32(1) + "mdat" + U32(0) + U32(quint32(16 + data.size()));
    return out + data;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces existing content but does not create a missing folder.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString HeifInfo(const QString& path, int* exitCode)
{
    const ToolOutput out = ToolRunner::Run("heif-info", {path});
    // A tool that did not start gives -1, so it can't pass for exit code 0.
    if (exitCode)
        *exitCode = out.started ? out.exitCode : -1;
    return QString::fromUtf8(out.text);
}
