#pragma once

// The extent lists the APFS and T2 engines keep beside their found entries:
// one record per found file with its extents and compression attribute, for
// the savers and the preview.
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/apfs/ApfsAttributes.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"

#include <QHash>

#include <cstdlib>
#include <cstring>

inline void FreeExtentChain(_APFSFileExtent* extent)
{
    _APFSFileExtent* tail = nullptr;
    FreeList(extent, tail);
}

// Keeps the extents, the compression attribute and the link target of
// `record` under the found entry's id; nothing when the record has none,
// unless `always` (a file with attributes to keep has a record of its own).
template <class Extents>
Extents* KeepExtentsOfFile(_APFSTempList& record, uint32_t fileId, Extents*& head, Extents*& tail,
                           QHash<unsigned int, Extents*>& byId, bool always = false)
{
    if (!always && !record.pExtents && !record.pDecmpfs && !record.pLinkTarget)
        return nullptr;
    auto* file = NewListRecord<Extents>();
    if (!file)
        return nullptr;
    file->dwFileId = fileId;
    if (record.pExtents && !record.pExtents->pNext && !record.bExtentsHandedOver) {
        // One extent is in order as it is: the found file takes the record's
        // own instead of a copy, and the record leaves it to the file to free.
        // Most files have one, and all of them are held at once.
        file->pExtents = record.pExtents;
        record.bExtentsHandedOver = 1;
    } else {
        file->pExtents = SortedExtentCopy(record.pExtents);
    }
    if (record.pDecmpfs) {
        file->pDecmpfs = static_cast<unsigned char*>(malloc(record.wDecmpfsLength));
        if (file->pDecmpfs) {
            memcpy(file->pDecmpfs, record.pDecmpfs, record.wDecmpfsLength);
            file->dwDecmpfsLength = record.wDecmpfsLength;
        }
    }
    if (record.pLinkTarget) {
        file->pLinkTarget = static_cast<char*>(malloc(record.wLinkTargetLength));
        if (file->pLinkTarget) {
            memcpy(file->pLinkTarget, record.pLinkTarget, record.wLinkTargetLength);
            file->dwLinkTargetLength = record.wLinkTargetLength;
        }
    }
    AppendListRecord(head, tail, file);
    byId.insert(file->dwFileId, file);
    return file;
}

// Frees a whole extent list and empties its index.
template <class Extents>
void FreeExtentsOfFiles(Extents*& head, Extents*& tail, QHash<unsigned int, Extents*>& byId)
{
    for (Extents* file = head; file;) {
        auto* next = static_cast<Extents*>(file->pNext);
        FreeExtentChain(file->pExtents);
        free(file->pDecmpfs);
        free(file->pLinkTarget);
        delete file->pAttributes;
        free(file);
        file = next;
    }
    head = tail = nullptr;
    byId.clear();
}
