#pragma once

#include <QString>

#include <cstdint>

// In-memory records with which the FAT, exFAT and HFS+ engines collect the
// folders they meet before the result tree is built. They are never stored,
// so only their fields matter, not their layout.

// One found folder. The name is a heap block of UTF-16 units owned by the
// record (one unit more than the name, so it ends in a zero unit).
struct MyNTDirList
{
    MyNTDirList* pNext;
    uint64_t qwId;
    uint64_t qwCluster;          // first cluster; MFT record number for NTFS folders
    uint64_t qwParentId;
    uint64_t qwParentCluster;    // FAT: the parent's first cluster, where only the folder's ".." names it (qwParentId 0)
    uint64_t qwCreateDate;       // date and time words raw, as in tagNTDIR
    uint64_t qwCreateTime;
    uint64_t qwModifyDate;
    uint64_t qwModifyTime;
    uint8_t bDataFlags;          // 0x01 deleted
    uint8_t bMarked;             // on the path to a file of a by-type search
    uint32_t dwNameBytes;        // without the zero unit
    char16_t* pName;
    uint8_t bKind;               // file-system code: 1 FAT, 2 NTFS record, 3 exFAT, 5 HFS+
};

// A folder placed in the result tree.
struct DirListInfo
{
    uint32_t dwId;
    uint8_t bCode;
    DirListInfo* pNext;
};

// The parent of one found entry.
struct ParentIdRecord
{
    uint64_t qwParentId;
    uint8_t bCode;
    ParentIdRecord* pNext;
};

struct tagNTDIR;

// The four date and time words of a folder, in the record's order.
struct FolderDates
{
    uint64_t createDate = 0;
    uint64_t createTime = 0;
    uint64_t modifyDate = 0;
    uint64_t modifyTime = 0;
};

// A zeroed folder record with its own copy of `name` (at most 255 units);
// null when memory runs out.
MyNTDirList* NewFolderRecord(uint64_t id, uint64_t cluster, uint64_t parentId, const FolderDates& dates,
                             uint8_t flags, const QString& name, uint8_t kind);
// The folder record of a found folder entry that starts at `cluster`, with
// the entry's id, parent, dates and flags and the name in `name`.
MyNTDirList* NewFolderRecordOf(const tagNTDIR& entry, uint64_t cluster, const QChar* name, uint8_t kind);
// Frees the record and its name.
void FreeFolderRecord(MyNTDirList* record);
// The record's name as text.
QString FolderName(const MyNTDirList* record);

// A singly linked list of folder records that owns them.
struct FolderList
{
    MyNTDirList* head = nullptr;
    MyNTDirList* tail = nullptr;

    void Append(MyNTDirList* record);
    // Unlinks `record` (which must be in the list) without freeing it.
    void Unlink(MyNTDirList* record);
    void Free();
};
