// The tables of the encoders here (cjpeg, ImageMagick, ffmpeg's MJPEG,
// Ghostscript's DCT): the rules give what they write, the stores hold them,
// a damaged one comes back as its encoder wrote it, and one the store has no
// room for is told damaged, never sound.

#include "tests/photorepair/engine/RepairFixture.h"

#include "photorepair/engine/HuffmanStore.h"
#include "photorepair/engine/QuantStore.h"
#include "photorepair/engine/QuantTables.h"
#include "photorepair/engine/TableDamage.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// The quantisation tables of a photo's header: identifier and 64 values.
std::vector<std::pair<int, QByteArray>> QuantisationTables(const QByteArray& bytes)
{
    std::vector<std::pair<int, QByteArray>> tables;
    for (const QByteArray& dqt : HeaderSegmentsOf(bytes, 0xFFDB)) {
        for (int p = 4; p + 65 <= dqt.size(); p += 65)
            tables.emplace_back(dqt[p] & 0x0F, dqt.mid(p + 1, 64));
    }
    return tables;
}

// Whether the store holds a table at the place of its kind in the group of
// the photo's first value, where the one-table search compares it.
bool StoreHolds(const QByteArray& table, int place, int firstValue)
{
    const QuantGroup* group = QuantStore::Group(firstValue);
    if (!group)
        return false;
    for (const auto* list : {&group->two, &group->three}) {
        for (const auto& entry : *list) {
            if (!entry.empty() && QByteArray(reinterpret_cast<const char*>(entry.data()) + 5 + 65 * place, 64) == table)
                return true;
        }
    }
    return false;
}

// The photo with its quantisation tables in one segment, as cameras write
// them, in place of the segment a table that cjpeg writes.
QByteArray TablesInOneSegment(const QByteArray& bytes)
{
    QByteArray tables;
    int first = -1;
    int end = 0;
    for (const Segment& s : HeaderSegments(bytes)) {
        if (s.marker != 0xFFDB)
            continue;
        if (first < 0)
            first = s.offset;
        else if (s.offset != end)
            return {};
        tables += bytes.mid(s.offset + 4, s.length - 2);
        end = s.offset + 2 + s.length;
    }
    const int length = tables.size() + 2;
    const QByteArray segment = QByteArray("\xFF\xDB", 2) + char(length >> 8) + char(length & 0xFF) + tables;
    return bytes.left(first) + segment + bytes.mid(end);
}

struct EncoderCase
{
    const char* photo;
    QuantSource source;
    bool stored;    // the store has room for its tables
    // How it is damaged: its Huffman tables too where they are the standard
    // ones, which the store holds.
    QByteArray (*damage)(QByteArray);
};

const EncoderCase kEncoders[] = {
    {"grain24.jpg", {QuantRule::Quality, 24}, true, DamageTables},
    {"grain25.jpg", {QuantRule::Quality, 25}, true, DamageTables},
    {"grain55.jpg", {QuantRule::Quality, 55}, true, DamageTables},
    {"grain62.jpg", {QuantRule::Quality, 62}, true, DamageTables},
    {"grain83.jpg", {QuantRule::Quality, 83}, true, DamageTables},
    {"grain89.jpg", {QuantRule::Quality, 89}, true, DamageTables},
    {"grain97.jpg", {QuantRule::Quality, 97}, true, DamageTables},
    {"grain98.jpg", {QuantRule::Quality, 98}, true, DamageTables},
    {"grain99.jpg", {QuantRule::Quality, 99}, true, DamageTables},
    {"grain77.jpg", {QuantRule::Quality, 77}, true, DamageTables},
    {"grain79.jpg", {QuantRule::Quality, 79}, false, DamageTables},
    {"imgrain53.jpg", {QuantRule::Quality, 53}, false, DamageQuantisation},
    {"imgrain79.jpg", {QuantRule::Quality, 79}, false, DamageQuantisation},
    {"imtable.jpg", {QuantRule::Robidoux, 75}, true, DamageQuantisation},
    {"mjpeg3.jpg", {QuantRule::Mjpeg, 3}, true, DamageSymbolsAndQuantisation},
    {"gs015.jpg", {QuantRule::Scale, 15}, true, DamageTables},
};

} // namespace

TEST(EncoderTables, RulesGiveWhatTheEncodersWriteAndTheStoreHoldsThem)
{
    for (const EncoderCase& c : kEncoders) {
        SCOPED_TRACE(c.photo);
        const auto tables = QuantisationTables(ReadFile(JpegFixture(c.photo)));
        ASSERT_FALSE(tables.empty());
        for (const auto& [identifier, values] : tables) {
            EXPECT_EQ(values, Bytes(QuantTables::Table(c.source, identifier != 0))) << identifier;
            EXPECT_EQ(StoreHolds(values, identifier == 0 ? 0 : 1, uchar(tables[0].second[0])), c.stored)
                << identifier;
        }
    }
}

TEST(EncoderTables, StandardHuffmanSetsOfTheEncodersAreStored)
{
    // ffmpeg's MJPEG with its standard tables writes them in one segment,
    // DC before AC; Ghostscript like cjpeg, one segment each.
    const auto& sets = HuffmanStore::Sets();
    const auto dhtOf = [](const char* photo) { return HeaderSegmentsOf(ReadFile(JpegFixture(photo)), 0xFFC4); };
    EXPECT_EQ(dhtOf("mjpeg3.jpg"), std::vector<QByteArray>({Bytes(sets[5].bytes)}));
    EXPECT_EQ(dhtOf("gs015.jpg"), std::vector<QByteArray>({Bytes(sets[7].bytes), Bytes(sets[11].bytes),
                                                          Bytes(sets[8].bytes), Bytes(sets[12].bytes)}));
}

TEST(EncoderTables, DamagedTablesComeBackAsTheEncoderWroteThemOrAreToldDamaged)
{
    int repaired = 0;
    int mendable = 0;
    for (const EncoderCase& c : kEncoders) {
        SCOPED_TRACE(c.photo);
        const QString original = JpegFixture(c.photo);
        const QByteArray bytes = ReadFile(original);
        const QByteArray damaged = c.damage(bytes);
        TestTree tree;
        ASSERT_NE(DifferingPixels(tree.Write("damaged.jpg", damaged), original), 0);
        ASSERT_NE(DifferingPixels(tree.Write("quantisation.jpg", DamageQuantisation(bytes)), original), 0);
        ZuderazTalwickApp app;
        const QString out = RepairAs(app, tree, "IMG_0001.jpg", damaged);
        const QByteArray written = ReadFile(out);
        const TableDamage left = JpegTableDamage(written);
        if (c.stored) {
            ++mendable;
            const long long differing = DifferingPixels(out, original);
            repaired += differing == 0 ? 1 : 0;
            EXPECT_EQ(differing, 0);
            EXPECT_FALSE(left.Any());
        } else {
            // Kept as found, and said so.
            EXPECT_EQ(QuantisationTables(written), QuantisationTables(damaged));
            EXPECT_TRUE(left.quantisation);
            EXPECT_FALSE(left.huffman);
        }
    }
    std::printf("damaged tables repaired to the original: %d of %d the store holds\n", repaired, mendable);
}

TEST(EncoderTables, DamagedTablesInOneSegmentComeBackAsTheEncoderWroteThem)
{
    // The same photos with both tables in one 132-byte segment: every
    // quality the store holds is mended in this shape too.
    for (const EncoderCase& c : kEncoders) {
        if (!c.stored || c.source.rule != QuantRule::Quality)
            continue;
        SCOPED_TRACE(c.photo);
        TestTree tree;
        const QByteArray joined = TablesInOneSegment(ReadFile(JpegFixture(c.photo)));
        ASSERT_EQ(HeaderSegmentsOf(joined, 0xFFDB).size(), 1u);
        const QString original = tree.Write("original.jpg", joined);
        ASSERT_EQ(DifferingPixels(original, JpegFixture(c.photo)), 0);
        ZuderazTalwickApp app;
        const QString out = RepairAs(app, tree, "IMG_0001.jpg", DamageTables(joined));
        EXPECT_EQ(DifferingPixels(out, original), 0);
        EXPECT_FALSE(JpegTableDamage(ReadFile(out)).Any());
    }
}
