// CR3 previews: thumbnail, preview and full-size JPEG from the box walk, the
// marker scan when the boxes are not those of a CR3.

#include "tests/photorepair/raw/Cr3Writer.h"
#include "tests/photorepair/raw/RawInputs.h"

#include "tests/photorepair/engine/RepairFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

Cr3Writer::Parts Jpegs()
{
    return {SmallJpeg(), LargeJpeg(), ReadAll(JpegFixture("q90.jpg"))};
}

void Put32(QByteArray& bytes, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(v >> (24 - 8 * i));
}

using Outputs = std::vector<std::pair<QString, QByteArray>>;

Outputs Repair(const QByteArray& bytes, const QString& name = "base.CR3")
{
    ZuderazTalwickApp app;
    PrepareRun(app);
    return RepairRaw(app, name, bytes);
}

TEST(Cr3Preview, WritesFullSizePreviewAndThumbnailListedInNumberOrder)
{
    const Cr3Writer::Parts parts = Jpegs();
    ZuderazTalwickApp app;
    PrepareRun(app);
    const QByteArray file = Cr3Writer::Write(parts);
    const Outputs out = RepairRaw(app, "base.CR3", file);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], std::make_pair(QString("base_1.jpg"), parts.full));
    EXPECT_EQ(out[1], std::make_pair(QString("base_2.jpg"), parts.preview));
    EXPECT_EQ(out[2], std::make_pair(QString("base_3.jpg"), parts.thumbnail));
    // exiftool reads the same preview and thumbnail from the file
    for (const auto& [tag, expected] : {std::make_pair("PreviewImage", parts.preview),
                                        std::make_pair("ThumbnailImage", parts.thumbnail)}) {
        QProcess p;
        p.start("exiftool", {"-b", QString("-") + tag, InputPath(app, "base.CR3")});
        p.waitForFinished(60000);
        EXPECT_EQ(p.readAllStandardOutput(), expected) << tag;
    }
}

TEST(Cr3Preview, DamagedBoxesAffectOnlyTheirImage)
{
    const Cr3Writer::Parts parts = Jpegs();
    Cr3Writer::Places at;
    const QByteArray sound = Cr3Writer::Write(parts, &at);
    struct Case
    {
        const char* label;
        std::function<void(QByteArray&)> damage;
        std::vector<QByteArray> expected; // in list order
    };
    const std::vector<Case> cases = {
        {"THMB length 0", [&](QByteArray& b) { Put32(b, at.thmbType + 12, 0); }, {parts.full, parts.preview}},
        {"giant THMB length", [&](QByteArray& b) { Put32(b, at.thmbType + 12, 0xFFFFFFF0u); }, {parts.full, parts.preview}},
        {"no THMB", [&](QByteArray& b) { b.replace(at.thmbType, 4, "XXXX"); }, {parts.full, parts.preview}},
        {"giant PRVW length", [&](QByteArray& b) { Put32(b, at.prvwType + 16, 0x7FFFFFFFu); }, {parts.full, parts.thumbnail}},
        {"track without co64", [&](QByteArray& b) { b.replace(at.coType, 4, "xo64"); }, {parts.preview, parts.thumbnail}},
        {"chunk offset past the end", [&](QByteArray& b) { Put32(b, at.coType + 16, uint32_t(b.size() - 10)); },
         {parts.preview, parts.thumbnail}},
        // Boxes not those of a CR3: the marker scan finds the three JPEGs in
        // file order (thumbnail, preview, full) and numbers them 3, 2, 1.
        {"no CanonCR3 text", [&](QByteArray& b) { b.replace(64, 8, "CanonXXX"); }, {parts.full, parts.preview, parts.thumbnail}},
        {"mdat with a 32-bit size", [&](QByteArray& b) { Put32(b, at.mdatType - 4, 100); }, {parts.full, parts.preview, parts.thumbnail}},
        {"moov of size 0", [&](QByteArray& b) { Put32(b, at.moovType - 4, 0); }, {parts.full, parts.preview, parts.thumbnail}},
        // A length field past its own box reads the next box's bytes.
        {"THMB length past its box", [&](QByteArray& b) { Put32(b, at.thmbType + 12, uint32_t(parts.thumbnail.size() + 40)); },
         {parts.full, parts.preview}},
        {"PRVW length past its box", [&](QByteArray& b) { Put32(b, at.prvwType + 16, uint32_t(parts.preview.size() + 40)); },
         {parts.full, parts.thumbnail}},
        {"sample past the media data", [&](QByteArray& b) { Put32(b, b.indexOf("stsz") + 8, uint32_t(b.size())); },
         {parts.preview, parts.thumbnail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QByteArray bytes = sound;
        c.damage(bytes);
        Outputs out;
        EXPECT_LE(LargestAllocationDuring([&] { out = Repair(bytes); }), AllocationCeiling(bytes));
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i].second, c.expected[i]);
    }
}

// As a camera maker's sample files hold them: the thumbnail, preview and
// full-size records are short text stubs, the track's sample size naming
// far more than its media data holds. Nothing of them is a picture, so
// nothing is extracted; a real picture beside the stubs still is.
TEST(Cr3Preview, StubsWhereThePicturesWouldBeAreNotExtracted)
{
    const QByteArray thumbnail("(Binary data 29 bytes stub.)", 29);
    const QByteArray preview("Preview stub: no picture.", 26);
    const QByteArray full = QByteArray("Full-size image stub. ").repeated(3).left(52);
    QByteArray stubs = Cr3Writer::Write({thumbnail, preview, full});
    Put32(stubs, stubs.indexOf("stsz") + 8, 17024);
    EXPECT_TRUE(Repair(stubs).empty());

    const Cr3Writer::Parts mixed{thumbnail, LargeJpeg(), full};
    const Outputs out = Repair(Cr3Writer::Write(mixed));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], std::make_pair(QString("base_2.jpg"), mixed.preview));
}

TEST(Cr3Preview, MarkerScanSkipsAnImageAtOffsetZeroOrEndingAtTheEnd)
{
    const QByteArray a = LargeJpeg();
    const QByteArray b = SmallJpeg();
    // A plain JPEG renamed: it starts at 0 and ends at the file's end.
    EXPECT_TRUE(Repair(a).empty());
    // Three JPEGs at non-zero offsets, each followed by a byte: 3, 2, 1.
    const QByteArray x(7, '\x01');
    const Outputs three = Repair(x + a + x + b + x + a + x);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].second, a);
    EXPECT_EQ(three[1].second, b);
    EXPECT_EQ(three[2].second, a);
    EXPECT_EQ(three[2].first, "base_3.jpg");
    // The last JPEG ends at the end of the file: not written.
    EXPECT_EQ(Repair(x + a + x + b).size(), 1u);
}

TEST(Cr3Preview, TruncatedFilesWriteOnlyWhatLiesInside)
{
    const QByteArray sound = Cr3Writer::Write(Jpegs());
    ZuderazTalwickApp app;
    PrepareRun(app);
    for (int cut = 0; cut < sound.size(); cut += 211) {
        const QByteArray cutFile = sound.left(cut);
        Outputs out;
        EXPECT_LE(LargestAllocationDuring([&] { out = RepairRaw(app, "t.CR3", cutFile); }),
                  AllocationCeiling(cutFile));
        for (const auto& o : out)
            EXPECT_TRUE(sound.contains(o.second));
    }
    app.bStopFlag = 1;
    EXPECT_EQ(RepairRaw(app, "s.CR3", sound).size(), 3u) << "the box steps do not poll the stop request";
}

} // namespace
