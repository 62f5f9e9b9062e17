#pragma once

#include "recovery/filesystems/common/FatDirCandidates.h"

#include <QChar>
#include <QHash>

#include <cstdint>
#include <vector>

class FoundFolderTree;
struct tagNTDIR;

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

// What differs between the engines that read former FAT directories.
struct ForeignFatRules
{
    unsigned int sectorBytes = 512;
    long long volumeSectors = 0;              // of the scanned volume
    unsigned char sectorsPerCluster = 0;      // of the former volume
    bool creationDates = false;               // entries keep creation and modification dates apart (FAT32)
    uint8_t entryFlags = 0x05;                // set before every entry: 0x05 NTFS and HFS+, 0x01 exFAT
    unsigned long groupId = 0xFFFFFE;         // "FAT Folders"
    // The folder under which the reader makes the group's own folder record
    // (exFAT root 1, HFS+ root 2); 0 when the engine's tree makes the group
    // as it places the lost folders.
    unsigned long groupParent = 0;
};

// Lists the folders and files of former FAT directories: every candidate's
// first four clusters are read and their 32-byte entries parsed; folders go
// into the engine's folder tree as records of kind 1 (indexed by first
// cluster), files to the engine's hand-over as entries of file-system code
// 1 with the cluster base and size by which the saver reaches their data.
// Every entry is reported deleted. A candidate waits for its parent
// candidate while passes still handle others; a directory whose parent
// directory is not listed then goes under a stand-in "Folder <parent
// cluster>" of the group.
class ForeignFatDirectories
{
public:
    ForeignFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree, ForeignFatSource& source);

    void AddFATFilesAndFolders(std::vector<FATDirCandidate>& candidates);
    // Walks the entries of one directory buffer, whose folder is `parentId`,
    // then the subdirectories met on the way; 0 when the buffer ended at an
    // end-of-directory entry, else 1.
    int FillDirEntriesForBuffer(const unsigned char* buffer, size_t bytes, unsigned long long parentId,
                                long long dataBase);
    // 0 rejected or end, 1 accepted, 2 long name of more than 20 parts, 3 volume label, 4 dot entry, 15 long-name part.
    int FillDirEntry(const unsigned char* buffer, size_t offset, tagNTDIR& entry, QChar* name, long long dataBase);

private:
    struct Pending
    {
        unsigned long long folderId;
        unsigned long cluster;
        long long dataBase;
    };
    size_t ClusterBytes() const { return static_cast<size_t>(m_rules.sectorsPerCluster) * m_rules.sectorBytes; }
    long long ClusterSector(long long dataBase, unsigned long long cluster) const;
    bool Read(long long sector, unsigned char* buffer, size_t bytes);
    bool StartsWithDots(long long sector);
    int WalkDirectory(const unsigned char* buffer, size_t bytes, unsigned long long parentId, long long dataBase);
    void TakeFolder(tagNTDIR& entry, const QChar* name, long long dataBase);
    FATDirCandidate* CandidateOf(uint32_t cluster);
    void PlaceCandidate(FATDirCandidate& candidate, std::vector<unsigned char>& buffer);

    ForeignFatRules m_rules;
    FoundFolderTree& m_tree;
    ForeignFatSource& m_source;
    std::vector<FATDirCandidate>* m_candidates = nullptr;
    // The first candidate of each own cluster.
    QHash<uint32_t, size_t> m_byCluster;
    // Subdirectories waiting to be read: the walk is iterative, so a deep or
    // hostile tree cannot exhaust the stack, and only their clusters wait.
    std::vector<Pending> m_pending;
};
