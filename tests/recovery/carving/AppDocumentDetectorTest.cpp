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
