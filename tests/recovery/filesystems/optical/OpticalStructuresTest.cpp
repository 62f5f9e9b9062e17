/*
 * Checks the optical disc code from outside: AIFF headers, address and text conversions, sector
 * reads, Rock Ridge entries and the set of visited sector runs. The small builders at the top put
 * together directory records byte by byte, an entry's content first, then the entry, then the
 * record around it, so the parser can be tested without a disc image. The reading tests go through
 * the harness instead: probe an image, scan it, then read through its reader. One result of such a
 * read comes back through the global application object, not through the call.
 */
#include "OpticalHarness.h"

#include "platform/optical/OpticalDevice.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CAIFF_FileHeader.h"
#include "recovery/filesystems/optical/RockRidgeEntries.h"
#include "recovery/filesystems/common/SectorRuns.h"
#include "recovery/filesystems/optical/UDFileSys.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// AIFF stores its numbers big-endian, so header fields are compared through this, whatever the
// byte order of the host.
uint32_t Be32(const uint8_t* p)
{
    return MmcBig32(p);
}

// A System Use entry: its signature, version 1, and its content.
QByteArray Entry(const char* signature, const QByteArray& content)
{
    // The length byte counts the four header bytes too: a name entry with a flag byte and "def"
    // has 4 bytes of content and a length of 8. As it is one byte, content can't exceed 251 bytes.
    return QByteArray(signature, 2) + char(4 + content.size()) + char(1) + content;
}

// ISO 9660 stores such numbers twice, little-endian and then big-endian. The loop fills both
// halves from the outside in: 7 becomes 07 00 00 00 00 00 00 07.
QByteArray Le32Be32(uint32_t v)
{
    QByteArray b(8, '\0');
    for (int i = 0; i < 4; ++i) {
        b[i] = char(v >> (8 * i));
        b[7 - i] = char(v >> (8 * i));
    }
    return b;
}

// A continuation entry: the area's sector, offset and length.
QByteArray Continuation(uint32_t sector, uint32_t offset, uint32_t length)
{
    return Entry("CE", Le32Be32(sector) + Le32Be32(offset) + Le32Be32(length));
}

// A directory record of the one-character name "A" with System Use entries.
QByteArray Record(const QByteArray& systemUse)
{
    // The fixed part of a directory record is 33 bytes, the last of them the name's length. With a
    // one-character name the System Use area starts at 34, an even offset, so no padding byte goes
    // between.
    QByteArray r(33, '\0');
    r[32] = 1;
    r += 'A' + systemUse;
    // Set last, when the full size is known. The length is a single byte, so a record built here
    // has to stay within 255 bytes.
    r[0] = char(r.size());
    return r;
}

// A symbolic link's component: flags and text.
QByteArray Component(int flags, const QByteArray& text = QByteArray())
{
    // The length byte counts the text alone, unlike an entry's: "usr" gives 00 03 and the three
    // letters.
    return QByteArray(1, char(flags)) + char(text.size()) + text;
}

} // namespace

// The header fills one whole 2352-byte audio sector, so the samples after it stay sector-aligned.
// That explains the sizes: the FORM size is 2352 - 8 = 2344 plus the sound, and the sound chunk's
// size is 2306 even with no sound.
TEST(OpticalStructures, AiffHeaderForTrackLengths)
{
    const CAIFF_FileHeader empty(0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(empty.Data()), 4), "FORM");
    EXPECT_EQ(Be32(empty.Data() + 4), 2344u);
    EXPECT_EQ(Be32(empty.Data() + 22), 0u);
    EXPECT_EQ(Be32(empty.Data() + 42), 2306u);

    // Ten sectors of 2352 bytes: 23520 + 2344 = 25864 for the FORM size, and 23520 / 4 = 5880
    // frames, as a stereo 16-bit frame takes 4 bytes.
    const CAIFF_FileHeader ten(23520);
    EXPECT_EQ(Be32(ten.Data() + 4), 25864u);
    EXPECT_EQ(Be32(ten.Data() + 22), 5880u);
    // The sound chunk's offset field skips the filler: its data area starts at byte 54, and 54 +
    // 2298 = 2352, where the samples begin.
    EXPECT_EQ(Be32(ten.Data() + 46), 2298u);
    // 44100 as an 80-bit extended float: exponent 0x400E less the bias 16383 is 15, and the
    // mantissa's top 16 bits, 0xAC44, are 44100 itself.
    const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(ten.Data() + 28, rate, 10));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ten.Data() + 8), 8), "AIFFCOMM");
}

TEST(OpticalStructures, AddressesRevisionsAndSectorLists)
{
    // Minute, second and frame stand in bytes 1 to 3. Sector 0 lies at 00:02:00, so 150 frames
    // come off: one minute is 60 * 75 - 150 = 4350.
    const unsigned char start[4] = {0, 0, 2, 0};
    const unsigned char minute[4] = {0, 1, 0, 0};
    EXPECT_EQ(CDFilesys::AddressToSectors(start), 0ul);
    EXPECT_EQ(CDFilesys::AddressToSectors(minute), 4350ul);
    EXPECT_EQ(UDFileSys::RevisionText(0x02, 0x50), QStringLiteral("2.50"));
    EXPECT_EQ(UDFileSys::RevisionText(0x01, 0x02), QStringLiteral("1.02"));

    // A UDF fixed-length string: the first byte tells 8-bit characters, the last how many bytes
    // are used, here 5 for that first byte and the four letters. A field of zeros has to give an
    // empty name.
    const unsigned char data[] = {8, 'D', 'A', 'T', 'A', 0, 0, 0, 0, 5};
    EXPECT_EQ(UDFileSys::GetVolIdentifier(data, sizeof data), QStringLiteral("DATA"));
    const unsigned char none[10] = {};
    EXPECT_TRUE(UDFileSys::GetVolIdentifier(none, sizeof none).isEmpty());

    CDFilesys reader;
    // The 5000 bytes from offset 16 reach into a third sector, yet they lie in a row and so must
    // come back as one piece.
    const std::vector<DiscPiece> pieces = reader.GetPieces(300, 16, 5000, 0, 0x20);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].position, 300u * 2048 + 16);
    EXPECT_EQ(pieces[0].length, 5000u);
}

// Sectors past the end of a disc are reported, never handed over as data;
// the good ones of the same read keep their bytes.
TEST(OpticalStructures, UnreadableSectorsAreReported)
{
    OpticalHarness harness;
    _CD_DRIVE_RECORD* drive = harness.Probe(OpticalImage(QStringLiteral("jr.iso")));
    ASSERT_NE(drive, nullptr);
    harness.Scan();
    // The sector count is one more than the last sector's number. A read from last - 1 thus finds
    // two good sectors, and the other 58 of the 60 have to be listed, beginning at last + 1.
    const uint64_t last = uint64_t(drive->llDiscSectors) - 1;
    QByteArray out(60 * 2352, 'x');
    auto* buffer = reinterpret_cast<unsigned char*>(out.data());
    EXPECT_FALSE(harness.reader->ReadFromDisc(last - 1, 60, buffer, 1, 1));
    EXPECT_EQ(harness.reader->BadSectors().size(), 58);
    EXPECT_EQ(harness.reader->BadSectors().first(), last + 1);
    EXPECT_FALSE(harness.reader->ReadSectors(last + 5, 1, buffer, 0, 0x20, 1));
    // A good read after failed ones has to succeed. Sector 16 holds the first volume descriptor,
    // whose "CD001" follows a type byte.
    EXPECT_TRUE(harness.reader->ReadFromDisc(16, 1, buffer, 1, 1));
    EXPECT_EQ(out.mid(1, 5), "CD001");
}

// Data recorded inside a UDF file entry is cut to that entry's sector.
TEST(OpticalStructures, EmbeddedDataStaysInItsSector)
{
    const QTemporaryDir temp;
    const QString image = temp.path() + QStringLiteral("/embedded.iso");
    QByteArray disc(40 * 2048, '\0');
    unsigned char* entry = reinterpret_cast<unsigned char*>(disc.data()) + 20 * 2048;
    // The tag number is little-endian: 5 + 1 * 256 = 261.
    entry[0] = 5;   // tag 261: file entry
    entry[1] = 1;
    entry[27] = 5;
    entry[168] = 0;                 // no extended attributes
    entry[172] = 0xFF;              // a recorded length far past the sector
    entry[173] = 0xFF;
    // The embedded data starts at 176, right after the fixed part, because the attribute length at
    // 168 is zero.
    entry[176] = 'O';
    entry[177] = 'K';
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(disc);
    file.close();

    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    harness.Scan();
    QByteArray out(2352, 'x');
    EXPECT_TRUE(harness.reader->ReadSectors(20, 1, reinterpret_cast<unsigned char*>(out.data()), 1, 0x20, 1));
    EXPECT_EQ(out.left(2), "OK");
    // The entry claims 65535 bytes, but from 176 on the sector holds just 1872. The length is read
    // from the global object, so check it before another read can change it.
    EXPECT_EQ(pApp.m_nCDReadLength, 2048u - 176u);
}

// An audio track saved behind its AIFF header plays for the track's length.
TEST(OpticalStructures, AiffFileOfATrackPlaysForItsLength)
{
    const QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/Track 1.aiff");
    const unsigned long sectors = 750;   // ten seconds of CD audio
    // The constructor takes the sound's length in bytes, not sectors: 750 * 2352 = 1764000 bytes,
    // or 441000 frames, which at 44100 a second last exactly ten seconds.
    const CAIFF_FileHeader header(sectors * 2352);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(header.Data()), CAIFF_FileHeader::kSize);
    QByteArray sound(int(sectors * 2352), '\0');
    for (int i = 0; i < sound.size(); ++i)
        sound[i] = char((i * 37) & 0xFF);
    file.write(sound);
    // Closing flushes the data, so that ffprobe, a separate process, sees the complete file.
    file.close();

    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=channels,sample_rate:format=duration"),
                                              QStringLiteral("-of"), QStringLiteral("default=nw=1"), path});
    // This also fails when ffprobe can't be started, so the test needs it on the path.
    ASSERT_TRUE(ffprobe.waitForFinished(30000));
    const QString report = QString::fromLatin1(ffprobe.readAllStandardOutput());
    EXPECT_TRUE(report.contains(QLatin1String("sample_rate=44100"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String("channels=2"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QLatin1String("duration=10.000000"))) << report.toStdString();
}

// Rock Ridge entries as the writers split them: a name continued in further
// NM entries and in a continuation area, link paths of every component
// kind (root, parent, current, a component continued), and the two forms
// of the modification time.
TEST(OpticalStructures, RockRidgeEntriesJoinWhatTheWritersSplit)
{
    // The closing part of the name, then the ST entry that ends the System Use entries.
    const QByteArray area = Entry("NM", QByteArray(1, '\0') + "def") + Entry("ST", QByteArray(1, '\0'));
    // Answers for exactly one area and fails for any other, which lets a case below stand for an
    // unreadable continuation by pointing at sector 8.
    const ContinuationRead read = [&area](uint32_t sector, uint32_t offset, uint32_t length, QByteArray* out) {
        if (sector != 7 || offset != 100 || length != uint32_t(area.size()))
            return false;
        *out = area;
        return true;
    };
    struct Case
    {
        const char* what;
        QByteArray systemUse;
        QByteArray name;
        // Left empty for a record that is no link; the expected isLink is derived from that.
        QByteArray link;
    };
    // Flag 1 on a name, a link entry or a component says that more follows. Component flags 2, 4
    // and 8 stand for current, parent and root. A slash goes between components but not after the
    // root or inside a continued one: "a", "lo" and "nger" give "a/longer". If the continuation
    // can't be read, the part already collected stays.
    const Case cases[] = {
        {"name in two entries", Entry("NM", QByteArray(1, '\1') + "abc") + Entry("NM", QByteArray(1, '\0') + "def"),
         "abcdef", ""},
        {"name continued elsewhere", Entry("NM", QByteArray(1, '\1') + "abc") + Continuation(7, 100, area.size()),
         "abcdef", ""},
        {"continuation unreadable", Entry("NM", QByteArray(1, '\1') + "abc") + Continuation(8, 0, 10), "abc", ""},
        {"absolute link", Entry("SL", QByteArray(1, '\0') + Component(8) + Component(0, "usr") + Component(0, "lib")),
         "", "/usr/lib"},
        {"relative link", Entry("SL", QByteArray(1, '\0') + Component(2) + Component(4) + Component(0, "x")), "",
         "./../x"},
        {"component continued", Entry("SL", QByteArray(1, '\1') + Component(0, "a") + Component(1, "lo"))
                                    + Entry("SL", QByteArray(1, '\0') + Component(0, "nger")),
         "", "a/longer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray record = Record(c.systemUse);
        const RockRidgeEntries rr =
            ReadRockRidgeEntries(reinterpret_cast<const unsigned char*>(record.constData()), record.size(), read);
        EXPECT_EQ(rr.name, c.name);
        EXPECT_EQ(rr.isLink, !c.link.isEmpty());
        EXPECT_EQ(rr.linkTarget, c.link);
    }

    // Creation and modification in the short form; the long form alone.
    const QByteArray created("\x65\x01\x01\x00\x00\x00\x00", 7), modified("\x75\x0B\x02\x08\x17\x21\x04", 7);
    // Flags 3 announce creation and modification, in this order, so the reader must step over the
    // first seven bytes to reach the right time.
    const QByteArray shortForm = Record(Entry("TF", QByteArray(1, '\x03') + created + modified));
    RockRidgeEntries rr =
        ReadRockRidgeEntries(reinterpret_cast<const unsigned char*>(shortForm.constData()), shortForm.size(), read);
    ASSERT_TRUE(rr.hasModified);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rr.modified), 7), modified);
    // Bit 0x80 selects the 17-byte form with digits as text, and 0x02 the modification time. Text
    // "2017" must turn into 0x75, that is 117 years after 1900, so that both forms give the same
    // seven bytes.
    const QByteArray longForm = Record(Entry("TF", QByteArray(1, '\x82') + "2017110208233300" + char(4)));
    rr = ReadRockRidgeEntries(reinterpret_cast<const unsigned char*>(longForm.constData()), longForm.size(), read);
    ASSERT_TRUE(rr.hasModified);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rr.modified), 7), modified);

    // A continuation area that leads back to itself ends the walk.
    const QByteArray loop = Entry("NM", QByteArray(1, '\1') + "x") + Continuation(9, 0, 40);
    // Hands out the same area whatever is asked for, so each round adds an "x" and asks for
    // another.
    const ContinuationRead again = [&loop](uint32_t, uint32_t, uint32_t, QByteArray* out) {
        *out = loop;
        return true;
    };
    const QByteArray looped = Record(loop);
    rr = ReadRockRidgeEntries(reinterpret_cast<const unsigned char*>(looped.constData()), looped.size(), again);
    // Getting here at all shows that the walk ended; the bound leaves the exact number of rounds
    // open.
    EXPECT_LE(rr.name.size(), 64);
}

// A walk reads record after record into the same facts: each record's facts
// are its own, nothing is left of the record before.
TEST(OpticalStructures, RockRidgeFactsReadAgainKeepNothingOfTheRecordBefore)
{
    // No record in this test carries a CE entry, so there is no area to fetch.
    const ContinuationRead none;
    const QByteArray modified("\x75\x0B\x02\x08\x17\x21\x04", 7);
    // Sets every kind of fact at once, so anything left over shows up in the poorer records read
    // next.
    const QByteArray link = Record(Entry("NM", QByteArray(1, '\0') + "a long name of a link")
                                   + Entry("SL", QByteArray(1, '\0') + Component(0, "target"))
                                   + Entry("TF", QByteArray(1, '\x02') + modified) + Entry("RE", QByteArray()));
    const QByteArray plain = Record(Entry("NM", QByteArray(1, '\0') + "b"));
    const QByteArray bare = Record(QByteArray());
    auto read = [&](const QByteArray& record, RockRidgeEntries& facts) {
        ReadRockRidgeEntries(reinterpret_cast<const unsigned char*>(record.constData()), record.size(), none, facts);
    };
    // Shared by all the reads below, whose order matters: the full record comes first, then those
    // that lack its entries.
    RockRidgeEntries facts;
    read(link, facts);
    ASSERT_EQ(facts.name, "a long name of a link");
    ASSERT_TRUE(facts.isLink && facts.hasModified && facts.relocated);

    read(plain, facts);
    EXPECT_EQ(facts.name, "b");
    EXPECT_TRUE(facts.hasName);
    EXPECT_FALSE(facts.isLink);
    EXPECT_TRUE(facts.linkTarget.isEmpty());
    EXPECT_FALSE(facts.hasModified);
    EXPECT_FALSE(facts.relocated);

    // Without an NM entry, hasName has to fall back too, not just the text.
    read(bare, facts);
    EXPECT_TRUE(facts.name.isEmpty());
    EXPECT_FALSE(facts.hasName);
    // Filling the facts again after the bare record shows that clearing them leaves them usable.
    read(link, facts);
    EXPECT_EQ(facts.linkTarget, "target");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(facts.modified), 7), modified);
}

// The sectors of the directories a walk has read, by which it keeps out of
// loops: runs marked in any order, overlapping, touching or nested, tell
// every sector of theirs and none beside them.
TEST(OpticalStructures, SectorRunsTellTheSectorsMarked)
{
    struct Case
    {
        const char* what;
        // The count is 64 bits wide, as a run over all 32-bit sector numbers would have 2^32
        // sectors.
        std::vector<std::pair<uint32_t, uint64_t>> marked;   // first, count
        std::vector<uint32_t> in;
        std::vector<uint32_t> out;
    };
    // The sectors expected outside are mostly the direct neighbours, where an end that is off by
    // one would show. The run from 19 with 12 sectors covers 19 to 30 and swallows three earlier
    // ones. The last case ends at 2^32, which doesn't fit in 32 bits and would wrap to 0.
    const std::vector<Case> cases = {
        {"one run", {{20, 3}}, {20, 21, 22}, {0, 19, 23}},
        {"nothing", {{20, 0}}, {}, {19, 20, 21}},
        {"apart, later first", {{40, 2}, {20, 2}}, {20, 21, 40, 41}, {19, 22, 39, 42}},
        {"touching", {{20, 2}, {22, 2}, {18, 2}}, {18, 19, 20, 21, 22, 23}, {17, 24}},
        {"overlapping", {{20, 5}, {23, 5}, {17, 4}}, {17, 20, 24, 27}, {16, 28}},
        {"nested", {{20, 10}, {22, 2}}, {20, 22, 23, 29}, {19, 30}},
        {"one over several", {{20, 1}, {24, 1}, {28, 1}, {19, 12}}, {19, 22, 26, 30}, {18, 31}},
        {"up to the last sector", {{0xFFFFFFFEu, 2}}, {0xFFFFFFFEu, 0xFFFFFFFFu}, {0, 0xFFFFFFFDu}},
    };
    for (const Case& c : cases) {
        SectorRuns runs;
        for (const auto& [first, count] : c.marked)
            runs.Insert(first, count);
        for (uint32_t sector : c.in)
            EXPECT_TRUE(runs.Contains(sector)) << c.what << ": " << sector;
        for (uint32_t sector : c.out)
            EXPECT_FALSE(runs.Contains(sector)) << c.what << ": " << sector;
        // Emptying has to forget every run, so that the same object can serve another walk.
        runs.clear();
        for (uint32_t sector : c.in)
            EXPECT_FALSE(runs.Contains(sector)) << c.what << " emptied: " << sector;
    }
}
