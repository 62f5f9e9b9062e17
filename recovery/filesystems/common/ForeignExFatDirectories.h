#pragma once

#include "recovery/filesystems/common/BootSectorVolumes.h"
#include "recovery/filesystems/common/ForeignFatDirectories.h"

#include <cstdint>
#include <vector>

class FoundFolderTree;
class FormerFatTable;
struct ExFatEntrySet;

// Lists the folders and files of former exFAT volumes whose boot sectors
// another engine's deep scan met: each volume is walked from its root
// directory along its FAT, its entry sets parsed as the exFAT engine parses
// them. Folders go into the engine's tree as records of kind 1 under "FAT
// Folders" (the root named by the volume's label), files to the engine's
// hand-over as entries of file-system code 1 that lie in one run of sectors,
// as the files of a former FAT volume do; a live file whose chain lies in
// pieces carries no cluster size, and its saver names it as not saved. A
// volume kept as a file of the scanned volume (see
// ForeignFatSource::FormerSectors) is read, its FAT, folders and files, where
// that file keeps it; a file of it not held in one known stretch carries no
// cluster size either.
// Every entry is reported deleted, as the former FAT volumes' are.
class ForeignExFatDirectories
{
public:
    // `firstVolume` is the number of the first volume among all former
    // volumes the scan met (see FormerVolumeKey).
    ForeignExFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree, ForeignFatSource& source,
                            size_t firstVolume);

    void AddFilesAndFolders(const std::vector<ExFatBootVolume>& volumes);

private:
    struct Folder
    {
        unsigned long long id;
        uint32_t cluster;
        bool contiguous;
        unsigned long long length;   // of a contiguous folder
        bool deleted;
    };
    void ReadVolume(const ExFatBootVolume& volume, unsigned long keyBase);
    std::vector<unsigned char> FolderBytes(const Folder& folder, FormerFatTable& table);
    void TakeSet(const ExFatEntrySet& set, const Folder& folder, FormerFatTable& table);

    ForeignFatRules m_rules;
    FoundFolderTree& m_tree;
    ForeignFatSource& m_source;
    size_t m_nFirstVolume;
    // The number of the volume being walked among all former volumes, by
    // which the source places its sectors.
    size_t m_nVolume = 0;
    // The volume being walked.
    const ExFatBootVolume* m_pVolume = nullptr;
    unsigned long m_nKeyBase = 0;
    std::vector<Folder> m_pending;
};
