#pragma once

#include <QDate>
#include <QHash>
#include <QTime>

#include <cstdint>

// The recording dates of ISO 9660 directory records and UDF file entries in
// this machine's local time, as the found-entry numbers ddmmyyyy and hhmmss.
// Converting to local time consults the time-zone files each time, while the
// records of a disc share few distinct stamps: each distinct stamp is
// converted once.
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
    // The first nine bytes of a UDF timestamp: type and zone (the type in
    // the top four bits: 0 UTC, 1 a local time whose offset from UTC in
    // minutes the low twelve bits give, -2047 for none), year, month, day,
    // hour, minute and second. A time of no known offset is kept as recorded.
    Local ConvertUdf(const unsigned char* stamp);

private:
    // The local time of a recorded one, with its offset from UTC when
    // `zoned`, remembered under `key`.
    Local Recorded(uint64_t key, const QDate& day, const QTime& clock, bool zoned, int offsetSeconds);

    QHash<uint64_t, Local> m_converted;
    // The stamp converted last: the files of a folder mostly share it.
    uint64_t m_lastKey = ~uint64_t(0);   // no stamp's key: its first byte is always zero
    Local m_last;
};
