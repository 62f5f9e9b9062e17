#pragma once

#include "recovery/filesystems/common/FoundFolderTree.h"

#include <QChar>

#include <cstdint>
#include <functional>
#include <vector>

struct tagNTDIR;

// One directory cluster of a former FAT volume seen in the free space of
// another file system: its sector starts with the "." and ".." entries.
struct FatDirCandidate
{
    FatDirCandidate* pNext;
    uint32_t dwParentCluster;   // from the ".." entry
    uint64_t qwSector;          // of the "." entry, volume-relative
    uint8_t bProcessed;
    uint32_t dwCluster;         // from the "." entry
    uint8_t bValid;
};

// The candidates of one search, in the order met; owns them.
struct FatDirCandidateList
{
    FatDirCandidate* head = nullptr;
    FatDirCandidate* tail = nullptr;
    unsigned long long count = 0;

    // Notes the directory whose first sector `sector` (at volume-relative `at`) is, when it is one.
    bool NoteIfDirectory(const unsigned char* sector, uint64_t at);
    void Free();
};

// Whether a sector starts with the "." and ".." entries of a FAT directory.
bool IsFatDirectoryStart(const unsigned char* sector);

// The FAT cluster size, in sectors, that the candidates' distances vote
// for; `volumeBytes` gives the default of a lone candidate. Never 1.
unsigned char FatSectorsPerClusterOf(const FatDirCandidateList& candidates, unsigned long long volumeBytes);

// What differs between the engines that list former FAT directories.
struct ForeignFatRules
{
    unsigned int sectorBytes = 512;
    long long volumeSectors = 0;
    unsigned int sectorsPerCluster = 0;     // of the former FAT volume
    bool fat32Dates = false;                // entries carry creation dates
    uint8_t topFlags = 1;                   // template flags of a candidate's own directory
    uint8_t subFlags = 5;                   // of a subdirectory met inside one
    uint8_t entryFlags = 0x05;              // set before every entry
    uint64_t groupId = 0xFFFFFE;            // "FAT Folders", made by the tree when needed

    std::function<unsigned long long()> nextId;
    // Volume-relative sectors; false (and zeros) when nothing was read.
    std::function<bool(long long sector, unsigned int count, unsigned char* buffer)> readSectors;
    std::function<void(tagNTDIR* entry, QChar* name)> addFilesEntry;
    std::function<void(unsigned long value)> setMaxProgress;
    std::function<void(unsigned long value)> setProgress;
    std::function<bool()> stopped;
};

// Lists the folders and files of former FAT directories: every candidate's
// first four clusters are read and their 32-byte entries parsed; folders go
// into the engine's folder tree as records of kind 1 (indexed by first
// cluster), files to the engine's hand-over as entries of file-system code
// 1 with the cluster base and size by which the saver reaches their data.
// Every entry is reported deleted. A directory whose parent directory is not
// listed goes under a stand-in "Folder <parent cluster>" of the group.
class ForeignFatDirectories
{
public:
    ForeignFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree);

    void AddFATFilesAndFolders(FatDirCandidateList& candidates);
    // Walks the entries of one directory buffer; 0 when it met the end of the directory, else 1.
    int FillDirEntriesForBuffer(unsigned char* buffer, int bytes, tagNTDIR* templateEntry, unsigned long cluster,
                                long long dataBase);
    // 0 rejected or end, 1 accepted, 2 long name of more than 20 parts, 3 volume label, 4 dot entry, 15 long-name part.
    int FillDirEntry(const unsigned char* buffer, unsigned long offset, tagNTDIR* templateEntry, QChar* name,
                     long long dataBase);

private:
    struct Pending
    {
        unsigned long long folderId;
        unsigned long cluster;
        long long dataBase;
    };
    bool ReadDirectory(long long sector, std::vector<unsigned char>& buffer);
    bool ClusterIsDirectory(unsigned long cluster, long long dataBase);
    void MarkProcessed(unsigned long cluster);
    void TakeFolder(tagNTDIR& entry, const QChar* name, long long dataBase);
    bool Stopped() const { return m_rules.stopped && m_rules.stopped(); }

    ForeignFatRules m_rules;
    FoundFolderTree& m_tree;
    FatDirCandidateList* m_candidates = nullptr;
    // Subdirectories waiting to be read: the walk is iterative, so a deep or
    // hostile tree cannot exhaust the stack.
    std::vector<Pending> m_pending;
};
