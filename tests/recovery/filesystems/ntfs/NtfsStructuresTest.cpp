/*
 * Checks the NTFS parsing code on bytes built in memory, without an image or a scan. RecordBuilder
 * lays out a FILE record as it stands on disk, and the engine's getters, the run list decoder and
 * the fixup are run on it, both whole and spoiled. Further tests cover the compressed-run table,
 * LZNT1 decoding, the mapping of record numbers to sectors and the restoring of a saved scan
 * header. EngineFixture supplies the geometry a scan would otherwise set and releases the run
 * buffer, which lives in the global pApp and would carry over from test to test.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/Lznt1.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsCompressedRuns.h"
#include "recovery/filesystems/ntfs/NtfsRecord.h"

#include <QString>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Stores the low 16 bits of `v`, low byte first, and ignores the rest; Put32 and Put64 are built
// on it, so all three write little-endian at any offset, aligned or not.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v)
{
    Put32(b, at, static_cast<uint32_t>(v));
    Put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// A FILE record made by hand: attributes are appended in order, then
// Finish() writes the end marker and protects the stride ends as a disk does.
class RecordBuilder
{
public:
    explicit RecordBuilder(uint32_t bytes = 1024, uint8_t flags = 1) : r(bytes, 0)
    {
        std::memcpy(r.data(), "FILE", 4);
        const uint32_t strides = bytes / 512;
        // The update-sequence array starts at 48 and has one entry for the sequence number plus
        // one per 512-byte stride. The first attribute follows at the next multiple of 8: 1024
        // bytes make 2 strides, the array ends at 54 and attributes start at 56; with 4096 bytes
        // they start at 72.
        Put16(r, 4, 48);
        Put16(r, 6, strides + 1);
        Put16(r, 20, (48 + 2 * (strides + 1) + 7) & ~7u);
        r[22] = flags;
        Put32(r, 28, bytes);
        Put32(r, 44, 64);
        pos = LE16(20);
    }
    uint32_t LE16(size_t at) const { return r[at] | (r[at + 1] << 8); }

    // A resident attribute of `type` holding `content`.
    size_t Resident(uint32_t type, const std::vector<uint8_t>& content)
    {
        // The 24-byte header and the content are rounded up to a multiple of 8, which keeps `pos`
        // aligned for the next attribute: 48 bytes of content take 72.
        const uint32_t length = (24 + static_cast<uint32_t>(content.size()) + 7) & ~7u;
        const size_t at = pos;
        Put32(r, at, type);
        Put32(r, at + 4, length);
        Put32(r, at + 16, static_cast<uint32_t>(content.size()));
        Put16(r, at + 20, 24);
        std::memcpy(r.data() + at + 24, content.data(), content.size());
        pos += length;
        // The offset of the attribute goes back to the caller, so a test can spoil its fields
        // later.
        return at;
    }
    size_t StandardInformation(uint64_t created, uint64_t modified, uint32_t attributes = 0x20)
    {
        std::vector<uint8_t> c(48, 0);
        Put64(c, 0, created);
        Put64(c, 8, modified);
        Put32(c, 32, attributes);
        return Resident(0x10, c);
    }
    size_t FileName(uint32_t parent, const QString& name, uint8_t space)
    {
        std::vector<uint8_t> c(66 + 2 * static_cast<size_t>(name.size()), 0);
        // Only the low 32 bits of the parent reference are set; its upper bits, which include the
        // sequence number, stay 0.
        Put32(c, 0, parent);
        // The length is one byte and counts UTF-16 units, not bytes, so a name may have at most
        // 255. The byte after it is the name space: 1 long, 2 short, 3 both in one.
        c[64] = static_cast<uint8_t>(name.size());
        c[65] = space;
        for (int i = 0; i < name.size(); ++i)
            Put16(c, 66 + 2 * static_cast<size_t>(i), name[i].unicode());
        return Resident(0x30, c);
    }
    // A non-resident $DATA with `runs` (the terminating 0 is added).
    size_t NonResidentData(const std::vector<uint8_t>& runs, uint64_t size, uint16_t compressionUnit = 0)
    {
        // 64 bytes of header, the runs and one terminator, rounded up to 8: four run bytes need 69
        // and take 72. The terminator itself is not written, as the record was zero-filled at the
        // start.
        const uint32_t length = (64 + static_cast<uint32_t>(runs.size()) + 1 + 7) & ~7u;
        const size_t at = pos;
        Put32(r, at, 0x80);
        Put32(r, at + 4, length);
        r[at + 8] = 1;
        Put16(r, at + 32, 64);
        Put16(r, at + 34, compressionUnit);
        // The allocated, real and initialised sizes are all given the same value.
        Put64(r, at + 40, size);
        Put64(r, at + 48, size);
        Put64(r, at + 56, size);
        std::memcpy(r.data() + at + 64, runs.data(), runs.size());
        pos += length;
        return at;
    }
    std::vector<uint8_t>& Finish()
    {
        Put32(r, pos, 0xFFFFFFFF);
        // The used size takes in the end marker and the four bytes after it.
        Put32(r, 24, static_cast<uint32_t>(pos + 8));
        const uint32_t strides = static_cast<uint32_t>(r.size()) / 512;
        Put16(r, 48, 0x0707);
        for (uint32_t k = 1; k <= strides; ++k) {
            // The last two bytes of each stride move into the array before the sequence number
            // replaces them. Finish() must therefore come last and run once: a second call would
            // save 0x0707 as if it were the original bytes.
            r[48 + 2 * k] = r[k * 512 - 2];
            r[49 + 2 * k] = r[k * 512 - 1];
            Put16(r, k * 512 - 2, 0x0707);
        }
        return r;
    }

    std::vector<uint8_t> r;
    // Where the next attribute begins; the end marker goes here in Finish().
    size_t pos;
};

// An engine with a plain geometry: 512-byte sectors, 8 sectors a cluster.
struct EngineFixture : ::testing::Test
{
    void SetUp() override
    {
        engine.m_nSectorMultiplier = 1;
        engine.m_nSectorsPerCluster = 8;
        // 2^24 sectors, the bound that makes a far too large record number fail in the mapping
        // test.
        engine.m_nVolumeSectors = 1 << 24;
        engine.m_nRecordBytes = 1024;
    }
    void TearDown() override
    {
        std::free(pApp.m_pMftRunBuffer);
        pApp.m_pMftRunBuffer = nullptr;
        // The size goes back to 0 together with the pointer, so the next test does not take a
        // freed buffer for one with room.
        pApp.m_nMftRunBufferSize = 0;
        std::free(engine.m_pMftRunTable);
        engine.m_pMftRunTable = nullptr;
        engine.m_nMftRunCount = 0;
    }
    QString Text(QChar* name)
    {
        // Takes over the block the engine allocated and frees it. A null name gives a null
        // QString, which lets a caller tell "no name" from an empty one.
        const QString text = name ? QString(name, static_cast<int>(NTFileSys::GetQCharLen(name))) : QString();
        std::free(name);
        return text;
    }
    NTFileSys engine;
};

using NtfsRecordParsing = EngineFixture;

TEST_F(NtfsRecordParsing, ReadsNamesParentTimesAndRunsOfARecord)
{
    RecordBuilder b;
    b.StandardInformation(0x0123456789ABCDEFull, 0x1111222233334444ull);
    b.FileName(77, QStringLiteral("A long name.txt"), 1);
    b.FileName(77, QStringLiteral("ALONGN~1.TXT"), 2);
    // Header 0x21 means one length byte and two offset bytes: 0x18 (24) clusters from cluster
    // 0x5634. With 8 sectors a cluster that is 192 sectors.
    b.NonResidentData({0x21, 0x18, 0x34, 0x56}, 0x18 * 4096);
    // The record is passed on with 0x0707 still at its stride ends, so the getters have to accept
    // a record in its on-disk form, and accept the same buffer again on later calls.
    std::vector<uint8_t>& r = b.Finish();
    EXPECT_EQ(Text(engine.GetLFN(r.data())), QStringLiteral("A long name.txt"));
    EXPECT_EQ(Text(engine.GetShortFileName(r.data())), QStringLiteral("ALONGN~1.TXT"));
    unsigned long parent = 0;
    engine.GetParentId(r.data(), &parent);
    EXPECT_EQ(parent, 77u);
    unsigned long ch = 0, cl = 0, mh = 0, ml = 0;
    // Each time comes back as two 32-bit halves, high before low: 0x0123456789ABCDEF splits into
    // 0x01234567 and 0x89ABCDEF.
    engine.FindDateTimeBytes(r.data(), &ch, &cl, &mh, &ml);
    EXPECT_EQ(ch, 0x01234567u);
    EXPECT_EQ(cl, 0x89ABCDEFu);
    EXPECT_EQ(mh, 0x11112222u);
    EXPECT_EQ(ml, 0x33334444u);

    tagRoffset roffset{};
    ASSERT_TRUE(engine.CalculateRoffset(r.data(), &roffset));
    EXPECT_EQ(roffset.bKind, 0x20);
    EXPECT_EQ(roffset.bResident, 0);
    unsigned long count = 0;
    EXPECT_EQ(engine.InterpretFat(r.data(), &roffset, &count, false, nullptr), 0x18u * 8);
    ASSERT_EQ(count, 1u);
    const auto* run = reinterpret_cast<const tagNTRun*>(pApp.m_pMftRunBuffer);
    EXPECT_EQ(run->dwLength, 0x18u);
    EXPECT_EQ(run->dwOffset, 0x5634u);
    EXPECT_EQ(run->bMarker, 'S');
    long long size = 0;
    engine.GetSizeOfDeletedMetaData(r.data(), &size, 0);
    EXPECT_EQ(size, 0x18 * 4096);
}

TEST_F(NtfsRecordParsing, OneNameOfBothSpacesIsLongAndShort)
{
    RecordBuilder b;
    b.StandardInformation(1, 2);
    // Name space 3 marks a single name that serves as both, so the two getters must find the same
    // attribute.
    b.FileName(5, QStringLiteral("README.TXT"), 3);
    std::vector<uint8_t>& r = b.Finish();
    EXPECT_EQ(Text(engine.GetLFN(r.data())), QStringLiteral("README.TXT"));
    EXPECT_EQ(Text(engine.GetShortFileName(r.data())), QStringLiteral("README.TXT"));
}

// RecordName gives the text of GetLFN, else of GetShortFileName, up to the
// first zero unit, without making a name block.
TEST_F(NtfsRecordParsing, RecordNameIsTheLongNameElseTheShortOne)
{
    struct Name
    {
        QString text;
        uint8_t space;
    };
    const struct
    {
        const char* what;
        std::vector<Name> names;
        bool named;
        QString expected;
    } cases[] = {
        {"long and short", {{QStringLiteral("A long name.txt"), 1}, {QStringLiteral("ALONGN~1.TXT"), 2}}, true,
         QStringLiteral("A long name.txt")},
        {"short only", {{QStringLiteral("SHORT.TXT"), 2}}, true, QStringLiteral("SHORT.TXT")},
        {"empty long name, short partner", {{QString(), 1}, {QStringLiteral("PARTNER.TXT"), 2}}, true,
         QStringLiteral("PARTNER.TXT")},
        {"zero unit inside", {{QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), 1}}, true,
         QStringLiteral("ab")},
        {"no name", {}, false, QString()},
    };
    for (const auto& c : cases) {
        RecordBuilder b;
        b.StandardInformation(1, 2);
        for (const Name& n : c.names)
            b.FileName(5, n.text, n.space);
        std::vector<uint8_t>& r = b.Finish();
        // The preset text shows that RecordName clears its output when there is no name, rather
        // than leaving the old value.
        QString name = QStringLiteral("stale");
        EXPECT_EQ(engine.RecordName(r.data(), &name), c.named) << c.what;
        EXPECT_EQ(name, c.expected) << c.what;
        QString reference = Text(engine.GetLFN(r.data()));
        // The fallback depends on null, not on empty: for the empty long name GetLFN must give no
        // block at all, or the reference would stay empty and PARTNER.TXT would not be reached.
        if (reference.isNull())
            reference = Text(engine.GetShortFileName(r.data()));
        EXPECT_EQ(name, reference) << c.what;
    }
}

// The stride ends are repaired from the update-sequence array, also on a
// second call; a stride that does not end in the sequence number is torn.
TEST_F(NtfsRecordParsing, FixupRepairsEveryStrideAndRejectsTornRecords)
{
    for (uint32_t bytes : {1024u, 4096u}) {
        engine.m_nRecordBytes = bytes;
        RecordBuilder b(bytes);
        b.StandardInformation(1, 2);
        b.FileName(5, QStringLiteral("x"), 3);
        std::vector<uint8_t> r = b.Finish();
        r[bytes - 2] = 0x07;   // the last stride ends in the sequence number
        std::vector<uint8_t> good = r;
        EXPECT_TRUE(NtfsRecord::Fixup(good.data(), bytes));
        // The builder left zeros at the stride ends, so a repaired end reads 0 and no longer the
        // sequence number.
        for (uint32_t k = 1; k <= bytes / 512; ++k)
            EXPECT_NE(good[k * 512 - 2] | (good[k * 512 - 1] << 8), 0x0707) << k;
        EXPECT_TRUE(NtfsRecord::Fixup(good.data(), bytes)) << "a repaired record stays whole";
        std::vector<uint8_t> torn = r;
        // Spoils the end of the last stride but one: offset 510 of 1024 bytes, or 3582 of 4096. It
        // now reads 0x0799, which is neither the sequence number nor the saved 0.
        torn[bytes - 512 - 2] = 0x99;
        tagRoffset roffset{};
        EXPECT_FALSE(NtfsRecord::Fixup(torn.data(), bytes));
        // The getters must reject the torn record by themselves, as a caller may not have run
        // Fixup first.
        EXPECT_EQ(engine.GetLFN(torn.data()), nullptr);
        EXPECT_FALSE(engine.CalculateRoffset(torn.data(), &roffset));
    }
}

// Hostile lengths end in a plain failure, never a read past the record.
TEST_F(NtfsRecordParsing, HostileLengthsAreRejected)
{
    struct Case
    {
        const char* what;
        void (*spoil)(std::vector<uint8_t>& r, size_t fileName);
    };
    // The name attribute starts at 128 and is 112 bytes long. A length of 0x3F0 would end at 1136,
    // past the 1024-byte record; 0xFFFFFFF8 added in 32 bits wraps round to 120, before the
    // attribute itself; 200 units need 466 bytes of content where there are 82; and 0x7F8 is
    // offset 2040.
    const Case cases[] = {
        {"attribute shorter than its header", [](std::vector<uint8_t>& r, size_t at) { Put32(r, at + 4, 16); }},
        {"attribute past the used size", [](std::vector<uint8_t>& r, size_t at) { Put32(r, at + 4, 0x3F0); }},
        {"attribute length of 4 GiB", [](std::vector<uint8_t>& r, size_t at) { Put32(r, at + 4, 0xFFFFFFF8); }},
        {"name longer than its attribute", [](std::vector<uint8_t>& r, size_t at) { r[at + 24 + 64] = 200; }},
        {"first attribute past the record", [](std::vector<uint8_t>& r, size_t) { Put16(r, 20, 0x7F8); }},
    };
    for (const Case& c : cases) {
        RecordBuilder b;
        b.StandardInformation(1, 2);
        const size_t at = b.FileName(5, QStringLiteral("name.txt"), 3);
        std::vector<uint8_t> r = b.Finish();
        // The stride ends are repaired first, so that a rejection comes from the spoiled length
        // and not from a torn stride.
        NtfsRecord::Fixup(r.data(), 1024);
        c.spoil(r, at);
        EXPECT_EQ(engine.GetLFN(r.data()), nullptr) << c.what;
        tagRoffset roffset{};
        EXPECT_FALSE(engine.CalculateRoffset(r.data(), &roffset)) << c.what;
    }
}

using NtfsRunLists = EngineFixture;

TEST_F(NtfsRunLists, DecodesRelativeStartsAndDropsMalformedLists)
{
    struct Case
    {
        std::vector<uint8_t> runs;
        unsigned long count;
        unsigned long long sectors;
        std::vector<int64_t> starts;
    };
    // In the second list 0xF0 is a signed byte, -16, so the run starts at 0x40 - 0x10 = 0x30. The
    // sparse run counts towards the sectors (5 + 2 clusters, 56 sectors) but does not move the
    // start of the next one. In the last list the first run is well formed, yet one bad run drops
    // the whole list.
    const Case cases[] = {
        {{0x21, 0x18, 0x34, 0x56}, 1, 0x18 * 8, {0x5634}},
        {{0x11, 0x04, 0x40, 0x11, 0x02, 0xF0}, 2, 6 * 8, {0x40, 0x30}},   // second run 16 clusters back
        {{0x01, 0x05, 0x11, 0x02, 0x10}, 2, 7 * 8, {0, 0x10}},             // a sparse run
        {{0x05, 0x01, 0x02, 0x03, 0x04, 0x05}, 0, 0, {}},                  // length width 5
        {{0x11, 0x04, 0x40, 0x51, 0x01, 1, 2, 3, 4, 5}, 0, 0, {}},         // offset width 5
    };
    for (const Case& c : cases) {
        RecordBuilder b;
        b.StandardInformation(1, 2);
        b.NonResidentData(c.runs, 4096);
        std::vector<uint8_t>& r = b.Finish();
        tagRoffset roffset{};
        ASSERT_TRUE(engine.CalculateRoffset(r.data(), &roffset));
        // A preset other than any expected count, so that a dropped list has to write its 0.
        unsigned long count = 9;
        EXPECT_EQ(engine.InterpretFat(r.data(), &roffset, &count, false, nullptr), c.sectors);
        ASSERT_EQ(count, c.count);
        const auto* runs = reinterpret_cast<const tagNTRun*>(pApp.m_pMftRunBuffer);
        int64_t start = 0;
        for (unsigned long i = 0; i < count; ++i) {
            // The table holds each start relative to the run before, so the cluster numbers are
            // summed up again here; a sparse run has no start to compare.
            start = Ntfs::RunStart(start, runs[i].dwOffset, runs[i].bOffsetWidth, runs[i].bMarker);
            if (runs[i].bOffsetWidth) {
                EXPECT_EQ(start, c.starts[i]) << i;
            }
        }
    }
}

namespace {

// Appends to a table held in a vector of at most `maxEntries` entries.
long long AppendRuns(const std::vector<NtfsCompressedRuns::PlainRun>& runs, std::vector<tagNTCompRun>& table,
                     size_t maxEntries)
{
    size_t count = table.size();
    // Append writes into plain memory, so the vector is grown to the full limit first and cut back
    // to the entries in use afterwards. `count` goes in as the old number of entries and comes out
    // as the new one.
    table.resize(std::max(count, maxEntries));
    const long long clusters = NtfsCompressedRuns::Append(runs, table.data(), &count, maxEntries);
    table.resize(count);
    return clusters;
}

// Each entry of a compressed-run table against {length, start (-1: none),
// compressed, sparse}.
void ExpectCompressedTable(const std::vector<tagNTCompRun>& table, const std::vector<std::vector<int64_t>>& entries)
{
    // A failed ASSERT leaves this helper only, but it does so before the loop can index past the
    // shorter list.
    ASSERT_EQ(table.size(), entries.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].dwLength, entries[i][0]) << i;
        if (entries[i][1] >= 0) {
            // Starts in this table are absolute cluster numbers, unlike those of tagNTRun.
            EXPECT_EQ(table[i].dwOffset, entries[i][1]) << i;
        } else {
            EXPECT_EQ(table[i].bOffsetWidth, 0) << i;
        }
        EXPECT_EQ(table[i].bCompressed, entries[i][2]) << i;
        EXPECT_EQ(table[i].bSparse, entries[i][3]) << i;
    }
}

} // namespace

// Compressed data: units of 16 clusters, a unit that ends sparse holds its
// compressed form in its other clusters, also when they are fragmented.
TEST(NtfsCompressedTable, SplitsRunsAtUnitBoundaries)
{
    using NtfsCompressedRuns::PlainRun;
    struct Case
    {
        std::vector<PlainRun> runs;
        // length, start (-1: none), compressed, sparse
        std::vector<std::vector<int64_t>> entries;
    };
    // First case: 20 clusters fill one plain unit and 4 clusters of the next, whose 12 sparse ones
    // mark it compressed. Second: 5 + 11 make a compressed unit, and the 16 sparse clusters left
    // over are a hole, not compressed data. Third: a further fragment of the same compressed unit
    // is marked 2 instead of 1. Fourth: neighbouring plain units stay one entry.
    const Case cases[] = {
        {{{20, 100, false}, {12, 0, true}}, {{16, 100, 0, 0}, {4, 116, 1, 0}, {12, -1, 1, 0}}},
        {{{5, 100, false}, {27, 0, true}}, {{5, 100, 1, 0}, {11, -1, 1, 0}, {16, -1, 0, 1}}},
        {{{3, 100, false}, {2, 300, false}, {11, 0, true}}, {{3, 100, 1, 0}, {2, 300, 2, 0}, {11, -1, 1, 0}}},
        {{{32, 50, false}}, {{32, 50, 0, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<tagNTCompRun> table;
        AppendRuns(c.runs, table, 100);
        ExpectCompressedTable(table, c.entries);
    }
}

// Runs appended piece by piece (one record after another): a unit the table
// ends inside is completed by the next runs; a table without room for a
// further unit keeps the whole units before it.
TEST(NtfsCompressedTable, UnitsGoOnAcrossAppendsAndAFullTableKeepsItsWholeUnits)
{
    using NtfsCompressedRuns::PlainRun;
    struct Case
    {
        const char* name;
        std::vector<std::vector<PlainRun>> appends;
        size_t maxEntries;
        std::vector<long long> clusters;   // given back by each append
        // length, start (-1: none), compressed, sparse
        std::vector<std::vector<int64_t>> entries;
    };
    // The 7 clusters of a cut unit stay marked plain if the rest does not fit, and become
    // compressed once the sparse rest arrives. Where there is no room, the clusters given back
    // leave out the refused unit: with 2 entries, the unit of 2 + 14 would need a third, so 16 of
    // 32 are reported. In the last case the second append gives 0 and the table keeps its one
    // entry.
    const Case cases[] = {
        {"a compressed unit cut after 7 clusters",
         {{{16, 50, false}, {7, 100, false}}, {{1, 107, false}, {8, 0, true}, {16, 200, false}}},
         100,
         {23, 25},
         {{16, 50, 0, 0}, {7, 100, 1, 0}, {1, 107, 2, 0}, {8, -1, 1, 0}, {16, 200, 0, 0}}},
        {"a plain unit cut inside a merged run",
         {{{20, 100, false}}, {{12, 120, false}}},
         100,
         {20, 12},
         {{32, 100, 0, 0}}},
        {"a compressed unit cut inside its sparse rest",
         {{{3, 100, false}, {2, 0, true}}, {{11, 0, true}}},
         100,
         {5, 11},
         {{3, 100, 1, 0}, {13, -1, 1, 0}}},
        {"no room for the second unit", {{{16, 100, false}, {2, 300, false}, {14, 0, true}}}, 2, {16}, {{16, 100, 0, 0}}},
        {"no room to complete the cut unit",
         {{{7, 100, false}}, {{1, 107, false}, {8, 0, true}}},
         2,
         {7, 0},
         {{7, 100, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<tagNTCompRun> table;
        ASSERT_EQ(c.appends.size(), c.clusters.size());
        // The same table goes through all appends, so each one starts from what the one before
        // left behind.
        for (size_t a = 0; a < c.appends.size(); ++a)
            EXPECT_EQ(AppendRuns(c.appends[a], table, c.maxEntries), c.clusters[a]) << a;
        ExpectCompressedTable(table, c.entries);
    }
}

// A unit compressed into two fragments expands whole; a unit that decodes
// short keeps the units after it in their place.
TEST(NtfsCompressedTable, ReadsUnitsInPlace)
{
    const uint32_t clusterBytes = 512;
    std::vector<uint8_t> disk(64 * clusterBytes, 0);
    // A chunk of 600 literals (a tag byte before every eight): 677 bytes,
    // split over clusters 10 and 20.
    std::vector<uint8_t> chunk = {0, 0};
    for (int i = 0; i < 600; ++i) {
        // A tag byte of 0 says that the next eight items are literals.
        if (i % 8 == 0)
            chunk.push_back(0);
        chunk.push_back('k');
    }
    // The low 12 bits hold the chunk's size, header included, minus 3: 677 gives 674. The upper
    // bits mark it as compressed.
    Put16(chunk, 0, 0xB000 | static_cast<uint32_t>(chunk.size() - 3));
    // 512 bytes go to cluster 10 and the other 165 to cluster 20, so decoding works only if both
    // fragments are joined first.
    std::memcpy(disk.data() + 10 * clusterBytes, chunk.data(), clusterBytes);
    std::memcpy(disk.data() + 20 * clusterBytes, chunk.data() + clusterBytes, chunk.size() - clusterBytes);
    std::memset(disk.data() + 30 * clusterBytes, 'z', 16 * clusterBytes);
    // 1 + 1 + 14 clusters make the compressed unit, the next 16 a plain one.
    const std::vector<NtfsCompressedRuns::PlainRun> runs = {
        {1, 10, false}, {1, 20, false}, {14, 0, true}, {16, 30, false}};
    std::vector<tagNTCompRun> table;
    AppendRuns(runs, table, 100);
    auto read = [&](uint64_t start, uint32_t count, uint8_t* to) {
        std::memcpy(to, disk.data() + start * clusterBytes, count * clusterBytes);
        return true;
    };
    std::vector<uint8_t> out;
    ASSERT_EQ(NtfsCompressedRuns::Read(table.data(), table.size(), clusterBytes, 32 * clusterBytes, read, out),
              32u * clusterBytes);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 600), std::string(600, 'k'));
    // The unit decodes to 600 bytes but fills its 8192, the rest being zeros; otherwise the 'z'
    // bytes would begin at 600 instead of 8192.
    EXPECT_EQ(out[600], 0);
    EXPECT_EQ(out[16 * clusterBytes - 1], 0);
    EXPECT_EQ(out[16 * clusterBytes], 'z');
    EXPECT_EQ(out[32 * clusterBytes - 1], 'z');
}

TEST(NtfsLznt1, DecodesLiteralsBackReferencesAndPlainChunks)
{
    // Filled with a value other than 0, so the zeros after a short chunk must come from the
    // decoder.
    std::vector<uint8_t> out(8192, 0xEE);
    size_t produced = 0;
    // Header 0xB003, low byte first: the low 12 bits plus 1 give 4 bytes of data, the tag byte and
    // three letters.
    const uint8_t literals[] = {0x03, 0xB0, 0x00, 'a', 'b', 'c'};
    EXPECT_TRUE(Lznt1::Decompress(literals, sizeof literals, out.data(), out.size(), &produced));
    EXPECT_EQ(produced, 3u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 3), "abc");
    EXPECT_EQ(out[4095], 0) << "a short chunk is zero to its end";

    // Tag 0x08 makes the fourth item a back reference. Token 0x2003, read with 3 bytes already
    // out, has 4 bits of distance and 12 of length: go back 2 + 1 = 3 and copy 3 + 3 = 6. The copy
    // overlaps its own output, which repeats "abc" twice.
    const uint8_t repeat[] = {0x05, 0xB0, 0x08, 'a', 'b', 'c', 0x03, 0x20};
    EXPECT_TRUE(Lznt1::Decompress(repeat, sizeof repeat, out.data(), out.size(), &produced));
    EXPECT_EQ(produced, 9u);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 9), "abcabcabc");

    std::vector<uint8_t> plain(2 + 4096, 'q');
    // Header 0x3FFF has the compressed bit clear and a size of 0xFFF + 1 = 4096 bytes, copied as
    // they are.
    plain[0] = 0xFF;
    plain[1] = 0x3F;
    EXPECT_TRUE(Lznt1::Decompress(plain.data(), plain.size(), out.data(), out.size(), &produced));
    EXPECT_EQ(produced, 4096u);
    EXPECT_EQ(out[4095], 'q');

    struct Bad
    {
        const char* what;
        std::vector<uint8_t> in;
    };
    // In the third input token 0x5000 goes back 6 bytes when one has been written; the fourth
    // announces 65 bytes of data and has 2.
    const Bad bad[] = {
        {"plain chunk of 4095 bytes", [] { std::vector<uint8_t> v(2 + 4095, 'q'); v[0] = 0xFE; v[1] = 0x3F; return v; }()},
        {"back reference at the chunk start", {0x02, 0xB0, 0x01, 0x03, 0x20}},
        {"back reference before the chunk", {0x03, 0xB0, 0x02, 'a', 0x00, 0x50}},
        {"chunk longer than the input", {0x40, 0xB0, 0x00, 'a'}},
    };
    for (const Bad& b : bad)
        EXPECT_FALSE(Lznt1::Decompress(b.in.data(), b.in.size(), out.data(), out.size(), &produced)) << b.what;
    // Three bytes of text still need 4096 bytes of room, because the chunk is zeroed to its end.
    EXPECT_FALSE(Lznt1::Decompress(literals, sizeof literals, out.data(), 4095, &produced)) << "no room for a chunk";
}

using NtfsMftMapping = EngineFixture;

TEST_F(NtfsMftMapping, MapsRecordsThroughAFragmentedMft)
{
    // 512-byte sectors, 1 sector a cluster: a first run of 3 sectors at 100,
    // then 8 at 200: record 1 (sectors 2 and 3) is split between the runs.
    engine.m_nSectorsPerCluster = 1;
    engine.m_nMftRunCount = 2;
    // Allocated with calloc because TearDown releases the table with free.
    engine.m_pMftRunTable = static_cast<tagNTRun*>(std::calloc(2, sizeof(tagNTRun)));
    engine.m_pMftRunTable[0] = {nullptr, 3, 100, 1, 'S'};
    // The start is relative to the run before: 100 + 100 = 200.
    engine.m_pMftRunTable[1] = {nullptr, 8, 100, 1, 'M'};
    long long second = 0;
    // Record 1 takes MFT sectors 2 and 3: the last sector of the first run, 102, and the first of
    // the second, 200. `second` gives where the rest lies.
    EXPECT_EQ(engine.FindNextMFTSectorOFTheBreakMFT(1, &second, 0), 102);
    EXPECT_EQ(second, 200);
    // Record 2 takes MFT sectors 4 and 5, both in the second run, so `second` must go back to 0.
    // Record 9 would need sectors 18 and 19, but the runs hold 11.
    EXPECT_EQ(engine.FindNextMFTSectorOFTheBreakMFT(2, &second, 0), 201);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(engine.FindNextMFTSectorOFTheBreakMFT(9, &second, 0), 0) << "beyond the MFT";
    EXPECT_EQ(engine.FindNextMFTSectorOFTheBreakMFT(1u << 30, &second, 0), 0) << "beyond the volume";

    // 4096-byte sectors holding four 1024-byte records.
    engine.m_nSectorMultiplier = 8;
    engine.m_nRecordsPerSector = 4;
    engine.m_nRecordBytes = 1024;
    engine.m_pMftRunTable[0] = {nullptr, 10, 100, 1, 'S'};
    unsigned short offset = 0;
    // Record 6 is in MFT sector 6 / 4 = 1, which is 101 on the volume, at 6 % 4 = 2 records into
    // it, 2048 bytes.
    EXPECT_EQ(engine.FindNextMFTSectorOFTheBreakMFT_MftSectorCountMoreThanOne(6, &offset, 0), 101);
    EXPECT_EQ(offset, 2048);
}

TEST(NtfsEngine, TextLengthAndRestoredScanHeader)
{
    // The text has no zero unit, so the count has to stop at its limit of 260; without one it
    // would run past the vector.
    std::vector<QChar> text(300, QLatin1Char('x'));
    EXPECT_EQ(NTFileSys::GetQCharLen(text.data()), 260u);
    EXPECT_EQ(NTFileSys::GetQCharLen(nullptr), 0u);

    std::vector<uint8_t> header(2267, 0);
    header[91] = 1;   // an image
    header[97] = 0;
    Put32(header, 107, 8);
    Put16(header, 205, 4);
    Put32(header, 301, 4000);   // a length past the header: bounded by it
    // The path is stored as UTF-16 from offset 1337, and the zeros after it end the text.
    const QString path = QStringLiteral("/images/disk.img");
    for (int i = 0; i < path.size(); ++i)
        Put16(header, 1337 + 2 * static_cast<size_t>(i), path[i].unicode());
    // Both flags are set beforehand to show that restoring a header clears them.
    pApp.m_bQuickScan = pApp.m_bDeepScan = 1;
    NTFileSys engine;
    EXPECT_EQ(engine.SetParametersFromScanFile(header.data()), 0);
    EXPECT_EQ(pApp.m_bQuickScan, 0);
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    EXPECT_EQ(engine.m_nSectorMultiplier, 8u);
    EXPECT_EQ(engine.m_nSectorsPerCluster, 4);
    EXPECT_EQ(pApp.m_strSourcePath, path);
    engine.CleanUp();
    // A second CleanUp on an already emptied engine must not free anything twice.
    engine.CleanUp();
}

}  // namespace
