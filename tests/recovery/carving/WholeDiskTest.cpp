#include "CarvingTestSupport.h"
#include "DocumentTestSupport.h"
#include "ImageCarve.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/RawTreeSink.h"
#include "recovery/carving/RawTypeFolders.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/WholeDiskScan.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/core/GlobalApp.h"
#include "tests/support/RawFixtureBuilder.h"
#include "tests/support/RunTool.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace {

constexpr unsigned long long kPhotosRoot = 2149481801ull;

QByteArray ReadAt(const QString& path, long long offset, long long size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.read(size);
}

class WholeDiskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadPictureSignatures();
        std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bStopProcess = 0;
        pApp.m_nBadSectorCount = 0;
        pApp.m_nRawFilesAdded = 0;
        m_carver.m_pRawFileSys = &m_fs;
        m_carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
    }
    void TearDown() override
    {
        UnloadSignatures();
        pApp.m_bStopProcess = 0;
        pApp.m_nEdition = m_savedEdition;
    }
    // The records of the shipped HeaderFile.cfg that an edition loads.
    void LoadShippedTable(unsigned char edition)
    {
        UnloadSignatures();
        pApp.m_nEdition = edition;
        pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
        pApp.CreateList();
    }
    void Scan(const QString& image, unsigned int multiplier, bool fromImage, long long sectors = -1)
    {
        CarveImage(m_carver, m_fs, m_sink, image, multiplier, fromImage, sectors);
    }
    // A fresh scan of the whole image in 512-byte sectors: each carved
    // file's size by its byte offset.
    std::map<long long, long long> CarvedSizes(const QString& image)
    {
        m_sink = RecordingSink();
        Scan(image, 1, true);
        std::map<long long, long long> carved;
        for (const SinkEntry& f : m_sink.files)
            carved[static_cast<long long>(f.record.qwStartLocation) * 512] = f.record.llFileSize;
        return carved;
    }

    // Scans a placed-file image whole: each file is carved once from its
    // start, to the length its own structure names (or over its end, where
    // nothing marks it), and no other file starts inside it. Prints a row a
    // file; returns how many were carved so.
    int ExpectPlacedFilesCarvedWhole(const QString& folder, size_t count)
    {
        const QString image = PlacedImage(folder);
        const std::vector<PlacedDocument> placed = ReadPlacedManifest(folder);
        EXPECT_EQ(placed.size(), count);
        Scan(image, 1, true);
        std::map<long long, const SinkEntry*> byStart;
        for (const SinkEntry& f : m_sink.files)
            byStart[static_cast<long long>(f.record.qwStartLocation) * 512] = &f;
        int whole = 0;
        for (const PlacedDocument& p : placed) {
            SCOPED_TRACE(p.name.toStdString());
            const auto at = byStart.find(p.offset);
            const SinkEntry* found = at == byStart.end() ? nullptr : at->second;
            const auto inside = std::distance(byStart.upper_bound(p.offset), byStart.lower_bound(p.offset + p.size));
            const long long carved = found ? found->record.llFileSize : 0;
            const bool right = found && (p.exact ? carved == p.measured : carved >= p.size) && inside == 0;
            whole += right ? 1 : 0;
            std::printf("[ figure ] %-30s %-5s %s %9lld of %9lld bytes, %d more within\n", qPrintable(p.detector),
                        qPrintable(p.extension), right ? "whole" : "WRONG", carved, p.exact ? p.measured : p.size,
                        static_cast<int>(inside));
            if (!found) {
                ADD_FAILURE() << "not carved";
                continue;
            }
            EXPECT_EQ(found->name, QStringLiteral("%1.%2").arg(p.offset / 512).arg(p.extension));
            if (p.exact)
                EXPECT_EQ(carved, p.measured);
            else
                EXPECT_GE(carved, p.size);
            EXPECT_EQ(ReadAt(image, p.offset, p.size), PlacedFile(folder, p.name));
            EXPECT_EQ(inside, 0);
        }
        return whole;
    }

    RawFileSys m_fs;
    SignatureCarver m_carver;
    RecordingSink m_sink;
    const unsigned char m_savedEdition = pApp.m_nEdition;
};

TEST_F(WholeDiskTest, EveryPlacedPictureIsCarvedWithItsSizeStartAndBytes)
{
    const QString image = FixtureFile(QStringLiteral("raw.img"));
    const auto pictures = ReadManifest(QStringLiteral("raw.manifest"));
    ASSERT_FALSE(pictures.empty());
    for (const unsigned int multiplier : {1u, 8u}) {
        for (const bool fromImage : {true, false}) {
            SCOPED_TRACE("x" + std::to_string(multiplier) + (fromImage ? " image" : " device"));
            m_sink = RecordingSink();
            pApp.m_nRawFilesAdded = 0;
            Scan(image, multiplier, fromImage);
            const long long sectorBytes = 512ll * multiplier;
            ASSERT_EQ(m_sink.files.size(), pictures.size());
            EXPECT_EQ(m_sink.roots, 1);
            EXPECT_EQ(m_sink.rootCode, 1u);
            EXPECT_EQ(pApp.m_nFilesFound, pictures.size());
            EXPECT_EQ(pApp.m_nFoldersFound, 1u + m_sink.folders.size());
            EXPECT_EQ(pApp.m_nEntriesFound, 1u + m_sink.folders.size() + pictures.size());
            EXPECT_EQ(m_sink.infos.value(0), QStringLiteral("Reading Sector  0 of  %1")
                                                 .arg(QFile(image).size() / sectorBytes));
            for (size_t i = 0; i < pictures.size(); ++i) {
                const PlacedPicture& p = pictures[i];
                const SinkEntry& f = m_sink.files[i];
                const long long sector = p.offset / sectorBytes;
                SCOPED_TRACE(p.name.toStdString());
                EXPECT_EQ(f.record.qwStartLocation, static_cast<uint64_t>(sector));
                EXPECT_EQ(f.record.llFileSize, p.size);
                EXPECT_EQ(f.name, QStringLiteral("%1.%2").arg(sector).arg(p.type));
                EXPECT_EQ(f.record.bFileSystem, 1);
                EXPECT_EQ(f.record.bEntryFlags, 0x04);
                EXPECT_EQ(ReadAt(image, sector * sectorBytes, f.record.llFileSize), FixturePicture(p.name));
                const SinkEntry* folder = m_sink.FolderById(f.record.qwParentId);
                ASSERT_NE(folder, nullptr);
                EXPECT_EQ(folder->name, p.type);
                EXPECT_EQ(folder->record.qwParentId, kPhotosRoot);
                EXPECT_EQ(folder->record.bRawFolderKind, 1);
            }
            EXPECT_EQ(m_sink.folders.size(), 5u);
            EXPECT_EQ(pApp.m_nBadSectorCount, 0u);
        }
    }
}

TEST_F(WholeDiskTest, PicturesOfAFat32DiskAreFoundWhole)
{
    const QString image = FixtureFile(QStringLiteral("fat32.img"));
    const auto pictures = ReadManifest(QStringLiteral("fat32.manifest"));
    ASSERT_EQ(pictures.size(), 15u);
    Scan(image, 1, true);
    std::set<QString> found;
    for (const SinkEntry& f : m_sink.files) {
        const QByteArray bytes = ReadAt(image, static_cast<long long>(f.record.qwStartLocation) * 512,
                                        f.record.llFileSize);
        for (const PlacedPicture& p : pictures) {
            if (f.record.llFileSize == p.size && bytes == FixturePicture(p.name)) {
                found.insert(p.name);
                EXPECT_EQ(f.name.section(QLatin1Char('.'), 1), p.type);
                EXPECT_GE(f.record.qwStartLocation, 2048u);
            }
        }
    }
    EXPECT_EQ(found.size(), pictures.size());
}

TEST_F(WholeDiskTest, TheShippedSignatureTableFindsThePicturesOfTheFat32Disk)
{
    LoadShippedTable(32);
    ASSERT_NE(pApp.m_pWorkHeaderHead, nullptr);
    const QString image = FixtureFile(QStringLiteral("fat32.img"));
    const auto pictures = ReadManifest(QStringLiteral("fat32.manifest"));
    Scan(image, 1, true);
    int found = 0;
    for (const PlacedPicture& p : pictures) {
        const QByteArray content = FixturePicture(p.name);
        for (const SinkEntry& f : m_sink.files) {
            if (f.record.llFileSize == p.size && f.name.endsWith(QLatin1Char('.') + p.type)
                && ReadAt(image, static_cast<long long>(f.record.qwStartLocation) * 512, p.size) == content) {
                ++found;
                break;
            }
        }
    }
    EXPECT_EQ(found, static_cast<int>(pictures.size()));
}

// A file of the camera-RAW image: where it was placed and what the writer knows of it.
struct PlacedRaw
{
    QString file;
    long long offset = 0;
    QString format;
    QString extension;
    long long size = 0;
    tagExtentInfo extent{};
    QString nameText;
};

std::vector<PlacedRaw> ReadRawManifest()
{
    std::vector<PlacedRaw> placed;
    QFile file(FixtureFile(QStringLiteral("raw-camera/raw-camera.manifest")));
    if (!file.open(QIODevice::ReadOnly))
        return placed;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() < 5)
            continue;
        PlacedRaw p{f[0], f[1].toLongLong(), f[2], f[3], f[4].toLongLong(), {}, QString()};
        if (f.size() >= 9) {
            p.extent = {f[5].toUInt(), f[6].toUInt(), f[7].toInt(), f[8].toInt()};
            p.nameText = f.mid(9).join(QLatin1Char(' '));
        }
        placed.push_back(p);
    }
    return placed;
}

TEST_F(WholeDiskTest, CameraRawFilesAreCarvedWithTheShippedSignatureTable)
{
    LoadShippedTable(32);
    ASSERT_NE(pApp.m_pWorkHeaderHead, nullptr);
    const QString image = FixtureFile(QStringLiteral("raw-camera/raw-camera.img"));
    const std::vector<PlacedRaw> placed = ReadRawManifest();
    ASSERT_EQ(placed.size(), 25u);
    for (const unsigned int multiplier : {1u, 8u}) {
        SCOPED_TRACE("x" + std::to_string(multiplier));
        m_sink = RecordingSink();
        Scan(image, multiplier, true);
        const long long sectorBytes = 512ll * multiplier;
        for (const PlacedRaw& p : placed) {
            SCOPED_TRACE(p.file.toStdString());
            const long long sector = p.offset / sectorBytes;
            const SinkEntry* found = nullptr;
            for (const SinkEntry& f : m_sink.files)
                if (f.record.qwStartLocation == static_cast<uint64_t>(sector))
                    found = &f;
            ASSERT_NE(found, nullptr);
            // The whole-disk scan names its files by their sectors.
            EXPECT_EQ(found->name, QStringLiteral("%1.%2").arg(sector).arg(p.extension));
            EXPECT_EQ(found->record.llFileSize, p.size);
            const QByteArray bytes = ReadAt(image, p.offset, p.size);
            QFile original(FixtureFile(QStringLiteral("raw-camera/raw/") + p.file));
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            EXPECT_EQ(bytes, original.readAll());
            if (p.format == QLatin1String("TIFF"))
                continue;
            // The previews the extent record names are the ones the writer placed.
            EXPECT_EQ(found->extent.dwPreviewOffset, p.extent.dwPreviewOffset);
            EXPECT_EQ(found->extent.nThumbnailOffset, p.extent.nThumbnailOffset);
            EXPECT_EQ(found->extent.nThumbnailLength, p.extent.nThumbnailLength);
            if (p.extent.dwPreviewOffset != 0) {
                EXPECT_EQ(found->extent.dwPreviewLength, p.extent.dwPreviewLength);
            }
            for (const auto& [at, length] : {std::pair<long long, long long>{found->extent.dwPreviewOffset, found->extent.dwPreviewLength},
                                             {found->extent.nThumbnailOffset, found->extent.nThumbnailLength}}) {
                if (at != 0) {
                    EXPECT_TRUE(ReadAt(image, p.offset + at, 2).startsWith("\xFF\xD8"));
                    EXPECT_EQ(ReadAt(image, p.offset + at + length - 2, 2), QByteArray("\xFF\xD9"));
                }
            }
            const SinkEntry* folder = m_sink.FolderById(found->record.qwParentId);
            ASSERT_NE(folder, nullptr);
            EXPECT_EQ(folder->name, p.extension);
            EXPECT_EQ(folder->record.qwParentId, kPhotosRoot);

            // The deep scans' probe names the file by what it says about itself.
            RawHitList hits;
            QByteArray first = ReadAt(image, p.offset, sectorBytes);
            bool exact = false;
            m_carver.SignatureSearch(hits, 0, sector, reinterpret_cast<unsigned char*>(first.data()), 0, &exact,
                                     nullptr, sector);
            ASSERT_NE(hits.m_pRawHitHead, nullptr);
            const tagRawHit& hit = *hits.m_pRawHitHead;
            EXPECT_EQ(hit.llSize, p.size);
            const QString longName = hit.pLongName ? QString::fromUtf16(hit.pLongName) : QString();
            EXPECT_EQ(longName, p.nameText.isEmpty()
                                    ? QString()
                                    : QStringLiteral("%1-%2.%3").arg(p.nameText).arg(sector).arg(p.extension));
            hits.Free();
        }
    }
}

TEST_F(WholeDiskTest, DocumentsAreCarvedWithTheShippedSignatureTable)
{
    // The data edition loads the records of every group.
    LoadShippedTable(16);
    ASSERT_NE(pApp.m_pWorkHeaderHead, nullptr);
    const QString image = DocumentImage();
    const std::vector<PlacedDocument> placed = ReadDocumentManifest();
    ASSERT_FALSE(placed.empty());
    for (const unsigned int multiplier : {1u, 8u}) {
        SCOPED_TRACE("x" + std::to_string(multiplier));
        m_sink = RecordingSink();
        Scan(image, multiplier, true);
        const long long sectorBytes = 512ll * multiplier;
        for (const PlacedDocument& p : placed) {
            SCOPED_TRACE(p.name.toStdString());
            if (p.measured == 0)
                continue;
            const long long sector = p.offset / sectorBytes;
            const SinkEntry* found = nullptr;
            for (const SinkEntry& f : m_sink.files)
                if (f.record.qwStartLocation == static_cast<uint64_t>(sector))
                    found = &f;
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->name, QStringLiteral("%1.%2").arg(sector).arg(p.extension));
            if (p.measured < 0) {
                // Measured by nothing: the record's limit.
                EXPECT_GT(found->record.llFileSize, p.size);
                continue;
            }
            EXPECT_EQ(found->record.llFileSize, p.measured);
            EXPECT_EQ(ReadAt(image, p.offset, p.measured), DocumentFile(p.name).left(static_cast<int>(p.measured)));
        }
    }
}

TEST_F(WholeDiskTest, EveryKindAsItsPackagedWriterLeftItIsCarvedWhole)
{
    // Open XML of every flag kind, streamed ZIP, PDF with an update and
    // linearized, PostScript, HTML5, a large workbook, ADTS, layer II, Opus,
    // 3GP, MP4, RealMedia, video elementary and program streams, a BDAV
    // stream and BinHex; progressive, restart-interval and EXIF-thumbnail
    // JPEG, interlaced PNG, animated GIF, run-length BMP, compressed TIFF,
    // MP4 with the movie box first and fragmented, M4V, 3G2, MPEG-2 and mono
    // MP3, variable-bitrate MP3, a "%!PostScript" document, a 7-Zip ZIP and
    // a PDF with object streams; PostScript under the version 2.0 first line
    // and an Illustrator document under it, LibreOffice's workbook and
    // presentation, a ZIP whose names begin like the Office folders, 3GP and
    // 3G2 with H.264; each between noise.
    LoadShippedTable(16);
    EXPECT_EQ(ExpectPlacedFilesCarvedWhole(QStringLiteral("kinds"), 49), 49);
}

TEST_F(WholeDiskTest, EveryTypeAToolHereWritesIsCarvedWholeAloneAndInsideATarOrZip)
{
    // Archives, databases, LibreOffice's documents, ImageMagick's pictures in
    // their header variants (TIFF in both byte orders), JPEGs opening with a
    // table or another application segment, JPEG with exiftool's EXIF and
    // thumbnail and TIFF with its EXIF in either byte order, a JPEG with a
    // trailer, Ghostscript's PostScript and PDF, ffmpeg's containers (the
    // ISO-BMFF ones with the movie box first and fragmented too, transport
    // streams of 192- and 188-byte packets) and calendars of every line end;
    // each alone, then inside a tar and a stored zip of its own.
    LoadShippedTable(16);
    const int whole = ExpectPlacedFilesCarvedWhole(QStringLiteral("sweep"), 282);
    std::printf("[ figure ] carved whole: %d of 282\n", whole);
}

uint32_t U32At(const QByteArray& bytes, int at, bool bigEndian)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (bigEndian ? 8 * (3 - i) : 8 * i);
    return v;
}

void PutU32(QByteArray& bytes, int at, uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (bigEndian ? 8 * (3 - i) : 8 * i));
}

// A size read from a file that runs past the end of the disk is no size: a
// Panasonic RAW whose raw strip is placed at 0xFFFFFFFF ends with what its
// directory proves (the directory and the embedded JPEG), a database whose
// header counts more pages than the disk holds is grown to the next file's
// signature; either way the photo behind it is still carved.
TEST_F(WholeDiskTest, ASizePastTheEndOfTheDiskIsNoSizeAndTheFilesBehindItAreCarved)
{
    LoadShippedTable(16);
    TestTree tree;
    // The RW2's directory: IFD0 at byte 0x18, 12-byte entries little-endian.
    QByteArray rw2 = RawFixtureBuilder::Rw2({FixturePicture(QStringLiteral("plain.jpg")),
                                             FixturePicture(QStringLiteral("cjpeg.jpg"))}).bytes;
    long long rw2Proven = 0;
    const int entries = static_cast<unsigned char>(rw2[0x18]) | static_cast<unsigned char>(rw2[0x19]) << 8;
    for (int k = 0; k < entries; ++k) {
        const int e = 0x18 + 2 + 12 * k;
        const int tag = static_cast<unsigned char>(rw2[e]) | static_cast<unsigned char>(rw2[e + 1]) << 8;
        if (tag == 0x0111)
            PutU32(rw2, e + 8, 0xFFFFFFFFu, false);
        else if (tag == 0x002E)
            rw2Proven = U32At(rw2, e + 8, false) + U32At(rw2, e + 4, false);
    }
    ASSERT_GT(rw2Proven, 0);
    ASSERT_LT(rw2Proven, rw2.size());

    const QString db = tree.Path(QStringLiteral("pages.db"));
    ASSERT_TRUE(RunTool(QStringLiteral("sqlite3"),
                        {db, QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (randomblob(9000));")}));
    QFile dbFile(db);
    ASSERT_TRUE(dbFile.open(QIODevice::ReadOnly));
    QByteArray database = dbFile.readAll();
    // Sixteen million pages: more than the disk holds, less than the format can.
    PutU32(database, 28, 0x01000000u, true);

    const QByteArray photo = FixturePicture(QStringLiteral("plain.jpg"));
    struct Case
    {
        const char* label;
        QByteArray file;
        long long carved; // 0: up to the photo
    } const cases[] = {{"RW2 strip at 0xFFFFFFFF", rw2, rw2Proven}, {"SQLite page count", database, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const long long photoAt = (65536 + c.file.size() + 8192 + 4095) / 4096 * 4096;
        QByteArray disk = RawFixtureBuilder::RawData(65536, 7) + c.file;
        disk += RawFixtureBuilder::RawData(static_cast<int>(photoAt - disk.size()), 8) + photo
                + RawFixtureBuilder::RawData(65536, 9);
        const QString image = tree.Write(QStringLiteral("disk.img"), disk);
        std::map<long long, long long> carved = CarvedSizes(image);
        ASSERT_EQ(carved.count(65536), 1u);
        EXPECT_EQ(carved[65536], c.carved != 0 ? c.carved : photoAt - 65536);
        ASSERT_EQ(carved.count(photoAt), 1u);
        EXPECT_EQ(carved[photoAt], photo.size());
    }
}


// A camera-RAW file that the end of the disk cut short, through its embedded
// JPEG and its raw strip: its sizes run past the disk, and the file is carved
// over all the disk still holds of it, never as its directory alone.
TEST_F(WholeDiskTest, ARawFileTheEndOfTheDiskCutShortIsCarvedOverWhatTheDiskHolds)
{
    LoadShippedTable(16);
    TestTree tree;
    const RawFixtureBuilder::Previews previews{FixturePicture(QStringLiteral("plain.jpg")),
                                               FixturePicture(QStringLiteral("cjpeg.jpg"))};
    const struct
    {
        const char* label;
        QByteArray file;
    } cases[] = {{"RW2", RawFixtureBuilder::Rw2(previews).bytes}, {"CR2", RawFixtureBuilder::Cr2(previews).bytes}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The disk ends at a sector boundary short of the file's middle.
        const QByteArray held = c.file.left(c.file.size() / 2 / 512 * 512);
        ASSERT_GT(held.size(), 4096);
        const QString image = tree.Write(QStringLiteral("disk.img"), RawFixtureBuilder::RawData(65536, 7) + held);
        std::map<long long, long long> carved = CarvedSizes(image);
        ASSERT_EQ(carved.count(65536), 1u);
        EXPECT_EQ(carved[65536], held.size());
    }
}
// MPEG video elementary streams by ffmpeg, which leaves the sequence end code
// off, with and without quantiser matrices in their sequence header, each in
// the clusters right in front of a photo: the stream ends at its last whole
// picture, not inside the photo's JFIF header (whose density of 1 reads as a
// picture start code), and the photo behind it is carved whole.
TEST_F(WholeDiskTest, AVideoStreamWithoutEndCodeEndsAtItsLastWholePictureInFrontOfThePhotoBehindIt)
{
    LoadShippedTable(16);
    TestTree tree;
    const QByteArray photo = FixturePicture(QStringLiteral("cjpeg.jpg"));
    ASSERT_TRUE(photo.left(24).contains(QByteArray("\x00\x00\x01\x00", 4)));
    // A quantiser matrix of the encoder's own instead of the standard one.
    QStringList values;
    for (int v = 8; v < 72; ++v)
        values << QString::number(v);
    const QString matrix = values.join(QLatin1Char(','));
    const struct
    {
        const char* label;
        QStringList encoding;
    } cases[] = {
        {"MPEG-1", {QStringLiteral("-c:v"), QStringLiteral("mpeg1video"), QStringLiteral("-f"), QStringLiteral("mpeg1video")}},
        {"MPEG-2 with its intra matrix",
         {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-intra_matrix"), matrix, QStringLiteral("-f"),
          QStringLiteral("mpeg2video")}},
        {"MPEG-1 with both matrices",
         {QStringLiteral("-c:v"), QStringLiteral("mpeg1video"), QStringLiteral("-intra_matrix"), matrix,
          QStringLiteral("-inter_matrix"), matrix, QStringLiteral("-f"), QStringLiteral("mpeg1video")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString made = tree.Path(QStringLiteral("stream.mpv"));
        ASSERT_TRUE(RunTool(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-y"), QStringLiteral("-loglevel"),
                                                                   QStringLiteral("error"), QStringLiteral("-f"),
                                                                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                                   QStringLiteral("testsrc=size=176x144:rate=25:duration=2")}
                                                           + c.encoding + QStringList{made}));
        // Where ffprobe's parser finds the last picture begin.
        QString positions;
        ASSERT_TRUE(RunTool(QStringLiteral("ffprobe"),
                            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                             QStringLiteral("packet=pos"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), made},
                            &positions));
        const long long lastWhole = positions.split(QLatin1Char('\n')).last().trimmed().toLongLong();
        QFile file(made);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray stream = file.readAll();
        ASSERT_GT(lastWhole, 0);
        ASSERT_LT(lastWhole, stream.size());
        // The photo in the next cluster, the slack between them zeros.
        const long long photoAt = (65536 + stream.size() + 4095) / 4096 * 4096;
        QByteArray disk = RawFixtureBuilder::RawData(65536, 7) + stream;
        disk += QByteArray(static_cast<int>(photoAt - disk.size()), '\0') + photo + RawFixtureBuilder::RawData(65536, 9);
        const QString image = tree.Write(QStringLiteral("disk.img"), disk);
        std::map<long long, long long> carved = CarvedSizes(image);
        ASSERT_EQ(carved.count(65536), 1u);
        EXPECT_EQ(carved[65536], lastWhole);
        ASSERT_EQ(carved.count(photoAt), 1u);
        EXPECT_EQ(carved[photoAt], photo.size());
    }
}
TEST_F(WholeDiskTest, AStoppedScanKeepsWhatItFound)
{
    m_sink.onFile = [this] {
        if (m_sink.files.size() == 3)
            pApp.m_bStopProcess = 1;
    };
    Scan(FixtureFile(QStringLiteral("raw.img")), 1, true);
    ASSERT_EQ(m_sink.files.size(), 3u);
    EXPECT_EQ(pApp.m_nFilesFound, 3u);
    const auto pictures = ReadManifest(QStringLiteral("raw.manifest"));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_sink.files[i].record.llFileSize, pictures[i].size);
}

TEST_F(WholeDiskTest, SectorsBeyondTheSourceAreCountedAsUnreadNotTestedAgain)
{
    const QString image = FixtureFile(QStringLiteral("raw.img"));
    const long long sectors = QFile(image).size() / 512;
    for (const bool fromImage : {true, false}) {
        m_sink = RecordingSink();
        pApp.m_nBadSectorCount = 0;
        Scan(image, 1, fromImage, 3 * 16384);
        EXPECT_EQ(m_sink.files.size(), 15u);
        EXPECT_EQ(pApp.m_nBadSectorCount, static_cast<unsigned long long>(3 * 16384 - sectors));
    }
}

// One sector that cannot be read costs that sector alone: the pictures behind
// it in the same chunk are carved whole, whether the read stops short at it
// or fails whole, from an image and from a device.
TEST_F(WholeDiskTest, AnUnreadableSectorCostsOnlyItself)
{
    const QString image = FixtureFile(QStringLiteral("raw.img"));
    const auto pictures = ReadManifest(QStringLiteral("raw.manifest"));
    ASSERT_FALSE(pictures.empty());
    // The sector in front of the first picture, inside the first chunk.
    const long long bad = pictures.front().offset / 512 - 1;
    ASSERT_GT(bad, 0);
    ASSERT_LT(pictures.front().offset / 512, 16384);
    for (const UnreadableRead how : {UnreadableRead::StopsShort, UnreadableRead::FailsWhole}) {
        for (const bool fromImage : {true, false}) {
            SCOPED_TRACE(std::string(how == UnreadableRead::StopsShort ? "stops short" : "fails whole")
                         + (fromImage ? ", image" : ", device"));
            SetUnreadableSectors(image, {bad}, how);
            m_sink = RecordingSink();
            pApp.m_nBadSectorCount = 0;
            pApp.m_nRawFilesAdded = 0;
            Scan(image, 1, fromImage);
            SetUnreadableSectors(image, {});
            ASSERT_EQ(m_sink.files.size(), pictures.size());
            for (size_t i = 0; i < pictures.size(); ++i) {
                EXPECT_EQ(m_sink.files[i].record.qwStartLocation, static_cast<uint64_t>(pictures[i].offset / 512));
                EXPECT_EQ(m_sink.files[i].record.llFileSize, pictures[i].size);
            }
            EXPECT_EQ(pApp.m_nBadSectorCount, 1u);
        }
    }
}

QString OverwriteFixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/overwritten-jpegs/") + name;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Photos written over older ones: the unfinished start of the older photo
// lies directly in front of a complete one. The older start ends in front of
// the newer photo's FF D8 and is not known whole; the newer photo is carved at
// its own start with its own size.
TEST_F(WholeDiskTest, APhotoRightBehindTheStartOfAnOlderOneIsCarvedWhole)
{
    const QString image = OverwriteFixture(QStringLiteral("two.img"));
    const QByteArray b = ReadAll(OverwriteFixture(QStringLiteral("b.jpg")));
    ASSERT_FALSE(b.isEmpty());
    m_fs.SetPhysicalSectorSize(1, false);
    pApp.m_strSourcePath = image;
    for (const long long sector : {100LL, 116LL}) {
        CandidateRecord c;
        bool exact = true;
        ASSERT_TRUE(m_fs.JPEG(&c.entry, image, sector, &exact));
        EXPECT_EQ(c.entry.llFileSize, sector == 100 ? 8192 : b.size());
        EXPECT_EQ(exact, sector == 116);
    }

    Scan(image, 1, true);
    ASSERT_EQ(m_sink.files.size(), 2u);
    EXPECT_EQ(m_sink.files[0].record.qwStartLocation, 100u);
    EXPECT_EQ(m_sink.files[0].record.llFileSize, 8192);
    EXPECT_EQ(m_sink.files[1].record.qwStartLocation, 116u);
    EXPECT_EQ(ReadAt(image, 116 * 512, m_sink.files[1].record.llFileSize), b);
}

// A card of a few hundred photos with Exif thumbnails, a third of them right
// behind the unfinished start of another: every complete photo is carved
// exactly, every leftover start on its own up to the next photo.
TEST_F(WholeDiskTest, EveryCompletePhotoOfAnOverwrittenCardIsCarvedExactly)
{
    const QString image = OverwriteFixture(QStringLiteral("camera.img"));
    Scan(image, 1, true);
    std::map<unsigned long long, long long> carved;
    for (const SinkEntry& f : m_sink.files)
        carved[f.record.qwStartLocation] = f.record.llFileSize;

    // Lines: "<name> <byte offset> <size>" of complete photos and
    // "<byte offset> <size>" of leftover starts.
    auto lines = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly | QIODevice::Text);
        QList<QStringList> rows;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                rows << QString::fromLatin1(line).split(QLatin1Char(' '));
        return rows;
    };
    const QList<QStringList> photos = lines(OverwriteFixture(QStringLiteral("camera.manifest")));
    const QList<QStringList> leftovers = lines(OverwriteFixture(QStringLiteral("camera.leftovers")));
    EXPECT_EQ(photos.size(), 240);
    EXPECT_EQ(leftovers.size(), 80);
    for (const QStringList& f : photos) {
        const unsigned long long sector = f[1].toULongLong() / 512;
        SCOPED_TRACE(f[0].toStdString());
        ASSERT_EQ(carved.count(sector), 1u);
        EXPECT_EQ(carved[sector], f[2].toLongLong());
        EXPECT_EQ(ReadAt(image, static_cast<long long>(sector) * 512, carved[sector]),
                  ReadAll(OverwriteFixture(QStringLiteral("photos/") + f[0])));
    }
    for (const QStringList& f : leftovers) {
        const unsigned long long sector = f[0].toULongLong() / 512;
        SCOPED_TRACE("leftover at " + std::to_string(sector));
        ASSERT_EQ(carved.count(sector), 1u);
        EXPECT_EQ(carved[sector], f[1].toLongLong());
    }
}

tagRawHit JpegHit(unsigned long long sector, long long size)
{
    tagRawHit hit;
    const char16_t type[] = u"JPEG";
    std::memcpy(hit.szTypeName, type, sizeof type);
    hit.qwCluster = sector;
    hit.llSize = size;
    hit.dwSize = static_cast<uint32_t>(size);
    return hit;
}

TEST_F(WholeDiskTest, FirstHitMakesRootFolderAndFileNamedAfterItsSector)
{
    pApp.m_nEntriesFound = pApp.m_nFoldersFound = pApp.m_nFilesFound = pApp.m_nBytesFound = 0;
    WholeDiskRawTree tree(m_sink);
    tree.AddRawFilesAndFoldersForHDD(JpegHit(2048, 5368709120LL), nullptr, 1);
    EXPECT_EQ(m_sink.roots, 1);
    ASSERT_EQ(m_sink.folders.size(), 1u);
    EXPECT_EQ(m_sink.folders[0].name, QStringLiteral("JPEG"));
    EXPECT_EQ(m_sink.folders[0].record.qwEntryId, 2u);
    EXPECT_EQ(m_sink.folders[0].record.qwParentId, kPhotosRoot);
    ASSERT_EQ(m_sink.files.size(), 1u);
    EXPECT_EQ(m_sink.files[0].name, QStringLiteral("2048.JPEG"));
    EXPECT_EQ(m_sink.files[0].record.qwEntryId, 3u);
    // A 5 GiB file stays 5 GiB.
    EXPECT_EQ(m_sink.files[0].record.llFileSize, 5368709120LL);
    EXPECT_EQ(pApp.m_nBytesFound, 5368709120ull);
    EXPECT_EQ(pApp.m_nEntriesFound, 3u);
    EXPECT_EQ(m_sink.infos.last(), QStringLiteral("3 Entries Found"));

    // Same type name from another kind: the folder the name names.
    tree.AddRawFilesAndFoldersForHDD(JpegHit(4096, 10), nullptr, 2);
    EXPECT_EQ(m_sink.folders.size(), 1u);
    EXPECT_EQ(m_sink.files[1].record.qwParentId, 2u);
    // The per-folder counts are refreshed for the first 101 files, then every 2048th.
    for (int i = 0; i < 198; ++i)
        tree.AddRawFilesAndFoldersForHDD(JpegHit(10000 + i, 10), nullptr, 1);
    EXPECT_EQ(m_sink.fileFoundSignals, 101);
}

TEST(RawTypeFoldersTest, AFolderHoldsAtMost2500Files)
{
    RawTypeFolders folders;
    unsigned long long nextId = 2;
    std::map<QString, int> filed;
    for (int i = 0; i < 5001; ++i) {
        RawTypeFolders::Folder& f =
            folders.FolderFor(QStringLiteral("JPEG"), [&](RawTypeFolders::Folder& made) { made.id = nextId++; });
        ++filed[f.name];
    }
    EXPECT_EQ(filed[QStringLiteral("JPEG")], 2500);
    EXPECT_EQ(filed[QStringLiteral("JPEG1")], 2500);
    EXPECT_EQ(filed[QStringLiteral("JPEG2")], 1);
    EXPECT_EQ(folders.Count(), 3);
}

} // namespace

namespace {

// What photorec recovers from an image: the start sector (its file names
// carry it) and the bytes of each file; embedded thumbnails ("t" files) are
// left out, as the scan keeps them inside their photos.
std::map<long long, QByteArray> PhotorecFiles(const QString& image)
{
    std::map<long long, QByteArray> files;
    QTemporaryDir work;
    QProcess photorec;
    photorec.setWorkingDirectory(work.path());
    photorec.start(QStringLiteral("photorec"),
                   {QStringLiteral("/log"), QStringLiteral("/d"), work.filePath(QStringLiteral("out")),
                    QStringLiteral("/cmd"), image,
                    QStringLiteral("partition_none,options,paranoid,fileopt,everything,disable,jpg,enable,png,enable,"
                                   "gif,enable,bmp,enable,tif,enable,search")});
    if (!photorec.waitForFinished(120000) || photorec.exitCode() != 0)
        return files;
    const QDir out(work.filePath(QStringLiteral("out.1")));
    for (const QString& name : out.entryList({QStringLiteral("f*")}, QDir::Files)) {
        QFile file(out.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files[name.mid(1).section(QLatin1Char('.'), 0, 0).toLongLong()] = file.readAll();
    }
    return files;
}

// Every picture photorec recovers from a disk, the photo edition's whole-disk
// scan with the shipped signatures carves from the same sector with the same
// bytes. Where photorec cannot tell a TIFF's end it keeps whole sectors or
// reads on; the scan's file is then the start of photorec's, as long as the
// picture that was written there.
TEST_F(WholeDiskTest, EveryPicturePhotorecRecoversIsCarvedFromTheSameSectorWithTheSameBytes)
{
    std::set<long long> writtenSizes;
    for (const PlacedPicture& p : ReadManifest(QStringLiteral("fat32.manifest")))
        writtenSizes.insert(p.size);
    for (const QString& image : {FixtureFile(QStringLiteral("fat32.img")),
                                 OverwriteFixture(QStringLiteral("camera.img"))}) {
        const std::map<long long, QByteArray> recovered = PhotorecFiles(image);
        ASSERT_GE(recovered.size(), 5u) << image.toStdString();
        LoadShippedTable(32);
        m_sink.files.clear();
        Scan(image, 1, true);
        std::map<long long, QByteArray> carved;
        for (const SinkEntry& f : m_sink.files)
            carved[static_cast<long long>(f.record.qwStartLocation)] =
                ReadAt(image, static_cast<long long>(f.record.qwStartLocation) * 512, f.record.llFileSize);
        for (const auto& [sector, bytes] : recovered) {
            ASSERT_EQ(carved.count(sector), 1u) << image.toStdString() << " sector " << sector;
            const QByteArray& ours = carved[sector];
            const bool same = ours == bytes
                              || (bytes.startsWith(ours)
                                  && (bytes.startsWith(QByteArray("II\x2A\x00", 4)) || bytes.startsWith(QByteArray("MM\x00\x2A", 4)))
                                  && writtenSizes.count(ours.size()) == 1);
            EXPECT_TRUE(same) << image.toStdString() << " sector " << sector << ": " << ours.size()
                              << " bytes, photorec " << bytes.size();
        }
    }
}

}  // namespace
