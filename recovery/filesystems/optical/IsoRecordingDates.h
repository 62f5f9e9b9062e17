#pragma once

#include <QHash>

#include <cstdint>

// The recording dates of ISO 9660 directory records in this machine's local
// time, as the found-entry numbers ddmmyyyy and hhmmss. Converting to local
// time consults the time-zone files each time, while the records of a disc
// share few distinct stamps: each distinct stamp is converted once.
class IsoRecordingDates
{
public:
    struct Local
    {
        bool valid = false;
        uint64_t date = 0; // ddmmyyyy
        uint64_t time = 0; // hhmmss
    };

    // The seven date bytes of a directory record: years since 1900, month,
    // day, hour, minute, second and the signed offset from UTC in quarter hours.
    Local Convert(const unsigned char* stamp);

private:
    QHash<uint64_t, Local> m_converted;
    // The stamp converted last: the files of a folder mostly share it.
    uint64_t m_lastKey = ~uint64_t(0);   // no stamp's key: its first byte is always zero
    Local m_last;
};
