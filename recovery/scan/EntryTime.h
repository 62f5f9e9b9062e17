#pragma once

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
// Seconds since 1 January 1904, no zone applied.
void GetTime(_SYSTEMTIME* st, unsigned long seconds);
// The date of an NTFS time (100-ns intervals since 1601); only `high` is used.
void GetTimeNT(_SYSTEMTIME* st, unsigned long low, unsigned long high);
