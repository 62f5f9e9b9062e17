#pragma once

#include <cstdint>

// The records that the drive probe (CCDInfo) leaves for the optical readers:
// one drive record per drive with a medium, its sessions and their tracks.
// All are allocated zero-filled and chained through their first member.

struct _CD_TRACK_INFO
{
    _CD_TRACK_INFO* pNext;
    uint8_t bTrackNumber;
    uint8_t bMode;          // 1, 2, 60 (mode 2 form 2), 0 or 15 (audio)
    uint8_t bReadable;
    uint32_t dwNWAValid;
    uint32_t dwLRAValid;
    uint32_t dwSize;
    uint32_t dwNextWritable;
    uint32_t dwLastRecorded;
    uint32_t dwStart;
    uint32_t dwEnd;
};

struct _CD_SESSION_TRACK_LBA_INFO
{
    _CD_SESSION_TRACK_LBA_INFO* pNext;
    uint8_t bSession;
    uint8_t bTrack;
    uint8_t bMode;
    uint8_t bKind;          // 1 recorded data, 3 otherwise
    uint32_t dwNWAValid;
    uint32_t dwLRAValid;
    uint32_t dwSize;
    uint32_t dwNextWritable;
    uint32_t dwStart;
    uint32_t dwLastRecorded;
};

constexpr int kDescriptorSlots = 8;
constexpr int kOldUdfSlots = 65;

struct _CD_SESSION_INFO
{
    _CD_SESSION_INFO* pNext;
    uint8_t bSessionNumber;
    uint8_t bLastTrackKind;
    uint8_t bTrackCount;
    uint8_t bSessionMode;
    uint32_t dwAnchorSector;
    uint32_t dwProbeStart;
    int32_t nSize;
    uint32_t dwStart;
    uint32_t dwEnd;
    uint32_t dwNextWritable;
    uint32_t dwLastRecorded;
    // HFS results (filled in the reader's copy).
    uint8_t bHfsKind;       // 0 HFS+ or HFSX, 2 HFS, 5 none
    uint32_t dwHfsVolumeStartSector;
    uint32_t dwCatalogHeaderSector;
    uint32_t dwExtentsHeaderSector;
    uint32_t dwAllocationBlockSize;
    uint32_t dwCatalogNodeSize;
    uint32_t dwTotalBlocks;
    uint32_t dwHfsPartitionStart;
    uint32_t dwHfsPartitionBlocks;
    // What the descriptor probe found.
    int32_t nIsoSeen;
    int32_t nUdfSeen;
    int32_t nHfsSeen;
    uint32_t dwBea01Sector;
    uint32_t dwNsrSector;
    uint32_t dwTea01Sector;
    uint8_t bNsrVersion;
    uint32_t dwPrimaryCount;
    uint32_t dwSupplementaryCount;
    int32_t nBootRecord;
    int32_t nTerminatorSeen;
    uint32_t dwPrimarySectors[kDescriptorSlots];
    uint32_t dwSupplementarySectors[kDescriptorSlots];
    uint32_t dwBootRecordSector;
    uint32_t dwTerminatorSector;
    uint32_t dwPrimaryRoot;
    uint32_t dwSupplementaryRoot;
    char szFileSystemName[64];
    char szVolumeName[64];
    _CD_TRACK_INFO* pTracks;
    uint8_t bFirstAudioTrack;
    uint8_t bLastAudioTrack;
    // UDF results (filled in the reader's copy).
    uint32_t dwUdfVirtualMap;
    uint32_t dwUdfMetadataMap;
    uint32_t dwUdfSequenceSector;
    uint32_t dwUdfPartitionStart;
    uint32_t dwUdfFileSetSector;
    uint32_t dwUdfRootIcb;
    uint32_t dwUdfUnused;
    uint32_t dwUdfVatEntry;
    uint32_t dwUdfMetadataFile;
    uint32_t dwUdfOldSequenceSectors[kOldUdfSlots];
    char szUdfRevision[6];
    char szUdfOldRevisions[kOldUdfSlots][6];   // by the slots of the sequence sectors above
    // ISO 9660 results written back by the reader.
    uint32_t dwPvdRootExtent;
    uint32_t dwPvdPathTable;
    uint32_t dwSvdRootExtent;
    uint32_t dwSvdPathTable;
};

struct _CD_MOUNTED_VOLUME_INFO
{
    _CD_MOUNTED_VOLUME_INFO* pNext;
    uint8_t bAudio;
    uint8_t bData;
    int64_t llUsedBytes;
    uint64_t qwUsedBlocks;
    uint32_t dwOrdinal;
    uint32_t dwVolumeIndex;
    char szName[260];
    char szDevice[260];
};

struct _CD_DRIVE_RECORD
{
    _CD_DRIVE_RECORD* pNext;
    uint8_t bDriveId;
    uint8_t bTracks;
    uint8_t bSessions;
    uint8_t bLastSessionState;
    uint8_t bDiscStatus;    // 0 empty, 1 open, 2 finalised, 3 other
    uint8_t bVolumeKind;    // 1 audio only, 2 data only, 3 both
    uint8_t bMediaClass;    // 1 CD, 2 DVD, 3 BD
    int32_t nErasable;
    int32_t nBootable;
    int32_t nHasData;
    int32_t dwBlankMedia;
    char szModeText[64];
    char szVendor[64];
    char szModel[64];
    char szFirmware[64];
    char szMediaType[64];
    char szDiscType[64];
    char16_t wszImagePath[130];
    char szDevicePath[260];
    char szDriveName[260];  // the BSD name
    int64_t llDiscSize;
    int64_t llDiscSectors;
    _CD_SESSION_TRACK_LBA_INFO* pTocTracks;
    _CD_SESSION_TRACK_LBA_INFO* pDiscInfoTracks;
    _CD_SESSION_INFO* pSessions;
    char szVolumeName[260];
    int32_t nOldFileSystem;
    int32_t nNoTableSector;
    uint32_t dwTableSector;
    uint32_t dwSecondMarker;
    _CD_MOUNTED_VOLUME_INFO* pMountedVolumes;
};

// One file's fragments on a disc, for the savers' reads: places in bytes
// from the disc's first sector, the key that of the file's first byte.
struct _CD_FRAGMENT_RECORD
{
    _CD_FRAGMENT_RECORD* pNext;
    uint64_t qwTotal;
    uint64_t qwKey;
    uint32_t dwCount;
    uint64_t* pLengths;
    uint64_t* pStarts;
};
