#pragma once

#include "recovery/filesystems/optical/OpticalRecords.h"

#include <cstdint>

// The reader's own copies of the ISO 9660 structures of one session.

// One record of a path table.
struct _PATH_TABLE_NODE
{
    _PATH_TABLE_NODE* pNext;
    uint8_t bNameLength;
    uint32_t dwExtent;
    uint16_t wParent;
    uint16_t wNumber;         // counted from 1 in table order
    char* pName;              // UTF-8, zero-terminated
};

// One directory record read.
struct _ROOT_DIR_RECORDS
{
    _ROOT_DIR_RECORDS* pNext;
    uint8_t bRecordLength;
    uint32_t dwExtent;
    uint32_t dwDataLength;
    uint8_t abyDate[7];       // years since 1900, month, day, hour, minute, second, GMT offset
    uint8_t bFlags;
    uint8_t bNameLength;
    char* pName;              // UTF-8, zero-terminated
    uint32_t dwParentId;
    uint32_t dwEntryId;
};

// A primary or supplementary volume descriptor.
struct _VOL_DESCRIPTOR_RECORDS
{
    uint8_t bType;
    char szStandard[6];
    uint8_t bVersion;
    char szSystem[33];
    char szVolume[33];
    uint32_t dwVolumeSpace;
    uint16_t wVolumeSetSize;
    uint16_t wSequence;
    uint16_t wBlockSize;
    uint32_t dwPathTableSize;
    uint32_t dwLPathTable;
    uint32_t dwOptionalLPathTable;
    uint32_t dwMPathTable;
    uint8_t abyRootRecord[34];
    char szPreparer[129];
    char szApplication[129];
    uint8_t abyDates[4][17];
    uint8_t bFileStructureVersion;
    _PATH_TABLE_NODE* pPathTable;
    _ROOT_DIR_RECORDS* pDirectories;
    uint32_t dwOld;           // re-created from a table of older file systems
};

// The El Torito boot record and its catalogue.
struct _BOOT_RECORD
{
    uint8_t bType;
    char szStandard[6];
    uint8_t bVersion;
    char szBootSystem[33];
    uint32_t dwCatalogSector;
    uint8_t bHeaderId;
    uint8_t bPlatform;
    char szIdString[25];
    uint8_t abyKey[2];
    uint8_t bBootIndicator;
    uint8_t bMediaType;
    uint32_t dwLoadRba;
};

// One session as the reader walked it.
struct _CD_SESSION_SCAN_RECORD
{
    _CD_SESSION_SCAN_RECORD* pNext;
    _CD_SESSION_INFO session;
    _VOL_DESCRIPTOR_RECORDS pvd;
    _VOL_DESCRIPTOR_RECORDS svd;
    _BOOT_RECORD bvd;
};

// One record of a table of older file systems, kept so that a table is
// walked only once.
struct _OLD_FS_RECORD
{
    uint8_t abyRecord[88];
    uint32_t dwLeadsTo;
    _OLD_FS_RECORD* pNext;
};
