/*
 * Drives the signature carver with single sectors made by hand and checks which candidates it
 * finds, which of them it accepts, and what size, name and hit record come out. A test fills the
 * global signature table, builds its hash, writes a source image if one is needed, and then enters
 * at one of three depths: ValidateSignature for the lookup alone, CompareFilesList for detection
 * and measuring, or SignatureSearch for the step that ends in a hit list. The sector buffer and
 * the source are separate inputs: the lookup sees the buffer, while measuring can read on in the
 * file named by pApp.m_strSourcePath. Signatures, type flags and Office flags live in globals, so
 * one test can disturb the next unless they are reset.
 */
#include "CarvingTestSupport.h"

#include "recovery/carving/RawFileSys.h"
#include "recovery/carving/SignatureCarver.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"
#include "tests/support/RawFixtureBuilder.h"
#include "tests/support/TestTree.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The buffers passed in hold 260 units. NameUnits decides how many of them are text, so the unused
// tail stays out of the comparison.
QString TypeNameText(const QChar* name)
{
    return QString(name, NameUnits(name));
}

// Holds one carver and its file system at 512-byte sectors, with helpers that pad short byte
// strings to full sectors and put them through the carver.
class CarverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The signature table is global, so it is emptied before a test as well as after it. A
        // record left by another test could add candidates or win the lookup.
        UnloadSignatures();
        std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bStopProcess = 0;
        pApp.m_nBadSectorCount = 0;
        m_fs.SetPhysicalSectorSize(1, false);
        // The carver keeps only a pointer to m_fs. m_fs is declared before m_carver and so is
        // destroyed after it.
        m_carver.m_pRawFileSys = &m_fs;
        m_carver.m_nSectorMultiplier = 1;
    }
    void TearDown() override
    {
        UnloadSignatures();
        std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
        pApp.m_bStopProcess = 0;
    }
    // Returns the type ids that the lookup alone yields, before any filter or detector runs. The
    // keys come out in ascending order and can repeat. Calls follow one another on the same
    // carver, so the map must hold the result of the latest sector only.
    QList<unsigned char> Candidates(const QByteArray& sector)
    {
        QByteArray bytes = sector;
        // The lookup reads a whole 512-byte sector, so the rest is filled with zeros. The text
        // passed in must not be longer than that.
        bytes.append(QByteArray(512 - bytes.size(), '\0'));
        m_carver.ValidateSignature(reinterpret_cast<const unsigned char*>(bytes.constData()));
        return m_carver.m_mapCandidateTypes.keys();
    }
    // A source of `sectors` zero sectors with the given bytes at given sectors.
    QString Source(int sectors, const QList<QPair<int, QByteArray>>& placed, unsigned int sectorBytes = 512)
    {
        // Equal lengths are replaced, so placed bytes overwrite zeros and later sectors keep their
        // positions. With 0 sectors the image is empty and the placed bytes become the whole file,
        // which gives a source of exactly their length.
        QByteArray image(sectors * int(sectorBytes), '\0');
        for (const auto& p : placed)
            image.replace(p.first * int(sectorBytes), p.second.size(), p.second);
        const QString path = m_tree.Write(QStringLiteral("source.img"), image);
        pApp.m_strSourcePath = path;
        return path;
    }
    // Runs full detection on one sector and returns whether a candidate was accepted. The bytes
    // are copied first, so changes made to the buffer by CompareFilesList do not reach the caller.
    bool Carve(const QByteArray& sectorBytes, long long sector, CandidateRecord& c, bool* exact, QChar* typeName)
    {
        QByteArray bytes = sectorBytes;
        bytes.append(QByteArray(int(m_carver.SectorBytes()) - bytes.size(), '\0'));
        // A non-null pointer here, together with the entry, asks for a measured hit. The presence
        // test passes null for both.
        int measuring = 0;
        return m_carver.CompareFilesList(reinterpret_cast<unsigned char*>(bytes.data()), typeName, 0, &measuring,
                                         &c.entry, sector, 0, exact);
    }

    TestTree m_tree;
    RawFileSys m_fs;
    SignatureCarver m_carver;
};

// At offset 0 the longest matching signature wins, and offset 4 is looked up in addition. Further
// offsets are tried as a list that stops at its first match.
TEST_F(CarverTest, SignatureLookupPrecedence)
{
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF\xE0", 4));
    AddSignature("XX", 20, 6, QByteArray("\xFF\xD8", 2));
    AddSignature("AT4", 30, 5, QByteArray("ftyp", 4), 4);
    AddSignature("C", 40, 6, QByteArray("CCCC", 4), 100);
    AddSignature("D", 41, 6, QByteArray("DDDD", 4), 200);
    AddSignature("ONE", 50, 6, QByteArray("Q", 1));
    AddSignature("TWIN", 60, 6, QByteArray("TWN!", 4));
    AddSignature("TWIN", 60, 6, QByteArray("TWN!", 4));
    AddSignature("FAR", 70, 6, QByteArray("EEEE", 4), 510);
    // The hash is built from the records present at this moment, so the call must come after the
    // last AddSignature and before the first lookup.
    pApp.CreateHeaderHash();

    // These bytes also begin with the two-byte signature FF D8 of type 20, but the four-byte match
    // hides it. In the next check only FF D8 fits, and type 20 appears.
    EXPECT_EQ(Candidates(QByteArray("\xFF\xD8\xFF\xE0", 4)), (QList<unsigned char>{14}));
    EXPECT_EQ(Candidates(QByteArray("\xFF\xD8\x00\x00", 4)), (QList<unsigned char>{20}));
    // Offset 0 and offset 4 together, in ascending order.
    EXPECT_EQ(Candidates(QByteArray("\xFF\xD8\xFF\xE0" "ftyp", 8)), (QList<unsigned char>{14, 30}));
    // Other offsets: only the first record of the list that matches.
    QByteArray both(512, '\0');
    both.replace(100, 4, "CCCC");
    both.replace(200, 4, "DDDD");
    EXPECT_EQ(Candidates(both), (QList<unsigned char>{40}));
    // A one-byte signature is found too, where nothing longer is.
    EXPECT_EQ(Candidates(QByteArray("Q")), (QList<unsigned char>{50}));
    // Two records with the same bytes and the same id are both kept, so the id is listed twice.
    EXPECT_EQ(Candidates(QByteArray("TWN!")), (QList<unsigned char>{60, 60}));
    // A signature that would run past the sector end is never compared.
    QByteArray edge(512, '\0');
    // Bytes 508 to 511 are set, so the two at 510 and 511 agree with the start of the FAR
    // signature. It would need bytes 510 to 513 of a 512-byte sector, and a partial match does not
    // count.
    edge.replace(508, 4, "EEEE");
    EXPECT_TRUE(Candidates(edge).isEmpty());
}

// Guards against lookup data that is built once and then kept by the carver. The four new records
// cover a two-byte and a three-byte signature at offset 0, one at offset 4 and one at offset 8.
TEST_F(CarverTest, LookupsFollowARebuiltSignatureTable)
{
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF", 3));
    pApp.CreateHeaderHash();
    const QByteArray bitmap("BM", 2);
    // The lengths are given explicitly because a byte array built from a plain literal would end
    // at its first zero byte.
    const QByteArray movie("\0\0\0\x08moov", 8);
    const QByteArray sound("RIFF\0\0\0\0WAVEfmt ", 16);
    const QByteArray drawing("\0\0\x07", 3);
    for (const QByteArray& sector : {bitmap, movie, sound, drawing})
        EXPECT_TRUE(Candidates(sector).isEmpty());
    // Records added later are found by the same carver at every place.
    AddSignature("BMP", 17, 6, bitmap);
    AddSignature("MOV", 51, 3, QByteArray("moov", 4), 4);
    AddSignature("WAV", 29, 5, QByteArray("WAVEfmt ", 8), 8);
    AddSignature("MCD", 162, 6, drawing);
    pApp.CreateHeaderHash();
    EXPECT_EQ(Candidates(bitmap), (QList<unsigned char>{17}));
    EXPECT_EQ(Candidates(movie), (QList<unsigned char>{51}));
    EXPECT_EQ(Candidates(sound), (QList<unsigned char>{29}));
    EXPECT_EQ(Candidates(drawing), (QList<unsigned char>{162}));
    // The rebuild must also keep the record that was there before it.
    EXPECT_EQ(Candidates(QByteArray("\xFF\xD8\xFF", 3)), (QList<unsigned char>{14}));
}

// The group usually decides, as where flag 4 takes group 6 and refuses groups 3 and 4. Under flag
// 3 the type id decides within group 1: 89, 140 and 214 pass while 100 does not. With no flag set
// the tested types pass, so an empty selection does not mean that nothing is wanted.
TEST_F(CarverTest, TypeFilterFollowsTheRecoverTypeFlags)
{
    struct Case
    {
        int flag;   // -1: none set
        char group;
        unsigned char typeId;
        bool selected;
    };
    const Case cases[] = {
        {4, 6, 14, true}, {4, 3, 50, false}, {4, 4, 103, false}, {-1, 4, 103, true}, {-1, 1, 100, true},
        {3, 1, 140, true}, {3, 1, 100, false}, {3, 2, 71, false}, {3, 1, 89, true}, {3, 1, 214, true},
        {1, 2, 71, true}, {5, 3, 50, true}, {6, 5, 29, true}, {0, 8, 200, true}, {2, 6, 14, true},
    };
    for (const Case& c : cases) {
        std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
        if (c.flag >= 0)
            pApp.m_bRecoverType[c.flag] = 1;
        // The group is a char and the id an unsigned char, so both are cast to int to be printed
        // as numbers in a failure message.
        EXPECT_EQ(SignatureCarver::IsSelectedFormat(c.group, c.typeId), c.selected)
            << c.flag << " " << int(c.group) << " " << int(c.typeId);
    }
}

// Only the text after the last dot counts: a.b.CR2 passes and photo.jpg.txt does not. A name
// without a dot, or with nothing after it, has no extension to match.
TEST_F(CarverTest, ThumbnailExtensions)
{
    EXPECT_TRUE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("holiday.jpg")));
    EXPECT_TRUE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("a.b.CR2")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("README")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("name.")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("x.jpe")));
    // Any case, four letters, and nothing longer or shorter that begins alike.
    EXPECT_TRUE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("scan.TiFf")));
    EXPECT_TRUE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("photo.Jpeg")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("photo.jpegs")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("photo.jp")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("photo.jp2")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QStringLiteral("photo.jpg.txt")));
    // Letters beyond ASCII whose upper case is one of the names' letters.
    EXPECT_TRUE(SignatureCarver::IsExtensionForThumbnail(QString::fromUtf8("scan.t\u0131f")));
    // The long s U+017F has the upper case S, so this reads as SR2, just as the dotless i in the
    // line before gives TIF. The accented e in the next line stays outside ASCII and matches
    // nothing.
    EXPECT_TRUE(SignatureCarver::IsExtensionForThumbnail(QString::fromUtf8("scan.\u017Fr2")));
    EXPECT_FALSE(SignatureCarver::IsExtensionForThumbnail(QString::fromUtf8("scan.t\u00E9f")));
}

// The name and the Office flags are globals that describe the current candidate. They are filled
// with old values here to show that a call clears them even when it finds nothing; otherwise the
// next hit could take over a name from an earlier file.
TEST_F(CarverTest, NoSignatureLeavesNoHitAndClearsTheCarvingState)
{
    LoadPictureSignatures();
    pApp.m_strCarvingName = QStringLiteral("stale");
    pApp.m_bOfficeBinary = 1;
    pApp.m_bOfficeOpenXml = 1;
    CandidateRecord c;
    QChar name[260] = {};
    bool exact = false;
    EXPECT_FALSE(Carve(QByteArray("nothing here"), 0, c, &exact, name));
    EXPECT_TRUE(pApp.m_strCarvingName.isEmpty());
    EXPECT_EQ(pApp.m_bOfficeBinary, 0);
    EXPECT_EQ(pApp.m_bOfficeOpenXml, 0);
    EXPECT_TRUE(name[0].isNull());
}

TEST_F(CarverTest, PresenceTestIgnoresTheTypeFilter)
{
    LoadPictureSignatures();
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[5] = 1;   // videos only
    QByteArray sector("\x89PNG", 4);
    sector.append(QByteArray(508, '\0'));
    QChar scratch[260] = {};
    // With no measuring flag, entry or exact pointer, the call only answers whether a known
    // signature is present. A PNG therefore counts although only videos are selected, and the same
    // sector is refused below once a measured hit is asked for.
    EXPECT_TRUE(m_carver.CompareFilesList(reinterpret_cast<unsigned char*>(sector.data()), scratch, 0, nullptr,
                                          nullptr, 0, 0, nullptr));
    CandidateRecord c;
    bool exact = false;
    EXPECT_FALSE(Carve(sector, 0, c, &exact, scratch));
}

TEST_F(CarverTest, CandidatesAreTriedInOrderUntilOneDetectorSucceeds)
{
    // Type 20 takes its size limit, bounded by the source: a size past its
    // end is grown to the next signature (here the end) instead; type 19
    // (PNG) fails on these bytes.
    AddSignature("PNG", 19, 6, QByteArray("ABCD", 4), 0, 100);
    // Limits are given in units of 1024 bytes, so 100 means 102400 bytes. That lies far past the 4
    // * 512 = 2048 bytes of the source, which is why 2048 is expected.
    AddSignature("LIMIT", 20, 3, QByteArray("ABCD", 4), 0, 100);
    pApp.CreateHeaderHash();
    // The source holds only zeros. The signature exists just in the buffer handed to Carve.
    Source(4, {});
    CandidateRecord c;
    QChar name[260] = {};
    bool exact = false;
    ASSERT_TRUE(Carve(QByteArray("ABCD"), 0, c, &exact, name));
    EXPECT_EQ(TypeNameText(name), QStringLiteral("LIMIT"));
    EXPECT_EQ(c.entry.llFileSize, 2048);

    // With photos only, the video record is filtered out and the PNG detector fails.
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    // Flag 4 admits group 6 only. LIMIT is in group 3 and drops out, which leaves the PNG record
    // with nothing to fall back on.
    pApp.m_bRecoverType[4] = 1;
    CandidateRecord d;
    EXPECT_FALSE(Carve(QByteArray("ABCD"), 0, d, &exact, name));
}

TEST_F(CarverTest, EachCandidateStartsFromACleanRecord)
{
    // The Sony ARW detector measures this Epson file before it rejects it;
    // the Epson detector then accepts it without a size of its own.
    AddSignature("ARW", 23, 6, QByteArray("II\x2A\x00", 4));
    AddSignature("ERF", 102, 6, QByteArray("II\x2A\x00", 4));
    pApp.CreateHeaderHash();
    const RawFixtureBuilder::Previews previews{FixturePicture(QStringLiteral("plain.jpg")),
                                               FixturePicture(QStringLiteral("cjpeg.jpg"))};
    QByteArray erf = RawFixtureBuilder::Erf(previews).bytes;
    // Finds a directory entry by its little-endian tag 0x0280 and type 7. Changing the first byte
    // to 0x81 makes the tag 0x0281, so the preview is no longer found, while the length of the
    // file and its offsets stay the same.
    const int preview = erf.indexOf(QByteArray("\x80\x02\x07\x00", 4));
    ASSERT_GT(preview, 0);
    erf[preview] = '\x81';
    Source(0, {{0, erf}});
    CandidateRecord c;
    QChar name[260] = {};
    bool exact = false;
    EXPECT_FALSE(Carve(erf.left(512), 0, c, &exact, name));
    // A size measured by the rejected ARW detector must not survive. If it did, the Epson
    // candidate would look measured and the call would report a hit.
    EXPECT_EQ(c.entry.llFileSize, 0);

    // With its preview the Epson file is measured by its own detector alone.
    erf[preview] = '\x80';
    // The detectors read the source as well as the sector, so the file has to be written again
    // after the byte is restored.
    Source(0, {{0, erf}});
    CandidateRecord d;
    ASSERT_TRUE(Carve(erf.left(512), 0, d, &exact, name));
    EXPECT_EQ(TypeNameText(name), QStringLiteral("ERF"));
    EXPECT_EQ(d.entry.llFileSize, erf.size());
    EXPECT_EQ(d.extent.nThumbnailOffset, 0);
}

// The first candidate has a limit of 0 and ends the search with no hit. The second record, with
// the same signature and a limit of 10 * 1024 bytes, does not rescue it.
TEST_F(CarverTest, SizeLimitOfZeroIsNoHit)
{
    AddSignature("ZERO", 21, 6, QByteArray("ZZZZ", 4), 0, 0);
    AddSignature("LATER", 38, 6, QByteArray("ZZZZ", 4), 0, 10);
    pApp.CreateHeaderHash();
    CandidateRecord c;
    QChar name[260] = {};
    bool exact = false;
    EXPECT_FALSE(Carve(QByteArray("ZZZZ"), 0, c, &exact, name));
}

// An ordinary name is the extension text up to the first comma. For Office the flags choose: Excel
// goes before Word (XLS with both set), and the binary form goes before Open XML (PPT with both
// set). With neither form set the name is empty.
TEST_F(CarverTest, TypeNames)
{
    struct Case
    {
        const char* extension;
        unsigned char binary, openXml, word, excel, powerPoint;
        const char* name;
    };
    const Case cases[] = {
        {"JPEG, JPG", 0, 0, 0, 0, 0, "JPEG"}, {"PNG", 0, 0, 0, 0, 0, "PNG"}, {"TIFF, TIF", 0, 0, 0, 0, 0, "TIFF"},
        {"Office", 1, 0, 1, 1, 0, "XLS"},     {"Office", 0, 1, 1, 0, 0, "DOCX"}, {"Office", 1, 1, 0, 0, 1, "PPT"},
        {"Office", 0, 0, 1, 1, 1, ""},        {"ABCDEFGHIJKLMNOP", 0, 0, 0, 0, 0, "ABCDEFGHIJKLMNOP"},
        {"WMV, ASF", 0, 0, 0, 0, 0, "WMV"},
    };
    for (const Case& k : cases) {
        tagAppendHdrFile record{};
        // No terminator is copied. The zeroed record supplies one when the text is shorter than
        // the field; a text that fills the field has none, so the writer must also stop at the
        // field's end.
        std::memcpy(record.szExtension, k.extension, std::min(std::strlen(k.extension), sizeof record.szExtension));
        pApp.m_bOfficeBinary = k.binary;
        pApp.m_bOfficeOpenXml = k.openXml;
        pApp.m_bOfficeWord = k.word;
        pApp.m_bOfficeExcel = k.excel;
        pApp.m_bOfficePowerPoint = k.powerPoint;
        QChar name[260] = {};
        WriteTypeName(record, name);
        EXPECT_EQ(TypeNameText(name), QString::fromLatin1(k.name)) << k.extension;
    }
    // The fixture does not reset the Office flags, so they are cleared here before another test
    // runs.
    pApp.m_bOfficeBinary = pApp.m_bOfficeOpenXml = pApp.m_bOfficeWord = pApp.m_bOfficeExcel = 0;
    pApp.m_bOfficePowerPoint = 0;
}

// Type 240 is measured by walking on from its sector until another signature, the limit, the
// source end or a stop request. From sector 100 to the PNG at 105 this gives 5 * 512 = 2560 bytes.
TEST_F(CarverTest, SectorExtensionGrowsToTheNextKnownSignature)
{
    AddSignature("GROW", 240, 8, QByteArray("GROW", 4), 0, 1000);
    AddSignature("PNG", 19, 6, QByteArray("\x89PNG", 4));
    pApp.CreateHeaderHash();
    struct Case
    {
        int sectors;
        QList<QPair<int, QByteArray>> placed;
        bool stop;
        long long size;
    };
    const Case cases[] = {
        {2200, {{100, "GROW"}, {105, "\x89PNG"}}, false, 2560},
        {2200, {{100, "GROW"}}, false, 1024000},
        {2200, {{100, "GROW"}}, true, 512},
        // The source ends before the limit: the file ends with it.
        {150, {{100, "GROW"}}, false, 50 * 512},
    };
    for (const Case& k : cases) {
        Source(k.sectors, k.placed);
        pApp.m_bStopProcess = k.stop ? 1 : 0;
        // Both values of m_bFromImage must give the same sizes.
        for (const bool image : {false, true}) {
            m_carver.m_bFromImage = image;
            CandidateRecord c;
            QChar name[260] = {};
            bool exact = false;
            ASSERT_TRUE(Carve(QByteArray("GROW"), 100, c, &exact, name));
            EXPECT_EQ(c.entry.llFileSize, k.size);
            EXPECT_TRUE(exact);
            EXPECT_EQ(TypeNameText(name), QStringLiteral("GROW"));
        }
    }
    // Growing up to the end of the 150-sector source must not be counted as bad sectors.
    EXPECT_EQ(pApp.m_nBadSectorCount, 0u);
}

TEST_F(CarverTest, SectorExtensionWithLargeSectorsAndTheApfsRule)
{
    AddSignature("GROW", 240, 8, QByteArray("GROW", 4), 0, 10);
    pApp.CreateHeaderHash();
    // The sector size is set in the file system and in the carver. Both must agree with the 8 *
    // 512 = 4096 bytes used for the source.
    m_fs.SetPhysicalSectorSize(8, false);
    m_carver.m_nSectorMultiplier = 8;
    Source(10, {{2, "GROW"}}, 4096);
    CandidateRecord c;
    QChar name[260] = {};
    bool exact = false;
    ASSERT_TRUE(Carve(QByteArray("GROW"), 2, c, &exact, name));
    // Growth goes by whole sectors. The limit of 10240 bytes is first covered by three of them, 3
    // * 4096 = 12288.
    EXPECT_EQ(c.entry.llFileSize, 12288);

    m_carver.m_extension = SignatureCarver::Extension::SizeLimit;
    CandidateRecord d;
    // Cleared because the next run expects false, and a true from the first run would hide whether
    // the call wrote it.
    exact = false;
    ASSERT_TRUE(Carve(QByteArray("GROW"), 2, d, &exact, name));
    // Under SizeLimit the limit itself is the size, 10 * 1024 bytes with no rounding to sectors,
    // and it is reported as not exact.
    EXPECT_EQ(d.entry.llFileSize, 10240);
    EXPECT_FALSE(exact);
}

TEST_F(CarverTest, TypesGrownBySectorsTakeTheSizeTheirHeaderStates)
{
    AddSignature("DB", 240, 8, QByteArray("SQLite format 3"), 0, 1000);
    AddSignature("PNG", 19, 6, QByteArray("\x89PNG", 4));
    pApp.CreateHeaderHash();
    // Three pages of 512 bytes (the page size 1 stands for 65536), written
    // with the change counter the count belongs to, or with another.
    auto database = [](int pageSize, unsigned int counter, unsigned int countedAt) {
        QByteArray header("SQLite format 3\0", 16);
        header.append(QByteArray(84, '\0'));
        // Writes big-endian, highest byte first: 512 in two bytes becomes 02 00.
        const auto put = [&header](int at, unsigned int value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                header[at + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
        };
        put(16, static_cast<unsigned int>(pageSize), 2);
        header[18] = header[19] = 1;
        header[21] = 64;
        header[22] = header[23] = 32;
        put(24, counter, 4);
        // With this count of three, 512-byte pages give 1536 bytes and 65536-byte pages give
        // 196608.
        put(28, 3, 4);
        put(92, countedAt, 4);
        return header;
    };
    const struct
    {
        const char* what;
        QByteArray header;
        SignatureCarver::Extension extension;
        long long size;
        bool exact;
    } cases[] = {
        {"three pages", database(512, 7, 7), SignatureCarver::Extension::ImageOrDevice, 1536, true},
        {"three of the largest pages", database(1, 7, 7), SignatureCarver::Extension::ImageOrDevice, 3 * 65536, true},
        // The count of another change is none: grown to the next signature,
        // or the record's limit where types are not grown.
        {"count of another change", database(512, 8, 7), SignatureCarver::Extension::ImageOrDevice, 2560, true},
        {"count of another change, not grown", database(512, 8, 7), SignatureCarver::Extension::SizeLimit, 1024000,
         false},
        {"three pages, not grown", database(512, 7, 7), SignatureCarver::Extension::SizeLimit, 1536, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Source(2200, {{100, k.header}, {105, "\x89PNG"}});
        m_carver.m_extension = k.extension;
        CandidateRecord c;
        QChar name[260] = {};
        bool exact = false;
        ASSERT_TRUE(Carve(k.header, 100, c, &exact, name));
        EXPECT_EQ(c.entry.llFileSize, k.size);
        EXPECT_EQ(exact, k.exact);
        EXPECT_EQ(TypeNameText(name), QStringLiteral("DB"));
    }
}

// The lookup must see plain bytes. The first encrypted byte is 0x41 ^ 0x5A = 0x1B, so no signature
// would match without the decryption step.
TEST_F(CarverTest, EncryptedSectorsAreDecryptedBeforeTheLookup)
{
    AddSignature("LIMIT", 20, 6, QByteArray("ABCD", 4), 0, 1);
    pApp.CreateHeaderHash();
    long long seen = -1;
    // The callback works in place and gets the sector number. It refers to a local variable, so
    // the carver must not call it after this test body ends.
    m_carver.m_decryptSector = [&seen](unsigned char* sector, long long number) {
        seen = number;
        for (int i = 0; i < 512; ++i)
            sector[i] ^= 0x5A;
    };
    QByteArray plain("ABCD", 4);
    plain.append(QByteArray(508, '\0'));
    QByteArray cipher = plain;
    for (char& b : cipher)
        b = static_cast<char>(b ^ 0x5A);
    CandidateRecord c;
    QChar name[260] = {};
    bool exact = false;
    int measuring = 0;
    // Called directly instead of through Carve, which works on a copy and would hide the change to
    // the buffer.
    ASSERT_TRUE(m_carver.CompareFilesList(reinterpret_cast<unsigned char*>(cipher.data()), name, 0, &measuring,
                                          &c.entry, 77, 0, &exact));
    EXPECT_EQ(seen, 77);
    // The caller's buffer stays decrypted.
    EXPECT_EQ(cipher, plain);
}

// The two rules differ for group 2: WholeDisk gives it kind 1, the same as pictures, while
// RawCategory gives it 4. Audio is 2 and video 3 under both.
TEST_F(CarverTest, RawHitKindFollowsTheGroupOfTheHit)
{
    AddSignature("AUD", 20, 5, QByteArray("AUD!", 4), 0, 1);
    AddSignature("VID", 21, 3, QByteArray("VID!", 4), 0, 1);
    AddSignature("PIC", 38, 6, QByteArray("PIC!", 4), 0, 1);
    AddSignature("DOC", 39, 2, QByteArray("DOC!", 4), 0, 1);
    pApp.CreateHeaderHash();
    CandidateRecord c;
    QChar name[260] = {};
    bool exact = false;
    m_carver.m_kindRule = SignatureCarver::KindRule::WholeDisk;
    const QPair<const char*, int> wholeDisk[] = {{"AUD!", 2}, {"VID!", 3}, {"PIC!", 1}, {"DOC!", 1}};
    for (const auto& k : wholeDisk) {
        ASSERT_TRUE(Carve(QByteArray(k.first), 0, c, &exact, name));
        EXPECT_EQ(m_carver.m_nRawHitKind, k.second);
    }
    EXPECT_FALSE(Carve(QByteArray("none"), 0, c, &exact, name));
    // A sector without a hit leaves the kind at 1, the value also used for pictures.
    EXPECT_EQ(m_carver.m_nRawHitKind, 1);
    m_carver.m_kindRule = SignatureCarver::KindRule::RawCategory;
    const QPair<const char*, int> category[] = {{"AUD!", 2}, {"VID!", 3}, {"PIC!", 1}, {"DOC!", 4}};
    for (const auto& k : category) {
        ASSERT_TRUE(Carve(QByteArray(k.first), 0, c, &exact, name));
        EXPECT_EQ(m_carver.m_nRawHitKind, k.second);
    }
}

// Follows one hit into the list node. The sector is 5002 and the cluster starts at 5000, so the
// sector within the cluster is 2.
TEST_F(CarverTest, ProbeKeepsWholeSizesAndSafeLongNames)
{
    // A size limit of 5 GiB: the node keeps its low 32 bits, the caller the whole size.
    AddSignature("BIGVIDEOTYPE", 20, 3, QByteArray("BIG!", 4), 0, 5242880);
    pApp.CreateHeaderHash();
    RawHitList hits;
    QByteArray sector("BIG!", 4);
    sector.append(QByteArray(508, '\0'));
    unsigned char used[2000] = {};
    bool exact = false;
    unsigned long size = 0;
    m_carver.SignatureSearch(hits, 1234, 5002, reinterpret_cast<unsigned char*>(sector.data()), 0, &exact, &size,
                             5000, used, sizeof used);
    ASSERT_NE(hits.m_pRawHitHead, nullptr);
    const tagRawHit& hit = *hits.m_pRawHitHead;
    EXPECT_EQ(size, 5368709120ul);
    // 5242880 * 1024 is 5368709120. Taking away 2^32 = 4294967296 leaves 1073741824 in the 32-bit
    // field, so code that needs the true size must read llSize.
    EXPECT_EQ(hit.dwSize, 1073741824u);
    EXPECT_EQ(hit.llSize, 5368709120LL);
    // The short name holds eight characters, so the twelve of BIGVIDEOTYPE are cut.
    EXPECT_EQ(QString::fromUtf16(hit.szTypeName), QStringLiteral("BIGVIDEO"));
    EXPECT_EQ(hit.pLongName, nullptr);
    EXPECT_EQ(hit.wSectorInCluster, 2);
    EXPECT_EQ(hit.qwCluster, 1234u);
    EXPECT_EQ(used[1234], 1);
    EXPECT_EQ(hits.m_nRawHitCount, 1u);

    // A cluster outside the map is not marked; a second hit is appended.
    m_carver.SignatureSearch(hits, 2000, 7000, reinterpret_cast<unsigned char*>(sector.data()), 0, &exact, &size,
                             7000, used, sizeof used);
    EXPECT_EQ(hits.m_nRawHitCount, 2u);
    EXPECT_EQ(hits.m_pRawHitHead->pNext, hits.m_pRawHitTail);
    // The nodes belong to the list and are released by this explicit call.
    hits.Free();
}

TEST_F(CarverTest, CarvedNameTextFromTheFileIsMadeSafe)
{
    LoadPictureSignatures();
    // A JPEG whose EXIF make carries path separators and a leading dot.
    const QByteArray jpeg = FixturePicture(QStringLiteral("exif.jpg"));
    QByteArray patched = jpeg;
    const int make = patched.indexOf("Zuder");
    ASSERT_GT(make, 0);
    // The replacement has the same five bytes in length, so the offsets inside the EXIF data stay
    // valid. The date below is overwritten in the same way.
    patched.replace(make, 5, "..a/:", 5);
    // The name text starts with the date, so put the make first by removing the date.
    const int date = patched.indexOf("2011:05:12");
    ASSERT_GT(date, 0);
    patched.replace(date, 19, QByteArray(19, 'x'));
    Source(0, {});
    const QString path = m_tree.Write(QStringLiteral("source.img"), patched);
    pApp.m_strSourcePath = path;
    RawHitList hits;
    bool exact = false;
    unsigned long size = 0;
    // Only the first 512 bytes go in as the sector. The rest of the picture has to come from the
    // source file.
    QByteArray sector = patched.left(512);
    m_carver.SignatureSearch(hits, 7, 0, reinterpret_cast<unsigned char*>(sector.data()), 0, &exact, &size, 0);
    ASSERT_NE(hits.m_pRawHitHead, nullptr);
    ASSERT_NE(hits.m_pRawHitHead->pLongName, nullptr);
    const QString longName = QString::fromUtf16(hits.m_pRawHitHead->pLongName);
    // The leading dots are dropped and the slash and colon become hyphens, so ..a/: turns into a--
    // in the name.
    EXPECT_EQ(longName, QStringLiteral("a-- Test Cam 1 -400x300-0.JPEG"));
    hits.Free();
}

} // namespace
