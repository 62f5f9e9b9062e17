#pragma once

#include <QHash>

#include <cstdint>

struct _SYSTEMTIME;

// Seconds since 1970 of calendar times of this machine's zone, to the second.
// Converting a local time consults the time-zone files each time, while the
// files of one save share few distinct times: each distinct time is
// converted once.
class LocalSeconds
{
public:
    // False when `local` names no valid date and time.
    bool Convert(const _SYSTEMTIME& local, int64_t* seconds);

private:
    QHash<uint64_t, int64_t> m_converted;
};
