#include "recovery/results/EntryDate.h"

#include "recovery/results/tagNTDIR.h"
#include "recovery/scan/EntryTime.h"

#include <QLocale>

namespace EntryDate {
namespace {

// A converted record, read as the calendar fields it holds (no zone applied).
QDateTime FromRecord(const _SYSTEMTIME& st)
{
    const QDate date(st.wYear, st.wMonth, st.wDay);
    const QTime time(st.wHour, st.wMinute, st.wSecond);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// A date of an entry in local time: the instant where the file system keeps
// one, else the wall-clock time as stored.
QDateTime Shown(const FoundTime& t)
{
    if (!t.has)
        return {};
    return t.instant ? QDateTime::fromSecsSinceEpoch(t.seconds, Qt::LocalTime) : FromRecord(t.local);
}

QDateTime Hfs(uint64_t seconds)
{
    _SYSTEMTIME st{};
    GetTime(&st, static_cast<unsigned long>(seconds & 0xFFFFFFFFu));
    return FromRecord(st);
}

// Optical discs: the time hhmmss and the date ddmmyyyy held as decimal numbers.
QDateTime Cd(uint64_t time, uint64_t date)
{
    const QDate day(static_cast<int>(date % 10000), static_cast<int>((date / 10000) % 100),
                    static_cast<int>((date / 1000000) % 100));
    const QTime clock(static_cast<int>((time / 10000) % 100), static_cast<int>((time / 100) % 100),
                      static_cast<int>(time % 100));
    if (!day.isValid() || !clock.isValid())
        return {};
    return QDateTime(day, clock);
}

}  // namespace

QDateTime FromFileTime(unsigned long long low, unsigned long long high)
{
    const unsigned long long intervals = ((high & 0xFFFFFFFFull) << 32) | (low & 0xFFFFFFFFull);
    constexpr long long kUnixEpochSeconds = 11644473600LL;   // 1601-01-01 to 1970-01-01
    const long long seconds = static_cast<long long>(intervals / 10000000ULL) - kUnixEpochSeconds;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime();
}

Dates Of(const tagNTDIR& e, bool opticalSource)
{
    Dates dates;
    if ((e.bEntryFlags & EntryFlag::SecondarySource) && !FormerFatEntry(e)) {
        // Carved and placed entries keep one NT time, if any.
        if (e.qwCreateTime == 0 && e.qwCreateDate == 0) {
            dates.dashes = true;
            return dates;
        }
        dates.created = dates.modified = FromFileTime(e.qwCreateTime, e.qwCreateDate);
        dates.hasCreated = dates.hasModified = true;
        return dates;
    }
    if (opticalSource) {
        dates.created = e.bDiscFileSystem == 5 ? Hfs(e.qwModifyTime) : Cd(e.qwModifyTime, e.qwModifyDate);
        dates.modified = dates.created;
        dates.hasCreated = dates.hasModified = dates.created.isValid();
        return dates;
    }
    // The dates the saver gives the files, in local time.
    const EntryTimes times = SelectEntryTimes(e);
    dates.created = Shown(times.created);
    dates.modified = Shown(times.modified);
    dates.hasCreated = times.created.has;
    dates.hasModified = times.modified.has;
    return dates;
}

QString Text(const QDateTime& date, bool japanese)
{
    return QLocale::c().toString(date, japanese ? QStringLiteral("yyyy MMM dd AP hh:mm")
                                                 : QStringLiteral("MMM dd, yyyy hh:mm AP"));
}

QStringList SampleTexts(bool japanese)
{
    QStringList texts;
    for (int month = 1; month <= 12; ++month) {
        for (int hour : {10, 22})
            texts << Text(QDateTime(QDate(2026, month, 28), QTime(hour, 58)), japanese);
    }
    return texts;
}

}  // namespace EntryDate
