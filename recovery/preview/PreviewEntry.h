#pragma once

#include "recovery/results/tagNTDIR.h"

#include <QString>

#include <cstdint>
#include <optional>

// The fields of a found entry that a preview needs, copied when the preview
// is asked for: the entry itself may be freed (a new scan, a cleared list)
// while the preview still runs.
struct PreviewEntry
{
    int64_t fileSize = 0;
    uint64_t startCluster = 0;
    uint64_t entryId = 0;
    uint64_t parentId = 0;
    uint8_t entryFlags = 0;
    uint64_t foreignDataStart = 0;
    uint8_t foreignClusterSectors = 0;
    uint8_t attributes = 0;
    uint8_t fsCode = 0;
    uint8_t existingFile = 0;   // a file of the mounted volume the walk listed
    // Its full path there, when the request gave it in place of the name.
    QString existingPath;
    uint16_t sectorOffset = 0;
    uint8_t recordSlot = 0;   // NTFS: the FILE record's place in its read unit
    // Optical entries: where the data starts in its first sector, the
    // entry's data flags and its track's sector mode.
    uint32_t dataOffset = 0;
    uint8_t mediaFlags = 0;
    uint8_t mediaKind = 0;
    QString name;
    // The HFS/HFS+ catalog facts (type, creator, fork extents), when the
    // entry has them.
    std::optional<HFSCatalogInfo> hfsForkInfo;

    // The copy of `entry`, its name read up to its terminator and at most
    // `longestName` units.
    static PreviewEntry From(const tagNTDIR& entry, int longestName = 512);
};

// The name of a found entry: its UTF-16 units up to the first zero unit, at
// most `longest` of them.
QString FoundEntryNameUpTo(const char16_t* name, int longest);
