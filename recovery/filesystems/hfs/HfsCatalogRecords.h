#pragma once

#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <QString>

#include <cstdint>
#include <vector>

// The folder and file records of one catalog leaf node, HFS or HFS+.

enum class CatalogRecordKind : uint8_t { Folder, File };

struct CatalogRecord
{
    CatalogRecordKind kind = CatalogRecordKind::File;
    uint32_t parentId = 0;
    uint32_t id = 0;
    uint32_t createDate = 0;
    uint32_t modifyDate = 0;
    uint32_t accessDate = 0;     // HFS: the modification date
    uint32_t linkTarget = 0;     // HFS+ files: inode or folder of a hard link
    uint8_t ownerFlags = 0;      // HFS+ files: the BSD owner flags (kHfsCompressedFlag)
    unsigned char finderInfo[16] = {};
    unsigned char extendedFinderInfo[16] = {};
    uint64_t dataSize = 0;
    uint64_t resourceSize = 0;
    HfsExtent dataExtents[8];    // HFS fills the first three
    HfsExtent resourceExtents[8];
    // The key's name as stored: HFS+ UTF-16 units, HFS bytes read as UTF-8
    // up to a zero byte. Never changed here; "/" and control characters stay.
    QString name;
};

// The owner flag of an HFS+ file kept compressed: its bytes are decoded from
// its com.apple.decmpfs attribute (and, by that, its resource fork).
constexpr uint8_t kHfsCompressedFlag = 0x20;

// Names longer than this leave their node: no catalog key holds one.
constexpr uint32_t kMaxCatalogNameLength = 260;

// Whether the node is a catalog leaf worth reading: kind -1 at height 1, at
// least one record, and the first record at byte 14.
bool IsCatalogLeaf(const unsigned char* node, uint32_t nodeSize);

// Appends the folder and file records of a catalog leaf to `records`, in
// order, up to the first record that is malformed or reaches beyond the node
// (the records before it stay). Thread records and records whose name is
// empty are passed over. False when the node is not a catalog leaf.
bool ReadCatalogLeaf(const unsigned char* node, uint32_t nodeSize, bool classic, std::vector<CatalogRecord>& records);
