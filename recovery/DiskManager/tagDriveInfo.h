/*
 * Two packed records, one for an APFS volume and one for a disk or volume, the second containing
 * one of the first. Drive records are chained through pNext and shared by the code that finds
 * volumes, names them and reads them. Packing to one byte makes each offset the plain sum of the
 * sizes before it, and the asserts at the end hold the compiler to that. Pointers take 8 bytes
 * here, so only a 64-bit build fits the layout. Texts have fixed room, and several keep their
 * length in a separate field.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// Drive and volume records. Both layouts are stored byte for byte in
// scan-information and lost-volume scan files, so every offset is fixed.

#pragma pack(push, 1)

// One APFS volume of a container, as the enumerator lists it (357 bytes).
struct _APFSVolumeEntry
{
    // An address is good only in the run that wrote it, so an entry read back from a file has to
    // be linked anew.
    _APFSVolumeEntry* pNext;          // 0
    uint32_t dwContainerId;           // 8
    uint32_t dwVolumeIndex;           // 12
    // APFS object ids have 64 bits, so two that differ only in the upper half look the same here.
    uint32_t dwVolumeOid;             // 16, low 32 bits
    uint32_t dwBlockSize;             // 20
    uint64_t qwVolumeSuperBlock;      // 24
    uint64_t qwReserveBlocks;         // 32
    uint64_t qwQuotaBlocks;           // 40
    uint64_t qwAllocBlocks;           // 48
    uint64_t qwMetaCrypto;            // 56, first 8 bytes
    uint64_t qwOmapOid;               // 64
    uint64_t qwRootTreeOid;           // 72
    uint64_t qwExtentRefTreeOid;      // 80
    uint64_t qwSnapMetaTreeOid;       // 88
    uint64_t qwNextObjId;             // 96
    uint64_t qwNumFiles;              // 104
    uint64_t qwNumDirectories;        // 112
    uint64_t qwNumSnapshots;          // 120
    uint64_t qwTotalBlocksAlloced;    // 128
    // With no zero inside and one right behind, the id can be handled as a C string. The bytes 3A
    // 00 7F are kept as 3A 11 7F, so the original cannot be had back from here.
    uint8_t abyVolumeUuid[16];        // 136, zero bytes replaced by 0x11
    uint8_t bUuidEnd;                 // 152, always 0
    uint8_t abyGroupId[16];           // 153
    uint8_t bGroupEnd;                // 169
    // A name of 128 bytes leaves no room for a final zero, so its end is known only from
    // dwVolumeNameLength.
    char szVolumeName[128];           // 170
    uint32_t dwVolumeNameLength;      // 298
    uint16_t wRole;                   // 302
    uint8_t bKind;                    // 304, 5 for every APFS volume
    uint8_t bGroupMember;             // 305
    uint8_t bEncrypted;               // 306
    uint8_t abyVolumeKey[32];         // 307, data key then tweak key
    uint8_t abyFusionUuid[16];        // 339
    uint8_t bFusion;                  // 355
    uint8_t bFusionRole;              // 356, 2 on the second device's entry
};

// One disk, volume, lost volume or disk image (2531 bytes).
struct tagDriveInfo
{
    // A name that fills all 128 units has no final zero, so readers go by dwNameLength.
    char16_t wszVolumeName[128];          // 0
    // Shares dwNameLength with wszVolumeName, so code that changes one of the names has to mind
    // the other.
    char16_t wszDisplayName[128];         // 256
    char16_t wszMountPoint[260];          // 512
    char16_t wszImageDate[32];            // 1032
    uint8_t byReserved1096[64];           // 1096
    // For an attached logical volume this names the logical disk, and wszPhysicalDevicePath holds
    // the disk below it.
    char16_t wszDevicePath[64];           // 1160
    uint8_t byReserved1288[128];          // 1288
    char16_t wszPhysicalDevicePath[64];   // 1416
    uint8_t byReserved1544[128];          // 1544
    char szSerialNumber[64];              // 1672
    char szMediaName[64];                 // 1736
    char szSizeText[32];                  // 1800
    // Empty when the identifier lookup found none. Once a logical volume is attached, its disk
    // takes the place of the physical slice.
    char szVolumeIdentifier[24];          // 1832, "/dev/r" + BSD name
    // Fifteen characters and a final zero; "Encrypted HFS+" takes 14 of them.
    char szFileSystemName[16];            // 1856
    // In bytes, while llStartSector and llSectorCount count sectors of dwSectorMultiplier times
    // 512 bytes.
    int64_t llDiskSize;                   // 1872
    // Sector 2048 lies at byte 1048576 with a multiplier of 1, and at byte 8388608 with 8.
    uint64_t llStartSector;               // 1880
    uint64_t llReserved1888;              // 1888
    // Signed, unlike the start sector; the piece table takes a negative count as 0.
    int64_t llSectorCount;                // 1896
    uint64_t llAttachedSize;              // 1904
    uint64_t llMapEntryCount;             // 1912
    uint64_t llHFSBaseSector;             // 1920
    uint32_t dwDiskType;                  // 1928, see DiskType
    uint32_t dwVolumeIndex;               // 1932
    uint32_t dwId;                        // 1936
    // The dwId of the disk a volume lies on. The naming passes take 0 as no parent and pass such
    // records over.
    uint32_t dwParentId;                  // 1940
    uint32_t dwVolumeKind;                // 1944, see VolumeKind
    // In bytes, not characters: "Data" has 8. It serves both the volume name and the display name.
    uint32_t dwNameLength;                // 1948
    // In bytes as well: "/dev/rdisk2" has 11 units and so 22.
    uint32_t dwDevicePathLength;          // 1952
    uint32_t dwReserved1956;              // 1956
    uint32_t dwMountPointLength;          // 1960
    uint8_t bRemovable;                   // 1964
    uint8_t bFileSystem;                  // 1965, a DriveFsCode value
    // Decided anew by each status refresh, which sets it for an Apple_Boot partition.
    uint8_t bHidden;                      // 1966
    uint8_t bIPod;                        // 1967
    // The status refresh sets it to 1 for the volume mounted at "/" and to 0 otherwise.
    uint8_t bBootVolume;                  // 1968
    uint8_t bCutToDisk;                   // 1969, 1: the table claims sectors past the disk's end
    uint8_t bPartitionType;               // 1970
    uint8_t bSystemArea;                  // 1971
    // Set to 1 before the status is asked for, and cleared when the tool answers "No".
    uint8_t bMounted;                     // 1972
    // ReplaceCorrectNames passes over a volume whose kind is 0, so it keeps the name it has.
    uint8_t bMapKind;                     // 1973, 1 APM, 2 GPT, 3 MBR
    // Set for attached and unattached logical volumes alike; bLogicalVolumeAttached tells the two
    // apart.
    uint8_t bCoreStorage;                 // 1974
    uint8_t byReserved1975[2];            // 1975
    // Together with a parent, 1 makes the encrypted-volume pass compare bare BSD names. It also
    // keeps the record out of the partition-map passes.
    uint8_t bSIPRestricted;               // 1977
    uint16_t wSectorsPerCluster;          // 1978
    uint64_t llMFTSector;                 // 1980
    uint64_t llMFTMirrorSector;           // 1988
    uint64_t llFATSectors;                // 1996
    uint32_t dwFATStart;                  // 2004
    uint16_t wRootEntries;                // 2008, root-directory sectors
    uint8_t bSectorsPerCluster;           // 2010
    // This and other wide fields lie at odd offsets. Use them through the record, as a plain
    // pointer to the field would be misaligned.
    uint64_t llRootCluster;               // 2011
    // Like pNext, an address without meaning once it has been through a file.
    uint32_t* pAttachedData;              // 2019
    uint64_t llAttachedCount;             // 2027
    uint8_t bLostVerified;                // 2035
    char szLogicalVolumeUUID[64];         // 2036
    char szStoreDisk[24];                 // 2100
    // 1 when the logical volume has a disk of its own to read from, 0 when only the physical slice
    // is there.
    uint8_t bLogicalVolumeAttached;       // 2124
    char szAPFSIdentifier[24];            // 2125
    uint8_t bHardwareEncryption;          // 2149, 16 Apple silicon, 32 T2
    uint8_t bFileVault;                   // 2150
    uint8_t bInFragmentedFile;                // 2151, 1: a lost volume inside a file of another volume in fragments
    uint8_t bAPFSListed;                  // 2152
    uint32_t dwAPFSContainer;             // 2153
    uint32_t dwAPFSVolume;                // 2157
    uint8_t bAPFSVolume;                  // 2161
    // The sector size in steps of 512, so 8 means 4096 bytes. Code must turn 0 into 1 before it
    // multiplies, or sizes and offsets come out as 0.
    uint32_t dwSectorMultiplier;          // 2162, 0 reads as 1
    // Held by value: 2166 plus its 357 bytes is 2523, where pNext begins, so an entry that grows
    // moves pNext.
    _APFSVolumeEntry APFSVolumeEntry;     // 2166
    tagDriveInfo* pNext;                  // 2523
};

#pragma pack(pop)

// A moved field would make stored files read wrongly without any error, so the build stops
// instead.
static_assert(sizeof(_APFSVolumeEntry) == 357, "APFS volume entry is 357 bytes");
static_assert(offsetof(_APFSVolumeEntry, dwContainerId) == 8);
static_assert(offsetof(_APFSVolumeEntry, dwVolumeIndex) == 12);
static_assert(offsetof(_APFSVolumeEntry, dwBlockSize) == 20);
static_assert(offsetof(_APFSVolumeEntry, qwVolumeSuperBlock) == 24);
static_assert(offsetof(_APFSVolumeEntry, qwMetaCrypto) == 56);
static_assert(offsetof(_APFSVolumeEntry, qwOmapOid) == 64);
static_assert(offsetof(_APFSVolumeEntry, qwNextObjId) == 96);
static_assert(offsetof(_APFSVolumeEntry, abyVolumeUuid) == 136);
static_assert(offsetof(_APFSVolumeEntry, bUuidEnd) == 152);
static_assert(offsetof(_APFSVolumeEntry, abyGroupId) == 153);
static_assert(offsetof(_APFSVolumeEntry, bGroupEnd) == 169);
static_assert(offsetof(_APFSVolumeEntry, szVolumeName) == 170);
static_assert(offsetof(_APFSVolumeEntry, dwVolumeNameLength) == 298);
static_assert(offsetof(_APFSVolumeEntry, wRole) == 302);
static_assert(offsetof(_APFSVolumeEntry, bKind) == 304);
static_assert(offsetof(_APFSVolumeEntry, bGroupMember) == 305);
static_assert(offsetof(_APFSVolumeEntry, bEncrypted) == 306);
static_assert(offsetof(_APFSVolumeEntry, abyVolumeKey) == 307);
static_assert(offsetof(_APFSVolumeEntry, abyFusionUuid) == 339);
static_assert(offsetof(_APFSVolumeEntry, bFusion) == 355);
static_assert(offsetof(_APFSVolumeEntry, bFusionRole) == 356);

// The size alone would miss two changes that cancel out, hence the checks on single offsets. A new
// field has to come out of reserved bytes: one that uses both of byReserved1975 leaves
// bSIPRestricted at 1977.
static_assert(sizeof(tagDriveInfo) == 2531, "drive record is 2531 bytes");
static_assert(offsetof(tagDriveInfo, wszDisplayName) == 256);
static_assert(offsetof(tagDriveInfo, wszMountPoint) == 512);
static_assert(offsetof(tagDriveInfo, wszImageDate) == 1032);
static_assert(offsetof(tagDriveInfo, wszDevicePath) == 1160);
static_assert(offsetof(tagDriveInfo, wszPhysicalDevicePath) == 1416);
static_assert(offsetof(tagDriveInfo, szSerialNumber) == 1672);
static_assert(offsetof(tagDriveInfo, szMediaName) == 1736);
static_assert(offsetof(tagDriveInfo, szSizeText) == 1800);
static_assert(offsetof(tagDriveInfo, szVolumeIdentifier) == 1832);
static_assert(offsetof(tagDriveInfo, szFileSystemName) == 1856);
static_assert(offsetof(tagDriveInfo, llDiskSize) == 1872);
static_assert(offsetof(tagDriveInfo, llStartSector) == 1880);
static_assert(offsetof(tagDriveInfo, llSectorCount) == 1896);
static_assert(offsetof(tagDriveInfo, llAttachedSize) == 1904);
static_assert(offsetof(tagDriveInfo, llMapEntryCount) == 1912);
static_assert(offsetof(tagDriveInfo, llHFSBaseSector) == 1920);
static_assert(offsetof(tagDriveInfo, dwDiskType) == 1928);
static_assert(offsetof(tagDriveInfo, dwVolumeIndex) == 1932);
static_assert(offsetof(tagDriveInfo, dwId) == 1936);
static_assert(offsetof(tagDriveInfo, dwParentId) == 1940);
static_assert(offsetof(tagDriveInfo, dwVolumeKind) == 1944);
static_assert(offsetof(tagDriveInfo, dwNameLength) == 1948);
static_assert(offsetof(tagDriveInfo, dwDevicePathLength) == 1952);
static_assert(offsetof(tagDriveInfo, dwMountPointLength) == 1960);
static_assert(offsetof(tagDriveInfo, bRemovable) == 1964);
static_assert(offsetof(tagDriveInfo, bFileSystem) == 1965);
static_assert(offsetof(tagDriveInfo, bHidden) == 1966);
static_assert(offsetof(tagDriveInfo, bIPod) == 1967);
static_assert(offsetof(tagDriveInfo, bBootVolume) == 1968);
static_assert(offsetof(tagDriveInfo, bPartitionType) == 1970);
static_assert(offsetof(tagDriveInfo, bSystemArea) == 1971);
static_assert(offsetof(tagDriveInfo, bMounted) == 1972);
static_assert(offsetof(tagDriveInfo, bMapKind) == 1973);
static_assert(offsetof(tagDriveInfo, bCoreStorage) == 1974);
static_assert(offsetof(tagDriveInfo, bSIPRestricted) == 1977);
static_assert(offsetof(tagDriveInfo, wSectorsPerCluster) == 1978);
static_assert(offsetof(tagDriveInfo, llMFTSector) == 1980);
static_assert(offsetof(tagDriveInfo, llMFTMirrorSector) == 1988);
static_assert(offsetof(tagDriveInfo, llFATSectors) == 1996);
static_assert(offsetof(tagDriveInfo, dwFATStart) == 2004);
static_assert(offsetof(tagDriveInfo, wRootEntries) == 2008);
static_assert(offsetof(tagDriveInfo, bSectorsPerCluster) == 2010);
static_assert(offsetof(tagDriveInfo, llRootCluster) == 2011);
static_assert(offsetof(tagDriveInfo, pAttachedData) == 2019);
static_assert(offsetof(tagDriveInfo, llAttachedCount) == 2027);
static_assert(offsetof(tagDriveInfo, bLostVerified) == 2035);
static_assert(offsetof(tagDriveInfo, szLogicalVolumeUUID) == 2036);
static_assert(offsetof(tagDriveInfo, szStoreDisk) == 2100);
static_assert(offsetof(tagDriveInfo, bLogicalVolumeAttached) == 2124);
static_assert(offsetof(tagDriveInfo, szAPFSIdentifier) == 2125);
static_assert(offsetof(tagDriveInfo, bHardwareEncryption) == 2149);
static_assert(offsetof(tagDriveInfo, bFileVault) == 2150);
static_assert(offsetof(tagDriveInfo, bInFragmentedFile) == 2151);
static_assert(offsetof(tagDriveInfo, bAPFSListed) == 2152);
static_assert(offsetof(tagDriveInfo, dwAPFSContainer) == 2153);
static_assert(offsetof(tagDriveInfo, dwAPFSVolume) == 2157);
static_assert(offsetof(tagDriveInfo, bAPFSVolume) == 2161);
static_assert(offsetof(tagDriveInfo, dwSectorMultiplier) == 2162);
static_assert(offsetof(tagDriveInfo, APFSVolumeEntry) == 2166);
// With its 8 bytes this last field ends at 2531, the full size checked above.
static_assert(offsetof(tagDriveInfo, pNext) == 2523);
