#pragma once

#include <QHash>

#include <cstdint>

struct _SYSTEMTIME;

// Seconds since 1970 of calendar times of this machine's zone, to the second.
// Converting a local time the usual way (mktime) looks at the zone's setting
// and files again each time, while the files of a save are many: each
// distinct time is converted once, and a time far from any change of the
// zone's offset is converted with the offset of the time before, checked
// through the zone's rules already loaded.
class LocalSeconds
{
public:
    // False when `local` names no valid date and time.
    bool Convert(const _SYSTEMTIME& local, int64_t* seconds);

private:
    // The seconds of `local`, or the mark of a time that names none.
    int64_t Seconds(const _SYSTEMTIME& local);

    QHash<uint64_t, int64_t> m_converted;
    long m_offset = 0;   // seconds east of UTC of the time converted last
};
