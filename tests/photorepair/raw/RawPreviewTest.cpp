// Preview extraction of the camera-RAW formats built on TIFF and CIFF, on
// files laid out by the test-side RAW writer around real cjpeg JPEGs.

#include "tests/photorepair/raw/RawInputs.h"

#include "tests/photorepair/raw/Cr3Writer.h"

#include "photorepair/engine/jpg_repair.h"
#include "tests/photorepair/engine/RepairFixture.h"
#include "tests/support/RawFixtureBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace rfb = RawFixtureBuilder;

namespace {

rfb::Previews Previews() { return {LargeJpeg(), SmallJpeg()}; }

rfb::Options BigEndian()
{
    rfb::Options o;
    o.bigEndian = true;
    return o;
}

// The embedded JPEGs exiftool extracts from the inputs, in one run per tag.
QList<QByteArray> Exiftool(const QStringList& inputs, const QString& folder)
{
    QList<QByteArray> images;
    for (const QString tag : {"PreviewImage", "ThumbnailImage", "JpgFromRaw"}) {
        QProcess p;
        p.start("exiftool", QStringList{"-q", "-b", "-" + tag, "-w", folder + "/%f_" + tag + ".jpg"} + inputs);
        p.waitForFinished(60000);
    }
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        images << ReadAll(f.filePath());
    return images;
}

// A JPEG whose SOI is followed by its DQT: the cjpeg file without its APP0.
QByteArray Bare(const QByteArray& jpeg)
{
    return jpeg.left(2) + jpeg.mid(4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5])));
}

// A PEF laid out by hand: IFD0 → Exif IFD → "AOC" maker note whose preview
// entries stand at the fixed places the cameras use, and IFD1 with the
// thumbnail pair.
QByteArray Pef(bool big, int previewEntryAt, const QByteArray& preview, const QByteArray& thumb)
{
    QByteArray b(512, '\0');
    auto put16 = [&](int at, unsigned v) {
        b[at + (big ? 0 : 1)] = char(v >> 8);
        b[at + (big ? 1 : 0)] = char(v);
    };
    auto put32 = [&](int at, uint32_t v) {
        put16(at + (big ? 0 : 2), v >> 16);
        put16(at + (big ? 2 : 0), v & 0xFFFF);
    };
    auto entry = [&](int at, unsigned tag, uint32_t value) {
        put16(at, tag);
        put16(at + 2, 4);
        put32(at + 4, 1);
        put32(at + 8, value);
    };
    b.replace(0, 8, big ? QByteArray("MM\0*\0\0\0\x08", 8) : QByteArray("II*\0\x08\0\0\0", 8));
    const uint32_t previewAt = 512, thumbAt = 512 + uint32_t(preview.size());
    put16(8, 1); // IFD0: the Exif IFD, then IFD1
    entry(10, 0x8769, 100);
    put32(22, 300);
    put16(100, 1); // Exif IFD: the maker note
    entry(102, 0x927C, 200);
    b.replace(200, 6, big ? QByteArray("AOC\0MM", 6) : QByteArray("AOC\0II", 6));
    b[200 + previewEntryAt] = 0; // the tag bytes 00 03 in either byte order
    b[200 + previewEntryAt + 1] = 3;
    put32(200 + previewEntryAt + 8, uint32_t(preview.size()));
    b[200 + previewEntryAt + 12] = 0;
    b[200 + previewEntryAt + 13] = 4;
    put32(200 + previewEntryAt + 20, previewAt);
    put16(300, 2); // IFD1: the thumbnail pair
    entry(302, 0x0201, thumbAt);
    entry(314, 0x0202, uint32_t(thumb.size()));
    return b + preview + thumb + QByteArray(16, '\0');
}

// A real TIFF from ImageMagick with a Photoshop thumbnail written by exiftool.
QByteArray RealTiff(ZuderazTalwickApp& app)
{
    const QString tiff = app.RunSubfolder("tiff") + "scan.tiff";
    if (QProcess::execute("convert", {"-size", "64x48", "gradient:red-blue", tiff}) != 0
        || QProcess::execute("exiftool", {"-q", "-overwrite_original",
                                          "-PhotoshopThumbnail<=" + JpegFixture("thumb.jpg"), tiff})
               != 0)
        return {};
    return ReadAll(tiff);
}

// ERF's preview as written: FF in place of the stored first byte and the
// entry's count of bytes after it, which runs one byte past the stored
// preview (here past the file's end, read as zero).
QByteArray ErfOutput(const QByteArray& file, const QByteArray& preview)
{
    const int at = file.indexOf(preview);
    QByteArray out = QByteArray(1, char(0xFF)) + file.mid(at + 1, preview.size());
    return out + QByteArray(preview.size() + 1 - out.size(), '\0');
}

struct Case
{
    const char* label;
    QString input;
    QByteArray bytes;
    std::vector<std::pair<QString, QByteArray>> expected; // in list order
    bool exiftoolSees = true; // exiftool reads this layout's previews as stored
};

// Every RAW suffix: the outputs' names, list order and bytes.
TEST(RawPreview, EachFormatWritesItsEmbeddedJpegsUnderTheInputsBaseName)
{
    const rfb::Previews p = Previews();
    ZuderazTalwickApp app;
    PrepareRun(app);
    const auto names = [](const QString& base, const QString& suffix, const std::vector<QByteArray>& images) {
        std::vector<std::pair<QString, QByteArray>> out;
        for (size_t i = 0; i < images.size(); ++i)
            out.emplace_back(QString("%1_%2.%3").arg(base).arg(i + 1).arg(suffix), images[i]);
        return out;
    };
    const QByteArray erf = rfb::Erf(p).bytes;
    const QByteArray mrw = QByteArray(32, '\0') + Bare(p.large) + QByteArray(8, '\0');
    const QByteArray tiff = RealTiff(app);
    ASSERT_FALSE(tiff.isEmpty());
    const Cr3Writer::Parts cr3{p.small, p.large, ReadAll(JpegFixture("q90.jpg"))};
    const std::vector<Case> cases = {
        {"NEF", "IMG_0042.NEF", rfb::Nef(p).bytes, names("IMG_0042", "jpg", {p.large})},
        {"NEF big-endian", "IMG_0042.NEF", rfb::Nef(p, BigEndian()).bytes, names("IMG_0042", "jpg", {p.large})},
        {"CR2", "IMG_0042.CR2", rfb::Cr2(p).bytes, names("IMG_0042", "jpg", {p.small})},
        {"CRW", "IMG_0042.CRW", rfb::Crw(p).bytes, names("IMG_0042", "jpg", {p.large})},
        {"ORF", "IMG_0042.ORF", rfb::Orf(p).bytes, names("IMG_0042", "jpg", {p.small})},
        {"SR2", "IMG_0042.SR2", rfb::Sr2(p).bytes, names("IMG_0042", "jpg", {p.large, p.small})},
        {"SRF", "IMG_0042.SRF", rfb::Srf(p).bytes, names("IMG_0042", "jpg", {p.large})},
        {"RAF", "IMG_0042.RAF", rfb::Raf(p).bytes, names("IMG_0042", "jpg", {p.small})},
        {"ARW", "IMG_0042.ARW", rfb::Arw(p).bytes, names("IMG_0042", "jpg", {p.large, p.small})},
        {"DNG", "IMG_0042.DNG", rfb::Dng(p).bytes, names("IMG_0042", "jpg", {p.small}), false},
        {"RW2", "IMG_0042.RW2", rfb::Rw2(p).bytes, names("IMG_0042", "jpg", {p.small})},
        {"NRW", "IMG_0042.NRW", rfb::Nrw(p).bytes, names("IMG_0042", "jpg", {p.small})},
        {"PEF", "IMGP0042.PEF", Pef(false, 32, p.large, p.small), names("IMGP0042", "jpeg", {p.large, p.small}),
         false},
        {"ERF", "IMG_0042.ERF", erf, names("IMG_0042", "jpg", {ErfOutput(erf, p.large)}), false},
        {"MRW", "PICT0042.MRW", mrw, names("PICT0042.MRW", "jpg", {Bare(p.large)}), false},
        {"TIFF", "IMG_0042.TIFF", tiff, names("IMG_0042", "jpg", {p.small}), false},
        // written full size first, listed 1, 2, 3
        {"CR3", "IMG_0042.CR3", Cr3Writer::Write(cr3), names("IMG_0042", "jpg", {cr3.full, cr3.preview, cr3.thumbnail})},
    };
    QStringList inputs;
    std::vector<std::vector<std::pair<QString, QByteArray>>> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString label = QString(c.label).replace(' ', '_');
        app.m_TempFolderPath = app.RunSubfolder(label);
        outputs.push_back(RepairRaw(app, c.input, c.bytes));
        const auto& out = outputs.back();
        EXPECT_EQ(out, c.expected);
        const QString kept = app.RunSubfolder("seen") + label + "." + QFileInfo(c.input).suffix();
        QFile::copy(InputPath(app, c.input), kept);
        if (c.exiftoolSees)
            inputs << kept;
        for (const auto& o : out) {
            EXPECT_TRUE(o.second.startsWith("\xFF\xD8")) << o.first.toStdString();
            EXPECT_TRUE(DecodesCleanly(app.m_TempFolderPath + o.first)) << o.first.toStdString();
        }
    }
    const QList<QByteArray> fromExiftool = Exiftool(inputs, app.RunSubfolder("exiftool"));
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].label);
        if (!cases[k].exiftoolSees)
            continue;
        // CR3's full-size JPEG is no tag exiftool extracts
        const size_t seen = QString(cases[k].label) == "CR3" ? 2 : outputs[k].size();
        for (size_t i = 0; i < std::min(seen, outputs[k].size()); ++i) {
            const auto& out = outputs[k][outputs[k].size() - 1 - i];
            EXPECT_TRUE(fromExiftool.contains(out.second)) << "no exiftool image has these bytes";
        }
    }
}

// ERF keeps its preview behind an EPSON maker note; the output has FF in
// place of the stored first byte and the entry's count of bytes after it.
TEST(RawPreview, ErfPreviewIsWrittenWithAReplacedFirstByte)
{
    const rfb::Fixture f = rfb::Erf(Previews());
    ZuderazTalwickApp app;
    PrepareRun(app);
    QByteArray bytes = f.bytes;
    const int at = bytes.indexOf(LargeJpeg());
    ASSERT_GT(at, 0);
    bytes[at] = char(0xEE);
    const auto out = RepairRaw(app, "R0001.ERF", bytes);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].first, "R0001_1.jpg");
    // the count runs one byte past the stored preview, here past the file's end
    QByteArray expected = QByteArray(1, char(0xFF)) + bytes.mid(at + 1, LargeJpeg().size());
    expected.append(QByteArray(LargeJpeg().size() + 1 - expected.size(), '\0'));
    EXPECT_EQ(out[0].second, expected);
    EXPECT_TRUE(out[0].second.startsWith(LargeJpeg()));
}

// Base names: the file name up to its first dot; two inputs with one base
// name keep both outputs; "TIF" is not a RAW suffix.
TEST(RawPreview, BaseNamesAndClashes)
{
    const rfb::Previews p = Previews();
    ZuderazTalwickApp app;
    PrepareRun(app);
    EXPECT_EQ(RepairRaw(app, "holiday.2019.SR2", rfb::Sr2(p).bytes).front().first, "holiday_1.jpg");
    EXPECT_EQ(RepairRaw(app, "a.b.NEF", rfb::Nef(p).bytes).front().first, "a_1.jpg");
    const auto second = RepairRaw(app, "a.c.NEF", rfb::Nef(p).bytes);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].first, "a_1 (2).jpg");
    EXPECT_EQ(second[0].second, p.large);
    EXPECT_EQ(ReadAll(app.m_TempFolderPath + "a_1.jpg"), p.large);
    EXPECT_TRUE(RepairRaw(app, "x.TIF", rfb::Sr2(p).bytes).empty());
}

// Broken directories lead to the marker scans with each format's rules.
TEST(RawPreview, BrokenHeadersReachTheMarkerScan)
{
    const QByteArray large = Bare(LargeJpeg());
    const QByteArray small = Bare(SmallJpeg());
    const QByteArray filler(64, '\x11');
    const QByteArray body = filler + large + filler + small + filler;
    struct Scan
    {
        const char* name;
        QByteArray bytes;
        std::vector<QByteArray> expected;
    };
    const std::vector<Scan> scans = {
        {"a.CR2", body, {large}},
        {"a.NEF", body, {large}},
        {"a.ARW", body, {large, small}},
        {"a.SR2", body, {large, small}},
        {"a.PEF", body, {large, small}},
        {"a.DNG", body, {large}},
        // end margins: CRW needs 5 bytes after the end, SRF none
        {"a.CRW", filler + large + "1234", {}},
        {"a.CRW", filler + large + "12345", {large}},
        {"a.SRF", filler + large, {large}},
        // a JPEG that fills the whole file is never written
        {"a.ORF", large, {}},
        // ERF looks for EE D8, MRW for D8, each written from an FF
        {"a.ERF", body, {}},
        {"a.MRW", body, {large}},
    };
    for (const Scan& s : scans) {
        SCOPED_TRACE(s.name);
        ZuderazTalwickApp app;
        PrepareRun(app);
        const auto out = RepairRaw(app, s.name, s.bytes);
        ASSERT_EQ(out.size(), s.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i].second, s.expected[i]);
    }
}

// Truncated and hostile inputs: no output, nothing listed, no read or
// allocation past the file (ASan watches).
TEST(RawPreview, TruncatedAndHostileInputsWriteNothing)
{
    const rfb::Previews p = Previews();
    std::vector<rfb::Fixture> all = {rfb::Nef(p), rfb::Cr2(p), rfb::Crw(p), rfb::Orf(p), rfb::Sr2(p),
                                     rfb::Srf(p), rfb::Raf(p), rfb::Pef(p), rfb::Arw(p), rfb::Dng(p),
                                     rfb::Rw2(p), rfb::Erf(p), rfb::Nrw(p)};
    ZuderazTalwickApp tiffApp;
    PrepareRun(tiffApp);
    for (const auto& [format, bytes] : {std::make_pair("MRW", QByteArray(32, '\0') + Bare(p.large)),
                                        std::make_pair("TIFF", RealTiff(tiffApp))}) {
        all.emplace_back();
        all.back().format = format;
        all.back().bytes = bytes;
    }
    for (const rfb::Fixture& f : all) {
        SCOPED_TRACE(qPrintable(f.format));
        ASSERT_GT(f.bytes.size(), 200);
        ZuderazTalwickApp app;
        PrepareRun(app);
        // cut before the previews' ends
        for (int cut : {0, 7, 9, 200}) {
            const QByteArray cutFile = f.bytes.left(cut);
            std::vector<std::pair<QString, QByteArray>> out;
            EXPECT_LE(LargestAllocationDuring([&] { out = RepairRaw(app, "t." + f.format, cutFile); }),
                      AllocationCeiling(cutFile));
            EXPECT_TRUE(out.empty());
        }
        // every 4-byte word of the head set to giant values
        QByteArray hostile = f.bytes.left(2048);
        for (int i = 8; i + 4 <= hostile.size(); i += 4)
            hostile.replace(i, 4, QByteArray("\xFF\xFF\xFF\x7F", 4));
        std::vector<std::pair<QString, QByteArray>> out;
        EXPECT_LE(LargestAllocationDuring([&] { out = RepairRaw(app, "h." + f.format, hostile); }),
                  AllocationCeiling(hostile));
        EXPECT_TRUE(out.empty());
    }
}

TEST(RawPreview, StopRequestBeforeTheCallWritesNothing)
{
    const rfb::Previews p = Previews();
    const QByteArray body = QByteArray(64, '\x11') + p.large + QByteArray(64, '\x11');
    for (const char* name : {"s.NEF", "s.SR2", "s.TIFF", "s.CRW", "s.RW2", "s.MRW"}) {
        SCOPED_TRACE(name);
        ZuderazTalwickApp app;
        PrepareRun(app);
        app.bStopFlag = 1;
        EXPECT_TRUE(RepairRaw(app, name, body).empty());
    }
}

TEST(RawPreview, PefMakerNotePreviewAtEitherFixedEntry)
{
    const QByteArray large = LargeJpeg(), small = SmallJpeg();
    for (bool big : {false, true}) {
        for (int entryAt : {32, 44}) {
            SCOPED_TRACE(std::to_string(big) + " " + std::to_string(entryAt));
            ZuderazTalwickApp app;
            PrepareRun(app);
            const auto out = RepairRaw(app, "IMGP0042.PEF", Pef(big, entryAt, large, small));
            ASSERT_EQ(out.size(), 2u);
            EXPECT_EQ(out[0], std::make_pair(QString("IMGP0042_1.jpeg"), large));
            EXPECT_EQ(out[1], std::make_pair(QString("IMGP0042_2.jpeg"), small));
        }
    }
}

} // namespace
