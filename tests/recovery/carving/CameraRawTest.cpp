/*
 * Runs the camera raw detectors of RawFileSys, along with JPEG 2000 and DV, over files built in
 * memory or read from the fixture folder and placed behind filler in a source image. A table of
 * built files drives the main test, which compares the measured size, preview places and name with
 * what the builder recorded. The same table then serves a cross-check in which exiftool reads the
 * files of the fixture folder. The remaining tests alter single bytes or options to pin down
 * refusals and edge cases. Names come back through the global pApp and not through the record, so
 * that text has to be cleared before a detector runs.
 */
#include "CarvingTestSupport.h"

#include "recovery/carving/RawFileSys.h"
#include "recovery/core/GlobalApp.h"
#include "tests/support/RawFixtureBuilder.h"
#include "tests/support/TestTree.h"

#include "platform/tools/ToolRunner.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <set>

namespace {

namespace rfb = RawFixtureBuilder;
using Detector = std::function<bool(RawFileSys&, CandidateRecord&, const QString&, long long)>;

// Turns a detector method into a common callable, so that tables can hold detectors of different
// signatures side by side. The method pointer is captured by value and stays valid after this
// function returns. The record's entry goes to the detector as an untyped pointer, so the compiler
// does not check that the right part of the record is passed.
Detector Plain(bool (RawFileSys::*detect)(void*, QString, long long))
{
    return [detect](RawFileSys& fs, CandidateRecord& c, const QString& path, long long sector) {
        return (fs.*detect)(&c.entry, path, sector);
    };
}

// One Kodak method serves several kinds, and the kind is bound here. The tests show that it
// matters: a file from KodakDcr is accepted as kind 2 and refused as kinds 1 and 3.
Detector KodakKind(unsigned char kind)
{
    return [kind](RawFileSys& fs, CandidateRecord& c, const QString& path, long long sector) {
        return fs.Kodak(&c.entry, path, sector, kind);
    };
}

// Maps the format text that the builder puts into a fixture to the detector that has to accept it.
// KDC and KDCIntel go to two separate methods. A new format needs a branch here, or the main test
// stops at its check for an empty detector.
Detector ForFormat(const QString& format)
{
    if (format == QLatin1String("NEF"))
        return Plain(&RawFileSys::Nikon);
    if (format == QLatin1String("CR2"))
        return Plain(&RawFileSys::CannonCR2);
    if (format == QLatin1String("CRW"))
        return Plain(&RawFileSys::CanonCRW);
    if (format == QLatin1String("ORF"))
        return Plain(&RawFileSys::Olympus);
    if (format == QLatin1String("SR2"))
        return Plain(&RawFileSys::Sony);
    if (format == QLatin1String("SRF"))
        return Plain(&RawFileSys::SRF);
    if (format == QLatin1String("KDC"))
        return KodakKind(2);
    if (format == QLatin1String("KDCIntel"))
        return Plain(&RawFileSys::KDCIntel);
    if (format == QLatin1String("RAF"))
        return Plain(&RawFileSys::FUJI);
    if (format == QLatin1String("PEF"))
        return Plain(&RawFileSys::Pantax);
    if (format == QLatin1String("X3F"))
        return Plain(&RawFileSys::Sigma);
    if (format == QLatin1String("ARW"))
        return Plain(&RawFileSys::ARW);
    if (format == QLatin1String("DNG"))
        return Plain(&RawFileSys::DNG);
    if (format == QLatin1String("RW2"))
        return [](RawFileSys& fs, CandidateRecord& c, const QString& path, long long sector) {
            // This detector reports separately whether its size is exact. A hit without an exact
            // size is counted as a miss here, so the main test demands both.
            bool exact = false;
            const bool hit = fs.RAW_FORMAT(&c.entry, path, sector, &exact);
            return hit && exact;
        };
    if (format == QLatin1String("MOS"))
        return Plain(&RawFileSys::MOSFileSize);
    if (format == QLatin1String("ERF"))
        return Plain(&RawFileSys::EPSON);
    if (format == QLatin1String("MEF"))
        return Plain(&RawFileSys::MEF);
    if (format == QLatin1String("NRW"))
        return Plain(&RawFileSys::NRW);
    // An empty std::function tests as false. Callers have to check for it, since calling it would
    // throw std::bad_function_call.
    return {};
}

// The two JPEG pictures that the builder embeds as previews. They are read from the fixture folder
// on each call, so tests fetch them once and hand the same pair to every builder call.
rfb::Previews Previews()
{
    return {FixturePicture(QStringLiteral("plain.jpg")), FixturePicture(QStringLiteral("cjpeg.jpg"))};
}

// Starts from the default options and lets the caller change single fields inside a table row. For
// example, a change that sets only strips to 12 leaves the byte order and the sub-IFD count at
// their defaults.
rfb::Options With(std::function<void(rfb::Options&)> change)
{
    rfb::Options o;
    change(o);
    return o;
}

// One row of the table of built files. The label goes into the failure trace, which is the only
// way to tell apart variants that share a format.
struct Case
{
    const char* label;
    rfb::Fixture fixture;
};

// Every family in the layouts its cameras write, in both byte orders where
// the format has both.
std::vector<Case> Cases()
{
    // The table is built anew on each call. The exiftool test also searches it by format and name
    // text, so a format in the written list needs at least one row here with the same name text.
    const rfb::Previews p = Previews();
    return {
        {"NEF two sub-IFDs", rfb::Nef(p)},
        {"NEF big-endian", rfb::Nef(p, With([](rfb::Options& o) { o.bigEndian = true; }))},
        {"NEF one sub-IFD", rfb::Nef(p, With([](rfb::Options& o) { o.subIfds = 1; }))},
        {"NEF three sub-IFDs", rfb::Nef(p, With([](rfb::Options& o) { o.subIfds = 3; }))},
        {"NEF split strips", rfb::Nef(p, With([](rfb::Options& o) { o.strips = 12; }))},
        {"NEF maker note behind the raw data", rfb::Nef(p, With([](rfb::Options& o) { o.blocksBehindRaw = true; }))},
        {"CR2", rfb::Cr2(p)},
        {"CR2 RGB strips behind the raw data", rfb::Cr2(p, With([](rfb::Options& o) { o.blocksBehindRaw = true; }))},
        {"CRW", rfb::Crw(p)},
        {"ORF", rfb::Orf(p)},
        {"ORF big-endian, split strips", rfb::Orf(p, With([](rfb::Options& o) { o.bigEndian = true; o.strips = 5; }))},
        {"SR2", rfb::Sr2(p)},
        {"SRF", rfb::Srf(p)},
        {"Kodak one sub-IFD", rfb::KodakDcr(p, With([](rfb::Options& o) { o.subIfds = 1; }))},
        {"Kodak two sub-IFDs", rfb::KodakDcr(p)},
        {"KDC little-endian", rfb::KodakKdc(p)},
        {"RAF little-endian EXIF", rfb::Raf(p)},
        {"RAF big-endian EXIF", rfb::Raf(p, With([](rfb::Options& o) { o.bigEndian = true; }))},
        // Later cameras write a longer header: the JPEG starts further on.
        {"RAF JPEG at byte 256", rfb::Raf(p, With([](rfb::Options& o) { o.rafJpegAt = 256; }))},
        {"RAF big-endian EXIF, JPEG at byte 640",
         rfb::Raf(p, With([](rfb::Options& o) { o.bigEndian = true; o.rafJpegAt = 640; }))},
        {"PEF", rfb::Pef(p)},
        {"X3F", rfb::X3f(p)},
        {"X3F big-endian EXIF", rfb::X3f(p, With([](rfb::Options& o) { o.bigEndian = true; }))},
        {"ARW", rfb::Arw(p)},
        {"DNG", rfb::Dng(p)},
        {"DNG big-endian, 40 strips", rfb::Dng(p, With([](rfb::Options& o) { o.bigEndian = true; o.strips = 40; }))},
        {"DNG tiles", rfb::Dng(p, With([](rfb::Options& o) { o.tiles = true; }))},
        // Phones describe the raw image in IFD0 and write no sub-IFDs.
        {"DNG raw in IFD0", rfb::Dng(p, With([](rfb::Options& o) { o.rawInIfd0 = true; }))},
        {"DNG raw in IFD0, big-endian, 3 strips",
         rfb::Dng(p, With([](rfb::Options& o) { o.rawInIfd0 = true; o.bigEndian = true; o.strips = 3; }))},
        {"DNG raw in IFD0, no BaselineExposure",
         rfb::Dng(p, With([](rfb::Options& o) { o.rawInIfd0 = true; o.baselineExposure = false; }))},
        {"RW2", rfb::Rw2(p)},
        {"MOS", rfb::Mos(p)},
        {"ERF", rfb::Erf(p)},
        {"MEF", rfb::Mef(p)},
        {"NRW", rfb::Nrw(p)},
    };
}

// Holds the source image and the detector object for the raw tests. The physical sector size set
// on m_fs stays in force until it is set again, so each test sets it before its first detector
// call.
class CameraRawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both values are global and outlive a test. A stop request left set by an earlier test
        // could end the detectors without a hit, and a leftover name could be taken for a result.
        pApp.m_bStopProcess = 0;
        pApp.m_strCarvingName.clear();
    }
    // The file after 4096 bytes of filler, and more filler behind it unless
    // it ends the source.
    QString Place(const QByteArray& file, bool atSourceEnd)
    {
        // The 4096 bytes in front put the file at a sector boundary for both sector sizes in use:
        // sector 8 with 512-byte sectors and sector 1 with 4096-byte sectors. Changing this length
        // means changing the sector numbers the tests pass.
        QByteArray source = rfb::RawData(4096, 99) + file;
        // With data behind it, the size has to follow from the file's own structure. Without it,
        // the detector has to cope with reads that reach the end of the source.
        if (!atSourceEnd)
            source += rfb::RawData(65536, 98);
        // The name is the same on every call, so a path should be used before the next call and
        // not kept.
        return m_tree.Write(QStringLiteral("source.img"), source);
    }
    // Clears the name first, because a detector that sets none would otherwise appear to have
    // produced the previous one. Tests that call m_fs directly skip this and rely on SetUp.
    bool Run(const Detector& detect, CandidateRecord& c, const QString& path, long long sector)
    {
        pApp.m_strCarvingName.clear();
        return detect(m_fs, c, path, sector);
    }
    TestTree m_tree;
    RawFileSys m_fs;
};

// Runs each row four times, at two sector sizes and with or without data behind the file. The
// expected values stay the same in all four runs, except for the sector number at the end of the
// name.
TEST_F(CameraRawTest, EveryFamilyMeasuresItsSizePreviewsAndName)
{
    for (const Case& k : Cases()) {
        const rfb::Fixture& f = k.fixture;
        const Detector detect = ForFormat(f.format);
        ASSERT_TRUE(detect) << k.label;
        for (const unsigned int multiplier : {1u, 8u}) {
            for (const bool atEnd : {false, true}) {
                SCOPED_TRACE(std::string(k.label) + " x" + std::to_string(multiplier) + (atEnd ? " at source end" : ""));
                m_fs.SetPhysicalSectorSize(multiplier, false);
                const QString path = Place(f.bytes, atEnd);
                // The detector expects the start in physical sectors: 4096 / 512 gives 8 for
                // multiplier 1, and 4096 / 4096 gives 1 for multiplier 8.
                const long long sector = 4096 / (512 * multiplier);
                // A fresh record for each run, so that a field the detector leaves alone cannot
                // keep a value from the run before.
                CandidateRecord c;
                ASSERT_TRUE(Run(detect, c, path, sector));
                EXPECT_EQ(static_cast<uint64_t>(c.entry.llFileSize), f.size);
                EXPECT_EQ(c.extent.dwPreviewOffset, f.preview.offset);
                // Without a first preview its length holds the size (Kodak KDC leaves it 0).
                const uint32_t length = f.preview.offset != 0                     ? f.preview.length
                                        : f.format == QLatin1String("KDCIntel") ? 0u
                                                                                : static_cast<uint32_t>(f.size);
                EXPECT_EQ(c.extent.dwPreviewLength, length);
                EXPECT_EQ(static_cast<uint32_t>(c.extent.nThumbnailOffset), f.thumbnail.offset);
                EXPECT_EQ(static_cast<uint32_t>(c.extent.nThumbnailLength), f.thumbnail.length);
                // A name is the text taken from the file, a hyphen and the start sector, so the
                // same file ends in "-8" at multiplier 1 and in "-1" at multiplier 8. A file
                // without name text must leave the name empty, without even the sector number.
                const QString name = f.nameText.isEmpty() ? QString() : f.nameText + QLatin1Char('-') + QString::number(sector);
                EXPECT_EQ(pApp.m_strCarvingName, name);
            }
        }
    }
}

// The writer's line for each RAW file of the fixture folder.
struct Written
{
    QString file;
    QString format;
    // Places count from the start of the file. An offset of 0 means that the file has no such
    // image, and the exiftool test then skips it.
    uint32_t previewOffset = 0, previewLength = 0, thumbnailOffset = 0, thumbnailLength = 0;
    QString nameText;
};

// Reads the list that accompanies the fixture files, one file per line with fields split at single
// blanks. Fields 2 and 3 are not used here. A list that cannot be opened gives an empty result,
// which the caller's check of the count turns into a failure.
std::vector<Written> ReadWrittenList()
{
    std::vector<Written> written;
    QFile list(FixtureFile(QStringLiteral("raw-camera/raw/raw.list")));
    if (!list.open(QIODevice::ReadOnly))
        return written;
    while (!list.atEnd()) {
        // Trimming removes the line end, which would otherwise stick to the last field. The name
        // text may contain blanks and is joined again from field 8 on: "a b" arrives as two fields
        // and becomes "a b" once more. Eight fields are enough, because a file may have no name
        // text.
        const QStringList f = QString::fromUtf8(list.readLine()).trimmed().split(QLatin1Char(' '));
        if (f.size() >= 8)
            written.push_back({f[0], f[1], f[4].toUInt(), f[5].toUInt(), f[6].toUInt(), f[7].toUInt(),
                               f.mid(8).join(QLatin1Char(' '))});
    }
    return written;
}

// Reads all files in a single exiftool run and returns one object per file in the order of the
// list, which lets the caller pair results by index. Output that is not valid JSON becomes an
// empty array, so callers have to check the size before they index it.
QJsonArray Exiftool(const QStringList& options, const std::vector<Written>& files)
{
    // Quiet: the tool runner merges the error channel into the text, and the
    // count of files read would land inside the JSON.
    QStringList args = QStringList{QStringLiteral("-q")} + options;
    for (const Written& w : files)
        args << FixtureFile(QStringLiteral("raw-camera/raw/") + w.file);
    const ToolOutput out = ToolRunner::Run(QStringLiteral("exiftool"), args);
    EXPECT_TRUE(out.started);
    // Perl prints this warning when exiftool meets a value it did not expect. It would land in the
    // merged text, so it is checked before the text is parsed.
    EXPECT_FALSE(out.text.contains("Use of uninitialized")) << out.text.left(2000).constData();
    return QJsonDocument::fromJson(out.text).array();
}

// The (start, length) pairs exiftool reports for a file: the preview, JPEG
// and thumbnail places of every directory it read.
std::set<std::pair<uint32_t, uint32_t>> ReportedPlaces(const QJsonObject& tags)
{
    // Finds the length that belongs to an offset by rewriting the end of the key:
    // "IFD0:StripOffsets" leads to "IFD0:StripByteCounts", and a key ending in "ImageStart" to one
    // ending in "ImageLength". The group in front stays as it is, so an offset is paired only with
    // a length from the same directory.
    std::set<std::pair<uint32_t, uint32_t>> places;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        QString partner = it.key();
        if (partner.endsWith(QLatin1String("Start")))
            partner.replace(partner.size() - 5, 5, QStringLiteral("Length"));
        else if (partner.endsWith(QLatin1String("ThumbnailOffset")))
            partner.replace(partner.size() - 6, 6, QStringLiteral("Length"));
        else if (partner.endsWith(QLatin1String("StripOffsets")))
            partner.replace(partner.size() - 12, 12, QStringLiteral("StripByteCounts"));
        else
            continue;
        // Takes only pairs in which both values are single numbers. Several strips arrive as one
        // text of numbers and are left out. A double holds every 32-bit value exactly, so the
        // casts lose nothing.
        if (tags.contains(partner) && it.value().isDouble() && tags.value(partner).isDouble())
            places.insert({static_cast<uint32_t>(it.value().toDouble()), static_cast<uint32_t>(tags.value(partner).toDouble())});
    }
    return places;
}

// The embedded images exiftool extracts from a file.
std::vector<QByteArray> ReportedImages(const QJsonObject& tags)
{
    // In JSON output exiftool marks binary values with "base64:", seven characters that are cut
    // off before decoding. A value that is not text yields an empty string here and is passed
    // over.
    std::vector<QByteArray> images;
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        const QString value = it.value().toString();
        if (value.startsWith(QLatin1String("base64:")))
            images.push_back(QByteArray::fromBase64(value.mid(7).toLatin1()));
    }
    return images;
}

// Guards the other tests against a builder that agrees only with the detectors. An independent
// reader has to find the same camera, date and preview places in the written files.
TEST(RawFixtureBuilderTest, ExiftoolReadsEveryWrittenFileWithTheValuesTheTestsExpect)
{
    const std::vector<Written> written = ReadWrittenList();
    // The count is fixed, so a line that was skipped as too short shows up here. Adding a file to
    // the list means raising it.
    ASSERT_EQ(written.size(), 24u);
    // The options -a and -G1 keep tags that occur in several directories and put the directory in
    // front of each name, and -n gives plain numbers instead of formatted text. The matching of
    // places depends on all three. The second run fetches the image data itself.
    const QJsonArray files = Exiftool({QStringLiteral("-j"), QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-n")}, written);
    const QJsonArray images = Exiftool({QStringLiteral("-j"), QStringLiteral("-a"), QStringLiteral("-G1"), QStringLiteral("-b"),
                                        QStringLiteral("-PreviewImage"), QStringLiteral("-JpgFromRaw"),
                                        QStringLiteral("-ThumbnailImage")},
                                       written);
    // Both arrays are read with the index of the written list below, so their sizes have to match
    // it first.
    ASSERT_EQ(files.size(), static_cast<int>(written.size()));
    ASSERT_EQ(images.size(), static_cast<int>(written.size()));
    const std::vector<Case> cases = Cases();
    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject tags = files[i].toObject();
        const Written& w = written[static_cast<size_t>(i)];
        SCOPED_TRACE(w.file.toStdString());
        EXPECT_FALSE(tags.contains(QStringLiteral("ExifTool:Warning")))
            << tags.value(QStringLiteral("ExifTool:Warning")).toString().toStdString();
        EXPECT_FALSE(tags.contains(QStringLiteral("ExifTool:Error")));
        // Several directories of one file can carry these tags, so all values are gathered and one
        // match is enough.
        QStringList makes, models, dates;
        for (auto it = tags.begin(); it != tags.end(); ++it) {
            // The colon makes the whole tag name count. A key such as "IFD0:UniqueCameraModel"
            // ends in "Model" but not in ":Model", and so does not get into the list of models.
            if (it.key().endsWith(QLatin1String(":Make")))
                makes << it.value().toString();
            else if (it.key().endsWith(QLatin1String(":Model")))
                models << it.value().toString();
            else if (it.key().endsWith(QLatin1String(":ModifyDate")))
                dates << it.value().toString();
        }
        // Camera and date as the builder wrote them (the same in every variant
        // of a format from one camera).
        const auto same = std::find_if(cases.begin(), cases.end(), [&](const Case& k) {
            return k.fixture.format == w.format && k.fixture.nameText == w.nameText;
        });
        // The iterator is dereferenced next, which would be undefined at the end of the table, so
        // the test has to stop here when no row matches.
        ASSERT_NE(same, cases.end());
        const rfb::Fixture& f = same->fixture;
        EXPECT_TRUE(makes.contains(QString::fromUtf8(f.make))) << makes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(models.contains(QString::fromUtf8(f.model))) << models.join(QLatin1Char('|')).toStdString();
        if (!f.date.isEmpty()) {
            EXPECT_TRUE(dates.contains(QString::fromUtf8(f.date)));
        }
        // Every preview place the builder records is one exiftool reports,
        // or, where it only extracts the image, holds the image it extracts.
        QFile file(FixtureFile(QStringLiteral("raw-camera/raw/") + w.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto places = ReportedPlaces(tags);
        const auto extracted = ReportedImages(images[i].toObject());
        for (const auto& [at, length] : {std::pair<uint32_t, uint32_t>{w.previewOffset, w.previewLength},
                                         {w.thumbnailOffset, w.thumbnailLength}}) {
            if (at == 0)
                continue;
            const QByteArray placed = bytes.mid(static_cast<int>(at), static_cast<int>(length));
            const bool listed = places.count({at, length}) != 0;
            // exiftool hands Leaf packets over as text, with newlines made blanks.
            QByteArray asText = placed;
            asText.replace('\n', ' ');
            // The extracted image may be longer than the recorded place, so it only has to begin
            // with the recorded bytes. The comparison with blanks for newlines applies to MOS
            // alone and has to match in full.
            const bool same = std::any_of(extracted.begin(), extracted.end(), [&](const QByteArray& image) {
                return image.startsWith(placed) || (w.format == QLatin1String("MOS") && image == asText);
            });
            EXPECT_TRUE(listed || same) << "place " << at << "+" << length;
        }
    }
}

// Works on a copy and changes only the first occurrence. A missing pattern fails the test, since
// an unchanged file would prove nothing. Callers pass a replacement of the same length, because a
// longer or shorter one would shift the data behind it and spoil the offsets stored in the file.
QByteArray Replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    const int at = bytes.indexOf(from);
    EXPECT_GE(at, 0) << from.constData();
    if (at >= 0)
        bytes.replace(at, from.size(), to);
    return bytes;
}

// Each row offers a detector a file that it must refuse: one of another family, or one of its own
// with a single telling trait changed. Only the return value is checked, so a refusing detector
// may leave anything in the record.
TEST_F(CameraRawTest, EachDetectorRejectsOtherCamerasAndDngFiles)
{
    const rfb::Previews p = Previews();
    // Shared by the rows that add a DNG mark to a file of another family. Such a file belongs to
    // the DNG detector, although its maker and model still fit.
    auto dng = With([](rfb::Options& o) { o.dngMark = true; });
    struct Rejection
    {
        const char* label;
        Detector detect;
        QByteArray bytes;
    };
    const std::vector<Rejection> rejections = {
        {"NEF of quality FINE", Plain(&RawFileSys::Nikon), rfb::Nef(p, With([](rfb::Options& o) { o.quality = "FINE"; })).bytes},
        {"NEF with a DNG mark", Plain(&RawFileSys::Nikon), rfb::Nef(p, dng).bytes},
        {"NEF without maker note", Plain(&RawFileSys::Nikon), rfb::Arw(p).bytes},
        {"PEF of another maker name", Plain(&RawFileSys::Pantax),
         rfb::Pef(p, With([](rfb::Options& o) { o.make = "ASAHI OPTICAL CO.,LTD."; })).bytes},
        {"PEF with a DNG mark", Plain(&RawFileSys::Pantax), rfb::Pef(p, dng).bytes},
        {"ORF of another maker", Plain(&RawFileSys::Olympus), rfb::Orf(p, With([](rfb::Options& o) { o.make = "Panasonic"; })).bytes},
        {"Sony raw of another model", Plain(&RawFileSys::Sony), rfb::Sr2(p, With([](rfb::Options& o) { o.model = "DSC-V3"; })).bytes},
        {"Sony raw with a DNG mark", Plain(&RawFileSys::Sony), rfb::Sr2(p, dng).bytes},
        {"SRF with sub-IFDs", Plain(&RawFileSys::SRF), rfb::Sr2(p).bytes},
        {"SRF with a DNG mark", Plain(&RawFileSys::SRF), rfb::Srf(p, dng).bytes},
        {"SRF of another model", Plain(&RawFileSys::SRF), rfb::Srf(p, With([](rfb::Options& o) { o.model = "DSC-H1"; })).bytes},
        {"ARW of the DSC-R1", Plain(&RawFileSys::ARW), rfb::Arw(p, With([](rfb::Options& o) { o.model = "DSC-R1"; })).bytes},
        {"ARW of the DSC-F828", Plain(&RawFileSys::ARW), rfb::Arw(p, With([](rfb::Options& o) { o.model = "DSC-F828"; })).bytes},
        {"ARW with a DNG mark", Plain(&RawFileSys::ARW), rfb::Arw(p, dng).bytes},
        {"ARW without sub-IFDs", Plain(&RawFileSys::ARW), rfb::Srf(p, With([](rfb::Options& o) { o.model = "DSLR-A100"; })).bytes},
        {"Kodak DCS Pro offered as DC25", KodakKind(1), rfb::KodakDcr(p).bytes},
        {"Kodak DCS Pro offered as DCR", KodakKind(3), rfb::KodakDcr(p).bytes},
        {"KDC of another maker", Plain(&RawFileSys::KDCIntel), rfb::Sr2(p).bytes},
        {"DNG without DNGVersion", Plain(&RawFileSys::DNG), rfb::Nef(p).bytes},
        {"MOS packets not opening with the camera profile", Plain(&RawFileSys::MOSFileSize),
         Replaced(rfb::Mos(p).bytes, "camera_profile", "camera_setting")},
        {"MEF in Intel byte order", Plain(&RawFileSys::MEF), Replaced(rfb::Mef(p).bytes, QByteArray("MM\x00\x2A", 4), QByteArray("II\x2A\x00", 4))},
        {"ERF of another maker", Plain(&RawFileSys::EPSON), rfb::Nef(p).bytes},
        {"NRW of another model", Plain(&RawFileSys::NRW), Replaced(rfb::Nrw(p).bytes, "COOLPIX P6000", "COOLPIX P5000")},
        {"CRW without its heap mark", Plain(&RawFileSys::CanonCRW), Replaced(rfb::Crw(p).bytes, "HEAPCCDR", "HEAPXXXX")},
        {"RAF of another maker", Plain(&RawFileSys::FUJI), Replaced(rfb::Raf(p).bytes, "FUJIFILM", "FUJIFILX")},
    };
    m_fs.SetPhysicalSectorSize(1, false);
    for (const Rejection& r : rejections) {
        SCOPED_TRACE(r.label);
        const QString path = Place(r.bytes, false);
        CandidateRecord c;
        EXPECT_FALSE(Run(r.detect, c, path, 8));
    }
}

// Each block places its own file and uses a new record, so the blocks do not depend on each other.
// They share the sector size set here, which makes the start sector 8 and ends the names in "-8".
TEST_F(CameraRawTest, LayoutRulesOfSingleFamilies)
{
    const rfb::Previews p = Previews();
    m_fs.SetPhysicalSectorSize(1, false);

    // A CR2 that carries DNGVersion is named by its date but never measured.
    {
        const rfb::Fixture f = rfb::Cr2(p, With([](rfb::Options& o) { o.dngMark = true; }));
        CandidateRecord c;
        // The detector returns true although it has measured nothing, so a hit alone does not mean
        // that the size is usable. The name shows the date with hyphens between its numbers, where
        // EXIF writes colons.
        ASSERT_TRUE(Run(Plain(&RawFileSys::CannonCR2), c, Place(f.bytes, false), 8));
        EXPECT_EQ(c.entry.llFileSize, 0);
        EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("(2007-01-02 03-04-05)-8"));
    }
    // Canon's trailer after the raw strip adds its length and 92 bytes.
    {
        const rfb::Fixture f = rfb::Cr2(p);
        // The length field follows 6 + 18 = 24 bytes and is big-endian: 00 00 01 00 is 256. Read
        // in the other byte order it would be 65536, and the expected size would not come out.
        QByteArray trailer = QByteArray("CANON ") + QByteArray(18, '\0') + QByteArray("\x00\x00\x01\x00", 4);
        // Fills the trailer up to 256 + 92 = 348 bytes. With 28 bytes already there, 320 are
        // added, so the claimed length is really present in the source.
        trailer += QByteArray(256 + 92 - trailer.size(), '\x20');
        CandidateRecord c;
        ASSERT_TRUE(Run(Plain(&RawFileSys::CannonCR2), c, Place(f.bytes + trailer, false), 8));
        EXPECT_EQ(static_cast<uint64_t>(c.entry.llFileSize), f.size + 256 + 92);
    }
    // A CRW whose image-information record is too short gives no text piece.
    {
        const rfb::Fixture f = rfb::Crw(p);
        QByteArray bytes = f.bytes;
        // The 0x1810 record's offset (32) becomes 2.
        const QByteArray record = QByteArray("\x10\x18\x1C\x00\x00\x00\x20\x00\x00\x00", 10);
        // The ten bytes are the record's type, its length of 28 and its offset, all little-endian.
        // Only the offset changes, so the directory keeps its layout and the size can still be
        // measured. The name then begins with the maker instead of the file name stored in the
        // record.
        bytes = Replaced(bytes, record, QByteArray("\x10\x18\x1C\x00\x00\x00\x02\x00\x00\x00", 10));
        CandidateRecord c;
        ASSERT_TRUE(Run(Plain(&RawFileSys::CanonCRW), c, Place(bytes, false), 8));
        EXPECT_EQ(static_cast<uint64_t>(c.entry.llFileSize), f.size);
        EXPECT_FALSE(pApp.m_strCarvingName.startsWith(QLatin1String("CRW_0042")));
        EXPECT_TRUE(pApp.m_strCarvingName.startsWith(QLatin1String("Canon"))) << pApp.m_strCarvingName.toStdString();
    }
    // CRW heap directories are found anywhere in the first 20 MiB, not beyond.
    for (const uint32_t rawBytes : {1536u * 1024u, 21u * 1024u * 1024u}) {
        // The raw data lies in front of the heap directory and pushes it back, once by 1.5 MiB and
        // once by 21 MiB. In the second case the detector still reports a hit, but with size 0.
        const rfb::Fixture f = rfb::Crw(p, With([rawBytes](rfb::Options& o) { o.crwRawBytes = rawBytes; }));
        CandidateRecord c;
        ASSERT_TRUE(Run(Plain(&RawFileSys::CanonCRW), c, Place(f.bytes, false), 8));
        EXPECT_EQ(static_cast<uint64_t>(c.entry.llFileSize), rawBytes < 20u * 1024u * 1024u ? f.size : 0u);
        if (rawBytes < 20u * 1024u * 1024u) {
            EXPECT_EQ(c.extent.dwPreviewOffset, f.preview.offset);
            EXPECT_EQ(pApp.m_strCarvingName, f.nameText + QStringLiteral("-8"));
        }
    }
    // An Epson file without its maker-note preview is true with no size.
    {
        const rfb::Fixture f = rfb::Erf(p);
        CandidateRecord c;
        // The entry's tag 0x0280 becomes 0x0281, while its type 7 stays the same. The directory
        // remains readable, and just the preview entry can no longer be found.
        ASSERT_TRUE(Run(Plain(&RawFileSys::EPSON), c, Place(Replaced(f.bytes, QByteArray("\x80\x02\x07\x00", 4), QByteArray("\x81\x02\x07\x00", 4)), false), 8));
        EXPECT_EQ(c.entry.llFileSize, 0);
    }
    // A Kodak strip whose fields reach past 4 GiB keeps a 64-bit size.
    {
        const rfb::Fixture f = rfb::KodakDcr(p);
        QByteArray bytes = f.bytes;
        // StripByteCounts of the raw directory: 6000 becomes 0xFFFFFFF0.
        bytes = Replaced(bytes, QByteArray("\x01\x17\x00\x04\x00\x00\x00\x01\x00\x00\x17\x70", 12),
                         QByteArray("\x01\x17\x00\x04\x00\x00\x00\x01\xFF\xFF\xFF\xF0", 12));
        CandidateRecord c;
        ASSERT_TRUE(Run(KodakKind(2), c, Place(bytes, false), 8));
        // The size is the strip's offset plus its length. With an offset of 20000, for instance,
        // the sum is 4294987280, which 32-bit arithmetic would wrap to 19984. Two 32-bit values
        // add up to less than 0x200000000, and this gives the upper bound.
        EXPECT_GT(static_cast<uint64_t>(c.entry.llFileSize), 0xFFFFFFF0ull);
        EXPECT_LT(static_cast<uint64_t>(c.entry.llFileSize), 0x200000000ull);
    }
}

TEST_F(CameraRawTest, JpegTwoThousandAndDvStreams)
{
    m_fs.SetPhysicalSectorSize(1, false);
    // A JPEG 2000 file written by ImageMagick: boxes, marker segments and tile-parts.
    const QByteArray jp2 = ReadFile(FixtureFile(QStringLiteral("raw-camera/raw/picture.jp2")));
    ASSERT_FALSE(jp2.isEmpty());
    {
        CandidateRecord c;
        ASSERT_TRUE(m_fs.JP2(&c.entry, Place(jp2, false), 8));
        EXPECT_EQ(c.entry.llFileSize, jp2.size());
        // The name is made of the picture's width and height and the start sector.
        EXPECT_EQ(pApp.m_strCarvingName, QStringLiteral("64x48-8"));
        EXPECT_EQ(c.extent.dwPreviewLength, static_cast<uint32_t>(jp2.size()));
    }
    // A box shorter than its header and a tile-part of length 0 end the walk.
    {
        CandidateRecord c;
        // The first box states a length of 12, which becomes 4. A box header alone takes 8 bytes,
        // so a walk that trusted this length would step into the middle of the header.
        EXPECT_FALSE(m_fs.JP2(&c.entry, Place(Replaced(jp2, QByteArray("\x00\x00\x00\x0CjP  ", 8), QByteArray("\x00\x00\x00\x04jP  ", 8)), false), 8));
        const int sot = jp2.indexOf(QByteArray("\xFF\x90\x00\x0A", 4));
        ASSERT_GT(sot, 0);
        QByteArray stuck = jp2;
        // The tile-part length stands 6 bytes behind the start of the marker, after the marker,
        // the segment length and the tile number. Stepping on by 0 would stay at the same place,
        // so the walk has to end, and the size reaches only to this marker.
        stuck.replace(sot + 6, 4, QByteArray(4, '\0'));
        CandidateRecord d;
        ASSERT_TRUE(m_fs.JP2(&d.entry, Place(stuck, false), 8));
        EXPECT_EQ(d.entry.llFileSize, sot);
    }
    // Ten DV frames measure 1,200,000 bytes, also when they end the source.
    const QByteArray dv = rfb::DvStream(10);
    // Ten frames of 120,000 bytes each. With data behind them the detector has to notice where the
    // frames stop, and at the source end it must not lose the last frame for want of a following
    // one.
    for (const bool atEnd : {false, true}) {
        CandidateRecord c;
        bool exact = false;
        ASSERT_TRUE(m_fs.DV(&c.entry, Place(dv, atEnd), 8, &exact));
        EXPECT_EQ(c.entry.llFileSize, 1200000);
        EXPECT_TRUE(exact);
    }
    CandidateRecord none;
    bool exact = false;
    // Plain filler has no DV frame at its start, so it must not count as a stream.
    EXPECT_FALSE(m_fs.DV(&none.entry, Place(rfb::RawData(4096, 3), false), 8, &exact));
}

} // namespace
