// The stored Huffman sets and quantisation families, checked against the
// tables that cjpeg writes.

#include "tests/photorepair/engine/RepairFixture.h"

#include "photorepair/engine/Hoffmann.h"
#include "photorepair/engine/HuffmanStore.h"
#include "photorepair/engine/QuantStore.h"
#include "photorepair/engine/QuantTables.h"
#include "photorepair/engine/Quantization.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstring>

namespace {

QByteArray Buffer(const unsigned char* data, int size)
{
    return QByteArray(reinterpret_cast<const char*>(data), size);
}

// Looks a segment up as the rebuild does, in a 1024-byte working copy.
int Choose(ZuderazTalwickApp& app, const QByteArray& segment)
{
    unsigned char work[1024] = {};
    std::memcpy(work, segment.constData(), size_t(segment.size()));
    const int length = (uchar(segment[2]) << 8) | uchar(segment[3]);
    Hoffmann().Hoffmann_table(app, work, length);
    return app.m_DhtSegmentLength;
}

} // namespace

TEST(HuffmanStore, HoldsTheStandardTablesThatCjpegWrites)
{
    const std::vector<QByteArray> dht = HeaderSegmentsOf(ReadFile(JpegFixture("q75.jpg")), 0xFFC4);
    ASSERT_EQ(dht.size(), 4u);
    const auto& sets = HuffmanStore::Sets();
    ASSERT_EQ(sets.size(), 141u);
    EXPECT_EQ(Bytes(sets[7].bytes), dht[0]);   // K.3 as DC 0
    EXPECT_EQ(Bytes(sets[11].bytes), dht[1]);  // K.5 as AC 0
    EXPECT_EQ(Bytes(sets[8].bytes), dht[2]);   // K.4 as DC 1
    EXPECT_EQ(Bytes(sets[12].bytes), dht[3]);  // K.6 as AC 1
    const QByteArray body = dht[0].mid(4) + dht[1].mid(4) + dht[2].mid(4) + dht[3].mid(4);
    EXPECT_EQ(Bytes(sets[0].bytes), QByteArray("\xFF\xC4\x01\xA2", 4) + body);
    for (const HuffmanSet& set : sets) {
        if (!set.bytes.empty()) {
            EXPECT_EQ(int(set.bytes.size()), set.length + 2) << set.number;
        }
    }
    EXPECT_EQ(sets[13].length, 152);
    EXPECT_EQ(sets[26].length, 25);
    EXPECT_EQ(sets[114].length, 105);
    EXPECT_EQ(sets[140].length, 295);
}

TEST(HuffmanChoice, DamagedSymbolsAreRecognisedByTheirLeadingBytes)
{
    const std::vector<QByteArray> dht = HeaderSegmentsOf(ReadFile(JpegFixture("q75.jpg")), 0xFFC4);
    ZuderazTalwickApp app;
    app.m_DhtCount = 4;
    for (const QByteArray& segment : dht) {
        QByteArray damaged = segment;
        for (int i = 24; i < damaged.size(); i += 2)
            damaged[i] = char(0xEE);
        EXPECT_EQ(Choose(app, damaged), segment.size());
        EXPECT_EQ(Buffer(app.m_DhtSegment, segment.size()), segment);
    }
    // A changed count is not recognised, and the earlier choice is cleared.
    QByteArray other = dht[0];
    other[6] = char(2);
    EXPECT_EQ(Choose(app, other), 0);
    EXPECT_EQ(Choose(app, QByteArray("\xFF\xC4\x00\x64", 4) + QByteArray(98, '\x01')), 0);
}

TEST(HuffmanChoice, SingleSegmentModeComparesTheFurtherTableHeaders)
{
    const QByteArray set1 = Bytes(HuffmanStore::Sets()[0].bytes);
    ZuderazTalwickApp app;
    app.m_DhtCount = 1;
    // Headers of tables 2 to 4 as the rebuild locates them.
    const int offsets[3] = {4 + 29, 4 + 29 + 179, 4 + 29 + 179 + 29};
    app.m_DhtTableOffsets[0] = offsets[0];
    app.m_DhtTableOffsets[1] = offsets[1];
    app.m_DhtTableEnd = offsets[2];
    std::memcpy(app.m_DhtCounts1, set1.constData() + offsets[0], 17);
    std::memcpy(app.m_DhtCounts2, set1.constData() + offsets[1], 17);
    std::memcpy(app.m_DhtCounts3, set1.constData() + offsets[2], 17);
    EXPECT_EQ(Choose(app, set1), 420);
    app.m_DhtCounts3[5] ^= 1;
    EXPECT_EQ(Choose(app, set1), 0);
    app.m_DhtCount = 2;
    EXPECT_EQ(Choose(app, set1), 420);
}

TEST(QuantStore, QualityScaledEntriesMatchCjpeg)
{
    for (int q : {50, 75, 90}) {
        const std::vector<QByteArray> dqt =
            HeaderSegmentsOf(ReadFile(JpegFixture(QString("q%1.jpg").arg(q))), 0xFFDB);
        ASSERT_EQ(dqt.size(), 2u);
        EXPECT_EQ(Bytes(QuantTables::Table({QuantRule::Quality, q}, false)), dqt[0].mid(5)) << q;
        EXPECT_EQ(Bytes(QuantTables::Table({QuantRule::Quality, q}, true)), dqt[1].mid(5)) << q;
    }
    int two = 0, three = 0;
    for (const QuantGroup& g : QuantStore::Groups()) {
        two += int(g.two.size());
        three += int(g.three.size());
    }
    EXPECT_EQ(QuantStore::Groups().size(), 24u);
    EXPECT_EQ(two, 228);
    EXPECT_EQ(three, 43);
}

namespace {

void SetSlot(ZuderazTalwickApp& app, int slot, const std::vector<uint8_t>& table)
{
    std::memcpy(app.QuantSlot(slot), table.data(), 25);
}

void ClearSlots(ZuderazTalwickApp& app)
{
    for (int s = 0; s < 3; ++s)
        std::memset(app.QuantSlot(s), 0, 25);
}

} // namespace

TEST(QuantisationChoice, OneTableSegmentsFindTheirScaledTables)
{
    ZuderazTalwickApp app;
    const auto luma = QuantTables::Table({QuantRule::Quality, 75}, false);
    const auto chroma = QuantTables::Table({QuantRule::Quality, 75}, true);
    SetSlot(app, 0, luma);
    SetSlot(app, 1, chroma);
    app.m_MarkerCount = 2;
    app.m_DqtLength = 67;
    app.m_DqtTableCount = 0;
    EXPECT_EQ(Quantization().Quantization_table(app), app.m_DqtSegment1);
    EXPECT_EQ(Buffer(app.m_DqtSegment1 + 5, 64), Bytes(luma));
    app.bStandardQuantTables = 1;
    app.m_DqtTableCount = 1;
    EXPECT_EQ(Quantization().Quantization_table(app), app.m_DqtSegment1);
    EXPECT_EQ(Buffer(app.m_DqtSegment1 + 5, 64), Bytes(chroma));
    EXPECT_EQ(app.m_DqtSegment1[4], 1);

    // A slot that differs from the 10th value on still finds the table that
    // agrees over the longest prefix.
    app.bStandardQuantTables = 1;
    app.m_DqtTableCount = 0;
    app.m_DqtSignature1[9] ^= 0x40;
    Quantization().Quantization_table(app);
    EXPECT_EQ(app.bStandardQuantTables, 0);
    EXPECT_EQ(Buffer(app.m_DqtSegment1 + 5, 64), Bytes(luma));

    // Index 3 and a first value without a family find nothing.
    app.bStandardQuantTables = 1;
    app.m_DqtTableCount = 3;
    EXPECT_EQ(Quantization().Quantization_table(app), &app.m_cNotFound);
    app.m_DqtTableCount = 0;
    app.m_DqtSignature1[0] = 15;
    EXPECT_EQ(Quantization().Quantization_table(app), &app.m_cNotFound);
    EXPECT_EQ(app.bStandardQuantTables, 1);
}

TEST(QuantisationChoice, SlotsAreNormalisedByShape)
{
    ZuderazTalwickApp app;
    const auto t = QuantTables::Table({QuantRule::Quality, 85}, false);

    ClearSlots(app);
    SetSlot(app, 1, t);
    SetSlot(app, 2, QuantTables::Table({QuantRule::Quality, 85}, true));
    app.m_DqtLength = 197;
    Quantization().Quantization_table(app);
    EXPECT_EQ(Buffer(app.m_DqtSignature1, 25), Buffer(app.m_DqtSignature2, 25));
    EXPECT_EQ(app.m_bQuantTripleFilled, 1);

    app.bStandardQuantTables = 1;
    ClearSlots(app);
    app.m_bQuantTripleFilled = 0;
    app.m_DqtLength = 197;
    Quantization().Quantization_table(app);
    EXPECT_EQ(app.m_DqtSignature3[0], 4);
    EXPECT_EQ(app.m_bQuantTripleFilled, 1);

    // Two tables, both absent: 25 ones each, the standard family, whose first
    // entry (quality 100) then agrees.
    app.bStandardQuantTables = 1;
    ClearSlots(app);
    app.m_DqtLength = 132;
    EXPECT_EQ(Quantization().Quantization_table(app), app.m_DqtSegment2);
    EXPECT_EQ(app.bQuantTablesMatched, 1);
    EXPECT_EQ(Buffer(app.m_DqtSegment2, 134), Bytes(QuantStore::Groups()[0].two[0]));

    // One-table shape with two tables counted: slot 2 copies slot 1, no flag.
    app.bStandardQuantTables = 1;
    app.bQuantTablesMatched = 0;
    ClearSlots(app);
    SetSlot(app, 0, t);
    app.m_DqtLength = 67;
    app.m_MarkerCount = 2;
    app.m_DqtTableCount = 0;
    Quantization().Quantization_table(app);
    EXPECT_EQ(Buffer(app.m_DqtSignature2, 25), Buffer(app.m_DqtSignature1, 25));
    EXPECT_EQ(app.bQuantTablesMatched, 0);
}

TEST(QuantisationChoice, FirstEntryShortcutWhenAPairSlotWasFilled)
{
    ZuderazTalwickApp app;
    ClearSlots(app);
    app.m_DqtSignature1[0] = 3;
    std::memset(app.m_DqtSignature1 + 1, 0x33, 24);
    app.m_DqtLength = 132;
    Quantization().Quantization_table(app);
    EXPECT_EQ(app.bQuantTablesMatched, 1);
    EXPECT_EQ(app.bStandardQuantTables, 0);
    const QuantGroup* group3 = QuantStore::Group(3);
    EXPECT_EQ(Buffer(app.m_DqtSegment2, 134), Bytes(group3->two[0]));
}

namespace {

// The 64 values of table t of a stored entry, or of a chosen segment.
QByteArray StoredTable(const unsigned char* segment, int t)
{
    return Buffer(segment + 5 + 65 * t, 64);
}

// The slots of a photo whose tables are those of `entry`, as the rebuild
// sets them: their first values, and the whole tables where it recognises
// them (which tells apart entries that agree over the compared values).
void PresentTables(ZuderazTalwickApp& app, const std::vector<uint8_t>& entry, int tables)
{
    ClearSlots(app);
    for (int t = 0; t < tables; ++t) {
        std::memcpy(app.QuantSlot(t), entry.data() + 5 + 65 * t, 25);
        std::memcpy(app.m_DqtOwnTables[t], entry.data() + 5 + 65 * t, 64);
        app.m_DqtOwnKnown |= uchar(1 << t);
    }
}

// Looks the tables up as a photo holding them in one segment of `tables`
// tables presents them; true when the chosen segment holds them whole.
bool FoundInOneSegment(const std::vector<uint8_t>& entry, int tables)
{
    ZuderazTalwickApp app;
    PresentTables(app, entry, tables);
    app.m_DqtLength = tables == 2 ? 132 : 197;
    const unsigned char* chosen = Quantization().Quantization_table(app);
    if (app.bStandardQuantTables)
        return false;
    EXPECT_EQ(chosen[2] * 256 + chosen[3], 2 + 65 * tables);
    for (int t = 0; t < tables; ++t) {
        if (StoredTable(chosen, t) != StoredTable(entry.data(), t))
            return false;
    }
    return true;
}

// The same tables, each in a segment of its own, searched one by one.
bool FoundInSeparateSegments(const std::vector<uint8_t>& entry, int tables)
{
    ZuderazTalwickApp app;
    PresentTables(app, entry, tables);
    app.m_DqtLength = 67;
    app.m_MarkerCount = tables;
    for (int t = 0; t < tables; ++t) {
        app.bStandardQuantTables = 1;
        app.m_DqtTableCount = t;
        const unsigned char* chosen = Quantization().Quantization_table(app);
        if (app.bStandardQuantTables || Buffer(chosen + 5, 64) != StoredTable(entry.data(), t))
            return false;
    }
    return true;
}

} // namespace

TEST(QuantisationChoice, EveryStoredEntryIsFoundInEitherShape)
{
    // A two-table entry is met as one 132-byte segment or as two segments;
    // a three-table entry as one 197-byte segment, as three segments, or by
    // a photo of two tables (luminance and chrominance) in either shape.
    QStringList unreachable;
    int entries = 0;
    for (const QuantGroup& g : QuantStore::Groups()) {
        for (const auto* list : {&g.two, &g.three}) {
            const int tables = list == &g.two ? 2 : 3;
            for (std::size_t i = 0; i < list->size(); ++i) {
                const std::vector<uint8_t>& entry = (*list)[i];
                if (entry.empty())
                    continue;
                ++entries;
                const QString where = QString("group %1, %2-table entry %3").arg(g.value).arg(tables).arg(i + 1);
                if (!FoundInOneSegment(entry, tables))
                    unreachable << where + " in one segment";
                if (!FoundInSeparateSegments(entry, tables))
                    unreachable << where + " in separate segments";
                if (tables == 3 && !FoundInOneSegment(entry, 2))
                    unreachable << where + " as a pair in one segment";
                if (tables == 3 && !FoundInSeparateSegments(entry, 2))
                    unreachable << where + " as a pair in separate segments";
            }
        }
    }
    EXPECT_GT(entries, 100);
    EXPECT_TRUE(unreachable.isEmpty()) << unreachable.join("\n").toStdString();
}
