#pragma once

#include <cstddef>
#include <cstdint>

// Records of the FAT engine that other parts of the program share.

#pragma pack(push, 1)

// Geometry read from a boot sector by FillBPB.
struct BpbInfo
{
    uint8_t FatType;            // 0 FAT12, 1 FAT16, 2 FAT32
    uint8_t SectorsPerCluster;
    int32_t ReservedSectors;
    uint16_t RootDirSectors;    // in sectors of the boot sector's own sector size
    uint32_t FatSectors;
    uint32_t RootCluster;       // FAT32 only
    uint8_t Media;
    uint32_t EndOfChain;
    uint8_t FatCount;           // number of FAT copies
    uint16_t BytesPerSector;
};

// A directory-start sector found by the dot-entry search (26 bytes, kept
// packed one after another in the hit buffer).
struct DotEntryHit
{
    uint32_t dwSector;          // relative to the start of the searched area
    uint32_t dwCluster;         // from the "." entry
    uint8_t bVote;              // this hit's sectors-per-cluster vote, 0 none
    uint8_t abyCaller[17];      // owned by the caller (the lost-volume search)
};

// An NTFS FILE record met by a deep scan (24 bytes, stored whole in
// scan-information files).
struct NtfsRecordRef
{
    uint64_t Sector;            // of the block holding the record, relative to the volume
    uint16_t Offset;            // of the 1024-byte record inside that block
    uint32_t Id;
    uint32_t ParentRecord;
    uint32_t OwnRecord;
    uint8_t NotFolder;
    uint8_t Handled;
};

// A FAT directory entry as stored (32 bytes, little-endian).
struct tagRawDirEntry
{
    uint8_t name[8];
    uint8_t extension[3];
    uint8_t attributes;
    uint8_t reserved12[2];
    uint16_t createTime;
    uint16_t createDate;
    uint8_t reserved18[2];
    uint16_t clusterHigh;
    uint16_t writeTime;
    uint16_t writeDate;
    uint16_t clusterLow;
    uint32_t size;
};

#pragma pack(pop)

static_assert(sizeof(DotEntryHit) == 26, "dot-entry hit is 26 bytes");
static_assert(sizeof(NtfsRecordRef) == 24, "NTFS record reference is 24 bytes");
static_assert(offsetof(NtfsRecordRef, Offset) == 8);
static_assert(offsetof(NtfsRecordRef, Id) == 10);
static_assert(offsetof(NtfsRecordRef, ParentRecord) == 14);
static_assert(offsetof(NtfsRecordRef, OwnRecord) == 18);
static_assert(offsetof(NtfsRecordRef, NotFolder) == 22);
static_assert(offsetof(NtfsRecordRef, Handled) == 23);
static_assert(sizeof(tagRawDirEntry) == 32, "FAT directory entry is 32 bytes");
static_assert(offsetof(tagRawDirEntry, clusterHigh) == 20);
static_assert(offsetof(tagRawDirEntry, writeDate) == 24);
static_assert(offsetof(tagRawDirEntry, clusterLow) == 26);
