#pragma once

#include "recovery/filesystems/common/BootSectorVolumes.h"
#include "recovery/filesystems/common/FatDirCandidates.h"
#include "recovery/filesystems/common/FormerFatTable.h"

#include <QChar>
#include <QHash>

#include <cstdint>
#include <memory>
#include <optional>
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
    // The `count` sectors from `sector` on were read as a directory of a
    // former volume: an engine whose own walks may meet the same sectors
    // (a former volume of its own kind) leaves them to that volume.
    virtual void TookDirectory(long long /*sector*/, unsigned long /*count*/) {}
    // A former FAT volume without its boot sector, placed by its root and
    // FATs: its savers follow its chains in that FAT.
    virtual void TookVolume(const FatBootVolume& /*volume*/) {}
    // Whether some of the `count` sectors from `sector` on lie in clusters
    // the scanned volume gives to one of its own files now: a former
    // volume's file read there would be saved with that file's bytes.
    virtual bool HeldByOwnFile(long long /*sector*/, unsigned long long /*count*/) { return false; }
    // Where the `count` sectors from `sector` on of the former boot volume
    // number `volume` (of ForeignFatRules::volumes), as that volume's own
    // geometry puts them, lie in the scanned volume: there, where the volume
    // lies in one run; elsewhere where it is a file of the scanned volume
    // whose runs move them; -1 where they are not known to lie in one
    // stretch of the volume's own.
    virtual long long FormerSectors(size_t /*volume*/, long long sector, unsigned long long /*count*/) { return sector; }
};

// What differs between the engines that read former FAT directories.
struct ForeignFatRules
{
    unsigned int sectorBytes = 512;
    long long volumeSectors = 0;              // of the scanned volume
    unsigned char sectorsPerCluster = 0;      // of the former volume, as the candidates voted
    // Whether two candidates at least lie as that cluster size puts them;
    // without that it is a guess, by which no file is placed.
    bool clusterSizeProven = true;
    bool creationDates = false;               // entries keep creation and modification dates apart (FAT32)
    uint8_t entryFlags = 0x05;                // set before every entry: 0x05 NTFS and HFS+, 0x01 exFAT
    unsigned long groupId = 0xFFFFFE;         // "FAT Folders"
    // The folder under which the reader makes the group's own folder record
    // (exFAT root 1, HFS+ root 2); 0 when the engine's tree makes the group
    // as it places the lost folders.
    unsigned long groupParent = 0;
    // Former FAT volumes whose boot sector the deep scan met (sectors of the
    // scanned volume): their directories lie where their own geometry puts
    // them, their roots are read too, and their FATs tell their chains.
    std::vector<FatBootVolume> volumes;
    // The folders placed by the vote are filed under this key plus their
    // first cluster: an engine whose own folders are filed by cluster too
    // gives a key beyond them.
    unsigned long votedKeyBase = 0;
};

// The folders of the former volume whose boot sector is number `volume` (the
// FAT volumes first, then the exFAT ones) are filed under this key plus
// their first cluster, above those of the candidates placed by the vote.
unsigned long FormerVolumeKey(size_t volume);

// The group folder "FAT Folders", made once where the reader makes it; its id.
unsigned long FatFoldersGroup(FoundFolderTree& tree, const ForeignFatRules& rules);

// Reads `bytes` at `sector` of the scanned volume into `buffer`, up to the
// volume's end; what lies outside or cannot be read stays zero. False when
// nothing was read.
bool ReadInsideScannedVolume(ForeignFatSource& source, const ForeignFatRules& rules, long long sector,
                             unsigned char* buffer, size_t bytes);

// Reads sectors of former boot volume number `volume`, as its own geometry
// puts them, where they lie in the scanned volume (see
// ForeignFatSource::FormerSectors); what does not lie in a known place stays
// zero. False when nothing was read.
bool ReadFormerVolume(ForeignFatSource& source, const ForeignFatRules& rules, size_t volume, long long sector,
                      unsigned char* buffer, size_t bytes);

// By how many sectors the data of a file of former boot volume number
// `volume` lies from where that volume's geometry puts it: the `sectors`
// from `first` on where it lies in one run (`chain` empty); else every
// cluster of `clusterSectors` at the sectors `chain` gives has to lie where
// the geometry puts it, since the saver follows the chain with it. Nothing
// where the data does not lie in one known stretch.
std::optional<long long> FormerFileMoved(ForeignFatSource& source, size_t volume, long long first,
                                         unsigned long long sectors, const std::vector<long long>& chain,
                                         unsigned long long clusterSectors);

// Where the clusters of one former volume lie.
struct ForeignFatGeometry
{
    unsigned char sectorsPerCluster = 0;
    long long dataBase = 0;        // the sector, of the scanned volume, at which cluster 0 would lie
    // Folders of this volume are filed under keyBase + their first cluster,
    // so that the clusters of two former volumes are not taken for each other.
    unsigned long keyBase = 0;
    bool placed = false;           // its files are saved from there
    int volume = -1;               // the boot volume it is, whose FAT gives chains
};

// Lists the folders and files of former FAT directories: every candidate's
// first four clusters are read and their 32-byte entries parsed; folders go
// into the engine's folder tree as records of kind 1 (indexed by first
// cluster), files to the engine's hand-over as entries of file-system code
// 1 with the cluster base and size by which the saver reaches their data.
// Every entry is reported deleted. A candidate waits for its parent
// candidate while passes still handle others; a directory whose parent
// directory is not listed then goes under a stand-in "Folder <parent
// cluster>" of the group. A former volume whose boot sector was met is read
// from its root with its own geometry, its directories along their chains.
// Files that cannot be placed (a guessed cluster size, a chain in pieces
// cut short, or a run over clusters the scanned volume gives to a file of
// its own now) carry no cluster size: their savers name them as not saved. A
// live file whose whole chain lies in pieces is marked with RunListState:
// its saver follows the chain in the volume's FAT.
class ForeignFatDirectories
{
public:
    ForeignFatDirectories(const ForeignFatRules& rules, FoundFolderTree& tree, ForeignFatSource& source);
    ~ForeignFatDirectories();

    void AddFATFilesAndFolders(std::vector<FATDirCandidate>& candidates);
    // The root directory of the volume the vote places with cluster 0 at
    // `dataBase`, met from `sector` on (its boot sector gone): read up to the
    // volume's cluster 2 where it lies in front of it (FAT12 and FAT16), else
    // in its first clusters (FAT32), and taken only when it names the folder
    // of cluster `child` among its own. Before the candidates, which its walk
    // then reaches. Whether it was taken.
    bool ReadVotedRoot(long long sector, long long dataBase, uint32_t child);
    // Walks the entries of one directory buffer, whose folder is `parentId`,
    // then the subdirectories met on the way; 0 when the buffer ended at an
    // end-of-directory entry, else 1. The geometry is the voted one.
    int FillDirEntriesForBuffer(const unsigned char* buffer, size_t bytes, unsigned long long parentId,
                                long long dataBase);
    // 0 rejected or end, 1 accepted, 2 long name of more than 20 parts, 3 volume label, 4 dot entry, 15 long-name part.
    int FillDirEntry(const unsigned char* buffer, size_t offset, tagNTDIR& entry, QChar* name, long long dataBase);

private:
    struct Pending
    {
        unsigned long long folderId;
        unsigned long cluster;
        ForeignFatGeometry geometry;
    };
    ForeignFatGeometry Voted(long long dataBase) const;
    ForeignFatGeometry OfCandidate(const FATDirCandidate& candidate) const;
    static size_t ClusterBytes(const ForeignFatGeometry& g, unsigned int sectorBytes)
    {
        return static_cast<size_t>(g.sectorsPerCluster) * sectorBytes;
    }
    long long ClusterSector(const ForeignFatGeometry& g, unsigned long long cluster) const;
    bool Read(long long sector, unsigned char* buffer, size_t bytes);
    // Reads sectors of the volume `g` stands for, as its geometry puts them,
    // where they lie (see ForeignFatSource::FormerSectors); what does not
    // lie in a known place stays zero.
    bool ReadOfVolume(const ForeignFatGeometry& g, long long sector, unsigned char* buffer, size_t bytes);
    // By how many sectors the data of a file of `g`'s volume, from cluster
    // `first` on in the way `run` tells, lies from where that volume's
    // geometry puts it; nothing where it does not lie in one known stretch.
    std::optional<long long> FileMoved(const ForeignFatGeometry& g, unsigned long long first, long long size, FormerRun run);
    bool StartsWithDots(const ForeignFatGeometry& g, long long sector);
    // A directory's entries: along its chain where its volume's FAT gives
    // one, else its first four clusters.
    std::vector<unsigned char> DirectoryBytes(const ForeignFatGeometry& g, unsigned long cluster);
    // How a file's data lies (see RunOfChain); in one run where no FAT tells.
    FormerRun RunOf(const ForeignFatGeometry& g, unsigned long long first, long long size);
    void ReadVolumeRoot(size_t volume);
    // The two equal FAT copies that end at `rootSector`, as a volume of
    // their own whose clusters have `sectorsPerCluster`; nothing when none.
    std::optional<FatBootVolume> FatsInFront(long long rootSector, unsigned char sectorsPerCluster);
    int WalkDirectory(const unsigned char* buffer, size_t bytes, unsigned long long parentId,
                      const ForeignFatGeometry& g);
    void WalkPending();
    int ParseEntry(const unsigned char* buffer, size_t offset, tagNTDIR& entry, QChar* name,
                   const ForeignFatGeometry& g);
    void TakeFolder(tagNTDIR& entry, const QChar* name, const ForeignFatGeometry& g);
    FATDirCandidate* CandidateOf(unsigned long key);
    void PlaceCandidate(FATDirCandidate& candidate, const ForeignFatGeometry& g);

    ForeignFatRules m_rules;
    FoundFolderTree& m_tree;
    ForeignFatSource& m_source;
    std::vector<FATDirCandidate>* m_candidates = nullptr;
    std::vector<ForeignFatGeometry> m_candidateGeometry;
    // The first candidate of each folder key.
    QHash<unsigned long, size_t> m_byKey;
    // Subdirectories waiting to be read: the walk is iterative, so a deep or
    // hostile tree cannot exhaust the stack, and only their clusters wait.
    std::vector<Pending> m_pending;
    std::vector<std::unique_ptr<FormerFatTable>> m_tables;   // one per former volume
};
