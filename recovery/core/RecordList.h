#pragma once

#include <cstdlib>

// The program's own records are plain zero-filled blocks chained by a pNext
// member, with head and tail pointers kept by their owner.

// A zero-filled record, or null when memory is short.
template <typename Record>
Record* NewListRecord()
{
    return static_cast<Record*>(calloc(1, sizeof(Record)));
}

// Appends at the tail of a list given by its head and tail.
template <typename Record>
void AppendListRecord(Record*& head, Record*& tail, Record* record)
{
    record->pNext = nullptr;
    if (tail)
        tail->pNext = record;
    else
        head = record;
    tail = record;
}

// Frees a whole list and clears its head and tail.
template <typename Record>
void FreeList(Record*& head, Record*& tail)
{
    Record* record = head;
    while (record) {
        Record* next = record->pNext;
        free(record);
        record = next;
    }
    head = nullptr;
    tail = nullptr;
}
