#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

#include <QtEndian>

namespace {

QByteArray Be32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray At(QByteArray file, int offset, const QByteArray& bytes)
{
    if (file.size() < offset + bytes.size())
        file.resize(offset + bytes.size());
    file.replace(offset, bytes.size(), bytes);
    return file;
}

using AppDocumentDetectorTest = PlacedFileTest;

TEST_F(AppDocumentDetectorTest, FreeHandEndsAtTheMarkerNearItsAnchor)
{
    // FreeHand 3: anchor 1500, all-ones word 2000 bytes into the sector run
    // that starts at 1024.
    QByteArray fh3 = At(QByteArray(4096, '\0'), 0, "FH31");
    fh3 = At(fh3, 8, Be32(1500));
    fh3 = At(fh3, 1024 + 2000, QByteArray(4, '\xFF'));
    CandidateRecord c3;
    ASSERT_TRUE(m_fs.FreeHand3(&c3.entry, Place(fh3), 8));
    EXPECT_EQ(c3.entry.llFileSize, 3028);
    // FreeHand 7 and 8 without a preview marker in 100 sectors.
    QByteArray fh7 = At(QByteArray(20000, '\0'), 0, QByteArray("AGD2\xBE\xB8\xBB\xCD", 8));
    CandidateRecord c7;
    ASSERT_TRUE(m_fs.FreeHand7(&c7.entry, Place(fh7), 8));
    EXPECT_EQ(c7.entry.llFileSize, 102400);
    QByteArray fh8 = At(QByteArray(20000, '\0'), 0, QByteArray("AGD3\xBE\xB8\xBB\xCC", 8));
    CandidateRecord c8;
    ASSERT_TRUE(m_fs.FreeHand8(&c8.entry, Place(fh8), 8));
    EXPECT_EQ(c8.entry.llFileSize, 0);
    // With the marker: 16 bytes past its start.
    fh8 = At(fh8, 14000 + 300, "PRVW");
    CandidateRecord m8;
    ASSERT_TRUE(m_fs.FreeHand8(&m8.entry, Place(fh8), 8));
    EXPECT_EQ(m8.entry.llFileSize, 14316);
    // FreeHand 11: a length at the anchor named by the header.
    QByteArray fh11 = At(QByteArray(2048, '\0'), 0, QByteArray("\x1C\x01\x00\x00\x02\x00\x04\x1C", 8));
    fh11 = At(fh11, 88, Be32(1000));
    fh11 = At(fh11, 1103, Be32(5000) + "AG");
    CandidateRecord c11;
    ASSERT_TRUE(m_fs.FreeHand11(&c11.entry, Place(fh11), 8));
    EXPECT_EQ(c11.entry.llFileSize, 1000 + 116 + 5000);
    CandidateRecord n11;
    EXPECT_FALSE(m_fs.FreeHand11(&n11.entry, Place(At(fh11, 1107, "XX")), 8));
}

// Formats whose size a header field or a short box walk gives, each as the
// format description lays it out; the rest of the file is filler.
TEST_F(AppDocumentDetectorTest, HeaderFieldsAndBoxWalksGiveTheSize)
{
    const QByteArray pict = At(At(QByteArray(512, '\0'), 64, Be32(10000)), 139, "Vjpeg");
    const QByteArray ra4 = At(At(At(At(QByteArray(".ra\xFD", 4), 8, ".ra4"), 12, Be32(40)), 56, "RaTC"), 60, Be32(5000));
    const QByteArray ra = At(At(QByteArray(".ra\xFD", 4), 8, "RaTC"), 12, Be32(3000));
    const QByteArray rps = QByteArray("FORM") + Be32(1000) + "RPS2";
    // An InDesign document of one database page: the XMP packet's length
    // stands in front of its start at offset 36 of the page behind it, and
    // the file ends at the 4096-byte page boundary behind the packet's end,
    // on 512- and 4096-byte sectors alike.
    const auto indesign = [](int packetEnd) {
        QByteArray doc = At(QByteArray(65536, '\0'), 16, "DOCUMENT");
        doc[24] = 1;
        QByteArray length(4, '\0');
        qToLittleEndian(uint32_t(packetEnd - 4096 - 36), length.data());
        doc = At(doc, 4096 + 32, length + "<?xpacket begin=");
        return At(doc, packetEnd - 19, "<?xpacket end=");
    };
    // A PostScript Illustrator document measured to its "%%EOF" line.
    const QByteArray illustrator =
        At(At(QByteArray("%!PS-Adobe-3.0 \n%%Creator: Adobe Illustrator\n"), 2999, "\n"), 3000, "%%EOF\n");
    using Detect = std::function<bool(RawFileSys&, tagNTDIR*, const QString&)>;
    const auto plain = [](bool (RawFileSys::*detect)(void*, QString, long long)) -> Detect {
        return [detect](RawFileSys& fs, tagNTDIR* entry, const QString& path) { return (fs.*detect)(entry, path, 8); };
    };
    const Detect inDesign = [](RawFileSys& fs, tagNTDIR* entry, const QString& path) {
        return fs.INDD(entry, path, 8, nullptr);
    };
    // The same at 4096-byte sectors: the placed file starts at sector 1.
    const Detect inDesign4k = [](RawFileSys& fs, tagNTDIR* entry, const QString& path) {
        fs.SetPhysicalSectorSize(8, false);
        const bool found = fs.INDD(entry, path, 1, nullptr);
        fs.SetPhysicalSectorSize(1, false);
        return found;
    };
    const struct
    {
        const char* name;
        Detect detect;
        QByteArray file;
        long long size;
    } cases[] = {
        {"PICT with a JPEG picture", plain(&RawFileSys::PCTFileSize), pict, 10196},
        {"RealAudio 4", plain(&RawFileSys::RAFileSize), ra4, 56 + 5000 + 8},
        {"RealAudio 3", plain(&RawFileSys::RAFileSize), ra, 3008},
        {"RPS2 form", plain(&RawFileSys::GetRPSFileSize), rps, 1008},
        {"InDesign, packet ending at 8200", inDesign, indesign(8200), 12288},
        {"InDesign, packet ending at 12000", inDesign, indesign(12000), 12288},
        {"InDesign, packet ending at 8192", inDesign, indesign(8192), 8192},
        {"InDesign on 4096-byte sectors, packet ending at 12000", inDesign4k, indesign(12000), 12288},
        {"InDesign on 4096-byte sectors, packet ending at 8200", inDesign4k, indesign(8200), 12288},
        {"Illustrator PostScript", plain(&RawFileSys::Adobe_AI), illustrator, 3006},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CandidateRecord record;
        pApp.m_strCarvingName.clear();
        ASSERT_TRUE(c.detect(m_fs, &record.entry, Place(c.file)));
        EXPECT_EQ(record.entry.llFileSize, c.size);
    }
    // The second MPEG-4 measurer: brands none of the known ones, boxes
    // walked to the first unknown one.
    const QByteArray mp4 = QByteArray(Be32(24) + "ftypkddi" + Be32(0) + "kddiKDDI") + Be32(100) + "free"
                           + QByteArray(92, '\0') + Be32(1000) + "mdat" + QByteArray(992, '\0') + Be32(8) + "zzzz";
    CandidateRecord other;
    ASSERT_TRUE(m_fs.Get3G2FileSize(&other.entry, Place(mp4), 8, 0));
    EXPECT_EQ(other.entry.llFileSize, 24 + 100 + 1000);
    CandidateRecord known;
    EXPECT_FALSE(m_fs.Get3G2FileSize(&known.entry, Place(At(mp4, 16, "isom")), 8, 0));
}

TEST_F(AppDocumentDetectorTest, DatabasesDrawingsImagesAndLibraries)
{
    QByteArray notes = At(QByteArray(512, '\0'), 0, QByteArray("\x1A\x00\x00\x04\x00\x00\x2B\x00", 8));
    notes = At(notes, 87, QByteArray("\x00\x00\x10\x00", 4));
    CandidateRecord n;
    ASSERT_TRUE(m_fs.LotusNotes(&n.entry, Place(notes), 8));
    EXPECT_EQ(n.entry.llFileSize, 0x100000);

    QByteArray vwx = At(QByteArray(512, '\0'), 0, QByteArray("\x00\x00\x08\x58\x00\x00\x00\x00", 8));
    vwx = At(At(vwx, 58, "VectorWo"), 84, Be32(77777));
    CandidateRecord v;
    ASSERT_TRUE(m_fs.VWX(&v.entry, Place(vwx), 8));
    EXPECT_EQ(v.entry.llFileSize, 77777);

    // MiniCAD: big-endian records of 78 bytes, the first length at 40.
    QByteArray mcd = At(QByteArray(1024, '\0'), 0, QByteArray("\x00\x00\x07\x10", 4));
    mcd = At(mcd, 14, "VW");
    for (int r = 0; r < 5; ++r)
        mcd = At(mcd, 30 + 10 + 78 * r, r == 0 ? QByteArray("\x00\x00\x07\x10", 4) : Be32(78));
    CandidateRecord m;
    ASSERT_TRUE(m_fs.MCD(&m.entry, Place(mcd), 8));
    EXPECT_GT(m.entry.llFileSize, 0);

    // Paint Shop Pro: blocks behind the 36-byte header.
    QByteArray psp = At(QByteArray(36, '\0'), 0, "Paint Shop Pro Image File\n\x1a");
    for (uint32_t length : {100u, 2000u})
        psp += QByteArray("\x7E\x42\x4B\x00\x01\x00", 6) + QByteArray(reinterpret_cast<const char*>(&length), 4)
               + QByteArray(static_cast<int>(length), '\x44');
    CandidateRecord p;
    ASSERT_TRUE(m_fs.PSPFileSize(&p.entry, Place(psp), 8));
    EXPECT_EQ(p.entry.llFileSize, psp.size());
    EXPECT_EQ(p.extent.dwPreviewLength, static_cast<uint32_t>(psp.size()));

    // An iTunes library ends with its property list, on both sector sizes.
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + QByteArray(300, ' ')
                             + "<key>Application Version</key><string>iTunes 10</string>" + QByteArray(3000, ' ')
                             + "</dict>\n</plist>\n";
    for (const unsigned int multiplier : {1u, 8u}) {
        m_fs.SetPhysicalSectorSize(multiplier, false);
        CandidateRecord t;
        ASSERT_TRUE(m_fs.iTunesLibrary(&t.entry, Place(plist), 8 / multiplier)) << multiplier;
        EXPECT_EQ(t.entry.llFileSize, plist.size() - 1) << multiplier;
    }
}

TEST_F(AppDocumentDetectorTest, MusicDocumentsWalkTheirChunksRecordsAndBlocks)
{
    // Encore: a title chunk of 10 bytes behind offset 470, then an unknown chunk.
    QByteArray sco = At(QByteArray(470, '\0'), 0, "SCO5") + "TITL" + Be32(10) + QByteArray(10, 't') + "ZZZZ";
    CandidateRecord e;
    ASSERT_TRUE(m_fs.ENCORE(&e.entry, Place(sco), 8));
    EXPECT_EQ(e.entry.llFileSize, 488);

    // Finale, little-endian, closed by a 13 00 record; a record of length 0
    // ends the walk where it stands.
    QByteArray mus = At(QByteArray(512, '\0'), 0, "ENIGMA BINARY");
    QByteArray rec(100, '\x55');
    rec.replace(0, 6, QByteArray("\x01\x00\x64\x00\x00\x00", 6));
    mus += rec + rec + QByteArray("\x13\x00", 2) + QByteArray(64, '\0');
    CandidateRecord f;
    ASSERT_TRUE(m_fs.MUS(&f.entry, Place(mus), 8));
    EXPECT_EQ(f.entry.llFileSize, 712);

    // Sibelius: 10 at offset 14.
    QByteArray sib = At(QByteArray(512, '\0'), 0, QByteArray("\x0FSIBELIU", 8));
    sib = At(sib, 14, QByteArray("\x00\x0A", 2));
    CandidateRecord s;
    ASSERT_TRUE(m_fs.SIB(&s.entry, Place(sib), 8));
    EXPECT_EQ(s.entry.llFileSize, 6144);

    // Pro Tools: a block size of 512 with N1 = 1024 is refused.
    QByteArray ptf = At(QByteArray(2048, '\0'), 0, QByteArray("\x03" "001", 4));
    ptf = At(ptf, 17, QByteArray("\x01\x01", 2));
    ptf = At(ptf, 512, QByteArray("\x04\x00", 2));
    CandidateRecord t;
    EXPECT_FALSE(m_fs.PTF(&t.entry, Place(ptf), 8));
    // A first block without a count is refused.
    ptf = At(ptf, 512, QByteArray("\x00\x00", 2));
    ptf = At(ptf, 512, QByteArray("\x00\x00", 2));
    CandidateRecord z;
    EXPECT_FALSE(m_fs.PTF(&z.entry, Place(ptf), 8));
}

} // namespace

namespace {

using QuarkDetectorTest = PlacedFileTest;

// Older QuarkXPress documents: 256-byte blocks whose link words chain them.
struct QxdCase
{
    const char* what;
    bool bigEndian;
    QByteArray file;
    long long size;
};

QByteArray QxdHead(const QByteArray& header, const QByteArray& version, int bytes)
{
    QByteArray file(bytes, '\0');
    file.replace(0, 8, header);
    file.replace(8, version.size(), version);
    return file;
}

QByteArray Put(QByteArray file, const std::vector<std::pair<int, QByteArray>>& fields)
{
    for (const auto& [offset, bytes] : fields)
        file.replace(offset, bytes.size(), bytes);
    return file;
}

std::vector<QxdCase> QxdCases()
{
    const QByteArray mm("\0\0MMXPR3", 8);
    const QByteArray ii("\0\0IIXPR3", 8);
    const QByteArray first = QxdHead(mm, QByteArray("\x00\x39\x00\x38", 4), 4096);
    const QByteArray keyedB = QxdHead(mm, QByteArray("\x00\x41\x00\x41\x44\x43", 6), 4096);
    const QByteArray keyedB2 = QxdHead(mm, QByteArray("\x00\x42\x00\x42\x44\x43", 6), 4096);
    const QByteArray keyedC = QxdHead(ii, QByteArray("\x41\x00\x41\x00\x44\x43", 6), 4096);
    // The key of the keyed versions is the word at 128.
    const QByteArray bKey = Put(keyedB, {{128, QByteArray("\x12\x34", 2)}});
    const QByteArray cKey = Put(keyedC, {{128, QByteArray("\x04\x00", 2)}});
    // The first version's chain starts at an FF byte at 510 + 256k.
    const QByteArray chainA = Put(first, {{510, "\xFF"}, {512, QByteArray("\x00\x01", 2)}});
    // A key in a block without FF FF is passed over; in the next block the
    // chain starts 252 bytes into it: FF FF, two blocks on, then 00 00 with
    // a count of zero.
    const QByteArray chainB =
        Put(bKey, {{400, QByteArray("\x12\x34", 2)}, {600, QByteArray("\x12\x34", 2)}, {764, QByteArray("\xFF\xFF", 2)},
                   {768, QByteArray("\x00\x02", 2)}});
    // Keys followed by other words are passed over, only the first of a
    // block being looked at; at 764 the key is followed by 00 00 FF FF, a
    // link to block 4 (its count is the key itself, 4), where FF FF and a
    // count of zero end the file.
    const QByteArray chainC =
        Put(cKey, {{260, QByteArray("\x04\x00\x11\x11\x11\x11", 6)},
                   {300, QByteArray("\x04\x00\x00\x00\x00\x00", 6)},
                   {764, QByteArray("\x04\x00\x00\x00\xFF\xFF", 6)},
                   {1022, QByteArray("\xFF\xFF", 2)}});
    return {
        {"FF link to an FF link with count 0", true, Put(chainA, {{512, QByteArray("\x00\x02", 2)}, {1022, "\xFF"}}),
         1022 + 20484},
        {"00 link to a 00 link with block 0", true, Put(chainA, {{766, QByteArray("\x00\x04", 2)}}), 1022 + 20482},
        {"a link of another byte ends behind the last", true, Put(chainA, {{766, "\x12"}}), 512 + 20480},
        {"a 00 link to itself ends the chain", true, Put(chainA, {{766, QByteArray("\x00\x03", 2)}}), 768 + 20480},
        // Two 00 links naming each other: the walk ends within its link
        // budget behind the last link it took.
        {"00 links in a circle", true,
         Put(chainA, {{766, QByteArray("\x00\x04", 2)}, {1022, QByteArray("\x00\x03", 2)}}), 1024 + 20480},
        {"no chain at all", true, first, 0},
        {"keyed big-endian chain", true, chainB, 1276 + 102402},
        {"keyed big-endian version B", true, Put(chainB, {{8, QByteArray("\x00\x42\x00\x42\x44\x43", 6)}}),
         1276 + 102402},
        {"keyed chain whose first link is another word", true, Put(chainB, {{700, QByteArray("\xFF\xFF", 2)}, {764, QByteArray("\x11\x11", 2)}}),
         102400},
        {"keyed little-endian chain", false, chainC, 1022 + 102404},
        {"little-endian key only before other words", false, Put(chainC, {{764, QByteArray("\x04\x00\x11", 3)}}), 0},
    };
}

TEST_F(QuarkDetectorTest, OlderDocumentsFollowTheirBlockChain)
{
    for (const QxdCase& c : QxdCases()) {
        for (const unsigned int multiplier : {1u, 8u}) {
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord r;
            r.entry.llFileSize = -1;
            const QString path = Place(c.file);
            ASSERT_TRUE(c.bigEndian ? m_fs.QXDMotorola(&r.entry, path, 8 / multiplier)
                                    : m_fs.QXDIntel(&r.entry, path, 8 / multiplier))
                << c.what;
            EXPECT_EQ(r.entry.llFileSize, c.size) << c.what << " multiplier " << multiplier;
        }
    }
}

TEST_F(QuarkDetectorTest, OlderDocumentsRejectOtherHeadersAndVersions)
{
    const QByteArray mm("\0\0MMXPR3", 8);
    const QByteArray ii("\0\0IIXPR3", 8);
    const struct
    {
        const char* what;
        bool bigEndian;
        QByteArray file;
    } rejected[] = {
        {"little-endian header", true, QxdHead(ii, QByteArray("\x00\x41\x00\x41\x44\x43", 6), 1024)},
        {"unknown version", true, QxdHead(mm, QByteArray("\x00\x43\x00\x43\x44\x43", 6), 1024)},
        {"first version is big-endian only", false, QxdHead(ii, QByteArray("\x39\x00\x38\x00", 4), 1024)},
        {"big-endian header", false, QxdHead(mm, QByteArray("\x41\x00\x41\x00\x44\x43", 6), 1024)},
        {"later layout", false, QxdHead(ii, QByteArray("\x43\x00\x43\x00X", 5), 1024)},
    };
    for (const auto& c : rejected) {
        CandidateRecord r;
        r.entry.llFileSize = -1;
        const QString path = Place(c.file);
        EXPECT_FALSE(c.bigEndian ? m_fs.QXDMotorola(&r.entry, path, 8) : m_fs.QXDIntel(&r.entry, path, 8)) << c.what;
        EXPECT_EQ(r.entry.llFileSize, -1) << c.what;
    }
    // A stop request: a hit of size 0, which the carver passes over.
    pApp.m_bStopProcess = 1;
    for (const QxdCase& c : QxdCases()) {
        CandidateRecord r;
        r.entry.llFileSize = -1;
        const QString path = Place(c.file);
        EXPECT_TRUE(c.bigEndian ? m_fs.QXDMotorola(&r.entry, path, 8) : m_fs.QXDIntel(&r.entry, path, 8)) << c.what;
        EXPECT_EQ(r.entry.llFileSize, 0) << c.what;
    }
}

TEST_F(QuarkDetectorTest, OlderChainLeavingTheWindowEndsAtTheLastLink)
{
    // FF at 510 links 65,535 blocks on; that link again 65,535 blocks on,
    // past the 20 MiB window. The search goes on, meets that link as the
    // start of a chain that leaves the window at once, and finding no end
    // the size is the position behind it.
    const int link = 510 + 256 * 65535;
    QByteArray file = QxdHead(QByteArray("\0\0MMXPR3", 8), QByteArray("\x00\x39\x00\x38", 4), link + 4096);
    file = Put(file, {{510, "\xFF"}, {512, QByteArray("\xFF\xFF", 2)}, {link, QByteArray("\xFF\x00\xFF\xFF", 4)}});
    CandidateRecord r;
    ASSERT_TRUE(m_fs.QXDMotorola(&r.entry, Place(file), 8));
    EXPECT_EQ(r.entry.llFileSize, link + 2);
}

TEST_F(QuarkDetectorTest, LayoutDocumentsFollowTheirBlockChain)
{
    // Version D, big-endian: the pointer at 1052 is below 984, N = 500 at
    // P + 1060, so the chain starts at block 501 with a 512,000-byte allowance.
    QByteArray qxp(600 * 1024, '\0');
    qxp.replace(0, 13, QByteArray("\0\0MMXPR3\0D\0DX", 13));
    qxp.replace(1052, 4, QByteArray("\0\0\0\x10", 4));
    qxp.replace(0x10 + 1060, 4, QByteArray("\0\0\x01\xF4", 4));
    const int first = 501 * 1024 - 4;
    // One link to block 520, where a zero word ends the chain.
    qxp.replace(first, 4, QByteArray("\0\0\x02\x08", 4));
    for (const unsigned int multiplier : {1u, 8u}) {
        m_fs.SetPhysicalSectorSize(multiplier, false);
        CandidateRecord c;
        ASSERT_TRUE(m_fs.QXPMotorola(&c.entry, Place(qxp), 8 / multiplier)) << multiplier;
        EXPECT_EQ(c.entry.llFileSize, 520 * 1024 - 4 + 512000) << multiplier;
    }
    // A link to itself is no chain.
    qxp.replace(first, 4, QByteArray("\0\0\x01\xF5", 4));
    CandidateRecord loop;
    EXPECT_FALSE(m_fs.QXPMotorola(&loop.entry, Place(qxp), 8));
    // The little-endian detector does not take a big-endian document.
    CandidateRecord other;
    EXPECT_FALSE(m_fs.QXPIntel(&other.entry, Place(qxp), 8));
}

} // namespace
