#include "recovery/scan/EntryTime.h"

#include <QDate>

#include <cstring>

void GetTime(_SYSTEMTIME* st, unsigned long time, unsigned long date)
{
    const unsigned long month = (date >> 5) & 0xF;
    const unsigned long year = (date >> 9) + 1980;
    const unsigned long hour = time >> 11;
    const unsigned long minute = (time >> 5) & 0x3F;
    const unsigned long second = 2 * (time & 0x1F);
    st->wDay = static_cast<uint16_t>(date & 0x1F);
    st->wMonth = static_cast<uint16_t>(month >= 1 && month <= 12 ? month : 12);
    st->wYear = static_cast<uint16_t>(year <= 9999 ? year : 0);
    st->wHour = static_cast<uint16_t>(hour >= 1 && hour <= 23 ? hour : 0);
    st->wMinute = static_cast<uint16_t>(minute >= 1 && minute <= 60 ? minute : 0);
    st->wSecond = static_cast<uint16_t>(second >= 1 && second <= 60 ? second : 0);
}

void GetTime(_SYSTEMTIME* st, unsigned long seconds)
{
    // Four-year cycles starting with a leap year; no century rule.
    constexpr unsigned long kCycle = 126230400;
    constexpr unsigned long kLeapYear = 31622400;
    constexpr unsigned long kYear = 31536000;
    unsigned long year = 1904 + 4 * (seconds / kCycle);
    unsigned long rest = seconds % kCycle;
    bool leap = true;
    if (rest >= kLeapYear) {
        rest -= kLeapYear;
        leap = false;
        ++year;
        year += rest / kYear;
        rest %= kYear;
    }
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned long day = rest / 86400;
    rest %= 86400;
    int month = 0;
    while (month < 11) {
        const unsigned long length = static_cast<unsigned long>(kDays[month] + (month == 1 && leap ? 1 : 0));
        if (day < length)
            break;
        day -= length;
        ++month;
    }
    st->wYear = static_cast<uint16_t>(year);
    st->wMonth = static_cast<uint16_t>(month + 1);
    st->wDay = static_cast<uint16_t>(day + 1);
    st->wHour = static_cast<uint16_t>(rest / 3600);
    st->wMinute = static_cast<uint16_t>((rest % 3600) / 60);
    st->wSecond = static_cast<uint16_t>(rest % 60);
}

void GetTimeNT(_SYSTEMTIME* st, unsigned long, unsigned long high)
{
    // Only the high half counts: 2^32 intervals of 100 ns.
    const unsigned long long intervals = static_cast<unsigned long long>(high & 0xFFFFFFFFu) << 32;
    const long long days = static_cast<long long>(intervals / 10000000ULL / 86400ULL);
    const QDate date = QDate(1601, 1, 1).addDays(days);
    st->wYear = static_cast<uint16_t>(date.year());
    st->wMonth = static_cast<uint16_t>(date.month());
    st->wDay = static_cast<uint16_t>(date.day());
    st->wHour = 0;
    st->wMinute = 0;
    st->wSecond = 0;
}
