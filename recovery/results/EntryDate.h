#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct tagNTDIR;

// The creation and modification dates the result views and the file list show
// for a found entry, in local time: the dates its saved file gets. The decoder
// is chosen by the entry's own file-system code and time marker, not by the
// scanned drive's: a deep scan places entries of other file systems in one
// result.
namespace EntryDate {

struct Dates
{
    QDateTime created;    // invalid: no date, or one that names no valid day
    QDateTime modified;
    // The entry carries the date (it may still name no valid day).
    bool hasCreated = false;
    bool hasModified = false;
    bool dashes = false;  // a signature-found entry without dates: both cells "--  "
};

// `opticalSource`: the result of an optical disc, whose entries hold the
// recording time in their modification pair.
Dates Of(const tagNTDIR& entry, bool opticalSource);

// "MMM dd, yyyy hh:mm AP", or "yyyy MMM dd AP hh:mm" in the Japanese interface.
QString Text(const QDateTime& date, bool japanese);

// The text of a late day of every month, morning and afternoon: what a date
// column must have room for.
QStringList SampleTexts(bool japanese);

// A Windows file time (100 ns since 1601, UTC) as a date-time of its own
// calendar fields, time of day included.
QDateTime FromFileTime(unsigned long long low, unsigned long long high);

}  // namespace EntryDate
