#include "DocumentTestSupport.h"

#include "recovery/core/GlobalApp.h"

namespace {

using CalendarMailDetectorTest = PlacedFileTest;

TEST_F(CalendarMailDetectorTest, CalendarsEndWithTheirClosingLine)
{
    const QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Suite tests//EN\r\n"
                           "BEGIN:VEVENT\r\nUID:20110512-1@example.org\r\nDTSTART:20110512T101112Z\r\n"
                           "SUMMARY:Annual meeting\r\nEND:VEVENT\r\n"
                           "BEGIN:VEVENT\r\nUID:20110513-2@example.org\r\nDTSTART:20110513T101112Z\r\n"
                           "SUMMARY:Follow-up\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    // The file ends where its closing line ends: with CR LF, with LF alone,
    // and without a line end of its own (filler follows it).
    QByteArray lf = ics;
    lf.replace("\r\n", "\n");
    for (const QByteArray& file : {ics, lf, lf.chopped(1)}) {
        for (const unsigned int multiplier : {1u, 8u}) {
            m_fs.SetPhysicalSectorSize(multiplier, false);
            CandidateRecord c;
            ASSERT_TRUE(m_fs.iCal(&c.entry, Place(file), 8 / multiplier)) << multiplier;
            EXPECT_EQ(c.entry.llFileSize, file.size()) << file.right(3).toStdString();
        }
    }
    // Without the closing line, or with it too close to the start, no calendar.
    CandidateRecord open;
    EXPECT_FALSE(m_fs.iCal(&open.entry, Place(ics.left(ics.size() - 15)), 8));
    CandidateRecord tiny;
    EXPECT_FALSE(m_fs.iCal(&tiny.entry, Place("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"), 8));
}

TEST_F(CalendarMailDetectorTest, ThumbnailCachesEndAtTheFirstEmptySlot)
{
    const QByteArray exif("\xFF\xD8\xFF\xE1\x00\xC4\x45\x78\x69\x66", 10);
    const QByteArray jfif("\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46", 10);
    struct Case
    {
        QByteArray header;
        int first;
        int thumbnails;
        long long size; // 0: no cache
    };
    const Case cases[] = {
        {"iPhotoSegmentCache", 4096, 3, 28672},
        {QByteArray("\x00\x00\x20\x00\x00\x00", 6), 4100, 3, 28672},
        {"iPhotoSegmentCache", 4096, 1, 0},
        {"iPhotoSegmentCachf", 4096, 3, 0},
    };
    for (const Case& t : cases) {
        QByteArray cache = t.header + QByteArray(t.first + 8192 * 4 - t.header.size(), '\0');
        for (int i = 0; i < t.thumbnails; ++i)
            cache.replace(t.first + 8192 * i, 10, i % 2 ? jfif : exif);
        CandidateRecord c;
        EXPECT_EQ(m_fs.iPhoto(&c.entry, Place(cache), 8), t.size != 0) << t.header.constData() << t.thumbnails;
        EXPECT_EQ(c.entry.llFileSize, t.size);
    }
}

TEST_F(CalendarMailDetectorTest, MailDatabaseStatesItsLength)
{
    QByteArray db(1024, '\0');
    db.replace(0, 8, QByteArray("\x00\x00\x00\x04\x00\x00\x00\x01", 8));
    db.replace(44, 4, QByteArray("\x00\xA0\x00\x00", 4));
    db.replace(524, 4, QByteArray("\x01\x18\xC2\x00", 4));
    CandidateRecord c;
    ASSERT_TRUE(m_fs.Entourage(&c.entry, Place(db), 8));
    EXPECT_EQ(c.entry.llFileSize, 10485760);
    db[3] = 5;
    CandidateRecord d;
    EXPECT_FALSE(m_fs.Entourage(&d.entry, Place(db), 8));
}

} // namespace

namespace {

using LayoutDetectorTest = PlacedFileTest;

TEST_F(LayoutDetectorTest, PostScriptEndsByItsClosingComments)
{
    const QByteArray body(1000, 'x');
    struct Case
    {
        QByteArray file;
        long long size; // -1: refused
    };
    const Case cases[] = {
        // Version 3.0: the first "%%EOF" comment line and its line end.
        {"%!PS-Adobe-3.0\n" + body.left(985) + "\n%%EOF\n", 1007},
        // The text "(%%EOF)" in a procedure set and an embedded document's
        // own comment end nothing.
        {"%!PS-Adobe-3.0\n/eof (%%EOF) def\n%%BeginDocument: a.eps\n%%EOF\n%%EndDocument\n" + body + "\n%%EOF\r\n",
         15 + 17 + 23 + 6 + 14 + 1000 + 8},
        // Version 2.0 the same: the "%%EOF" line with its line end, and no
        // byte behind it; the text "(%%EOF)" of a procedure set ends nothing.
        {"%!PS-Adobe-2.0\n" + body + "\n%%EOF\r\nx", 15 + 1000 + 1 + 7},
        {"%!PS-Adobe-2.0\ncurrentfile 1(%%EOF)/SubFileDecode filter\n" + body + "\n%%EOF\n",
         15 + 42 + 1000 + 1 + 6},
        // Version 3.1 with CR: "%EOF" and two bytes.
        {"%!PS-Adobe-3.1\r" + body + "%%EOF\r\n", 15 + 1000 + 1 + 6},
        // Encapsulated PostScript is not this detector's.
        {"%!PS-Adobe-3.0 EPSF-3.0\n" + body + "%%EOF\n", -1},
    };
    for (const Case& t : cases) {
        CandidateRecord c;
        EXPECT_EQ(m_fs.PostScript(&c.entry, Place(t.file), 8), t.size >= 0) << t.file.left(24).constData();
        if (t.size >= 0) {
            EXPECT_EQ(c.entry.llFileSize, t.size) << t.file.left(24).constData();
        }
    }
    CandidateRecord pages;
    ASSERT_TRUE(m_fs.PostScript2(&pages.entry, Place("%!PostScript\n" + body + "%%Pages: 1\r\n"), 8));
    EXPECT_EQ(pages.entry.llFileSize, 13 + 1000 + 2 + 10);
}

TEST_F(LayoutDetectorTest, CompoundLayoutDocumentsAreSizedByTheirFat)
{
    QByteArray doc(4096, '\0');
    doc.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    doc[44] = 3; // FAT sectors
    doc[48] = 2; // first directory sector: byte 1536
    doc.replace(1536, 20, QByteArray("R\0o\0o\0t\0 \0E\0n\0t\0r\0y\0", 20));
    doc.replace(1536 + 128, 18, QByteArray("P\0a\0g\0e\0M\0a\0k\0e\0r\0", 18));
    for (const unsigned int multiplier : {1u, 8u}) {
        m_fs.SetPhysicalSectorSize(multiplier, false);
        CandidateRecord c;
        ASSERT_TRUE(m_fs.PageMaker(&c.entry, Place(doc), 8 / multiplier)) << multiplier;
        EXPECT_EQ(c.entry.llFileSize, 197120);
        CandidateRecord d;
        EXPECT_FALSE(m_fs.CoralDraw(&d.entry, Place(doc), 8 / multiplier));
    }
    // A DOS EPS header: the end of its preview.
    m_fs.SetPhysicalSectorSize(1, false);
    QByteArray eps(64, '\0');
    eps.replace(0, 4, QByteArray("\xC5\xD0\xD3\xC6", 4));
    eps.replace(20, 8, QByteArray("\x30\x00\x00\x00\x00\x10\x00\x00", 8));
    CandidateRecord q;
    ASSERT_TRUE(m_fs.QuarkEPS(&q.entry, Place(eps), 8));
    EXPECT_EQ(q.entry.llFileSize, 0x30 + 0x1000);
}

} // namespace
