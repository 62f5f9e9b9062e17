#pragma once

#include <QDateTime>
#include <QString>

struct tagDriveInfo;
struct tagNTDIR;

// What decides whether a child of the scanned root is listed.
struct RootListingContext
{
    unsigned long long rootId = 0;
    unsigned int rootCode = 0;        // the file-system code of the root row
    const tagDriveInfo* drive = nullptr;
    bool opticalSource = false;
    unsigned char edition = 16;
};

bool RootChildListed(const tagNTDIR& child, const RootListingContext& context);

// The creation and modification dates of an entry as the file list shows
// them; an invalid date when the entry has none.
struct EntryDates
{
    QDateTime created;
    QDateTime modified;
    bool noNtfsDates = false;   // an NTFS-time entry without dates: "--  "
};
EntryDates DatesOfEntry(const tagNTDIR& entry, unsigned int listingCode);

// "MMM dd, yyyy hh:mm AP", year first in the Japanese interface.
QString EntryDateText(const QDateTime& date, bool japanese);
