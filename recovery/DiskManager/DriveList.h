#pragma once

#include "recovery/core/RecordList.h"

#include "recovery/DiskManager/tagDriveInfo.h"

#include <cstdint>
#include <cstdlib>

// The process-wide drive list and the side lists rebuilt with it. Every list
// is a chain of zero-filled calloc'd records with head and tail globals.

// Whole disks first, then the volumes of one enumeration, then lost volumes.
// pDriveListEnd marks the last whole disk only while the disks are built.
extern tagDriveInfo* pDriveListStart;
extern tagDriveInfo* pDriveListEnd;
// Id of the next record made; the disk build starts it at 1.
extern uint32_t dwGlobalId;

#pragma pack(push, 1)

// A model and serial number of the machine's disks; a serial goes to one disk.
struct tagModelSerial
{
    uint8_t bUsed;
    char szModel[128];
    char szSerial[64];
    tagModelSerial* pNext;
};

// One APFS volume of the system's APFS listing.
struct tagAPFSDrive
{
    char szContainer[24];     // synthesized disk of the container, such as disk1
    char szStoreWholeDisk[24]; // whole disk of the physical store, such as disk0
    char szPhysicalStore[24]; // such as disk0s2
    char szVolume[24];        // such as disk1s1
    uint8_t bBootDisk;
    tagAPFSDrive* pNext;
};

// One CoreStorage logical volume group.
struct tagEFSDrive
{
    char szLogicalVolumeUUID[64];
    char szPhysicalVolumeDisk[24];
    char szLogicalVolumeDisk[24]; // empty while not attached
    int64_t llSize;
    char16_t wszName[128];
    uint32_t dwNameLength;
    tagEFSDrive* pNext;
};

// The name the system shows for one medium.
struct tagVolumeName
{
    char16_t wszVolumeName[128];
    char szBsdName[24];
    uint32_t dwNameLength;
    tagVolumeName* pNext;
};

// The partition identifier of one MBR volume.
struct tagMBRIdentifier
{
    uint64_t llStartSector;
    char szIdentifier[24];
    char16_t wszDevicePath[128];
    uint32_t dwDevicePathLength;
    tagMBRIdentifier* pNext;
};

#pragma pack(pop)

extern tagModelSerial* pModelSerialStart;
extern tagModelSerial* pModelSerialEnd;
extern tagAPFSDrive* pAPFS_DRIVEStart;
extern tagAPFSDrive* pAPFS_DRIVEEnd;
extern tagEFSDrive* pEFS_DRIVEStart;
extern tagEFSDrive* pEFS_DRIVEEnd;
extern tagVolumeName* pVolumeNameStart;
extern tagVolumeName* pVolumeNameEnd;
extern tagMBRIdentifier* pMBRStart;
extern tagMBRIdentifier* pMBREnd;

// Frees every record reachable from pDriveListStart (disks, volumes and lost
// volumes alike, with their attached data) and clears both ends.
void FreeDriveList();

// Appends a record after the last record of the drive list.
void AppendToDriveList(tagDriveInfo* record);

// The disk of a volume: the record whose id is the volume's parent id.
tagDriveInfo* FindParentDrive(const tagDriveInfo* volume);
