#pragma once

#include <cstddef>
#include <cstdint>

class QTreeWidgetItem;

// Found-entry records. tagNTDIR is stored verbatim (host order, 8-byte
// pointers) in scan-information files, so its layout is fixed.

#pragma pack(push, 1)

// Catalog facts of an HFS+ file hung on a found entry (168 bytes).
struct HFSCatalogInfo
{
    struct Extent
    {
        uint32_t dwStartBlock;
        uint32_t dwBlockCount;
    };
    uint8_t abyFinderInfo[16];          // 0
    uint8_t abyExtendedFinderInfo[16];  // 16
    uint64_t qwResourceSize;            // 32
    Extent dataExtents[8];              // 40
    Extent resourceExtents[8];          // 104
};

// Preview and thumbnail places of a carved file (16 bytes).
struct tagExtentInfo
{
    uint32_t dwPreviewOffset;
    uint32_t dwPreviewLength;
    int32_t nThumbnailOffset;
    int32_t nThumbnailLength;
};

// One found file or folder (151 bytes).
struct tagNTDIR
{
    tagNTDIR* pNext;                 // 0
    tagNTDIR* pListCopy;             // 8
    int64_t llFileSize;              // 16
    uint64_t qwStartLocation;        // 24
    uint64_t qwEntryId;              // 32
    uint64_t qwParentId;             // 40
    uint8_t bTreeCheck;              // 48
    uint64_t qwExtensionId;          // 49 (unaligned)
    uint8_t bTypeCheck;              // 57
    uint8_t bListCheck;              // 58
    uint8_t bEntryFlags;             // 59, see EntryFlag
    uint32_t dwReserved60;           // 60
    uint64_t qwModifyDate;           // 64
    uint64_t qwCreateDate;           // 72
    uint64_t qwModifyTime;           // 80
    uint64_t qwCreateTime;           // 88
    uint64_t qwDataAreaStart;        // 96
    uint8_t bSectorsPerCluster;      // 104
    uint8_t bAttributes;             // 105
    uint8_t bTypeFlags;              // 106
    uint8_t bRawFolderKind;          // 107
    uint8_t bFileSystem;             // 108, an EntryFsCode value
    uint8_t bExtraKind;              // 109, 8 when pCarveExtra travels
    uint8_t bDiscFileSystem;         // 110
    uint8_t bCameraModel;            // 111
    uint8_t bRecordSlot;             // 112
    uint8_t bSpecificMatch;          // 113
    uint8_t bReserved114;            // 114
    uint8_t bExistingFile;           // 115
    uint16_t wSectorInCluster;       // 116
    uint8_t bReserved118;            // 118
    char16_t* pName;                 // 119, UTF-16, zero-terminated
    QTreeWidgetItem* pTreeItem;      // 127
    HFSCatalogInfo* pHfsExtra;       // 135
    tagExtentInfo* pCarveExtra;      // 143
};

// Count of raw-data files per folder id.
struct tagRawFolderCount
{
    tagRawFolderCount* pNext;
    uint64_t qwFolderId;
    uint32_t dwFileCount;
};

#pragma pack(pop)

// Bits of tagNTDIR::bEntryFlags.
namespace EntryFlag {
constexpr uint8_t Deleted = 0x01;
constexpr uint8_t RunListState = 0x02;
constexpr uint8_t SecondarySource = 0x04;
constexpr uint8_t Encrypted = 0x08;
constexpr uint8_t MacCompressed = 0x10;   // an HFS+ file its catalog marks as kept compressed
// Its times are the wall-clock time of the zone that wrote them (classic
// HFS), where the entries of its file-system code otherwise keep UTC (HFS+).
constexpr uint8_t LocalClock = 0x20;
}

// qwDataAreaStart of an NTFS record placed by another engine's deep scan.
constexpr uint64_t kNtfsRecordFromOtherEngine = 0xFFFFFE;

// A file or folder of a former FAT or exFAT volume that another engine's deep
// scan read from the volume's own folders: placed by that volume's geometry
// (its data area in qwDataAreaStart), and dated by its entry in DOS words,
// unlike a carved file, which has no data area of its own.
inline bool FormerFatEntry(const tagNTDIR& e)
{
    return e.bFileSystem == 1 && (e.bEntryFlags & EntryFlag::SecondarySource) && e.qwDataAreaStart != 0
           && e.qwDataAreaStart != kNtfsRecordFromOtherEngine;
}

static_assert(sizeof(HFSCatalogInfo) == 168, "HFS catalog info is 168 bytes");
static_assert(offsetof(HFSCatalogInfo, qwResourceSize) == 32);
static_assert(offsetof(HFSCatalogInfo, dataExtents) == 40);
static_assert(offsetof(HFSCatalogInfo, resourceExtents) == 104);
static_assert(sizeof(tagExtentInfo) == 16, "carving extent info is 16 bytes");

static_assert(sizeof(tagNTDIR) == 151, "found entry is 151 bytes");
static_assert(offsetof(tagNTDIR, pListCopy) == 8);
static_assert(offsetof(tagNTDIR, llFileSize) == 16);
static_assert(offsetof(tagNTDIR, qwStartLocation) == 24);
static_assert(offsetof(tagNTDIR, qwEntryId) == 32);
static_assert(offsetof(tagNTDIR, qwParentId) == 40);
static_assert(offsetof(tagNTDIR, bTreeCheck) == 48);
static_assert(offsetof(tagNTDIR, qwExtensionId) == 49);
static_assert(offsetof(tagNTDIR, bTypeCheck) == 57);
static_assert(offsetof(tagNTDIR, bListCheck) == 58);
static_assert(offsetof(tagNTDIR, bEntryFlags) == 59);
static_assert(offsetof(tagNTDIR, dwReserved60) == 60);
static_assert(offsetof(tagNTDIR, qwModifyDate) == 64);
static_assert(offsetof(tagNTDIR, qwCreateDate) == 72);
static_assert(offsetof(tagNTDIR, qwModifyTime) == 80);
static_assert(offsetof(tagNTDIR, qwCreateTime) == 88);
static_assert(offsetof(tagNTDIR, qwDataAreaStart) == 96);
static_assert(offsetof(tagNTDIR, bSectorsPerCluster) == 104);
static_assert(offsetof(tagNTDIR, bAttributes) == 105);
static_assert(offsetof(tagNTDIR, bTypeFlags) == 106);
static_assert(offsetof(tagNTDIR, bRawFolderKind) == 107);
static_assert(offsetof(tagNTDIR, bFileSystem) == 108);
static_assert(offsetof(tagNTDIR, bExtraKind) == 109);
static_assert(offsetof(tagNTDIR, bDiscFileSystem) == 110);
static_assert(offsetof(tagNTDIR, bCameraModel) == 111);
static_assert(offsetof(tagNTDIR, bRecordSlot) == 112);
static_assert(offsetof(tagNTDIR, bSpecificMatch) == 113);
static_assert(offsetof(tagNTDIR, bReserved114) == 114);
static_assert(offsetof(tagNTDIR, bExistingFile) == 115);
static_assert(offsetof(tagNTDIR, wSectorInCluster) == 116);
static_assert(offsetof(tagNTDIR, bReserved118) == 118);
static_assert(offsetof(tagNTDIR, pName) == 119);
static_assert(offsetof(tagNTDIR, pTreeItem) == 127);
static_assert(offsetof(tagNTDIR, pHfsExtra) == 135);
static_assert(offsetof(tagNTDIR, pCarveExtra) == 143);
