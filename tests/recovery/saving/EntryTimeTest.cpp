#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/LocalSeconds.h"
#include "recovery/scan/EntryTime.h"
#include "tests/support/LocalZone.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// What date(1) prints for a Unix time, in the zone `tz`.
QString DateText(long long seconds, const QString& tz)
{
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), tz);
    date.setProcessEnvironment(env);
    date.start(QStringLiteral("date"), {QStringLiteral("-d"), QStringLiteral("@%1").arg(seconds),
                                        QStringLiteral("+%Y%m%d%H%M%S")});
    date.waitForFinished();
    return QString::fromLatin1(date.readAllStandardOutput()).trimmed();
}

QString Text(const _SYSTEMTIME& st)
{
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                             st.wSecond);
}

constexpr long long k1904To1970 = 2082844800LL;
constexpr long long k1601To1970 = 11644473600LL;

}

TEST(EntryTime, ConvertersAgreeWithDate)
{
    const long long instants[] = {0, 951782400 /* 2000-02-29 */, 1700000000, 1709210096, 4107542399 /* 2100 */};
    for (long long unix : instants) {
        if (unix + k1904To1970 <= 0xFFFFFFFFLL && unix < 4102444800LL) {   // 1904 seconds fit 32 bits, before 2100
            _SYSTEMTIME mac{};
            GetTime(&mac, static_cast<unsigned long>(unix + k1904To1970));
            EXPECT_EQ(Text(mac), DateText(unix, QStringLiteral("UTC"))) << unix;
        }
        // FILETIME: both halves, so the time of day is kept.
        const unsigned long long filetime = static_cast<unsigned long long>(unix + k1601To1970) * 10000000ULL + 1234567;
        _SYSTEMTIME nt{};
        GetTimeNT(&nt, static_cast<unsigned long>(filetime & 0xFFFFFFFF), static_cast<unsigned long>(filetime >> 32));
        EXPECT_EQ(Text(nt), DateText(unix, QStringLiteral("UTC"))) << unix;

        LocalZone zone("America/New_York");
        _SYSTEMTIME local{};
        GetAPFSTime(&local, unix);
        EXPECT_EQ(Text(local), DateText(unix, QStringLiteral("America/New_York"))) << unix;
        _SYSTEMTIME t2{};
        GetT2M1Time(&t2, unix);
        EXPECT_EQ(Text(t2), Text(local));
    }
}

// NTFS times over the whole range the 64-bit count spans, where date(1) no
// longer goes: the century years that are and are not leap years, the ends
// of the count, and the milliseconds, as the calendar classes count them.
TEST(EntryTime, NtfsTimesOverTheWholeCount)
{
    const QDateTime epoch(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC);
    const auto intervalsAt = [&epoch](const QDateTime& when) {
        return static_cast<unsigned long long>(epoch.msecsTo(when)) * 10000ULL;
    };
    std::vector<unsigned long long> counts{0,     9999, 10000000ULL * 86399, 10000000ULL * 86400,
                                           ~0ULL, ~0ULL - 10000000ULL * 86400};
    for (int year : {1601, 1604, 1700, 1900, 2000, 2038, 2100, 2400, 9999, 10000, 30828}) {
        for (const QDate day : {QDate(year, 1, 1), QDate(year, 2, 28), QDate(year, 3, 1), QDate(year, 12, 31)})
            counts.push_back(intervalsAt(QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC)) + 9999);
        if (QDate::isLeapYear(year))
            counts.push_back(intervalsAt(QDateTime(QDate(year, 2, 29), QTime(12, 0, 0, 1), Qt::UTC)));
    }
    for (unsigned long long count : counts) {
        _SYSTEMTIME nt{};
        GetTimeNT(&nt, static_cast<unsigned long>(count & 0xFFFFFFFF), static_cast<unsigned long>(count >> 32));
        const QDateTime expected = epoch.addSecs(static_cast<qint64>(count / 10000000ULL));
        EXPECT_EQ(Text(nt), expected.toString(QStringLiteral("yyyyMMddHHmmss"))) << count;
        EXPECT_EQ(nt.wMilliseconds, (count % 10000000ULL) / 10000ULL) << count;
    }
}

namespace {

// What date(1) gives for a local time of the zone `tz` ("YYYY-MM-DD hh:mm:ss"),
// as seconds since 1970; -1 when it names no time there.
long long DateSeconds(const QString& local, const QString& tz)
{
    QProcess date;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), tz);
    date.setProcessEnvironment(env);
    date.start(QStringLiteral("date"), {QStringLiteral("-d"), local, QStringLiteral("+%s")});
    date.waitForFinished();
    bool ok = false;
    const long long seconds = QString::fromLatin1(date.readAllStandardOutput()).trimmed().toLongLong(&ok);
    return date.exitCode() == 0 && ok ? seconds : -1;
}

}  // namespace

// The local times a save dates its files with, one after another as a save
// meets them (summer after winter and back, either side of the changes of
// offset, years outside the zone rules' common range), agree with date(1).
// The hour skipped in spring (no time) and the one repeated in autumn go as
// Qt takes them.
TEST(EntryTime, SavedLocalTimesAgreeWithDate)
{
    const char* zone = "Europe/Berlin";
    const LocalZone local(zone);
    struct Case
    {
        const char* text;
        bool ambiguous;   // skipped or repeated in the zone
    };
    const Case cases[] = {
        {"2023-01-15 12:00:00", false}, {"2023-07-15 12:00:00", false}, {"2023-01-16 08:30:05", false},
        {"2023-03-26 01:59:59", false}, {"2023-03-26 02:30:00", true},  {"2023-03-26 03:00:00", false},
        {"2023-03-25 02:30:00", false}, {"2023-03-27 02:30:00", false}, {"2023-10-29 01:59:59", false},
        {"2023-10-29 02:30:00", true},  {"2023-10-29 03:00:00", false}, {"2023-10-28 02:30:00", false},
        {"2023-10-30 02:30:00", false}, {"1971-01-01 00:00:00", false}, {"2037-12-31 23:59:59", false},
        {"1969-07-20 20:17:40", false}, {"2050-06-01 12:00:00", false}, {"2023-07-16 12:00:00", false},
        // Just over two days before each change, then the hour it skips or repeats.
        {"2023-03-24 01:30:00", false}, {"2023-03-26 02:30:00", true},  {"2023-10-27 02:30:00", false},
        {"2023-10-29 02:30:00", true},
    };
    LocalSeconds converter;
    for (int pass = 0; pass < 2; ++pass) {   // the second pass meets them remembered
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            const QString text = QString::fromLatin1(c.text);
            const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
            const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
            _SYSTEMTIME st{};
            st.wYear = static_cast<uint16_t>(day.year());
            st.wMonth = static_cast<uint16_t>(day.month());
            st.wDay = static_cast<uint16_t>(day.day());
            st.wHour = static_cast<uint16_t>(time.hour());
            st.wMinute = static_cast<uint16_t>(time.minute());
            st.wSecond = static_cast<uint16_t>(time.second());
            int64_t seconds = 0;
            const QDateTime qt(day, time, Qt::LocalTime);
            ASSERT_EQ(converter.Convert(st, &seconds), qt.isValid());
            if (qt.isValid())
                EXPECT_EQ(seconds, qt.toSecsSinceEpoch());
            if (!c.ambiguous)
                EXPECT_EQ(seconds, DateSeconds(text, QString::fromLatin1(zone)));
        }
    }
    // Dates that name no day.
    int64_t seconds = 0;
    for (const _SYSTEMTIME& st : {_SYSTEMTIME{2023, 2, 0, 30, 12, 0, 0, 0}, _SYSTEMTIME{2023, 13, 0, 1, 0, 0, 0, 0}})
        EXPECT_FALSE(converter.Convert(st, &seconds)) << st.wMonth << "/" << st.wDay;
}

TEST(EntryTime, SecondsSince1904KeepTheirOwnLeapRule)
{
    _SYSTEMTIME st{};
    GetTime(&st, 31622400);   // one leap year after the epoch
    EXPECT_EQ(Text(st), QStringLiteral("19050101000000"));
    GetTime(&st, 4294967295UL);   // the last second a 32-bit count holds
    EXPECT_EQ(Text(st), QStringLiteral("20400206062815"));
}

TEST(EntryTime, OpticalNumbersAndDateTexts)
{
    _SYSTEMTIME cd{};
    GetTimeCD(&cd, 5, 1012024);   // 00:00:05 on 1 January 2024
    EXPECT_EQ(Text(cd), QStringLiteral("20240101000005"));
    GetTimeCD(&cd, 235959, 31122023);
    EXPECT_EQ(Text(cd), QStringLiteral("20231231235959"));
    GetTimeCD(&cd, 94500, 9072025);   // 09:45:00 on 9 July 2025
    EXPECT_EQ(Text(cd), QStringLiteral("20250709094500"));
    GetTimeCD(&cd, 1234567, 123456789);   // beyond the usual widths: the digits as written
    EXPECT_EQ(Text(cd), QStringLiteral("67893412123467"));

    LocalZone zone("Europe/Berlin");
    const struct
    {
        const char* text;
        const char* expected;   // yyyyMMddHHmmss, or empty for no date
    } texts[] = {
        {"202403150914", "20240315091400"}, {"202403150914.27", "20240315091427"}, {"2403150914", "20240315091400"},
        {"2403150914.05", "20240315091405"}, {"20240315091", ""}, {"2024031509142", ""}, {"garbage!!!!!", ""},
    };
    for (const auto& t : texts) {
        const QDateTime when = getDate(QString::fromLatin1(t.text));
        if (*t.expected == 0) {
            EXPECT_FALSE(when.isValid()) << t.text;
            continue;
        }
        ASSERT_TRUE(when.isValid()) << t.text;
        EXPECT_EQ(when.toString(QStringLiteral("yyyyMMddHHmmss")), QString::fromLatin1(t.expected)) << t.text;
        EXPECT_EQ(DateText(when.toSecsSinceEpoch(), QStringLiteral("Europe/Berlin")), QString::fromLatin1(t.expected));
    }
    EXPECT_LE(qAbs(getDate(QStringLiteral("-NOW")).secsTo(QDateTime::currentDateTime())), 5);
}

// Every record the selector gives is this machine's local time: the instant
// where the file system keeps one (NTFS, whatever engine found the record,
// HFS+, APFS), as date(1) shows it in the zone, and the wall-clock time as
// stored where the file system keeps that (FAT, classic HFS).
TEST(EntryTime, OneSelectorKeyedByTheEntrysOwnFileSystem)
{
    const LocalZone zone("America/St_Johns");   // a half-hour offset
    const QString tz = QStringLiteral("America/St_Johns");
    tagNTDIR e{};
    // FAT: DOS words.
    e.bFileSystem = 1;
    e.qwModifyTime = (13u << 11) | (52u << 5);
    e.qwModifyDate = (46u << 9) | (12u << 5) | 14u;
    EntryTimes t = SelectEntryTimes(e);
    ASSERT_TRUE(t.modified.has);
    EXPECT_FALSE(t.modified.instant);
    EXPECT_EQ(Text(t.modified.local), QStringLiteral("20261214135200"));
    EXPECT_FALSE(t.created.has);

    // An NTFS record, whatever engine found it: FILETIME halves with the time of day.
    for (const long long unix : {1700000000LL, 1784110830LL /* summer */}) {
        const unsigned long long filetime = (static_cast<unsigned long long>(unix) + k1601To1970) * 10000000ULL + 1234567;
        e = tagNTDIR{};
        e.bFileSystem = 2;
        e.qwModifyTime = filetime & 0xFFFFFFFF;
        e.qwModifyDate = filetime >> 32;
        t = SelectEntryTimes(e);
        ASSERT_TRUE(t.modified.has);
        EXPECT_TRUE(t.modified.instant);
        EXPECT_EQ(t.modified.seconds, unix);
        EXPECT_EQ(t.modified.local.wMilliseconds, 123);
        EXPECT_EQ(Text(t.modified.local), DateText(unix, tz));
        e.bFileSystem = 1;
        e.qwDataAreaStart = kNtfsRecordFromOtherEngine;
        EXPECT_EQ(Text(SelectEntryTimes(e).modified.local), DateText(unix, tz));
        EXPECT_EQ(SelectEntryTimes(e).modified.seconds, unix);
    }

    // HFS+: seconds since 1904 in UTC; classic HFS: the wall clock.
    e = tagNTDIR{};
    e.bFileSystem = 5;
    e.qwModifyTime = 1700000000ULL + k1904To1970;
    t = SelectEntryTimes(e);
    EXPECT_TRUE(t.modified.instant);
    EXPECT_EQ(t.modified.seconds, 1700000000);
    EXPECT_EQ(Text(t.modified.local), DateText(1700000000, tz));
    e.bEntryFlags = EntryFlag::LocalClock;
    t = SelectEntryTimes(e);
    EXPECT_FALSE(t.modified.instant);
    EXPECT_EQ(Text(t.modified.local), DateText(1700000000, QStringLiteral("UTC")));
    // APFS: Unix seconds, a zero stamp is no date.
    e = tagNTDIR{};
    e.bFileSystem = 6;
    e.qwModifyTime = 0;
    e.qwCreateTime = 1700000000;
    t = SelectEntryTimes(e);
    EXPECT_FALSE(t.modified.has);
    ASSERT_TRUE(t.created.has);
    EXPECT_EQ(t.created.seconds, 1700000000);
    EXPECT_EQ(Text(t.created.local), DateText(1700000000, tz));

    // Carved entries carry no dates of their own.
    e.bEntryFlags = EntryFlag::SecondarySource;
    EXPECT_FALSE(SelectEntryTimes(e).created.has);
    // T2/M1: Unix seconds, those of a file of the mounted volume in the date
    // half, as the list shows them.
    e = tagNTDIR{};
    e.bFileSystem = 7;
    e.qwModifyTime = 1700000000;
    t = SelectEntryTimes(e);
    ASSERT_TRUE(t.modified.has);
    EXPECT_EQ(t.modified.seconds, 1700000000);
    EXPECT_FALSE(t.created.has);
    e.bExistingFile = 1;
    e.qwModifyDate = 1600000000;
    EXPECT_EQ(SelectEntryTimes(e).modified.seconds, 1600000000);
}

// exFAT timestamps: DOS fields, the 10 ms increment on the seconds, and a
// valid UTC offset that turns the stored wall time into this machine's
// local time, as date(1) reads the same time with that offset.
TEST(EntryTime, ExFatStampsWithIncrementAndOffset)
{
    LocalZone zone("Asia/Tokyo");
    auto dateOf = [](const QString& text) {
        QProcess date;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        date.setProcessEnvironment(env);
        date.start(QStringLiteral("date"), {QStringLiteral("-d"), text, QStringLiteral("+%Y%m%d%H%M%S")});
        date.waitForFinished();
        return QString::fromLatin1(date.readAllStandardOutput()).trimmed();
    };
    // 2026-12-14 23:52:10 as stored.
    const unsigned long stamp = (((46ul << 9) | (12ul << 5) | 14ul) << 16) | (23ul << 11) | (52ul << 5) | 5ul;
    const struct
    {
        unsigned int tenMs;
        unsigned int offset;
        QString expected;
    } cases[] = {
        {0, 0x00, QStringLiteral("20261214235210")},     // no offset: as stored
        {150, 0x00, QStringLiteral("20261214235211")},   // 1.5 s more
        {199, 0x04, QStringLiteral("20261214235211")},   // offset bit clear: ignored
        {150, 0x84, dateOf(QStringLiteral("2026-12-14 23:52:11 +0100"))},
        {0, 0x80 | 0x6C, dateOf(QStringLiteral("2026-12-14 23:52:10 -0500"))},   // -20 quarters
        {0, 0x80 | 0x17, dateOf(QStringLiteral("2026-12-14 23:52:10 +0545"))},   // +23 quarters
    };
    for (const auto& c : cases) {
        _SYSTEMTIME st{};
        GetExFatTime(&st, stamp, c.tenMs, c.offset);
        EXPECT_EQ(Text(st), c.expected) << c.tenMs << " " << c.offset;
    }

    // The selector reads the stamps from the date fields and the increment
    // and offset from the time fields; a stamp without a date is no date.
    tagNTDIR e{};
    e.bFileSystem = 3;
    e.qwModifyDate = stamp;
    e.qwModifyTime = 150u | (0x84u << 8);
    EntryTimes t = SelectEntryTimes(e);
    ASSERT_TRUE(t.modified.has);
    EXPECT_EQ(Text(t.modified.local), dateOf(QStringLiteral("2026-12-14 23:52:11 +0100")));
    EXPECT_TRUE(t.modified.instant);
    EXPECT_EQ(t.modified.seconds,
              QDateTime(QDate(2026, 12, 14), QTime(23, 52, 11), Qt::OffsetFromUTC, 3600).toSecsSinceEpoch());
    EXPECT_EQ(t.modified.local.wMilliseconds, 500);
    EXPECT_FALSE(t.created.has);
    // Without an offset the stamp is the wall clock as stored.
    e.qwModifyTime = 150u;
    t = SelectEntryTimes(e);
    EXPECT_FALSE(t.modified.instant);
    EXPECT_EQ(Text(t.modified.local), QStringLiteral("20261214235211"));
}
