/*
 * Turns recorded disc dates into local date and time numbers and remembers the results. Both
 * converters pack the stamp into a 64-bit key and pass it with the decoded fields to Recorded.
 * That tries the last result first, then the hash, and converts only when both miss. Invalid dates
 * are remembered too, with `valid` false.
 */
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
    // Fields are not checked here: a month of 0 makes the QDateTime invalid in Recorded. The last
    // byte is signed, so 0xFC is -4 quarter hours, or -3600 seconds.
    return Recorded(StampKey(stamp), QDate(1900 + stamp[0], stamp[1], stamp[2]), QTime(stamp[3], stamp[4], stamp[5]),
                    true, int(static_cast<signed char>(stamp[6])) * 900);
}

IsoRecordingDates::Local IsoRecordingDates::ConvertUdf(const unsigned char* stamp)
{
    const unsigned typeAndZone = unsigned(stamp[0]) | unsigned(stamp[1]) << 8;
    const unsigned type = typeAndZone >> 12;
    // Sign-extends the twelve-bit zone: 0xFC4 is 4036 - 4096 = -60 minutes.
    const int zone = (typeAndZone & 0x800) ? int(typeAndZone & 0xFFF) - 0x1000 : int(typeAndZone & 0xFFF);
    const unsigned year = unsigned(stamp[2]) | unsigned(stamp[3]) << 8;
    const unsigned month = stamp[4], day = stamp[5], hour = stamp[6], minute = stamp[7], second = stamp[8];
    // Rejected stamps never reach the memory. A 31 February passes here and fails at isValid in
    // Recorded.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return Local();
    const bool zoned = type == 0 || (type == 1 && zone != -2047);
    const int offset = type == 0 ? 0 : zone * 60;
    // Every field in its own bits, beside those of the ISO stamps' keys
    // (whose first byte is zero).
    const uint64_t key = uint64_t(1) << 63 | uint64_t(zoned) << 62 | uint64_t(offset / 60 + 2048) << 48
                         | uint64_t(year) << 32 | uint64_t(month) << 24 | uint64_t(day) << 16 | uint64_t(hour) << 12
                         | uint64_t(minute) << 6 | second;
    return Recorded(key, QDate(int(year), int(month), int(day)), QTime(int(hour), int(minute), int(second)), zoned,
                    offset);
}

IsoRecordingDates::Local IsoRecordingDates::Recorded(uint64_t key, const QDate& day, const QTime& clock, bool zoned,
                                                     int offsetSeconds)
{
    if (key == m_lastKey)
        return m_last;
    m_lastKey = key;
    const auto known = m_converted.constFind(key);
    if (known != m_converted.constEnd())
        return m_last = *known;
    Local local;
    const QDateTime recorded(day, clock, Qt::OffsetFromUTC, offsetSeconds);
    if (recorded.isValid()) {
        const QDateTime here = zoned ? recorded.toLocalTime() : recorded;
        const QDate date = here.date();
        const QTime time = here.time();
        local.valid = true;
        // 5 March 2021 becomes 5032021, without a leading zero; 14:07:09 becomes 140709.
        local.date = uint64_t(date.day()) * 1000000 + uint64_t(date.month()) * 10000 + uint64_t(date.year());
        local.time = uint64_t(time.hour()) * 10000 + uint64_t(time.minute()) * 100 + uint64_t(time.second());
    }
    // m_last is a copy, so it outlives the clearing.
    if (m_converted.size() >= kMaxRemembered)
        m_converted.clear();
    m_converted.insert(key, local);
    return m_last = local;
}
