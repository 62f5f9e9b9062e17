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

// The calendar time read as if it were UTC; false for a time of no valid date
// or outside the years the zone's rules give directly.
bool AsUtc(const _SYSTEMTIME& local, time_t* asUtc)
{
    if (local.wYear < kFirstDirectYear || local.wYear > kLastDirectYear || local.wHour > 23 || local.wMinute > 59
        || local.wSecond > 59)
        return false;
    const QDate date(local.wYear, local.wMonth, local.wDay);
    if (!date.isValid())
        return false;
    *asUtc = static_cast<time_t>((date.toJulianDay() - kUnixEpochDay) * 86400 + local.wHour * 3600
                                 + local.wMinute * 60 + local.wSecond);
    return true;
}

} // namespace

int64_t LocalSeconds::Seconds(const _SYSTEMTIME& local)
{
    time_t asUtc = 0;
    if (AsUtc(local, &asUtc)) {
        // The time read as UTC, moved back by the zone's offset: once the
        // offset at the result is the one used, the result shows the time
        // asked for; localtime_r uses the rules loaded, where mktime looks
        // at the zone's setting again.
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
                && before && after) {
                // A change of offset lies more than a day away from any
                // time within a day of this one, which is then neither
                // skipped nor repeated.
                m_settledFrom = static_cast<int64_t>(guess) - kSettledSpan / 2;
                m_settledTo = static_cast<int64_t>(guess) + kSettledSpan / 2;
                m_settledOffset = offset;
                return guess;
            }
            break;
        }
    }
    // Near a change of offset, where a time may be skipped or repeated.
    const QDateTime when(QDate(local.wYear, local.wMonth, local.wDay),
                         QTime(local.wHour, local.wMinute, local.wSecond), Qt::LocalTime);
    return when.isValid() ? int64_t(when.toSecsSinceEpoch()) : kNoSuchTime;
}

bool LocalSeconds::Convert(const _SYSTEMTIME& local, int64_t* seconds)
{
    time_t asUtc = 0;
    if (AsUtc(local, &asUtc)) {
        const int64_t near = static_cast<int64_t>(asUtc) - m_settledOffset;
        if (near >= m_settledFrom && near <= m_settledTo) {
            *seconds = near;
            return true;
        }
    }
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
