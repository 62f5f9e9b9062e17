// The segment walk against the marker offsets that exiftool reports.

#include "tests/photorepair/engine/RepairFixture.h"

#include "photorepair/engine/jpg_repair.h"
#include "photorepair/engine/tagMainList.h"
#include "platform/tools/ToolRunner.h"
#include "tests/support/TestTree.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using SegmentList = std::vector<std::pair<unsigned, long long>>;

// A name missing from the table yields 0, so an unlisted segment stays in the expected list as
// marker word 0 and shows up as a mismatch instead of being silently dropped.
unsigned MarkerOf(const QString& name)
{
    static const QHash<QString, unsigned> markers = {
        {"SOF0", 0xFFC0}, {"SOF2", 0xFFC2}, {"DHT", 0xFFC4}, {"SOS", 0xFFDA}, {"DQT", 0xFFDB},
        {"DRI", 0xFFDD}, {"EOI", 0xFFD9}, {"APP0", 0xFFE0}, {"APP1", 0xFFE1}, {"APP13", 0xFFED},
        {"APP14", 0xFFEE}, {"COM", 0xFFFE}};
    return markers.value(name, 0);
}

// What the walk should record, from exiftool's verbose listing: SOI, every
// segment up to the first SOS (exiftool prints each payload's offset, four
// bytes after its marker), that SOS, and the EOI when the file ends in one.
SegmentList ExpectedFromExiftool(const QString& path)
{
    // The -v3 listing follows a segment's heading with a hex dump, and the offset that starts the
    // dump is where the marker position comes from.
    const ToolOutput out = ToolRunner::Run("exiftool", {"-v3", path});
    EXPECT_TRUE(out.started);
    const QStringList lines = QString::fromUtf8(out.text).split('\n');
    static const QRegularExpression segment("^JPEG (\\w+) \\((\\d+) bytes\\):");
    static const QRegularExpression offset("^\\s+([0-9a-f]+): ");
    // SOI has no payload line to parse, so it is entered by hand; the photo must therefore start
    // with FF D8 at offset 0.
    SegmentList list = {{0xFFD8, 0}};
    long long end = 0;
    bool eoi = false;
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = segment.match(lines[i]);
        if (m.hasMatch() && i + 1 < lines.size()) {
            // The text before the colon is the payload's hexadecimal file offset. An APP0 right
            // after SOI has its payload at 6, which puts its marker at 6 - 4 = 2.
            const long long data = lines[i + 1].trimmed().section(':', 0, 0).toLongLong(nullptr, 16);
            list.emplace_back(MarkerOf(m.captured(1)), data - 4);
            // Remembers where the payload stops, because the SOS heading is used without an offset
            // of its own. A 14-byte payload at 6 ends at 20, where the next marker stands.
            end = data + m.captured(2).toLongLong();
            // A failed hex conversion returns 0 and would quietly record offset -4; this check
            // reports the unexpected dump line itself.
            EXPECT_TRUE(offset.match(lines[i + 1]).hasMatch()) << lines[i + 1].toStdString();
        } else if (lines[i].startsWith("JPEG SOS")) {
            list.emplace_back(0xFFDA, end);
            break;
        }
    }
    // Goes over the whole listing again, since the loop above stops at the first SOS and the EOI
    // heading comes after it.
    for (const QString& line : lines)
        eoi = eoi || line.startsWith("JPEG EOI");
    const QByteArray bytes = ReadFile(path);
    // Both conditions are needed: exiftool must have met an EOI, and the file must end in one,
    // because the recorded offset is taken from the file size and not from the listing.
    if (eoi && bytes.endsWith(QByteArray("\xFF\xD9", 2)))
        list.emplace_back(0xFFD9, bytes.size() - 2);
    return list;
}

QByteArray Fixture(const QString& name) { return ReadFile(JpegFixture(name)); }

// Three bytes 00 FF 01 at `at - 1`: one stray FF at `at`.
QByteArray WithStray(QByteArray bytes, int at)
{
    // `at` needs a neighbour on both sides within the array. FF followed by 01 is neither a
    // stuffed FF 00 nor a restart marker, so it cannot pass for ordinary scan data. The array is a
    // copy, so calls can be nested to plant several strays.
    bytes[at - 1] = 0;
    bytes[at] = char(0xFF);
    bytes[at + 1] = 1;
    return bytes;
}

struct WalkCase
{
    // Serves as the file name and as the test name suffix, so it must be unique and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Called in the test body, so fixtures are read when the case runs and not while the cases are
    // being registered.
    std::function<QByteArray()> make;
};

// GoogleTest finds this overload by argument lookup and prints the case name on failure instead of
// the raw bytes of the struct.
void PrintTo(const WalkCase& c, std::ostream* os)
{
    *os << c.name;
}

class WalkAgainstExiftool : public ::testing::TestWithParam<WalkCase> {};

} // namespace

TEST_P(WalkAgainstExiftool, RecordsTheMarkersExiftoolReports)
{
    TestTree tree;
    const QString path = tree.Write(QString(GetParam().name) + ".jpg", GetParam().make());
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, path);
    // Both sides read the same written file, so damage made by the case is seen by the walk and by
    // exiftool alike.
    EXPECT_EQ(Segments(app), ExpectedFromExiftool(path));
    EXPECT_EQ(app.bTraverseState, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, WalkAgainstExiftool,
    ::testing::Values(
        WalkCase{"baseline_exif_thumbnail", [] { return Fixture("q75t.jpg"); }},
        WalkCase{"progressive", [] { return Fixture("prog.jpg"); }},
        WalkCase{"restart_markers", [] { return Fixture("rst.jpg"); }},
        WalkCase{"app13_thumbnail", [] { return Fixture("ps.jpg"); }},
        WalkCase{"grayscale", [] { return Fixture("gray.jpg"); }},
        WalkCase{"imagemagick", [] { return Fixture("im.jpg"); }},
        WalkCase{"quality90", [] { return Fixture("q90.jpg"); }},
        WalkCase{"truncated", [] {
                     const QByteArray b = Fixture("q75t.jpg");
                     // Dropping the last fifth takes the closing EOI along, so the expected list
                     // has no EOI record.
                     return b.left(b.size() * 4 / 5);
                 }},
        WalkCase{"stray_bytes", [] {
                     const QByteArray b = Fixture("q75.jpg");
                     const int sos = int(FindMarker(b, 0xFFDA));
                     return WithStray(WithStray(b, sos + 400), sos + 900);
                 }}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(SegmentWalk, ThumbnailInApplicationSegmentIsLocated)
{
    const QByteArray photo = Fixture("q75t.jpg");
    const QByteArray thumb = Fixture("thumb.jpg");
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, JpegFixture("q75t.jpg"));
    // The records run SOI, APP0, APP1, so the Exif segment is the third; the assertion below
    // confirms it before its image fields are used.
    const tagMainList* app1 = app.m_MainListHead->pNext->pNext;
    ASSERT_EQ(MarkerWord(app1), 0xFFE1u);
    // One embedded image counts as two, just as wSOIMarkers below is 2 for one image and 4 for
    // two.
    EXPECT_EQ(app1->wApp1Markers, 2);
    // The image position is an offset in the whole file, not within the segment.
    EXPECT_EQ(photo.mid(app1->alImagePos[0], app1->alImageLen[0]), thumb);
    EXPECT_EQ(app.bThumbFound, 1);
    EXPECT_TRUE(StrayBytes(app).empty());
    // Two one-table DQT segments; the third component uses table 1.
    EXPECT_EQ(app.m_MarkerCount, 2);
    EXPECT_EQ(app.m_SegmentByte17, 1);
    EXPECT_EQ(app.m_DhtCount, 4);
    // The thumbnail inside APP1 has a DQT of its own, so the search must begin behind that segment
    // to reach the main image's first table.
    const long long dqt = FindMarker(photo, 0xFFDB, app1->llPosition + app1->wLength);
    // Skips marker (2 bytes), length (2) and table number (1), so the signature is the first 25
    // table values.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(app.m_DqtSignature1), 25), photo.mid(int(dqt) + 5, 25));
}

TEST(SegmentWalk, StrayBytesAreMeasuredFromTheScanMarker)
{
    const QByteArray b = Fixture("q75.jpg");
    const int sos = int(FindMarker(b, 0xFFDA));
    TestTree tree;
    const QString path = tree.Write("stray.jpg", WithStray(WithStray(b, sos + 400), sos + 900));
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, path);
    EXPECT_EQ(StrayBytes(app), std::vector<long long>({400, 900}));
    EXPECT_EQ(app.m_MarkerOffset, sos);
}

TEST(SegmentWalk, ThreeConcatenatedImagesFollowTheFirstImage)
{
    // Back to back, the second start hides right behind the first end, so the
    // file counts as one damaged-free image followed by later images.
    const QByteArray a = Fixture("q90.jpg"), b = Fixture("q50.jpg"), c = Fixture("gray.jpg");
    TestTree tree;
    const QString path = tree.Write("three.jpg", a + b + c);
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, path);
    EXPECT_EQ(app.bTraverseState, 0);
    EXPECT_EQ(app.bMarkerMatch, 1);
    SegmentList expected = ExpectedFromExiftool(path);
    // exiftool's part stops at the first SOS, so the later starts go in by hand, before the final
    // EOI to keep file order. The ends of the first two images get no record.
    expected.insert(expected.end() - 1, {{0xFFD8, a.size()}, {0xFFD8, a.size() + b.size()}});
    EXPECT_EQ(Segments(app), expected);

    const tagMainList* later = app.m_MainListHead;
    // llPosition lies two bytes past the marker, hence the subtraction.
    while (later && later->llPosition - 2 != a.size())
        later = later->pNext;
    ASSERT_NE(later, nullptr);
    // Two images with a start and an end each; the second image's record also covers the third, in
    // slot 1.
    EXPECT_EQ(later->wSOIMarkers, 4);
    EXPECT_EQ(later->alImageLen[0], b.size());
    EXPECT_EQ(later->alImagePos[1], a.size() + b.size());
    EXPECT_EQ(later->alImageLen[1], c.size());
}

TEST(SegmentWalk, SeveralSeparateImagesAreWalkedInTheDamagedMode)
{
    const QByteArray a = Fixture("q90.jpg"), b = Fixture("q50.jpg"), c = Fixture("gray.jpg");
    const QByteArray gap(16, '\0');
    TestTree tree;
    const QString path = tree.Write("three.jpg", a + gap + b + gap + c);
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, path);
    EXPECT_EQ(app.bTraverseState, 1);
    const long long second = a.size() + gap.size();
    const long long third = second + b.size() + gap.size();
    // In this mode the list holds just the three starts, without header segments, SOS or EOI.
    const SegmentList expected = {{0xFFD8, 0}, {0xFFD8, second}, {0xFFD8, third}};
    EXPECT_EQ(Segments(app), expected);
    const int sizes[3] = {a.size(), b.size(), c.size()};
    int i = 0;
    for (const tagMainList* r = app.m_MainListHead; r; r = r->pNext, ++i) {
        // The length is that of the image alone, without the 16 zero bytes that follow it.
        EXPECT_EQ(r->alImageLen[0], sizes[i]);
        EXPECT_EQ(r->wSOIMarkers, 2);
        EXPECT_EQ(r->wSOIScanned, 1);
    }
}

TEST(SegmentWalk, ImageAfterTheEndOfTheFirstIsRecordedWithItsSearch)
{
    const QByteArray a = Fixture("q90.jpg"), b = Fixture("q50.jpg");
    TestTree tree;
    const QString path = tree.Write("two.jpg", a + b);
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, path);
    EXPECT_EQ(app.bTraverseState, 0);
    EXPECT_EQ(app.bMarkerMatch, 1);
    const SegmentList list = Segments(app);
    // Guards the indexing from the end and the two-step look-ahead below.
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[list.size() - 2], std::make_pair(0xFFD8u, (long long)a.size()));
    EXPECT_EQ(list.back(), std::make_pair(0xFFD9u, (long long)(a.size() + b.size() - 2)));
    const tagMainList* second = app.m_MainListHead;
    // Stops at the record with exactly one successor, the next to last, which is the second
    // image's SOI.
    while (second->pNext && second->pNext->pNext)
        second = second->pNext;
    EXPECT_EQ(second->wSOIScanned, 1);
    EXPECT_EQ(second->alImagePos[0], a.size());
    EXPECT_EQ(second->alImageLen[0], b.size());
}

TEST(SegmentWalk, FileWithoutStartOfImageRecordsNothing)
{
    QByteArray b = Fixture("q75t.jpg");
    // Only the main SOI is wiped; the Exif thumbnail keeps its own, and the walk must not take
    // that for the start of the photo.
    b[0] = 0;
    b[1] = 0;
    TestTree tree;
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, tree.Write("nosoi.jpg", b));
    EXPECT_EQ(app.m_MainListHead, nullptr);
    EXPECT_EQ(app.bTraverseState, 0);
}

TEST(SegmentWalk, OneTableQuantisationSegmentsFillThreeSlots)
{
    // Four one-table DQT segments in front of an ordinary photo's own.
    QByteArray dqts;
    for (int t = 0; t < 4; ++t) {
        // Length 0x43 is 67: 2 length bytes, the table number and 64 values. Table t is filled
        // with 10 + t, so a slot's first value tells which table it took.
        dqts += QByteArray("\xFF\xDB\x00\x43", 4) + char(t);
        dqts += QByteArray(64, char(10 + t));
    }
    const QByteArray photo = Fixture("gray.jpg");
    TestTree tree;
    const QString path = tree.Write("dqts.jpg", photo.left(2) + dqts + photo.mid(2));
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, path);
    // Four added tables plus the photo's own. The count goes on past the three slots, which keep
    // the first three tables in file order.
    EXPECT_EQ(app.m_MarkerCount, 5);
    EXPECT_EQ(app.m_DqtSignature1[0], 10);
    EXPECT_EQ(app.m_DqtSignature2[0], 11);
    EXPECT_EQ(app.m_DqtSignature3[0], 12);
}

TEST(SegmentWalk, OverLongHuffmanSegmentCountsOnlyAfterATable)
{
    // A DHT with length 500 ahead of everything: not recorded (no table seen
    // yet); the same after a DQT: recorded, yet not counted.
    const QByteArray photo = Fixture("gray.jpg");
    // 0x01F4 is 500: the 2 length bytes and 498 of payload.
    const QByteArray longDht = QByteArray("\xFF\xC4\x01\xF4", 4) + QByteArray(498, '\0');
    const QByteArray dqt = QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x05');
    TestTree tree;
    ZuderazTalwickApp app;
    PrepareRun(app);
    WalkPhoto(app, tree.Write("a.jpg", photo.left(2) + longDht + photo.mid(2)));
    for (const auto& s : Segments(app))
        EXPECT_NE(s.second, 2) << "the leading DHT was recorded";
    // The photo's own two Huffman tables, one DC and one AC.
    EXPECT_EQ(app.m_DhtCount, 2);

    // The same `app` is walked again without PrepareRun; the expected values hold only if the walk
    // starts its list and counts afresh.
    WalkPhoto(app, tree.Write("b.jpg", photo.left(2) + dqt + longDht + photo.mid(2)));
    const SegmentList list = Segments(app);
    ASSERT_GE(list.size(), 3u);
    // After SOI at 0 and the 69-byte DQT at 2, the long DHT stands at 71.
    EXPECT_EQ(list[2], std::make_pair(0xFFC4u, (long long)(2 + dqt.size())));
    EXPECT_EQ(app.m_DhtCount, 2);
}
