/*
 * Builds, joins, counts and frees singly linked extent lists, keeping head and tail in step.
 */
#include "recovery/filesystems/hfs/ExtentInfo.h"

#include "recovery/core/RecordList.h"

bool ExtentList::Append(uint64_t start, uint32_t count)
{
    auto* record = NewListRecord<ExtentInfo>();
    if (!record)
        return false;
    record->qwStart = start;
    record->dwCount = count;
    AppendListRecord(head, tail, record);
    return true;
}

void ExtentList::Splice(ExtentList& other)
{
    // Going on with an empty list would set the tail to null and lose the end of this one.
    if (!other.head)
        return;
    if (tail)
        tail->pNext = other.head;
    else
        head = other.head;
    tail = other.tail;
    // The records have one owner again, so freeing both lists does not free them twice.
    other.head = other.tail = nullptr;
}

unsigned long ExtentList::Count() const
{
    unsigned long n = 0;
    for (const ExtentInfo* e = head; e; e = e->pNext)
        ++n;
    return n;
}

void ExtentList::Free()
{
    FreeList(head, tail);
}
