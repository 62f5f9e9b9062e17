#include "recovery/saving/LocalSeconds.h"

#include "recovery/scan/EntryTime.h"

#include <QDateTime>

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

} // namespace

bool LocalSeconds::Convert(const _SYSTEMTIME& local, int64_t* seconds)
{
    const uint64_t key = TimeKey(local);
    auto known = m_converted.constFind(key);
    if (known == m_converted.constEnd()) {
        const QDateTime when(QDate(local.wYear, local.wMonth, local.wDay),
                             QTime(local.wHour, local.wMinute, local.wSecond), Qt::LocalTime);
        if (m_converted.size() >= kMaxRememberedTimes)
            m_converted.clear();
        known = m_converted.insert(key, when.isValid() ? int64_t(when.toSecsSinceEpoch()) : kNoSuchTime);
    }
    if (*known == kNoSuchTime)
        return false;
    *seconds = *known;
    return true;
}
