#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// A calendar date and time of a found entry.
struct _SYSTEMTIME
{
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// DOS time and date words, as stored.
void GetTime(_SYSTEMTIME* st, unsigned long time, unsigned long date);
// An exFAT timestamp: the DOS date in the high and the DOS time in the low
// 16 bits, with its 10 ms increment (0 to 199) and its UTC offset byte (bit
// 7 set: the low 7 bits are the signed offset in quarter hours). A stamp
// with a valid offset is given as this machine's local time of that
// instant; without one, as stored (local time by convention).
void GetExFatTime(_SYSTEMTIME* st, unsigned long stamp, unsigned int tenMs, unsigned int utcOffset);
// Seconds since 1 January 1904, no zone applied.
void GetTime(_SYSTEMTIME* st, unsigned long seconds);
// An NTFS time (100-ns intervals since 1601, UTC), both halves, with its
// time of day, in UTC.
void GetTimeNT(_SYSTEMTIME* st, unsigned long low, unsigned long high);
// Seconds since 1904 of an HFS volume on an optical disc, shifted to local time.
void GetHFSTime(_SYSTEMTIME* st, unsigned long seconds);
// Seconds since 1970 (UTC), in local time; the record is left as it was
// when the system cannot convert the value.
void GetAPFSTime(_SYSTEMTIME* st, long long seconds);
void GetT2M1Time(_SYSTEMTIME* st, long long seconds);
// ISO 9660 numbers as the optical engine keeps them: hhmmss and ddmmyyyy.
void GetTimeCD(_SYSTEMTIME* st, unsigned long timeNumber, unsigned long dateNumber);
// A local date text ("yyyyMMddHHmm[.ss]", "yyMMddHHmm[.ss]" or "-now");
// invalid when the text is none of these.
QDateTime getDate(const QString& text);

struct tagNTDIR;

// One date of a found entry.
struct FoundTime
{
    bool has = false;
    // This machine's local time of the date.
    _SYSTEMTIME local{};
    // Set where the file system keeps the instant itself (NTFS, HFS+, APFS,
    // exFAT stamps with their UTC offset): `seconds` holds it, since 1970
    // UTC. The local fields alone cannot tell apart the two passes of the
    // hour repeated when the clocks go back. Unset where the file system
    // keeps the wall-clock time of the zone that wrote it (FAT, exFAT
    // without an offset, classic HFS, optical discs as their engine keeps
    // them): the local fields are then those stored.
    bool instant = false;
    int64_t seconds = 0;
};

// The dates of a found entry, picked by the entry's own file-system code and
// time marker. A date the entry does not carry stays unset. exFAT entries
// keep their raw timestamps in the date fields and, in the time fields, the
// 10 ms increment (low byte) and the UTC offset byte (next byte).
struct EntryTimes
{
    FoundTime created;
    FoundTime modified;
};
EntryTimes SelectEntryTimes(const tagNTDIR& entry);
// The modification time of an entry of an optical disc's ISO 9660, Joliet,
// Rock Ridge or UDF view: the recording time the engine keeps as hhmmss
// and ddmmyyyy of this machine's zone.
EntryTimes SelectOpticalEntryTimes(const tagNTDIR& entry);
