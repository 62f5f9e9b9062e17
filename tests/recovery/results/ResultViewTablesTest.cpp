// Tables of the small rules under the result views: size texts, the
// file-system rule that says which entries a folder lists, entry dates and
// entry icons.
#include "ResultsFixture.h"

#include "recovery/results/EntryDate.h"
#include "recovery/results/EntryIcon.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/scan/EntryTime.h"
#include "tests/support/LocalZone.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

TEST(SizeText, UnitsOf1024RoundedToTwoDecimals)
{
    const QPair<long long, const char*> cases[] = {
        {0, "0 KB"},           {1, "0.01 KB"},         {4, "0.01 KB"},
        {11, "0.01 KB"},       {1024, "1 KB"},         {1280, "1.25 KB"},
        {1536, "1.5 KB"},      {384335, "375.33 KB"},  {1048576, "1 MB"},
        {1073741824, "1 GB"},  {1610612736, "1.5 GB"}, {1099511627776LL, "1 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pApp.GetSizeString(c.first), QString::fromLatin1(c.second)) << c.first;
}

class FileSystemRule : public ResultsFixture
{
};

// Which entries a folder of the views lists: the volume root of the current
// drive takes every code, any other folder only entries of its own code.
TEST_F(FileSystemRule, VolumeRootsTakeEveryCodeOtherFoldersTheirOwn)
{
    struct Case
    {
        uint8_t driveCode;
        uint32_t parent;
        uint32_t kind;
        unsigned char edition;
        bool optical;
        unsigned long long folderId;
        unsigned int folderCode;
        uint8_t entryCode;
        bool listed;
    };
    const Case cases[] = {
        {2, 3, 1, 16, false, 1, 1, 9, true},     // FAT root
        {3, 3, 1, 16, false, 1, 3, 9, true},     // exFAT root
        {4, 3, 1, 16, false, 5, 2, 9, true},     // NTFS root
        {0, 3, 1, 16, false, 2, 5, 9, true},     // HFS+
        {6, 3, 1, 16, false, 2, 6, 9, true},     // APFS
        {7, 3, 1, 16, false, 2, 7, 9, true},     // T2/M1
        {2, 3, 1, 16, false, 7, 1, 1, true},     // a FAT folder: its own code
        {2, 3, 1, 16, false, 7, 1, 2, false},    // an NTFS entry under the same id
        {2, 3, 1, 16, false, 5, 2, 1, false},    // the NTFS root id on a FAT drive
        {2, 3, 1, 16, true, 7, 0, 9, true},      // optical disc
        {6, 0, 1, 32, false, 9, 0, 9, true},     // photo edition, whole disk
        {6, 0, 7, 32, false, 9, 0, 9, false},    // a volume image is no whole disk
        {6, 0, 1, 16, false, 9, 0, 9, false},    // data edition
        {2, 3, 1, 48, false, 1, 1, 1, false},    // no known edition
    };
    for (const Case& c : cases) {
        m_drive.bFileSystem = c.driveCode;
        m_drive.dwParentId = c.parent;
        m_drive.dwDiskType = c.kind;
        pApp.m_nEdition = c.edition;
        pApp.m_bCDMode = c.optical;
        tagNTDIR entry{};
        entry.bFileSystem = c.entryCode;
        EXPECT_EQ(FolderHoldsEntry(c.folderId, c.folderCode, entry), c.listed)
            << int(c.driveCode) << " folder " << c.folderId << " entry " << int(c.entryCode);
    }
    pApp.m_bCDMode = 0;
}

TEST(EntryDates, DosWordsAndTheirTexts)
{
    struct Case
    {
        unsigned long time;
        unsigned long date;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {(13u << 11) | (52u << 5) | 7u, (46u << 9) | (12u << 5) | 14u, 2026, 12, 14, 13, 52, 14},
        {0, (0u << 9) | (1u << 5) | 1u, 1980, 1, 1, 0, 0, 0},
        {(24u << 11) | (61u << 5) | 31u, (127u << 9) | (13u << 5) | 31u, 2107, 12, 31, 0, 0, 0},
        {(23u << 11) | (60u << 5) | 30u, (1u << 9) | (0u << 5) | 0u, 1981, 12, 0, 23, 60, 60},
    };
    for (const Case& c : cases) {
        _SYSTEMTIME st{};
        GetTime(&st, c.time, c.date);
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wHour, c.hour);
        EXPECT_EQ(st.wMinute, c.minute);
        EXPECT_EQ(st.wSecond, c.second);
    }
    _SYSTEMTIME hfs{};
    GetTime(&hfs, 3061152000UL + 86400UL * 59 + 3661);   // 2001-03-01 01:01:01
    EXPECT_EQ(hfs.wYear, 2001);
    EXPECT_EQ(hfs.wMonth, 3);
    EXPECT_EQ(hfs.wDay, 1);
    EXPECT_EQ(hfs.wHour, 1);
    EXPECT_EQ(hfs.wSecond, 1);

    tagNTDIR e{};
    e.bFileSystem = 1;
    e.qwModifyTime = (13u << 11) | (52u << 5);
    e.qwModifyDate = (46u << 9) | (12u << 5) | 14u;
    EntryDate::Dates dates = EntryDate::Of(e, false);
    EXPECT_FALSE(dates.created.isValid());    // no creation pair: an empty cell
    ASSERT_TRUE(dates.modified.isValid());
    EXPECT_EQ(EntryDate::Text(dates.modified, false), QStringLiteral("Dec 14, 2026 01:52 PM"));
    EXPECT_EQ(EntryDate::Text(dates.modified, true), QStringLiteral("2026 Dec 14 PM 01:52"));

    e.bEntryFlags = EntryFlag::SecondarySource;
    dates = EntryDate::Of(e, false);
    EXPECT_TRUE(dates.dashes);
    EXPECT_FALSE(dates.modified.isValid());

    // A file of a former FAT or exFAT volume that another engine's deep scan
    // read from its folders carries that volume's data area and its entry's
    // DOS words: listed and saved with them.
    e.bEntryFlags = EntryFlag::Deleted | EntryFlag::SecondarySource;
    e.qwDataAreaStart = 2080;
    dates = EntryDate::Of(e, false);
    ASSERT_TRUE(dates.modified.isValid());
    EXPECT_EQ(EntryDate::Text(dates.modified, false), QStringLiteral("Dec 14, 2026 01:52 PM"));
    EXPECT_TRUE(SelectEntryTimes(e).modified.has);
}

// The decoder follows the entry's own file system, whatever the drive is.
TEST(EntryDates, ChosenByTheEntrysOwnCode)
{
    const LocalZone zone("Europe/Berlin");   // where UTC and local times differ
    // 2021-06-15 12:34:56 UTC in the outside formats.
    const QDateTime utc(QDate(2021, 6, 15), QTime(12, 34, 56), Qt::UTC);
    const qint64 unix = utc.toSecsSinceEpoch();
    const unsigned long long fileTime = (static_cast<unsigned long long>(unix) + 11644473600ULL) * 10000000ULL;
    const uint64_t dosTime = (12u << 11) | (34u << 5) | 28u;
    const uint64_t dosDate = (41u << 9) | (6u << 5) | 15u;

    tagNTDIR ntfs{};
    ntfs.bFileSystem = 2;
    ntfs.qwModifyTime = fileTime & 0xFFFFFFFFu;
    ntfs.qwModifyDate = fileTime >> 32;
    EXPECT_EQ(EntryDate::Of(ntfs, false).modified, utc.toLocalTime());   // time of day kept

    tagNTDIR placed = ntfs;   // an NTFS record met by another engine keeps NT times
    placed.bFileSystem = 1;
    placed.qwDataAreaStart = kNtfsRecordFromOtherEngine;
    EXPECT_EQ(EntryDate::Of(placed, false).modified, utc.toLocalTime());

    tagNTDIR exfat{};
    exfat.bFileSystem = 3;
    exfat.qwModifyDate = (dosDate << 16) | dosTime;
    EXPECT_EQ(EntryDate::Of(exfat, false).modified, QDateTime(QDate(2021, 6, 15), QTime(12, 34, 56)));

    // HFS seconds since 1904, in UTC on HFS+ and the wall clock on classic
    // HFS; zero seconds are no date (the folders a deep scan makes carry
    // none), not the first second of 1904.
    tagNTDIR hfs{};
    hfs.bFileSystem = 5;
    EXPECT_FALSE(EntryDate::Of(hfs, false).created.isValid());
    hfs.qwCreateTime = unix + 2082844800LL;
    EXPECT_EQ(EntryDate::Of(hfs, false).created, utc.toLocalTime());
    hfs.bEntryFlags = EntryFlag::LocalClock;
    EXPECT_EQ(EntryDate::Of(hfs, false).created, QDateTime(QDate(2021, 6, 15), QTime(12, 34, 56)));

    tagNTDIR apfs{};
    apfs.bFileSystem = 6;
    apfs.qwCreateTime = static_cast<uint64_t>(unix);
    EXPECT_EQ(EntryDate::Of(apfs, false).created, utc.toLocalTime());
    EXPECT_FALSE(EntryDate::Of(apfs, false).modified.isValid());

    tagNTDIR existing{};
    existing.bFileSystem = 7;
    existing.bExistingFile = 1;
    existing.qwModifyDate = static_cast<uint64_t>(unix);
    EXPECT_EQ(EntryDate::Of(existing, false).modified, utc.toLocalTime());

    tagNTDIR disc{};
    disc.qwModifyTime = 123456;     // 12:34:56
    disc.qwModifyDate = 15062021;   // 15 June 2021
    const EntryDate::Dates onDisc = EntryDate::Of(disc, true);
    EXPECT_EQ(onDisc.created, QDateTime(QDate(2021, 6, 15), QTime(12, 34, 56)));
    EXPECT_EQ(onDisc.modified, onDisc.created);
}

// FILETIME against `date -d @...`, an outside reader of Unix time.
TEST(EntryDates, FileTimeMatchesDate)
{
    const long long seconds = 1700000000;   // some instant of 2023
    const unsigned long long fileTime = (seconds + 11644473600ULL) * 10000000ULL + 1234567;
    QProcess date;
    date.start(QStringLiteral("date"), {QStringLiteral("-u"), QStringLiteral("-d"), QStringLiteral("@%1").arg(seconds),
                                        QStringLiteral("+%Y-%m-%d %H:%M:%S")});
    ASSERT_TRUE(date.waitForFinished(10000));
    const QString expected = QString::fromLatin1(date.readAllStandardOutput()).trimmed();
    EXPECT_EQ(EntryDate::FromFileTime(fileTime & 0xFFFFFFFFu, fileTime >> 32).toUTC().toString(
                  QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              expected);
}

class EntryIcons : public ResultsFixture
{
};

// Icons come from the program's pictures or the icon theme, never from files
// made in the temporary folder; the cache keeps one entry per extension text.
TEST_F(EntryIcons, PicturesForFoldersDeletedFilesAndTracksThemeForTheRest)
{
    const QStringList before = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    pApp.m_hashIconCache.clear();
    const QIcon folder = EntryIcon::Small(QStringLiteral("dir.with.dot"), 0x10, 0, false);
    EXPECT_FALSE(folder.isNull());
    EXPECT_FALSE(EntryIcon::Cached(QStringLiteral("1.with.dot")));
    EXPECT_FALSE(EntryIcon::Small(QStringLiteral("gone.JPG"), 0x20, 0x01, false).isNull());
    EXPECT_FALSE(EntryIcon::Cached(QStringLiteral("1.JPG")));
    EXPECT_FALSE(EntryIcon::Small(QStringLiteral("Track 01"), 0x40, 0, false).isNull());
    EXPECT_TRUE(pApp.m_hashIconCache.isEmpty());

    EXPECT_FALSE(EntryIcon::Small(QStringLiteral("IMG_0001.JPG"), 0x20, 0, false).isNull());
    EXPECT_FALSE(EntryIcon::Small(QStringLiteral("img.jpg"), 0x20, 0, false).isNull());
    EXPECT_FALSE(EntryIcon::Small(QStringLiteral("archive.tar.gz"), 0x20, 0, false).isNull());
    EXPECT_TRUE(EntryIcon::Cached(QStringLiteral("1.JPG")));
    EXPECT_TRUE(EntryIcon::Cached(QStringLiteral("1.jpg")));
    EXPECT_TRUE(EntryIcon::Cached(QStringLiteral("1.tar.gz")));
    EXPECT_EQ(pApp.m_hashIconCache.size(), 3);
    EntryIcon::Small(QStringLiteral("other.jpg"), 0x20, 0, false);
    EXPECT_EQ(pApp.m_hashIconCache.size(), 3);
    EXPECT_FALSE(EntryIcon::Big(QStringLiteral("PNG"), 0x20, 0).isNull());

    const QStringList after = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : after)
        EXPECT_TRUE(before.contains(name) || !name.startsWith(QLatin1String("1."))) << name.toStdString();
}

}  // namespace
