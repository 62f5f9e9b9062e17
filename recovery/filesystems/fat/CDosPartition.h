#pragma once

#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/filesystems/common/FatDirCandidates.h"
#include "recovery/filesystems/common/FolderRecords.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/common/FormerVolumes.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/filesystems/common/HfsFragmentCollector.h"
#include "recovery/filesystems/common/SectorRuns.h"
#include "recovery/filesystems/fat/FatRecords.h"
#include "recovery/results/tagNTDIR.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class ForeignFatDirectories;
class NTFileSys;
class RawFileSys;

// FAT12/16/32 engine: the quick scan walks the volume's own boot sector, FAT
// and directories; the deep scan rebuilds a lost geometry and searches the
// data area cluster by cluster. After a scan the savers and the preview read
// found files through the same object (cluster lists and reads).
//
// Sector numbers are relative to the volume start, in units of the volume's
// sector size (m_nSectorMultiplier x 512 bytes).
class CDosPartition : public QObject
{
    Q_OBJECT
public:
    explicit CDosPartition(QObject* parent = nullptr);
    ~CDosPartition() override;

    // Life cycle.
    void OnInitialize();
    void CleanUp();
    void CleanUpTempDirs();
    void CleanUpDelTempDirs();
    void SetParameters(long long start, long long end, QString path, unsigned char fromImage);
    void FillClassValues(void* bpbInfo);
    // Restores the geometry and source of a saved scan from the first 2267
    // bytes of its scan-information header.
    bool SetParametersFromScanFile(void* header);

    // Reads and geometry.
    bool ReadSectors(long long sector, unsigned long count, void* buffer, int descriptor);
    bool ReadCluster(long long cluster, unsigned short sectorOffset, void* buffer, unsigned short count,
                     int descriptor);
    long long GetSectorNoForClusterNo(long long cluster) const;
    long long GetDataAreaSize() const;
    // Whether some of the `count` sectors from `sector` on lie in clusters
    // the FAT gives to a file (or marks bad); false without a FAT.
    bool ClustersHeld(long long sector, unsigned long long count) const;

    // FAT copies and cluster chains.
    unsigned char CheckIfValidFat();
    void SelectInitialLinkingMode();
    bool CompareFats(unsigned long& equalSectors, unsigned char* copy1, unsigned char* copy2);
    unsigned long FindErrorsInFat(unsigned long sectors, unsigned char copy);
    bool LoadFat();
    bool SetLinkingMode(unsigned char mode);
    // Cluster lists: heap arrays of 32-bit cluster numbers, `length` in bytes
    // (4 per cluster); null when empty. The caller frees them.
    uint32_t* GetClusterList(unsigned long first, unsigned long& length, long long size, bool contiguous);
    uint32_t* GetClusterList(unsigned long first, unsigned long& length, bool bounded, long long size);

    // Directory entries.
    // A file that holds no data: no first cluster and no size. It is listed
    // and saved like any other file, with its name and times.
    static bool IsEmptyFileEntry(const tagRawDirEntry& entry);
    unsigned char VerifyDirEntry(tagRawDirEntry* entry, unsigned long clusterBound, unsigned long* foundCluster,
                                 bool lenientLive = false);
    unsigned char VerifyDirEntry_Extended(tagRawDirEntry* entry, unsigned long clusterBound);
    bool FillDirEntry(unsigned char* buffer, unsigned long offset, void* entry, long previousCluster, QChar* name,
                      unsigned long ownCluster, unsigned char strict);
    void _FillDirEntriesForClusterNo(unsigned long parentId, unsigned long firstCluster, unsigned char deleted);
    // `unreadable`: sectors of the buffer that could not be read, whose
    // entries are passed over (their zeros do not end the directory).
    bool _FillDirEntriesForBuffer(unsigned char* buffer, int length, void* entry, long previousCluster,
                                  unsigned long ownCluster, const std::vector<bool>* unreadable = nullptr);

    // Quick scan.
    void _SearchDirsStandard();
    void _Load16BitRoot();
    void _FillRootEntriesForClusterNo(unsigned long rootCluster);
    void _AddDeletedFilesAndFolders(unsigned char afterLostSearch);
    void _LoadAndRename16BitRoot();

    // Found-entry hand-over.
    void AddFilesEntry(void* entry, QChar* name);

    // Result tree.
    void CreateTreeFromFoundData(bool deep);
    unsigned long _FindInNewDirList(unsigned long cluster, unsigned char kind);
    void UpdateInRootList(void* entry, QChar* name);
    bool _RemoveIfAnyDeletedFolderInsertedWithSameID(long long cluster);
    bool _CheckIfAlreadyInDeletedList(unsigned long cluster);
    bool IfAlreadyParent(unsigned long id, unsigned char code);

    // Deep scan: geometry.
    void _SearchDirsAdvance();
    bool SearchDisk();
    bool VerifySearchedPartition();
    // The FAT32 root cluster of the volume's own boot sector, where the
    // layout found from the folders is the one it gives.
    void TakeOwnRootCluster();
    // Whether the volume's sound boot sector names other FATs, another data
    // start or another cluster size than the geometry the dot-entry search
    // laid out.
    bool DotLayoutIsAnotherVolumes();
    unsigned char ParseDirsLists();
    bool GetInitialInfoAndValidate();
    void FindNTFSSpc();

    // Deep scan: cluster search, used-cluster map and directory walkers.
    void _AdvanceSearch();
    void _SearchDirs();
    void _SearchDirs_RootBad();
    void _MakeUsedClustersList();
    unsigned char* _MakeUsedClustersListEx();
    void _RemoveListFromLostClusters(unsigned long cluster, void* entry, unsigned char markOnly);
    void _FillDirEntriesForClusterNo_Advance(unsigned long parentId, unsigned long cluster);
    bool _FillDirEntriesForBuffer_Advance(unsigned char* buffer, int length, void* entry, long baseId,
                                          unsigned long cluster);
    void _FillDirEntriesForClusterNo_Extended(unsigned long parentId, unsigned long cluster);
    void _GetRootDirHandleForDirSearchedInAdvanceSearch();
    void _Load32BitRoot();

    // Signature carving of the deep scan: the probe of one sector and the
    // hand-over of the carved files under "Raw Data". The probe sets `exact`
    // when `size` is the carved file's measured length.
    void _SignatureSearch(unsigned long cluster, long long sector, unsigned char* data, int descriptor, bool* exact,
                          unsigned long* size);
    void _AddRawFilesAndFolders();

    // Geometry and state.
    unsigned char m_nSectorsPerCluster = 0;
    unsigned char m_nFatType = 0;           // 0 FAT12, 1 FAT16, 2 FAT32
    unsigned char m_nFatCount = 2;          // FAT copies on the volume
    unsigned char* m_pFat = nullptr;
    unsigned long long m_nFatBytes = 0;     // bytes held by m_pFat
    unsigned char* m_pClusterMap = nullptr;
    unsigned long long m_nClusterMapSize = 0;
    unsigned long long m_nFatEntryCount = 0;
    unsigned long long m_nNextId = 0;
    unsigned long long m_nFatSectors = 0;
    unsigned long long m_nRootCluster = 0;
    long long m_nStartSector = 0;
    long long m_nEndSector = 0;
    long long m_nTotalSectors = 0;
    int m_nRootDirSectors = 0;
    int m_nReservedSectors = 0;
    unsigned char m_bDeepSearch = 0;
    unsigned int m_nSectorMultiplier = 1;
    unsigned char m_nLinkingMode = 0;       // 0 first copy, 1 second copy, 2 no usable FAT
    unsigned char m_bFromImage = 0;
    long long m_nSavedStartSector = 0;
    long long m_nSavedEndSector = 0;
    unsigned short m_nNtfsSectorsPerCluster = 0;
    unsigned long long m_nSizeVotes[9] = {};
    unsigned char m_byBootSectorWork[520] = {};
    RawFileSys* m_pRawFileSys = nullptr;
    SignatureCarver m_carver;
    RawHitList m_rawHits;                   // carved files of the deep scan

    // Dot-entry hits of the geometry search (26-byte DotEntryHit records).
    unsigned char* m_pDotHits = nullptr;
    unsigned long long m_nDotHitsLength = 0;

    // NTFS records met by the deep scan.
    NtfsRecordRef* m_pNtfsRecordTable = nullptr;
    unsigned long long m_nNtfsRecordCount = 0;
    unsigned long long m_nNtfsTableBytes = 0;
    int m_nNtfsVotes = 0;                    // cluster-size votes cast in this walk
    std::vector<NtfsMftStart> m_ntfsMftStarts;   // of the $MFT and mirror records met in this walk
    uint8_t m_nNtfsMirroredListed = 0;   // see FirstListingOfRecord, for the records of the table

    // HFS+ catalog and extents nodes of a former volume met by the cluster
    // search; their folders and files join the tree.
    HfsFragmentCollector m_hfsFragments;
    // Former FAT and exFAT volumes whose boot sectors the cluster search
    // met, and the directories of former FAT volumes it met (their "."
    // names a cluster of another geometry than this volume's): their folders
    // and files join the tree under "FAT Folders", read with their own
    // geometry; the sectors read so are m_formerDirectories.
    FormerVolumes m_formerVolumes;
    std::vector<FATDirCandidate> m_fatCandidates;
    SectorRuns m_formerDirectories;
    void AddFormerVolumes();
    void ReadFormerRoot(ForeignFatDirectories& reader, unsigned char formerClusterSectors);

    // Folders found by the walks and the result tree built from them.
    FoundFolderTree m_tree;
    // Deleted folders, and lost folders of the cluster search whose parent
    // is named by its first cluster; first cluster -> id.
    FolderList m_deletedFolders;
    QHash<unsigned long, unsigned long> m_hashDeletedClusters;

    unsigned long long ClusterCount() const;   // data clusters of the volume
    unsigned long long EntriesPerFatSector() const;
    unsigned int SectorBytes() const { return m_nSectorMultiplier * 512u; }

signals:
    void IntimateLengthyProcess();
    void SetStatusMsg(bool show);
    void SetProgressValue(unsigned long value);
    void SetMaxProgressValue(unsigned long value);
    void ResetProgress();
    void AddRootToTree();
    void ProcessInfo(QString text);
    void StopProcess(int state);
    void SwitchingToDeepScan();
    void FileFoundForPID();
    void PhaseMsgEnd();
    void PhaseMsgStart(unsigned int phase);
    void FAT_RunningPreview(void* entry, QString name);

private:
    // Sectors before the data area.
    long long DataAreaStart() const;
    // The FAT entry of a cluster in m_pFat; false when it lies beyond the copy.
    bool FatEntry(unsigned long long cluster, unsigned long long& value) const;
    unsigned long long EndOfChain() const;
    bool ReadBootSector(long long sector);
    // The volume's boot sector rules its reads whatever the device's sector
    // is: from here on the engine counts sectors of the size it gives.
    void AdoptBootSectorSize();
    bool BootSectorRejected();
    void SetPhase(int deepPhase, int quickPhase, unsigned int deepCode, unsigned int quickCode);
    void RestartAsDeepScan();
    void TakeLostVolumeGeometry();
    bool DirectoryStart(const unsigned char* cluster) const;
    unsigned long DotCluster(const unsigned char* entry) const;
    void AddLiveFolder(const tagNTDIR& entry, const QChar* name);
    void AddDeletedFolder(const tagNTDIR& entry, const QChar* name);
    bool ResolveDeletedEntry(const tagRawDirEntry& raw, const QString& extension, unsigned long ownCluster,
                             unsigned char strict, tagNTDIR& entry);
    bool DeletedCandidateMatches(unsigned long cluster, int row, bool folder, unsigned char* sector);
    bool ClusterIsLostDirectory(const unsigned char* cluster, unsigned long bound);
    // A cluster that looks like a lost directory, read: the made-up folder
    // "Broken<cluster>" it becomes, its files and its folder entries.
    struct BrokenFolder
    {
        struct Entry
        {
            tagNTDIR entry;
            std::vector<QChar> name;   // NUL-terminated
        };
        unsigned long id = 0;
        unsigned long long cluster = 0;
        std::vector<Entry> files;
        std::vector<Entry> folders;
    };
    BrokenFolder ReadBrokenFolder(unsigned char* data, unsigned long long cluster, size_t clusterBytes,
                                  unsigned long bound);
    // Its folder joins the tree, its files the hand-over; each folder entry
    // not yet known by its start cluster goes to `onFolder`.
    void TakeBrokenFolder(BrokenFolder& folder, const std::function<void(const tagNTDIR&, const QChar*)>& onFolder);
    void AddBrokenFolder(unsigned char* data, unsigned long long cluster, size_t clusterBytes, unsigned long bound,
                         const std::function<void(const tagNTDIR&, const QChar*)>& onFolder);
    // The broken folders of the cluster search wait until the former
    // volumes are read: one that lies in their directories is theirs, and
    // read with this volume's geometry its files would get other bytes.
    std::vector<BrokenFolder> m_brokenFolders;
    void TakeBrokenFoldersOfThisVolume();
    // A folder record whose parent only its ".." entry names, by its first cluster.
    MyNTDirList* FolderUnderCluster(unsigned long id, unsigned long long cluster, unsigned long parentCluster,
                                    unsigned char flags, const QString& name);
    void AddLostFolder(const tagNTDIR& folder, const QChar* name);
    bool m_bFormerCandidates = false;   // the cluster search takes former FAT directories
    // `markedOnly`: only the clusters the FAT marks as used are searched.
    void WalkClusterSearch(bool rootBad, bool markedOnly = false);
    bool ReadChunk(int fd, long long sector, unsigned char* buffer, unsigned int count);
    // The signature probe of a cluster that is no directory; true when a
    // carved file covers the clusters up to `skipTo`.
    void ProbeClusterSectors(unsigned long long cluster, unsigned char* data, int descriptor,
                             unsigned long long& skipTo);
    // NTFS FILE records met by the cluster search, parsed by the program's
    // one NTFS engine object: folders become folder records of kind 2,
    // files found entries of code 2. TakeNtfsSector returns the sectors the
    // records cover.
    NTFileSys& NtfsParser();
    unsigned int TakeNtfsSector(long long sector, const unsigned char* data, const unsigned char* end, int descriptor);
    void TakeNtfsRecord(long long sector, unsigned int slot, unsigned char* record);
    void AppendNtfsRecordRef(long long sector, unsigned int offset, unsigned long id, unsigned long parent,
                             unsigned long own, bool notFolder);
    bool m_bNtfsParserSet = false;
    // Whether the cluster's sectors end HFS+ nodes; true when its last sector did.
    bool TakeHfsNodes(long long relative, const unsigned char* data, int descriptor);
    void RecoverHfsFragments();

    // Directories waiting to be walked: the walks are iterative, so a deep
    // folder tree cannot exhaust the thread's stack.
    struct PendingDirectory
    {
        unsigned long parentId;
        unsigned long cluster;
        unsigned char deleted;
        bool singleCluster;   // one cluster, as found by the deep scan
    };
    void QueueDirectory(const PendingDirectory& directory);
    void WalkDirectory(const PendingDirectory& directory);
    void WalkSingleCluster(unsigned long parentId, unsigned long cluster);
    std::vector<PendingDirectory> m_pendingDirectories;
    bool m_bWalking = false;
    bool m_bRootWalked = false;                  // the fixed root's files are handed over
    bool m_bDotGeometryAccepted = false;         // a candidate of the dot-entry search passed
    unsigned long long m_nAcceptedEntries = 0;   // entries a buffer walk accepted

    QSet<unsigned long> m_madeUpParents;     // first clusters of stand-in parents not yet walked

    // Reads `count` directory sectors at the volume's `sector` into `buffer`.
    // A read that fails is read again sector by sector, so that one bad
    // sector costs only its own entries; `unreadable` tells which sectors
    // could not be read, and the folder of `folderId` is then named at the
    // scan's end (0: a deleted folder, whose first cluster may be anything,
    // is not named). False when no sector could be read.
    bool ReadDirectorySectors(long long sector, unsigned long count, unsigned char* buffer,
                              std::vector<bool>& unreadable, unsigned long folderId);
    // The sectors from the volume's `first` on that `unreadable` marks, named
    // at the scan's end.
    void NoteUnreadableSectors(long long first, const std::vector<bool>& unreadable);
};
