#pragma once

#include "recovery/results/tagNTDIR.h"
#include "recovery/core/UnitText.h"

#include <QString>

// How saving reads a found entry.
namespace SavingEntries {

// Check byte values of the three lists.
constexpr uint8_t kUnchecked = 1;
constexpr uint8_t kChecked = 2;
constexpr uint8_t kPartlyChecked = 3;

inline QString Name(const tagNTDIR& e)
{
    return e.pName ? UnitText(e.pName) : QString();
}

// The size in bytes, never negative (read by value: the record is packed).
inline long long Size(const tagNTDIR& e)
{
    const int64_t size = e.llFileSize;
    return size > 0 ? size : 0;
}

inline bool IsFolder(const tagNTDIR& e)
{
    return e.bAttributes & 0x10;
}

// A file of a former FAT or exFAT volume that a deep scan met, carrying no
// cluster size: nothing places its data (a guessed geometry, or a chain in
// pieces cut short), which its cluster base alone does not.
inline bool UnplacedFormerFatFile(const tagNTDIR& e)
{
    return e.bFileSystem == 1 && (e.bEntryFlags & EntryFlag::SecondarySource) && e.bSectorsPerCluster == 0
           && e.qwDataAreaStart != kNtfsRecordFromOtherEngine;
}

inline bool InDeletedList(const tagNTDIR& e)
{
    return e.bTypeFlags & 0x04;
}

// The check byte of list 1 (Classic), 2 (File List) or 3 (Deleted List);
// null for any other list.
inline uint8_t* CheckByte(tagNTDIR& e, int list)
{
    switch (list) {
    case 1: return &e.bTreeCheck;
    case 2: return &e.bTypeCheck;
    case 3: return &e.bListCheck;
    default: return nullptr;
    }
}

}
