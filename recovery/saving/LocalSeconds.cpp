#include "recovery/saving/LocalSeconds.h"

#include "recovery/scan/EntryTime.h"

#include <QDateTime>

#include <ctime>
#include <limits>

namespace {

// Distinct times kept at most; a save with more starts the memory afresh.
constexpr int kMaxRememberedTimes = 65536;
// Kept for a time that names no valid date.
constexpr int64_t kNoSuchTime = std::numeric_limits<int64_t>::min();

uint64_t TimeKey(const _SYSTEMTIME& t)
{
    return (uint64_t(t.wYear) << 40) | (uint64_t(t.wMonth & 0xFF) << 32) | (uint64_t(t.wDay & 0xFF) << 24)
           | (uint64_t(t.wHour & 0xFF) << 16) | (uint64_t(t.wMinute & 0xFF) << 8) | uint64_t(t.wSecond & 0xFF);
}

// The years whose times the zone's rules give directly; others go the way
// of the calendar's own conversion.
constexpr int kFirstDirectYear = 1971;
constexpr int kLastDirectYear = 2037;
constexpr qint64 kUnixEpochDay = 2440588;   // the Julian day of 1970-01-01
// Wider than any change of a zone's offset: with the same offset this far
// before and after it, a time is neither skipped nor repeated.
constexpr time_t kSettledSpan = 2 * 86400;

long OffsetAt(time_t when, bool* ok)
{
    tm parts{};
    *ok = localtime_r(&when, &parts) != nullptr;
    return *ok ? parts.tm_gmtoff : 0;
}

} // namespace

int64_t LocalSeconds::Seconds(const _SYSTEMTIME& local)
{
    const QDate date(local.wYear, local.wMonth, local.wDay);
    const QTime time(local.wHour, local.wMinute, local.wSecond);
    if (date.isValid() && time.isValid() && local.wYear >= kFirstDirectYear && local.wYear <= kLastDirectYear) {
        // The time read as UTC, moved back by the zone's offset: once the
        // offset at the result is the one used, the result shows the time
        // asked for; localtime_r uses the rules loaded, where mktime looks
        // at the zone's setting again.
        const time_t asUtc = static_cast<time_t>((date.toJulianDay() - kUnixEpochDay) * 86400
                                                 + time.msecsSinceStartOfDay() / 1000);
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool ok = false;
            const time_t guess = asUtc - m_offset;
            const long offset = OffsetAt(guess, &ok);
            if (!ok)
                break;
            if (offset != m_offset) {
                m_offset = offset;
                continue;
            }
            bool before = false, after = false;
            if (OffsetAt(guess - kSettledSpan, &before) == offset && OffsetAt(guess + kSettledSpan, &after) == offset
                && before && after)
                return guess;
            break;
        }
    }
    // Near a change of offset, where a time may be skipped or repeated.
    const QDateTime when(date, time, Qt::LocalTime);
    return when.isValid() ? int64_t(when.toSecsSinceEpoch()) : kNoSuchTime;
}

bool LocalSeconds::Convert(const _SYSTEMTIME& local, int64_t* seconds)
{
    const uint64_t key = TimeKey(local);
    auto known = m_converted.constFind(key);
    if (known == m_converted.constEnd()) {
        if (m_converted.size() >= kMaxRememberedTimes)
            m_converted.clear();
        known = m_converted.insert(key, Seconds(local));
    }
    if (*known == kNoSuchTime)
        return false;
    *seconds = *known;
    return true;
}
