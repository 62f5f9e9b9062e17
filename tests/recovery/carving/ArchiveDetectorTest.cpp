#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

#include "platform/tools/ToolRunner.h"

#include <QtEndian>

#include <functional>

namespace {

constexpr long long kZipMaxKiB = 1048576;
constexpr unsigned long kLimitKiB = 10240;

class ArchiveDetectorTest : public PlacedFileTest
{
protected:
    // A detector that takes the exact flag, at both sector sizes, over a file
    // placed between filler.
    using Measure = std::function<bool(RawFileSys&, CandidateRecord&, const QString& path, long long sector, bool*)>;
    void ExpectMeasured(const Measure& detect, const QByteArray& file, long long size, bool exact)
    {
        for (const unsigned int multiplier : {1u, 8u}) {
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord r;
            bool measuredExact = false;
            ASSERT_TRUE(detect(m_fs, r, Place(file), 8 / multiplier, &measuredExact)) << "x" << multiplier;
            EXPECT_EQ(r.entry.llFileSize, size) << "x" << multiplier;
            EXPECT_EQ(measuredExact, exact) << "x" << multiplier;
        }
    }
};

// An archive of a detector's table of cases, and the size it must be given.
struct SizedArchive
{
    const char* what;
    QByteArray archive;
    long long size;
};

TEST_F(ArchiveDetectorTest, EveryPlacedArchiveMeasuresItsSize)
{
    const std::vector<PlacedDocument> placed = ReadDocumentManifest();
    int archives = 0;
    for (const PlacedDocument& p : placed) {
        const DocumentDetectorCall detect = DocumentDetector(p.detector, kZipMaxKiB);
        if (!detect || (p.detector != QLatin1String("ZIP") && p.detector != QLatin1String("RAR")
                        && p.detector != QLatin1String("HQX") && p.detector != QLatin1String("SIT")))
            continue;
        ++archives;
        for (const unsigned int multiplier : {1u, 8u}) {
            SCOPED_TRACE(p.name.toStdString() + " x" + std::to_string(multiplier));
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord c;
            bool exact = false;
            pApp.m_strCarvingName.clear();
            const bool hit = detect(m_fs, c, DocumentImage(), p.offset / (512 * multiplier), &exact);
            const long long expected = p.measured < 0 ? kZipMaxKiB * 1024 : p.measured;
            EXPECT_EQ(hit, expected != 0);
            if (expected != 0) {
                EXPECT_EQ(c.entry.llFileSize, expected);
            }
            EXPECT_EQ(exact, p.exact);
            // Archives carry no name text and no previews.
            EXPECT_TRUE(pApp.m_strCarvingName.isEmpty());
            EXPECT_EQ(c.extent.dwPreviewOffset, 0u);
        }
    }
    EXPECT_EQ(archives, 14);
    // An Open XML document is left to the Office detector with its flags.
    EXPECT_EQ(pApp.m_bOfficeWord, 1);
    EXPECT_EQ(pApp.m_bPlainZip, 0);
}

TEST_F(ArchiveDetectorTest, OutsideReadersAcceptTheArchives)
{
    for (const PlacedDocument& p : ReadDocumentManifest()) {
        const QString path = FixtureFile(QStringLiteral("documents/files/") + p.name);
        if (p.name.endsWith(QLatin1String(".zip"))) {
            const ToolOutput out = ToolRunner::Run(QStringLiteral("unzip"), {QStringLiteral("-tq"), path});
            EXPECT_EQ(out.exitCode, 0) << p.name.toStdString();
        } else if (p.name.endsWith(QLatin1String(".rar")) && !p.name.startsWith(QLatin1String("locked"))) {
            // (The archives with encrypted headers hold stand-in cipher text.)
            const ToolOutput out = ToolRunner::Run(QStringLiteral("lsar"), {QStringLiteral("-t"), path});
            EXPECT_TRUE(out.text.contains("3 passed, 0 failed")) << out.text.constData();
        } else if (p.name.endsWith(QLatin1String(".hqx"))) {
            // Decoded to MacBinary: a 128-byte header and the data fork in 128-byte units.
            const ToolOutput out = ToolRunner::Run(QStringLiteral("hexbin"), {QStringLiteral("-s"), path});
            EXPECT_EQ(out.exitCode, 0) << p.name.toStdString();
            EXPECT_EQ(out.text.size(), 128 + (20000 + 127) / 128 * 128) << p.name.toStdString();
        }
    }
}

TEST_F(ArchiveDetectorTest, RarArchivesEndAtTheirEndBlockOrBehindTheirLastBlock)
{
    const QByteArray rar4 = DocumentFile(QStringLiteral("archive.rar"));
    const QByteArray rar5 = DocumentFile(QStringLiteral("archive5.rar"));
    ASSERT_FALSE(rar4.isEmpty());
    ASSERT_FALSE(rar5.isEmpty());
    // RAR 5: the main header is 4 + 1 + 3 bytes behind the 8-byte marker; the
    // end-of-archive block is 4 + 1 + 3 bytes too.
    const int rar5Main = 8 + 8;
    QByteArray rar4ShortHeader = rar4;
    // The first file block's header size becomes 3: no block is that short.
    rar4ShortHeader[20 + 5] = 3;
    rar4ShortHeader[20 + 6] = 0;
    QByteArray rar5UnknownType = rar5;
    // The first file header's type, behind its CRC and one-byte header size, becomes 9.
    ASSERT_EQ(static_cast<unsigned char>(rar5[rar5Main + 4]) & 0x80, 0);
    ASSERT_EQ(rar5[rar5Main + 5], 2);
    rar5UnknownType[rar5Main + 5] = 9;
    const SizedArchive cases[] = {
        {"RAR 4 whole", rar4, rar4.size()},
        {"RAR 5 whole", rar5, rar5.size()},
        // Without an end block the archive ends behind its last block.
        {"RAR 4 without end block", rar4.left(rar4.size() - 7), rar4.size() - 7},
        {"RAR 5 without end block", rar5.left(rar5.size() - 8), rar5.size() - 8},
        {"RAR 4 block too short", rar4ShortHeader, 20},
        {"RAR 5 unknown block type", rar5UnknownType, rar5Main},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const unsigned int multiplier : {1u, 8u}) {
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord r;
            ASSERT_TRUE(m_fs.RAR(&r.entry, Place(c.archive), 8 / multiplier, kZipMaxKiB));
            EXPECT_EQ(r.entry.llFileSize, c.size);
        }
    }
    // Not a RAR marker.
    CandidateRecord d;
    EXPECT_FALSE(m_fs.RAR(&d.entry, Place(QByteArray("Rax!") + rar4.mid(4)), 8, kZipMaxKiB));
}

TEST_F(ArchiveDetectorTest, ZipRulesForDescriptorsCutArchivesAndOfficeParts)
{
    const QByteArray plain = DocumentFile(QStringLiteral("plain.zip"));
    ASSERT_FALSE(plain.isEmpty());
    const int endRecord = plain.lastIndexOf(QByteArray("PK\x05\x06", 4));
    ASSERT_GT(endRecord, 0);
    // Without its end record the archive still ends behind its central
    // directory, but that end is not known to be exact.
    {
        QByteArray cut = plain.left(endRecord) + QByteArray(64, '\0');
        CandidateRecord c;
        bool exact = false;
        ASSERT_TRUE(m_fs.Zip(&c.entry, Place(cut), 8, kZipMaxKiB, &exact));
        EXPECT_EQ(c.entry.llFileSize, endRecord);
        EXPECT_FALSE(exact);
    }
    // Sizes in data descriptors: the walk finds each descriptor by the
    // compressed size it states; an archive cut inside an entry's data
    // gives no size, and none beyond the source.
    {
        const QByteArray streamed = DocumentFile(QStringLiteral("streamed.zip"));
        ASSERT_EQ(streamed[6] & 8, 8);
        CandidateRecord whole;
        bool exact = false;
        ASSERT_TRUE(m_fs.Zip(&whole.entry, Place(streamed), 8, kZipMaxKiB, &exact));
        EXPECT_EQ(whole.entry.llFileSize, streamed.size());
        EXPECT_TRUE(exact);
        CandidateRecord cut;
        EXPECT_FALSE(m_fs.Zip(&cut.entry, Place(streamed.left(streamed.size() / 2)), 8, kZipMaxKiB, &exact));
        EXPECT_EQ(cut.entry.llFileSize, 0);
    }
    // Local headers without any central header are no archive.
    {
        CandidateRecord c;
        bool exact = false;
        EXPECT_FALSE(m_fs.Zip(&c.entry, Place(plain.left(plain.indexOf(QByteArray("PK\x01\x02", 4)))), 8, kZipMaxKiB,
                              &exact));
    }
    // A stop request ends every archive detector without a hit.
    pApp.m_bStopProcess = 1;
    const QString path = Place(plain);
    CandidateRecord c;
    bool exact = false;
    EXPECT_FALSE(m_fs.Zip(&c.entry, path, 8, kZipMaxKiB, &exact));
    EXPECT_FALSE(m_fs.RAR(&c.entry, path, 8, kZipMaxKiB));
    EXPECT_FALSE(m_fs.HQX(&c.entry, path, 8));
    EXPECT_FALSE(m_fs.SIT(&c.entry, path, 8));
}

TEST_F(ArchiveDetectorTest, BinHexLineEndsThatChangeKeepTheWalkGoing)
{
    // CR LF line ends in the first half, CR alone in the second.
    const QByteArray crlf = DocumentFile(QStringLiteral("crlf.hqx"));
    ASSERT_FALSE(crlf.isEmpty());
    const int half = crlf.size() / 2;
    QByteArray mixed = crlf.left(half) + QByteArray(crlf.mid(half)).replace("\r\n", "\r");
    CandidateRecord c;
    ASSERT_TRUE(m_fs.HQX(&c.entry, Place(mixed), 8));
    EXPECT_EQ(c.entry.llFileSize, mixed.size());
    // Without the closing colon the size is where the search stopped.
    QByteArray open = DocumentFile(QStringLiteral("lf.hqx"));
    open.chop(2);
    CandidateRecord d;
    ASSERT_TRUE(m_fs.HQX(&d.entry, Place(open + QByteArray(4096, 'A')), 8));
    EXPECT_GT(d.entry.llFileSize, open.size());
    // Zero bytes between the note and its colon match the zeros past the end
    // of the source: the walk stops there instead of stepping on for ever.
    const QByteArray zeros = QByteArray("(This file must be converted)") + QByteArray(2, '\0') + ':' + QByteArray(3, 'A');
    CandidateRecord z;
    ASSERT_TRUE(m_fs.HQX(&z.entry, m_tree.Write(QStringLiteral("short.img"), QByteArray(4096, '\x5A') + zeros), 8));
    EXPECT_GE(z.entry.llFileSize, zeros.size());
    // Not the note of a BinHex file.
    CandidateRecord e;
    EXPECT_FALSE(m_fs.HQX(&e.entry, Place(QByteArray(crlf).replace("be converted", "be reversed!")), 8));
}

// A numeric field of the tar header at `header` set to `value`, and the
// header's checksum made right again, as a writer leaves them.
void SetTarField(QByteArray& tar, int header, int at, const QByteArray& value)
{
    tar.replace(header + at, value.size(), value);
    tar.replace(header + 148, 8, QByteArray(8, ' '));
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += static_cast<unsigned char>(tar[header + i]);
    tar.replace(header + 148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray("\0 ", 2));
}

// The blocks GNU tar lists an archive's members and end at.
QList<long long> TarBlocks(const QByteArray& tar, TestTree& tree)
{
    const QString path = tree.Write(QStringLiteral("listed.tar"), tar);
    QList<long long> blocks;
    for (const QString& line : ToolRunner::Run(QStringLiteral("tar"), {QStringLiteral("-tR"), QStringLiteral("-f"), path}).Lines())
        if (line.startsWith(QLatin1String("block ")))
            blocks << line.mid(6, line.indexOf(QLatin1Char(':')) - 6).toLongLong();
    return blocks;
}

TEST_F(ArchiveDetectorTest, TarEndsBehindItsEndBlocksByTheSizesItsHeadersGive)
{
    // Python's writer with the member's size in a pax record, its size field
    // cleared.
    const ToolOutput written = ToolRunner::Run(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import io, sys, tarfile\n"
                        "data = bytes(range(256)) * 20\n"
                        "out = io.BytesIO()\n"
                        "with tarfile.open(fileobj=out, mode='w', format=tarfile.PAX_FORMAT) as t:\n"
                        "    info = tarfile.TarInfo('data.bin'); info.size = len(data)\n"
                        "    info.pax_headers = {'size': str(len(data))}\n"
                        "    t.addfile(info, io.BytesIO(data))\n"
                        "sys.stdout.buffer.write(out.getvalue())\n")});
    ASSERT_EQ(written.exitCode, 0);
    QByteArray paxSized = written.text;
    SetTarField(paxSized, 1024, 124, QByteArray("00000000000\0", 12));
    // GNU tar's archive of three files with the second one's size as a
    // binary number, as writers store sizes of 8 GiB and more.
    const QByteArray three = PlacedFile(QStringLiteral("sweep"), QStringLiteral("three.tar"));
    const QByteArray gnu = PlacedFile(QStringLiteral("sweep"), QStringLiteral("tree-gnu.tar"));
    ASSERT_FALSE(three.isEmpty());
    ASSERT_FALSE(gnu.isEmpty());
    const QList<long long> threeBlocks = TarBlocks(three, m_tree);
    ASSERT_EQ(threeBlocks.size(), 4);
    QByteArray binarySize = three;
    const int second = static_cast<int>(threeBlocks[1] * 512);
    const long long secondSize = QByteArray(three.constData() + second + 124, 11).toLongLong(nullptr, 8);
    QByteArray field(12, '\0');
    field[0] = '\x80';
    for (int i = 0; i < 4; ++i)
        field[11 - i] = static_cast<char>(secondSize >> (8 * i));
    SetTarField(binarySize, second, 124, field);

    const QList<long long> gnuBlocks = TarBlocks(gnu, m_tree);
    ASSERT_GT(gnuBlocks.size(), 9);
    const long long gnuEnd = (gnuBlocks.last() + 2) * 512;
    const long long threeEnd = (threeBlocks[3] + 2) * 512;
    QByteArray overwritten = three;
    overwritten.replace(static_cast<int>(threeBlocks[2] * 512), 512, QByteArray(512, '\x5A'));
    const SizedArchive cases[] = {
        // With the zero blocks that fill its last record.
        {"GNU tar of links, a long name and sparse files", gnu, gnu.size()},
        {"three files", three, three.size()},
        {"size in a pax record", paxSized, paxSized.size()},
        {"size as a binary number", binarySize, three.size()},
        // Cut behind its end blocks, or behind the first of them.
        {"end blocks without the rest of the record", three.left(static_cast<int>(threeEnd)), threeEnd},
        {"one end block", gnu.left(static_cast<int>(gnuEnd - 512)), gnuEnd - 512},
        // A header written over ends the archive in front of it.
        {"third header written over", overwritten, threeBlocks[2] * 512},
    };
    const Measure tar = [](RawFileSys& fs, CandidateRecord& r, const QString& path, long long sector, bool* exact) {
        return fs.TAR(&r.entry, path, sector, exact);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectMeasured(tar, c.archive, c.size, true);
    }
    // The signature over a header whose checksum does not hold is no archive.
    QByteArray unsound = three;
    unsound[0] = static_cast<char>(unsound[0] ^ 1);
    CandidateRecord r;
    bool exact = false;
    EXPECT_FALSE(m_fs.TAR(&r.entry, Place(unsound), 8, &exact));
    EXPECT_FALSE(exact);
}

TEST_F(ArchiveDetectorTest, SevenZipAndBzip2EndWhereTheirHeadersAndEndMarkersSay)
{
    const QByteArray sevenZip = PlacedFile(QStringLiteral("sweep"), QStringLiteral("archive.7z"));
    const QByteArray bzip2 = PlacedFile(QStringLiteral("sweep"), QStringLiteral("archive.bz2"));
    ASSERT_FALSE(sevenZip.isEmpty());
    ASSERT_FALSE(bzip2.isEmpty());
    const QByteArray empty = ToolRunner::Run(QStringLiteral("bzip2"), {QStringLiteral("-c")}, QByteArray()).text;
    ASSERT_EQ(empty.size(), 14);
    QByteArray unchecked = sevenZip;
    unchecked[12] = static_cast<char>(unchecked[12] ^ 1);
    using Detect = bool (RawFileSys::*)(void*, QString, long long, unsigned long, bool*);
    const struct
    {
        const char* what;
        Detect detect;
        QByteArray file;
        long long size;   // -1: the record's limit
        bool exact;
    } cases[] = {
        {"7-Zip", &RawFileSys::SevenZip, sevenZip, sevenZip.size(), true},
        {"7-Zip whose start header fails its check", &RawFileSys::SevenZip, unchecked, -1, false},
        {"bzip2 of three blocks", &RawFileSys::BZip2, bzip2, bzip2.size(), true},
        {"two bzip2 streams one behind the other", &RawFileSys::BZip2, bzip2 + bzip2, 2ll * bzip2.size(), true},
        {"empty bzip2 stream", &RawFileSys::BZip2, empty, empty.size(), true},
        {"bzip2 cut before its end marker", &RawFileSys::BZip2, bzip2.left(bzip2.size() - 12), -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Detect detect = c.detect;
        ExpectMeasured(
            [detect](RawFileSys& fs, CandidateRecord& r, const QString& path, long long sector, bool* exact) {
                return (fs.*detect)(&r.entry, path, sector, kLimitKiB, exact);
            },
            c.file, c.size < 0 ? kLimitKiB * 1024 : c.size, c.exact);
    }
    // Text that begins like a stream is none.
    CandidateRecord r;
    bool exact = false;
    EXPECT_FALSE(m_fs.BZip2(&r.entry, Place(QByteArray("BZh9 is no stream")), 8, kLimitKiB, &exact));
}

} // namespace
