#pragma once

#include <QHash>

#include <cstdint>

struct _SYSTEMTIME;

// Seconds since 1970 of calendar times of this machine's zone, to the second.
// Converting a local time the usual way (mktime) looks at the zone's setting
// and files again each time, while the files of a save are many: each
// distinct time is converted once, and a time far from any change of the
// zone's offset is converted with the offset of the time before, checked
// through the zone's rules already loaded. The times of one save mostly lie
// close together: one within a day of a time found far from any change of
// offset takes that time's offset without a look-up at all.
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
    // Results within these bounds (Unix seconds) have the offset settled.
    int64_t m_settledFrom = 1;
    int64_t m_settledTo = 0;
    long m_settledOffset = 0;
};
