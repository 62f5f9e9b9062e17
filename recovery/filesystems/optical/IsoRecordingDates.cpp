#include "recovery/filesystems/optical/IsoRecordingDates.h"

#include <QDateTime>

namespace {

// Distinct stamps kept at most; a disc with more starts the memory afresh.
constexpr int kMaxRemembered = 65536;

uint64_t StampKey(const unsigned char* stamp)
{
    uint64_t key = 0;
    for (int i = 0; i < 7; ++i)
        key = (key << 8) | stamp[i];
    return key;
}

} // namespace

IsoRecordingDates::Local IsoRecordingDates::Convert(const unsigned char* stamp)
{
    const uint64_t key = StampKey(stamp);
    if (key == m_lastKey)
        return m_last;
    m_lastKey = key;
    const auto known = m_converted.constFind(key);
    if (known != m_converted.constEnd())
        return m_last = *known;
    Local local;
    const QDateTime recorded(QDate(1900 + stamp[0], stamp[1], stamp[2]), QTime(stamp[3], stamp[4], stamp[5]),
                             Qt::OffsetFromUTC, int(static_cast<signed char>(stamp[6])) * 900);
    if (recorded.isValid()) {
        const QDateTime here = recorded.toLocalTime();
        const QDate date = here.date();
        const QTime time = here.time();
        local.valid = true;
        local.date = uint64_t(date.day()) * 1000000 + uint64_t(date.month()) * 10000 + uint64_t(date.year());
        local.time = uint64_t(time.hour()) * 10000 + uint64_t(time.minute()) * 100 + uint64_t(time.second());
    }
    if (m_converted.size() >= kMaxRemembered)
        m_converted.clear();
    m_converted.insert(key, local);
    return m_last = local;
}
