/*
 * Copies a found entry into a value that holds no pointer back to it, so a preview can go on after
 * the entry is freed. The name is cut at a given length on the way.
 */
#include "recovery/preview/PreviewEntry.h"

#include "recovery/results/tagNTDIR.h"
#include "recovery/core/UnitText.h"

QString FoundEntryNameUpTo(const char16_t* name, int longest)
{
    if (!name)
        return QString();
    int length = 0;
    // The limit is tested before the unit is read, so an unterminated name is never read past
    // `longest` units.
    while (length < longest && name[length] != 0)
        ++length;
    return UnitText(name, length);
}

PreviewEntry PreviewEntry::From(const tagNTDIR& entry, int longestName)
{
    PreviewEntry copy;
    copy.fileSize = entry.llFileSize;
    copy.startCluster = entry.qwStartLocation;
    copy.entryId = entry.qwEntryId;
    copy.parentId = entry.qwParentId;
    copy.entryFlags = entry.bEntryFlags;
    copy.foreignDataStart = entry.qwDataAreaStart;
    copy.foreignClusterSectors = entry.bSectorsPerCluster;
    copy.attributes = entry.bAttributes;
    copy.fsCode = entry.bFileSystem;
    copy.existingFile = entry.bExistingFile;
    copy.sectorOffset = entry.wSectorInCluster;
    copy.recordSlot = entry.bRecordSlot;
    copy.dataOffset = entry.dwReserved60;
    copy.mediaFlags = entry.bTypeFlags;
    copy.mediaKind = entry.bCameraModel;
    copy.name = FoundEntryNameUpTo(entry.pName, longestName);
    // The structure itself is copied, not the pointer. Entries without one leave the optional
    // empty.
    if (entry.pHfsExtra)
        copy.hfsForkInfo = *entry.pHfsExtra;
    return copy;
}
