#pragma once

#include <QString>

#include <cstdint>

// A volume met by the partition-map search or the MBR walk, before it becomes
// a drive record. Never stored, so only the field set matters.
#pragma pack(push, 1)
struct tagFoundVolume
{
    tagFoundVolume* pNext;
    uint64_t dwMftSector;     // NTFS: MFT cluster x sectors per cluster, relative, in the volume's own sectors
    uint64_t dwStartSector;   // absolute on the disk
    uint64_t dwEndSector;     // first sector after the volume; GPT: its last sector
    uint64_t dwByteLength;    // used instead of the end for free space
    uint8_t bApfsEntry;       // GPT entry of the APFS container type
    uint8_t bFsKind;          // see FoundFsKind
    uint8_t bPartitionType;   // MBR type byte; 3 exFAT; 0x0B / 0x04 outside the MBR
    uint8_t bSectorsPerCluster;   // NTFS: the boot sector's byte 13 as it stands
    uint8_t bFreeSpace;
    uint8_t bMapKind;         // 3 MBR, 2 GPT, 0 none
    uint8_t bApfsContainer;
    char szIdentifier[24];
    char16_t szName[64];
};
#pragma pack(pop)
static_assert(sizeof(tagFoundVolume) == 199, "found volume is 199 bytes");

// tagFoundVolume::bFsKind.
// None: a disk the tools find no file system on and that holds no HFS
// header either (a blank or wiped disk); it is searched as a damaged HFS+
// volume is, signature by signature, but carries no file-system name.
enum class FoundFsKind : uint8_t { HfsPlus = 0, Hfsx = 1, Fat = 2, ExFat = 3, Ntfs = 4, Apfs = 5, None = 6 };

// The found-volume list; empty between searches.
extern tagFoundVolume* StartEfs;
extern tagFoundVolume* Efs;

// A zero-filled record appended at the tail, or null when memory is short.
tagFoundVolume* AppendFoundVolume();
// Frees the whole list and clears both ends.
void FreeFoundVolumes();
// Sets szName, cut to its 64 units.
void SetFoundVolumeName(tagFoundVolume* volume, const QString& name);
QString FoundVolumeName(const tagFoundVolume* volume);
// Marks `volume` as NTFS and takes its cluster and MFT place from its boot sector.
void TakeNtfsBootSector(tagFoundVolume* volume, const unsigned char* boot);
