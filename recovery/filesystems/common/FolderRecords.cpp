/*
 * Builds, names, chains and frees the heap records that stand for found folders. A record and its
 * name are two zeroed calloc blocks, which FreeFolderRecord gives back together. FolderList owns
 * the records appended to it until Unlink hands one back to the caller or Free releases them all
 * and leaves the list empty for new use.
 */
#include "recovery/filesystems/common/FolderRecords.h"

#include "recovery/core/RecordList.h"

#include "recovery/results/FoundEntryName.h"
#include "recovery/results/tagNTDIR.h"

#include <cstdlib>
#include <cstring>

MyNTDirList* NewFolderRecordOf(const tagNTDIR& entry, uint64_t cluster, const QChar* name, uint8_t kind)
{
    const FolderDates dates{entry.qwCreateDate, entry.qwCreateTime, entry.qwModifyDate, entry.qwModifyTime};
    return NewFolderRecord(entry.qwEntryId, cluster, entry.qwParentId, dates, entry.bEntryFlags,
                           name ? QString(name, GetUnicodeFileNameLen(name)) : QString(), kind);
}

MyNTDirList* NewFolderRecord(uint64_t id, uint64_t cluster, uint64_t parentId, const FolderDates& dates,
                             uint8_t flags, const QString& name, uint8_t kind)
{
    auto* record = static_cast<MyNTDirList*>(std::calloc(1, sizeof(MyNTDirList)));
    if (!record)
        return nullptr;
    record->qwId = id;
    record->qwCluster = cluster;
    record->qwParentId = parentId;
    record->qwCreateDate = dates.createDate;
    record->qwCreateTime = dates.createTime;
    record->qwModifyDate = dates.modifyDate;
    record->qwModifyTime = dates.modifyTime;
    record->bDataFlags = flags;
    record->bKind = kind;
    // Longer names are cut to kMaxUnits. The block has one unit more, which calloc leaves zero as
    // the end mark. Where the name finds no memory the record is still returned, without a name.
    const int units = qMin(name.size(), FoundEntryName::kMaxUnits);
    if (units > 0) {
        record->pName = static_cast<char16_t*>(std::calloc(static_cast<size_t>(units) + 1, sizeof(char16_t)));
        if (record->pName) {
            std::memcpy(record->pName, name.utf16(), static_cast<size_t>(units) * sizeof(char16_t));
            // Counted in bytes: five units give 10, which FolderName halves again.
            record->dwNameBytes = static_cast<uint32_t>(units) * 2;
        }
    }
    return record;
}

void FreeFolderRecord(MyNTDirList* record)
{
    if (!record)
        return;
    std::free(record->pName);
    std::free(record);
}

QString FolderName(const MyNTDirList* record)
{
    if (!record || !record->pName)
        return QString();
    return QString(reinterpret_cast<const QChar*>(record->pName), static_cast<int>(record->dwNameBytes / 2));
}

void FolderList::Append(MyNTDirList* record)
{
    if (record)
        AppendListRecord(head, tail, record);
}

void FolderList::Unlink(MyNTDirList* record)
{
    // Trails one record behind, so the link before the removed record, or head, and tail can be
    // mended.
    MyNTDirList* previous = nullptr;
    for (MyNTDirList* r = head; r; previous = r, r = r->pNext) {
        if (r != record)
            continue;
        (previous ? previous->pNext : head) = r->pNext;
        if (tail == r)
            tail = previous;
        r->pNext = nullptr;
        return;
    }
}

void FolderList::Free()
{
    MyNTDirList* r = head;
    while (r) {
        // Read before the record that holds it is freed.
        MyNTDirList* next = r->pNext;
        FreeFolderRecord(r);
        r = next;
    }
    head = tail = nullptr;
}
