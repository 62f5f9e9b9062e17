#pragma once

#include "recovery/filesystems/common/ForeignFatDirectories.h"

#include <QChar>

#include <cstdint>
#include <vector>

class FoundFolderTree;
struct tagNTDIR;

// The first sector of a subdirectory of a former FAT volume, met by a deep
// scan in the free space of the volume that replaced it.
struct FATDirCandidate
{
    uint32_t parentCluster = 0;   // from the ".." entry
    long long sector = 0;         // of the directory's first sector, relative to the scanned volume
    bool handled = false;
    uint32_t ownCluster = 0;      // from the "." entry
};

// The candidate of a sector that IsFatDirectoryStart accepts.
FATDirCandidate FatDirectoryCandidate(const unsigned char* sector, long long sectorNumber);

// The sectors per cluster of the former volume (2 to 128), from how far apart
// the candidates lie on the disk against their cluster numbers. Without
// pairs the volume size decides.
unsigned char FindFATSpc(const std::vector<FATDirCandidate>& candidates, unsigned long long volumeBytes);

// The engine whose deep scan met the candidates.
class ForeignFatSource
{
public:
    virtual ~ForeignFatSource() = default;
    virtual unsigned long long NextId() = 0;
    // Reads sectors relative to the scanned volume; false when nothing was read.
    virtual bool ReadSectors(long long sector, unsigned long count, unsigned char* buffer) = 0;
    virtual void AddFilesEntry(tagNTDIR* entry, QChar* name) = 0;
    virtual void SetMaxProgressValue(unsigned long maximum) = 0;
    virtual void SetProgressValue(unsigned long value) = 0;
};

// What differs between the engines that read former FAT folders.
struct ForeignFatFolderRules
{
    unsigned long long fatFoldersParent = 1;   // the volume's root: 1 exFAT, 2 HFS+
    uint8_t templateFlags = 0x01;              // set before every entry: 0x01 exFAT, 0x05 HFS+
    uint8_t dateMode = 0;                      // 2: creation and modification words kept apart
    unsigned int sectorBytes = 512;
    unsigned char sectorsPerCluster = 2;       // of the former volume
    long long sectorBound = 0;                 // sectors of the scanned volume
};

// Turns the candidates into folder records of `tree` (kind 1) and hands the
// files of their directories to the engine, all marked deleted and carrying
// the former volume's cluster base and size. A candidate waits for its
// parent candidate while passes still handle others; what remains is then
// placed under "FAT Folders". `fatFoldersMade` keeps that group made once.
void AddFATFilesAndFolders(std::vector<FATDirCandidate>& candidates, FoundFolderTree& tree, ForeignFatSource& source,
                           const ForeignFatFolderRules& rules, bool& fatFoldersMade);
