#include "recovery/scan/EntryTime.h"

#include "recovery/results/tagNTDIR.h"

#include <QDate>
#include <QDateTime>

#include <cstring>
#include <ctime>

void GetTime(_SYSTEMTIME* st, unsigned long time, unsigned long date)
{
    const unsigned long month = (date >> 5) & 0xF;
    const unsigned long year = (date >> 9) + 1980;
    const unsigned long hour = time >> 11;
    const unsigned long minute = (time >> 5) & 0x3F;
    const unsigned long second = 2 * (time & 0x1F);
    st->wDay = static_cast<uint16_t>(date & 0x1F);
    st->wMonth = static_cast<uint16_t>(month >= 1 && month <= 12 ? month : 12);
    st->wYear = static_cast<uint16_t>(year <= 9999 ? year : 0);
    st->wHour = static_cast<uint16_t>(hour >= 1 && hour <= 23 ? hour : 0);
    st->wMinute = static_cast<uint16_t>(minute >= 1 && minute <= 60 ? minute : 0);
    st->wSecond = static_cast<uint16_t>(second >= 1 && second <= 60 ? second : 0);
}

namespace {

constexpr int64_t k1601To1970 = 11644473600LL;
constexpr int64_t k1904To1970 = 2082844800LL;
constexpr qint64 kUnixEpochDay = 2440588;   // the Julian day of 1970-01-01

// This machine's local time of an instant; the record is left as it was when
// the system cannot convert it.
void FromUnixSeconds(_SYSTEMTIME* st, long long seconds)
{
    const time_t t = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr)
        return;
    st->wSecond = static_cast<uint16_t>(local.tm_sec);
    st->wMinute = static_cast<uint16_t>(local.tm_min);
    st->wHour = static_cast<uint16_t>(local.tm_hour);
    st->wDay = static_cast<uint16_t>(local.tm_mday);
    st->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    st->wYear = static_cast<uint16_t>(local.tm_year + 1900);
}

// Seconds since 1904: the wall clock of the zone that wrote them where
// `localClock` (classic HFS), else UTC (HFS+).
void MacTime(FoundTime* t, uint64_t seconds, bool localClock)
{
    if (seconds == 0)
        return;
    GetTime(&t->local, static_cast<unsigned long>(seconds));
    if (!localClock) {
        t->seconds = static_cast<int64_t>(seconds) - k1904To1970;
        t->instant = true;
        FromUnixSeconds(&t->local, t->seconds);
    }
    t->has = true;
}

// An exFAT stamp with its increment; with a valid UTC offset, the instant
// too, and the local fields of that instant.
void ExFatTime(FoundTime* t, unsigned long stamp, unsigned int tenMs, unsigned int utcOffset)
{
    _SYSTEMTIME& local = t->local;
    GetTime(&local, stamp & 0xFFFF, (stamp >> 16) & 0xFFFF);
    // The increment adds at most 1.99 s to an even second: never past the minute.
    if (tenMs < 200) {
        local.wSecond = static_cast<uint16_t>(local.wSecond + tenMs / 100);
        local.wMilliseconds = static_cast<uint16_t>((tenMs % 100) * 10);
    }
    if (!(utcOffset & 0x80))
        return;
    // Seven-bit two's complement quarter hours east of UTC.
    const int quarters = (utcOffset & 0x40) ? static_cast<int>(utcOffset & 0x7F) - 128
                                            : static_cast<int>(utcOffset & 0x7F);
    const QDate day(local.wYear, local.wMonth, local.wDay);
    if (!day.isValid() || local.wHour > 23 || local.wMinute > 59 || local.wSecond > 59)
        return;
    t->seconds = (day.toJulianDay() - kUnixEpochDay) * 86400 + local.wHour * 3600 + local.wMinute * 60
                 + local.wSecond - quarters * 15 * 60;
    t->instant = true;
    FromUnixSeconds(&local, t->seconds);
}

}  // namespace

void GetExFatTime(_SYSTEMTIME* st, unsigned long stamp, unsigned int tenMs, unsigned int utcOffset)
{
    FoundTime t;
    t.local = *st;
    ExFatTime(&t, stamp, tenMs, utcOffset);
    *st = t.local;
}

void GetTime(_SYSTEMTIME* st, unsigned long seconds)
{
    // Four-year cycles starting with a leap year; no century rule.
    constexpr unsigned long kCycle = 126230400;
    constexpr unsigned long kLeapYear = 31622400;
    constexpr unsigned long kYear = 31536000;
    unsigned long year = 1904 + 4 * (seconds / kCycle);
    unsigned long rest = seconds % kCycle;
    bool leap = true;
    if (rest >= kLeapYear) {
        rest -= kLeapYear;
        leap = false;
        ++year;
        year += rest / kYear;
        rest %= kYear;
    }
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned long day = rest / 86400;
    rest %= 86400;
    int month = 0;
    while (month < 11) {
        const unsigned long length = static_cast<unsigned long>(kDays[month] + (month == 1 && leap ? 1 : 0));
        if (day < length)
            break;
        day -= length;
        ++month;
    }
    st->wYear = static_cast<uint16_t>(year);
    st->wMonth = static_cast<uint16_t>(month + 1);
    st->wDay = static_cast<uint16_t>(day + 1);
    st->wHour = static_cast<uint16_t>(rest / 3600);
    st->wMinute = static_cast<uint16_t>((rest % 3600) / 60);
    st->wSecond = static_cast<uint16_t>(rest % 60);
}

namespace {

void FillFrom(_SYSTEMTIME* st, const QDateTime& when)
{
    st->wYear = static_cast<uint16_t>(when.date().year());
    st->wMonth = static_cast<uint16_t>(when.date().month());
    st->wDay = static_cast<uint16_t>(when.date().day());
    st->wHour = static_cast<uint16_t>(when.time().hour());
    st->wMinute = static_cast<uint16_t>(when.time().minute());
    st->wSecond = static_cast<uint16_t>(when.time().second());
}

// Decimal digits of `text` from `from`, `count` long; 0 when they are no number.
int Digits(const QString& text, int from, int count)
{
    bool ok = false;
    const int value = text.mid(from, count).toInt(&ok);
    return ok ? value : 0;
}

}

void GetTimeNT(_SYSTEMTIME* st, unsigned long low, unsigned long high)
{
    // The whole 64-bit count, so the time of day survives.
    const unsigned long long intervals =
        (static_cast<unsigned long long>(high & 0xFFFFFFFFu) << 32) | (low & 0xFFFFFFFFu);
    // Asked twice for every file a save dates: counted out in whole numbers
    // on the proleptic Gregorian calendar, as the calendar classes do, rather
    // than through them.
    const unsigned long long seconds = intervals / 10000000ULL;
    const unsigned long long rest = seconds % 86400;
    // Days from 1 March of year 0, in 400-year eras of 146,097 days; 1601-01-01
    // is day 584,694 of them. The year counts from March, so a leap day
    // ends it.
    const unsigned long long days = seconds / 86400 + 584694;
    const unsigned long long era = days / 146097;
    const unsigned long long dayOfEra = days % 146097;
    const unsigned long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned long long monthFromMarch = (5 * dayOfYear + 2) / 153;
    const unsigned long long month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    st->wYear = static_cast<uint16_t>(era * 400 + yearOfEra + (month <= 2 ? 1 : 0));
    st->wMonth = static_cast<uint16_t>(month);
    st->wDay = static_cast<uint16_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    st->wHour = static_cast<uint16_t>(rest / 3600);
    st->wMinute = static_cast<uint16_t>(rest % 3600 / 60);
    st->wSecond = static_cast<uint16_t>(rest % 60);
    st->wMilliseconds = static_cast<uint16_t>((intervals % 10000000ULL) / 10000ULL);
}

void GetHFSTime(_SYSTEMTIME* st, unsigned long seconds)
{
    // The disc's clock is taken as UTC and shown in the zone of that instant.
    _SYSTEMTIME disc{};
    GetTime(&disc, seconds);
    const QDateTime utc(QDate(disc.wYear, disc.wMonth, disc.wDay), QTime(disc.wHour, disc.wMinute, disc.wSecond),
                        Qt::UTC);
    if (utc.isValid())
        FillFrom(st, utc.toLocalTime());
}

void GetAPFSTime(_SYSTEMTIME* st, long long seconds)
{
    FromUnixSeconds(st, seconds);
}

void GetT2M1Time(_SYSTEMTIME* st, long long seconds)
{
    FromUnixSeconds(st, seconds);
}

void GetTimeCD(_SYSTEMTIME* st, unsigned long timeNumber, unsigned long dateNumber)
{
    // A disc's files carry HHMMSS and DDMMYYYY (a one-digit day leaves seven
    // digits): asked for every file saved, they are taken apart by number.
    // Any other shape goes through the digits as written.
    if (timeNumber < 1000000 && dateNumber >= 1000000 && dateNumber < 100000000) {
        st->wHour = static_cast<uint16_t>(timeNumber / 10000);
        st->wMinute = static_cast<uint16_t>(timeNumber / 100 % 100);
        st->wSecond = static_cast<uint16_t>(timeNumber % 100);
        st->wDay = static_cast<uint16_t>(dateNumber / 1000000);
        st->wMonth = static_cast<uint16_t>(dateNumber / 10000 % 100);
        st->wYear = static_cast<uint16_t>(dateNumber % 10000);
        return;
    }
    QString time = QString::number(timeNumber);
    QString date = QString::number(dateNumber);
    if (time.size() < 6)
        time = QString(6 - time.size(), QLatin1Char('0')) + time;
    if (date.size() <= 6)
        date = QStringLiteral("00") + date;
    else if (date.size() == 7)
        date = QLatin1Char('0') + date;
    st->wHour = static_cast<uint16_t>(Digits(time, 0, 2));
    st->wMinute = static_cast<uint16_t>(Digits(time, 2, 2));
    st->wSecond = static_cast<uint16_t>(Digits(time, time.size() - 2, 2));
    st->wDay = static_cast<uint16_t>(Digits(date, 0, 2));
    st->wMonth = static_cast<uint16_t>(Digits(date, 2, 2));
    st->wYear = static_cast<uint16_t>(Digits(date, date.size() - 4, 4));
}

QDateTime getDate(const QString& text)
{
    QString digits = text;
    QString pattern;
    if (text.size() == 15 && text.at(12) == QLatin1Char('.')) {
        digits.remove(12, 1);
        pattern = QStringLiteral("yyyyMMddHHmmss");
    } else if (text.size() == 12) {
        pattern = QStringLiteral("yyyyMMddHHmm");
    } else if (text.size() == 13 && text.at(10) == QLatin1Char('.')) {
        digits.remove(10, 1);
        pattern = QStringLiteral("yyMMddHHmmss");
    } else if (text.size() == 10) {
        pattern = QStringLiteral("yyMMddHHmm");
    }
    if (!pattern.isEmpty()) {
        QDateTime when = QDateTime::fromString(digits, pattern);
        when.setTimeSpec(Qt::LocalTime);
        // Two-digit years lie within fifty years of 2000.
        if (when.isValid() && pattern.startsWith(QLatin1String("yyMM")) && when.date().year() < 1950)
            when = when.addYears(100);
        if (when.isValid())
            return when;
    }
    if (text.compare(QLatin1String("-now"), Qt::CaseInsensitive) == 0)
        return QDateTime::currentDateTime();
    return {};
}

EntryTimes SelectEntryTimes(const tagNTDIR& e)
{
    EntryTimes times;
    if ((e.bEntryFlags & EntryFlag::SecondarySource) && !FormerFatEntry(e))
        return times;   // placed by its signature: no dates of its own
    auto nt = [](FoundTime* t, uint64_t low, uint64_t high) {
        if (low == 0 && high == 0)
            return;
        // The milliseconds, and the UTC fields where this machine's calendar
        // cannot give the local ones.
        GetTimeNT(&t->local, static_cast<unsigned long>(low), static_cast<unsigned long>(high));
        const uint64_t intervals = ((high & 0xFFFFFFFFu) << 32) | (low & 0xFFFFFFFFu);
        t->seconds = static_cast<int64_t>(intervals / 10000000ULL) - k1601To1970;
        t->instant = true;
        FromUnixSeconds(&t->local, t->seconds);
        t->has = true;
    };
    auto dos = [](FoundTime* t, uint64_t time, uint64_t date) {
        if (date == 0)
            return;
        GetTime(&t->local, static_cast<unsigned long>(time), static_cast<unsigned long>(date));
        t->has = true;
    };
    auto exfat = [](FoundTime* t, uint64_t stamp, uint64_t extra) {
        if ((stamp >> 16) == 0)
            return;
        ExFatTime(t, static_cast<unsigned long>(stamp & 0xFFFFFFFFu), static_cast<unsigned int>(extra & 0xFF),
                  static_cast<unsigned int>((extra >> 8) & 0xFF));
        t->has = true;
    };
    // Seconds since 1904: the wall clock of the zone that wrote them on
    // classic HFS, UTC on HFS+.
    const bool localClock = e.bEntryFlags & EntryFlag::LocalClock;
    auto mac = [localClock](FoundTime* t, uint64_t seconds) { MacTime(t, seconds, localClock); };
    auto unix = [](FoundTime* t, uint64_t seconds) {
        if (seconds == 0)
            return;
        GetAPFSTime(&t->local, static_cast<long long>(seconds));
        t->seconds = static_cast<int64_t>(seconds);
        t->instant = true;
        t->has = true;
    };
    // An NTFS record carries NT times, whatever engine found it.
    if (e.qwDataAreaStart == kNtfsRecordFromOtherEngine) {
        nt(&times.created, e.qwCreateTime, e.qwCreateDate);
        nt(&times.modified, e.qwModifyTime, e.qwModifyDate);
        return times;
    }
    switch (e.bFileSystem) {
    case 1:   // FAT: DOS words
        dos(&times.created, e.qwCreateTime, e.qwCreateDate);
        dos(&times.modified, e.qwModifyTime, e.qwModifyDate);
        break;
    case 3:   // exFAT: its own entries carry raw timestamps, those of a former FAT volume DOS words
        if (e.qwDataAreaStart == 0) {
            exfat(&times.created, e.qwCreateDate, e.qwCreateTime);
            exfat(&times.modified, e.qwModifyDate, e.qwModifyTime);
        } else {
            dos(&times.created, e.qwCreateTime, e.qwCreateDate);
            dos(&times.modified, e.qwModifyTime, e.qwModifyDate);
        }
        break;
    case 2:   // NTFS: FILETIME halves
        nt(&times.created, e.qwCreateTime, e.qwCreateDate);
        nt(&times.modified, e.qwModifyTime, e.qwModifyDate);
        break;
    case 5:   // HFS and HFS+: seconds since 1904
        mac(&times.created, e.qwCreateTime);
        mac(&times.modified, e.qwModifyTime);
        break;
    case 6:   // APFS: seconds since 1970
        unix(&times.created, e.qwCreateTime);
        unix(&times.modified, e.qwModifyTime);
        break;
    case 7: { // T2/M1: seconds since 1970, held in the date half for a file of the mounted volume
        const bool mounted = e.bExistingFile == 1;
        unix(&times.created, mounted ? e.qwCreateDate : e.qwCreateTime);
        unix(&times.modified, mounted ? e.qwModifyDate : e.qwModifyTime);
        break;
    }
    default:  // optical entries keep the dates the system gives
        break;
    }
    return times;
}

EntryTimes SelectOpticalEntryTimes(const tagNTDIR& e)
{
    EntryTimes times;
    // Sessions, tracks, boot images and audio tracks have no recording time.
    if (e.qwModifyDate == 0)
        return times;
    // HFS entries of a disc keep their own seconds since 1904, in UTC.
    if (e.bDiscFileSystem == 5) {
        MacTime(&times.modified, e.qwModifyDate, false);
        return times;
    }
    GetTimeCD(&times.modified.local, static_cast<unsigned long>(e.qwModifyTime),
              static_cast<unsigned long>(e.qwModifyDate));
    times.modified.has = true;
    return times;
}
