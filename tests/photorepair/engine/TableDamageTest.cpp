// What tells a damaged quantisation or Huffman table from a sound one: every
// table the encoders here write is sound, each photo they made is, and the
// damage the repair meets is told.

#include "tests/photorepair/engine/RepairFixture.h"

#include "photorepair/engine/HuffmanStore.h"
#include "photorepair/engine/QuantTables.h"
#include "photorepair/engine/TableDamage.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// A photo's header up to its frame: SOI, one DQT holding `values` (8 or 16
// bits), SOF0 of `precision`.
QByteArray WithTable(const std::vector<int>& values, bool wide, int precision = 8)
{
    QByteArray dqt("\xFF\xDB", 2);
    // The length field counts itself, the byte of width and number, and the 64 values: 67 for 8
    // bits, 131 for 16.
    const int length = 3 + 64 * (wide ? 2 : 1);
    dqt += char(length >> 8);
    dqt += char(length & 0xFF);
    // The high half of this byte is the value width, 1 for 16 bits; the low half is the table
    // number, here 0.
    dqt += char(wide ? 0x10 : 0x00);
    for (int v : values) {
        if (wide)
            dqt += char(v >> 8);
        dqt += char(v & 0xFF);
    }
    // One component of 16 by 16 pixels that uses table 0. The explicit sizes are needed because a
    // plain C string would end at the first zero byte.
    const QByteArray sof = QByteArray("\xFF\xC0\x00\x0B", 4) + char(precision) +
                           QByteArray("\x00\x10\x00\x10\x01\x01\x11\x00", 8);
    return QByteArray("\xFF\xD8", 2) + dqt + sof;
}

// `tables` is the whole payload of one DHT segment, so it can hold several tables or broken ones.
// `sof` picks the kind of frame, since the same tables can be sound in one kind and damaged in
// another.
QByteArray WithHuffman(const QByteArray& tables, int sof = 0xC0)
{
    const QByteArray frame = QByteArray("\xFF", 1) + char(sof) + QByteArray("\x00\x0B\x08\x00\x10\x00\x10\x01\x01\x11\x00", 11);
    const int length = tables.size() + 2;
    return QByteArray("\xFF\xD8", 2) + frame + QByteArray("\xFF\xC4", 2) + char(length >> 8) + char(length & 0xFF) +
           tables;
}

QByteArray StandardTable(bool ac, bool chroma)
{
    // Luminance gets number 0 and chrominance number 1, so that the four tables fit in one segment
    // without replacing one another.
    const std::vector<uint8_t> t = HuffmanStore::StandardTable(ac, chroma, chroma ? 1 : 0);
    return QByteArray(reinterpret_cast<const char*>(t.data()), int(t.size()));
}

} // namespace

TEST(TableDamage, EveryTableOfTheEncodersRulesIsSoundAndItsDamageIsTold)
{
    int sound = 0;
    int told = 0;
    int damaged = 0;
    for (const QuantSource& source : QuantTables::Known()) {
        for (bool chroma : {false, true}) {
            for (bool wide : {false, true}) {
                const std::vector<int> table = QuantTables::Values(source, chroma, wide);
                // A false alarm ends the test here, so the line printed at the end can call the
                // counted tables all sound.
                ASSERT_FALSE(JpegTableDamage(WithTable(table, wide)).Any())
                    << int(source.rule) << ' ' << source.setting << ' ' << chroma << ' ' << wide;
                ++sound;
                // As the tests' damage helper does it, the last 40 values
                // changed, and one quantiser of 0.
                std::vector<std::vector<int>> copies(3, table);
                for (int i = 30; i < 64; i += 3)
                    copies[0][std::size_t(i)] = 0x7F;
                copies[0][22] = 0x7E;
                // XOR with 0x55 changes whatever value was there, and an 8-bit value stays within
                // 8 bits.
                for (int i = 24; i < 64; ++i)
                    copies[1][std::size_t(i)] ^= 0x55;
                copies[2][40] = 0;
                for (const std::vector<int>& copy : copies) {
                    // A table that already held the written values would be an undamaged copy and
                    // must not count.
                    if (copy == table)
                        continue;
                    ++damaged;
                    const bool isTold = JpegTableDamage(WithTable(copy, wide)).quantisation;
                    told += isTold ? 1 : 0;
                    // The number printed last, 0 to 2, tells the kind of damage. `copy` refers
                    // into the vector, so the pointer difference is its index.
                    EXPECT_TRUE(isTold) << int(source.rule) << ' ' << source.setting << ' ' << chroma << ' '
                                        << wide << ' ' << (&copy - copies.data());
                }
            }
        }
    }
    std::printf("sound tables of the rules: %d, all sound; damaged copies told: %d of %d\n", sound, told, damaged);

    // Tables of a photo's own choice: the flat one and cjpeg -qtables' of
    // the window tests stay sound.
    EXPECT_FALSE(JpegTableDamage(WithTable(std::vector<int>(64, 16), false)).Any());
    std::vector<int> own(64, 12);
    own[0] = 2;
    EXPECT_FALSE(JpegTableDamage(WithTable(own, false)).Any());
}

TEST(TableDamage, EveryPhotoOfTheEncodersIsSound)
{
    const QDir folder = QFileInfo(JpegFixture("q75.jpg")).dir();
    int photos = 0;
    for (const QString& name : folder.entryList({"*.jpg"}, QDir::Files)) {
        const TableDamage damage = JpegTableDamage(ReadFile(folder.filePath(name)));
        EXPECT_FALSE(damage.quantisation) << name.toStdString();
        EXPECT_FALSE(damage.huffman) << name.toStdString();
        ++photos;
    }
    // Without a lower bound, an empty listing would pass with nothing checked.
    EXPECT_GE(photos, 30);
}

TEST(TableDamage, HuffmanTablesThatNoEncoderWritesAreTold)
{
    const QByteArray dc = StandardTable(false, false);
    const QByteArray ac = StandardTable(true, false);
    const auto changed = [](QByteArray t, int at, int value) {
        t[at] = char(value);
        return t;
    };
    struct Case
    {
        const char* what;
        QByteArray tables;
        int sof;
        bool damaged;
    };
    // Counts at 1..16, symbols from 17 on. Two AC codes of two bits: an
    // end-of-band run of 8 blocks and a 1.
    const QByteArray runs = QByteArray("\x10\x00\x02", 3) + QByteArray(14, '\0') + QByteArray("\x30\x01", 2);
    // The standard luminance DC symbols are 0 to 11 in order, so 17 + 5 holds 5 and writing 4
    // there repeats a symbol. 17 + 161 is the last of the 162 AC symbols; 0xEB means a run of 14
    // and size 11, where 8-bit samples reach 10. Cut to 25 bytes, the DC table keeps 8 of its 12
    // symbols.
    const Case cases[] = {
        {"the standard tables", dc + ac + StandardTable(false, true) + StandardTable(true, true), 0xC0, false},
        {"three codes of one bit", changed(dc, 1, 3), 0xC0, true},
        {"a DC symbol twice", changed(dc, 17 + 5, 4), 0xC0, true},
        {"a DC size beyond 8-bit samples", changed(dc, 17 + 11, 12), 0xC0, true},
        {"an AC size of 11", changed(ac, 17 + 161, 0xEB), 0xC0, true},
        {"class 2", changed(dc, 0, 0x20), 0xC0, true},
        {"table number 4", changed(dc, 0, 0x04), 0xC0, true},
        {"bytes past the last table", dc + QByteArray(3, '\0'), 0xC0, true},
        {"a table cut short", dc.left(25), 0xC0, true},
        {"end-of-band runs in a progressive frame", dc + runs, 0xC2, false},
        {"end-of-band runs in a sequential frame", dc + runs, 0xC1, true},
    };
    for (const Case& c : cases) {
        const TableDamage damage = JpegTableDamage(WithHuffman(c.tables, c.sof));
        EXPECT_EQ(damage.huffman, c.damaged) << c.what;
        // The header has no DQT at all, which must not be told as a damaged one.
        EXPECT_FALSE(damage.quantisation) << c.what;
    }
}
