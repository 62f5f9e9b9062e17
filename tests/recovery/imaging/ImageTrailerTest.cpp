// The image trailer as written and read, the ranges and names of the Create
// Image window and the list of known images.
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/IncompleteImage.h"
#include "recovery/imaging/KnownImages.h"
#include "recovery/imaging/MediaImageTrailer.h"
#include "recovery/imaging/SelectRegionDlg.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Zeroes the whole record first, so whatever a test does not set reads as 0. Tests that need a
// name, a size or a sector multiplier add it to the returned copy.
tagDriveInfo Record(uint32_t parent, uint8_t removable, uint8_t ipod)
{
    tagDriveInfo record;
    memset(&record, 0, sizeof record);
    record.dwParentId = parent;
    record.dwDiskType = 1;
    record.bRemovable = removable;
    record.bIPod = ipod;
    return record;
}

// Copies the trailer's bytes exactly as they lie in memory, so a test can check offsets and byte
// order without going through the struct's fields. QByteArray makes its own copy, which is why a
// temporary trailer may be passed.
QByteArray Bytes(const tagMediaImageTrailer& trailer)
{
    return QByteArray(reinterpret_cast<const char*>(&trailer), sizeof trailer);
}

} // namespace

// A parent id of 0 gives 5, 8 or 9 depending on the removable and iPod flags. A non-zero parent
// gives 7 with both flags clear and 16 with both set, so the same flags yield another type once
// there is a parent.
TEST(ImageTrailer, MediaTypeFollowsTheKindOfSource)
{
    struct Case { uint32_t parent; uint8_t removable; uint8_t ipod; uint32_t media; };
    const Case cases[] = {{4, 0, 0, 7}, {4, 1, 1, 16}, {0, 0, 0, 5}, {0, 1, 0, 8}, {0, 1, 1, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(MediaTypeOf(Record(c.parent, c.removable, c.ipod)), c.media)
            << c.parent << " " << int(c.removable) << " " << int(c.ipod);
    }
}

// Pins the byte offsets of the written trailer. Moving or resizing a field shifts everything
// behind it and fails here, even if writer and reader still agree with each other.
TEST(ImageTrailer, FieldsStandWhereTheLayoutPutsThem)
{
    tagDriveInfo drive = Record(0, 0, 0);
    PutUtf16(drive.wszDisplayName, 128, QStringLiteral("Disk"));
    drive.bFileSystem = 6;
    drive.dwSectorMultiplier = 8;
    drive.bHardwareEncryption = 32;
    drive.APFSVolumeEntry.qwOmapOid = 0x1122;
    drive.APFSVolumeEntry.dwVolumeIndex = 3;
    drive.APFSVolumeEntry.bEncrypted = 1;
    const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 41));
    const QByteArray bytes = Bytes(MakeImageTrailer(drive, 1000, 16, when));
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.constData());
    // Asserted rather than expected, because the reads below go through a raw pointer and rely on
    // all 565 bytes being there.
    ASSERT_EQ(bytes.size(), 565);
    EXPECT_EQ(qFromLittleEndian<quint64>(raw), 1000u);
    EXPECT_EQ(qFromLittleEndian<quint32>(raw + 8), 5u);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(raw + 12), 4), QStringLiteral("Disk"));
    EXPECT_EQ(bytes.mid(140, 42), QByteArray("MEDIAIMAGEUSINGZUDERAZTALWICKMACDATARECVRY"));
    EXPECT_EQ(bytes.mid(182, 264), QByteArray(264, '\0'));
    EXPECT_EQ(raw[446], 6);
    // The trailer holds the sector size in bytes, not the multiplier: 8 * 512 = 4096.
    EXPECT_EQ(qFromLittleEndian<quint32>(raw + 447), 4096u);
    // 7 March 2024 is a Thursday, day 4 in Qt's count from Monday. Month and day carry no leading
    // zero but the time does, and the day name comes from the system locale, so the expected text
    // is built at run time.
    const QString date = QStringLiteral("2024/3/7 ") + QLocale::system().dayName(4, QLocale::ShortFormat)
                         + QStringLiteral(" 09:05:41");
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(raw + 451), date.size()), date);
    // The date field is 64 bytes long, ending where offset 515 begins. What the text leaves over
    // must be zero, however long the locale's day name is.
    EXPECT_EQ(bytes.mid(451 + 2 * date.size(), 64 - 2 * date.size()), QByteArray(64 - 2 * date.size(), '\0'));
    EXPECT_EQ(raw[515], 1);
    EXPECT_EQ(qFromLittleEndian<quint64>(raw + 516), 0x1122u);
    EXPECT_EQ(qFromLittleEndian<quint32>(raw + 544), 3u);
    EXPECT_EQ(raw[548], 1);
    EXPECT_EQ(raw[557], 32);
    EXPECT_EQ(bytes.right(7), QByteArray(7, '\0'));
    // The other edition's signature differs only in its letters.
    EXPECT_EQ(Bytes(MakeImageTrailer(drive, 1, 32, when)).mid(140, 42),
              QByteArray("MEDIAIMAGEUSINGZUDERAZTALWICKMACPHTORECVRY"));
}

// Starts from one valid trailer and spoils one thing per case. Every refusal here, whether for a
// wrong edition, a short file or an impossible sector size, comes back as OtherEdition.
TEST(ImageTrailer, ReaderChecksAndConvertsAsTheFormatSays)
{
    tagDriveInfo drive = Record(0, 1, 0);
    drive.dwSectorMultiplier = 1;
    const tagMediaImageTrailer good = MakeImageTrailer(drive, 1000, 16, QDateTime::currentDateTime());
    struct Case
    {
        const char* what;
        std::function<void(tagMediaImageTrailer&)> change;
        long long fileBytes;
        unsigned char edition;
        TrailerCheck check;
        uint64_t count;
        uint32_t media;
    };
    // The file length of the accepted cases is 1000 sectors of 512 bytes plus the 565-byte
    // trailer. The short case passes 564, one byte less than a trailer.
    const Case cases[] = {
        {"as written", [](tagMediaImageTrailer&) {}, 1000 * 512 + 565, 16, TrailerCheck::Accepted, 1000, 8},
        {"big-endian flag swaps count and media only",
         [](tagMediaImageTrailer& t) {
             // Only the count and the media type are turned round. The sector size stays
             // little-endian and must still read as 512 below, so a reader that swapped every
             // number would fail.
             t.bLittleEndian = 0;
             t.qwSectorCount = qToBigEndian<quint64>(1000);
             t.dwMediaType = qToBigEndian<quint32>(7);
         },
         1000 * 512 + 565, 16, TrailerCheck::Accepted, 1000, 7},
        {"other edition", [](tagMediaImageTrailer&) {}, 1000 * 512 + 565, 32, TrailerCheck::OtherEdition, 0, 0},
        {"shorter than a trailer", [](tagMediaImageTrailer&) {}, 564, 16, TrailerCheck::OtherEdition, 0, 0},
        {"sector size no disk has", [](tagMediaImageTrailer& t) { t.dwSectorSize = 0x10000000; },
         1000 * 512 + 565, 16, TrailerCheck::OtherEdition, 0, 0},
        {"no sector size", [](tagMediaImageTrailer& t) { t.dwSectorSize = 0; }, 1000 * 512 + 565, 16,
         TrailerCheck::OtherEdition, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one case's change from leaking into the next.
        tagMediaImageTrailer trailer = good;
        c.change(trailer);
        ImageTrailerFacts facts;
        const TrailerCheck check =
            DecodeImageTrailer(reinterpret_cast<const unsigned char*>(&trailer), c.fileBytes, c.edition, &facts);
        EXPECT_EQ(check, c.check);
        // Facts are compared only for accepted trailers; the zero count and media type listed with
        // the refused cases are not checked.
        if (check == TrailerCheck::Accepted) {
            EXPECT_EQ(facts.trailer.qwSectorCount, c.count);
            EXPECT_EQ(facts.trailer.dwMediaType, c.media);
            // The braces make an aligned copy, since the macro takes its arguments by reference
            // and this field lies at the odd offset 447.
            EXPECT_EQ(uint32_t{facts.trailer.dwSectorSize}, 512u);
            EXPECT_EQ(facts.bodyBytes, 1000 * 512);
        }
    }
}

// The same valid bytes are accepted as .dmg and refused as .DMG, so the extension is matched with
// regard to case. That refusal is NotOpenable, as for a missing file, while a file that opens but
// has no valid trailer gives OtherEdition.
TEST(ImageTrailer, NameAndFileDecideBeforeTheBytes)
{
    TestTree tree;
    tagDriveInfo drive = Record(0, 0, 0);
    const tagMediaImageTrailer trailer = MakeImageTrailer(drive, 2, 16, QDateTime::currentDateTime());
    const QByteArray image = QByteArray(1024, 'x') + Bytes(trailer);
    struct Case { const char* name; QByteArray content; TrailerCheck check; };
    // The valid image is two 512-byte sectors and the trailer. Its last 300 bytes are too few for
    // a trailer; the 4096 zero bytes are long enough but carry no signature.
    const Case cases[] = {
        {"good.dmg", image, TrailerCheck::Accepted},
        {"capitals.DMG", image, TrailerCheck::NotOpenable},
        {"short.dmg", image.right(300), TrailerCheck::OtherEdition},
        {"plain.dmg", QByteArray(4096, '\0'), TrailerCheck::OtherEdition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageTrailerFacts facts;
        EXPECT_EQ(ReadImageTrailer(tree.Write(QLatin1String(c.name), c.content), 16, &facts), c.check);
    }
    ImageTrailerFacts facts;
    EXPECT_EQ(ReadImageTrailer(tree.Path(QStringLiteral("missing.dmg")), 16, &facts), TrailerCheck::NotOpenable);
}

// The area is the sector count times the sector size, the size first rounded down to a multiple of
// 512, and is capped by the body. A sector size of 1000 counts as 512, giving 512000 bytes; 5000
// sectors of 512 would be 2560000, so the body's 512000 wins.
TEST(ImageTrailer, RecordNeverReachesPastTheBody)
{
    struct Case { uint64_t count; uint32_t sectorSize; long long body; long long area; uint32_t multiplier; };
    const Case cases[] = {
        {1000, 512, 512000, 512000, 1},
        {1000, 4096, 4096000, 4096000, 8},
        {1000, 1000, 1000000, 512000, 1},         // rounded down to a multiple of 512
        {5000, 512, 512000, 512000, 1},           // claims more than the file holds
        {~0ull, 4096, 40960, 40960, 8},           // would overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ImageTrailerFacts facts;
        facts.trailer.qwSectorCount = c.count;
        facts.trailer.dwSectorSize = c.sectorSize;
        facts.trailer.dwMediaType = 5;
        facts.bodyBytes = c.body;
        EXPECT_EQ(ImageAreaBytes(facts), c.area);
        tagDriveInfo record;
        memset(&record, 0, sizeof record);
        FillImageRecord(&record, QStringLiteral("/tmp/x.dmg"), facts);
        EXPECT_EQ(int64_t{record.llDiskSize}, c.area);
        EXPECT_EQ(uint32_t{record.dwSectorMultiplier}, c.multiplier);
        EXPECT_EQ(DevicePathText(&record), QStringLiteral("/tmp/x.dmg"));
    }
}

// The scaled bounds must fit an int. Up to 1953525168 the divisor is 1; one sector more is divided
// by 8, giving 244190646 with remainder 1. That remainder is kept in endMod so that 244190646 * 8
// + 1 restores the exact end.
TEST(SectorRange, LargeSourcesAreShownScaledAndComeBackWhole)
{
    struct Case { long long first; long long last; long long divisor; int upper; long long endMod; };
    const Case cases[] = {
        {0, 1953525168, 1, 1953525168, 0},
        {0, 1953525169, 8, 244190646, 1},
        {0, 3907029168, 8, 488378646, 0},
        {0, 5860533168, 16, 366283323, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        const RegionScale scale = ScaleRegion(c.first, c.last);
        EXPECT_EQ(scale.divisor, c.divisor);
        EXPECT_EQ(scale.lower, 0);
        EXPECT_EQ(scale.upper, c.upper);
        EXPECT_EQ(scale.endMod, c.endMod);
        EXPECT_EQ(UnscaleStart(scale, scale.lower), c.first);
        EXPECT_EQ(UnscaleEnd(scale, scale.upper), c.last);
    }
    // The remainder is added to any scaled end, not just the topmost: 100000000 * 8 + 1.
    EXPECT_EQ(UnscaleEnd(ScaleRegion(0, 1953525169), 100000000), 800000001);
}

// Without a parent the range runs from 0 to the disk size divided by its own sector size, a
// multiplier of 0 counting as 1: 1048576 / 4096 = 256. With a parent it comes from the start
// sector and count instead, 2048 + 81920 = 83968. The end is one past the last sector.
TEST(SectorRange, WholeDiskRangeCountsSectorsOfItsOwnSize)
{
    struct Case { uint32_t parent; uint32_t multiplier; long long size; uint64_t start; long long count; long long first; long long end; };
    const Case cases[] = {
        {0, 0, 1 << 20, 0, 0, 0, 2048},
        {0, 8, 1 << 20, 0, 0, 0, 256},   // 4096-byte sectors: not eight times over
        {3, 1, 1 << 20, 2048, 81920, 2048, 83968},
    };
    for (const Case& c : cases) {
        tagDriveInfo record = Record(c.parent, 0, 0);
        record.dwSectorMultiplier = c.multiplier;
        record.llDiskSize = c.size;
        record.llStartSector = c.start;
        record.llSectorCount = c.count;
        // Starting at -1, which no case expects, shows up an output that was never written.
        long long first = -1;
        long long end = -1;
        CreateImage::SourceRange(record, &first, &end);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(end, c.end);
    }
    // The space needed is the range's sectors in bytes plus 1024, so an empty range still asks for
    // 1024. A multiplier of 0 again means 512-byte sectors.
    EXPECT_EQ(CreateImage::RequiredBytes(0, 1000, 0), 1000 * 512 + 1024);
    EXPECT_EQ(CreateImage::RequiredBytes(0, 1000, 8), 1000 * 4096 + 1024);
    EXPECT_EQ(CreateImage::RequiredBytes(5, 5, 1), 1024);
}

// A blank name becomes Untitled-Image and a slash becomes a dash, both keeping the stamp. A name
// with a letter outside ASCII loses the stamp as well and gives plain Untitled-Image.dmg.
TEST(CreateImageName, ProposalIsAsciiWithDateAndTime)
{
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 5, 33));
    struct Case { const char16_t* name; QString expected; };
    const QLocale locale = QLocale::system();
    const QString stamp = QStringLiteral(", ") + locale.dayName(2, QLocale::ShortFormat) + QLatin1Char(' ')
                          + locale.monthName(3, QLocale::ShortFormat) + QStringLiteral(" 5 2024 14-05-33.dmg");
    const Case cases[] = {
        {u"Backup", QStringLiteral("Backup") + stamp},
        {u"  ", QStringLiteral("Untitled-Image") + stamp},
        {u"a/b", QStringLiteral("a-b") + stamp},
        {u"Bl\u00e5", QStringLiteral("Untitled-Image.dmg")},
    };
    for (const Case& c : cases) {
        tagDriveInfo record = Record(1, 0, 0);
        // PutUtf16's result goes into the record as the name's length, so text and length agree
        // for each case.
        record.dwNameLength = PutUtf16(record.wszDisplayName, 128, QString::fromUtf16(c.name));
        EXPECT_EQ(CreateImage::DefaultImageName(record, when), c.expected);
    }
}

// The eleventh path overwrites slot 0 and the twelfth slot 1, while slot 9 keeps the tenth. The
// list comes back in slot order, so its first entry is not necessarily the oldest or the newest.
TEST(KnownImages, TenPathsRingInTheOrderOfTheCount)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    RememberImage(QStringLiteral("/a/0.dmg"));
    EXPECT_EQ(KnownImages(), QStringList{QStringLiteral("/a/0.dmg")});
    for (int i = 1; i < 10; ++i)
        RememberImage(QStringLiteral("/a/%1.dmg").arg(i));
    RememberImage(QStringLiteral("/a/10.dmg"));
    RememberImage(QStringLiteral("/a/11.dmg"));
    const QStringList paths = KnownImages();
    ASSERT_EQ(paths.size(), 10);
    EXPECT_EQ(paths.at(0), QStringLiteral("/a/10.dmg"));
    EXPECT_EQ(paths.at(1), QStringLiteral("/a/11.dmg"));
    EXPECT_EQ(paths.at(9), QStringLiteral("/a/9.dmg"));
}

// A destination that refuses the rename, as a disk the system made
// read-only after an error does (a read-only bind mount of the test's own):
// the part of the image read stays under its own name, where it was thrown
// away before.
TEST(IncompleteImage, KeptUnderItsOwnNameWhereTheDestinationRefusesTheRename)
{
    WidgetTestState state;
    TestTree tree;
    const QString folder = tree.MakeDir(QStringLiteral("destination"));
    const QString image = tree.Write(QStringLiteral("destination/cut.dmg"), QByteArray(4096, 'x'));
    // QProcess::execute returns a negative number when the program cannot start or crashes, so a
    // missing mount command counts as a failure too.
    const auto mount = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("mount"), arguments) == 0;
    };
    // Binding the folder onto itself makes it a mount of its own, so it can be turned read-only
    // without touching the file system around it. This usually needs privileges, hence the skip.
    if (!mount({QStringLiteral("--bind"), folder, folder}))
        GTEST_SKIP() << "no bind mount can be made here";
    const bool readOnly = mount({QStringLiteral("-o"), QStringLiteral("remount,ro,bind"), folder, folder});
    // Expected rather than asserted: an early return here would leave the bind mount in place.
    EXPECT_TRUE(readOnly);
    if (readOnly)
        EXPECT_EQ(SetAsideIncompleteImage(image), image);
    // Unmounted before the checks and before the tree goes out of scope, so the folder is writable
    // again by then.
    QProcess::execute(QStringLiteral("umount"), {folder});
    EXPECT_EQ(QFileInfo(image).size(), 4096);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/cut (incomplete).dmg")));
}
