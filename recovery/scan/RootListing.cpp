/*
 * Decides which children of the scanned root are listed, and turns an entry's stored date words
 * into dates and display text. A drive record or an entry's own marker can outrank the file-system
 * code. Dates pass through _SYSTEMTIME to QDateTime, where fields that form no real date come out
 * invalid.
 */
#include "recovery/scan/RootListing.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/scan/EntryTime.h"

#include <QLocale>

#include <cstdio>

bool RootChildListed(const tagNTDIR& child, const RootListingContext& c)
{
    if (c.opticalSource)
        return true;
    const tagDriveInfo* drive = c.drive;
    if (drive) {
        const uint32_t kind = drive->dwDiskType;
        if (c.edition == 32 && drive->dwParentId == 0 && (kind == 1 || kind == 5 || kind == 8 || kind == 9))
            return true;
        const unsigned int code = drive->bFileSystem;
        if (c.rootId == 1 && (code == 2 || code == 3))
            return true;
        if (c.rootId == 5 && code == 4)
            return true;
        if (c.rootId == 2 && (code == 0 || code == 1 || code == 6 || code == 7))
            return true;
    }
    // Children of other codes pass only through the cases above: rootId 5 with drive code 4 lists
    // them all, with code 2 just those matching rootCode.
    return child.bFileSystem == c.rootCode;
}

namespace {

// The date of a converted record, the way the file list reads it back.
QDateTime ToDateTime(const _SYSTEMTIME& st)
{
    // 5 March 2021, 14:07:09 becomes "03052021 140709"; a year below 1000 is not padded and fails
    // to parse.
    char text[64];
    std::snprintf(text, sizeof text, "%.2d%.2d%d %.2d%.2d%.2d", st.wMonth, st.wDay, st.wYear, st.wHour, st.wMinute,
                  st.wSecond);
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("MMddyyyy' 'hhmmss"));
}

QDateTime FatDate(const tagNTDIR& e, uint64_t first, uint64_t second)
{
    // Code 5 converts `first` alone, yet a nonzero `second` still keeps the date from counting as
    // absent.
    if (first == 0 && second == 0)
        return {};
    _SYSTEMTIME st{};
    if (e.qwDataAreaStart == kNtfsRecordFromOtherEngine)
        GetTimeNT(&st, static_cast<unsigned long>(first), static_cast<unsigned long>(second));
    else if (e.bFileSystem == 5)
        GetTime(&st, static_cast<unsigned long>(first));
    else
        GetTime(&st, static_cast<unsigned long>(first), static_cast<unsigned long>(second));
    return ToDateTime(st);
}

}

EntryDates DatesOfEntry(const tagNTDIR& e, unsigned int listingCode)
{
    EntryDates dates;
    // One stored time, low half then high, serves as both dates, whatever listingCode is.
    if (e.bEntryFlags & EntryFlag::SecondarySource) {
        if (e.qwCreateTime == 0 && e.qwCreateDate == 0) {
            dates.noNtfsDates = true;
            return dates;
        }
        _SYSTEMTIME st{};
        GetTimeNT(&st, static_cast<unsigned long>(e.qwCreateTime), static_cast<unsigned long>(e.qwCreateDate));
        dates.created = dates.modified = ToDateTime(st);
        return dates;
    }
    // Only the FAT listing is wired; the other engines' dates come with them.
    if (listingCode == 2) {
        dates.created = FatDate(e, e.qwCreateTime, e.qwCreateDate);
        dates.modified = FatDate(e, e.qwModifyTime, e.qwModifyDate);
    }
    return dates;
}

QString EntryDateText(const QDateTime& date, bool japanese)
{
    // The C locale keeps month names English on every system, as in "Mar 05, 2021 02:07 PM".
    return QLocale::c().toString(date, japanese ? QStringLiteral("yyyy MMM dd AP hh:mm")
                                                 : QStringLiteral("MMM dd, yyyy hh:mm AP"));
}
