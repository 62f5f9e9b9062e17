#pragma once

#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/filesystems/common/HfsFragmentCollector.h"
#include "recovery/filesystems/common/FolderRecords.h"
#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/filesystems/common/FormerVolumes.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/filesystems/common/SectorRuns.h"
#include "recovery/filesystems/common/ExFatEntrySet.h"
#include "recovery/filesystems/fat/FatRecords.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class RawFileSys;
struct tagNTDIR;

// exFAT engine: the quick scan walks the volume's boot region, FAT and
// directory entry sets; the deep scan also examines every cluster that the
// allocation bitmap marks free for lost directory clusters, and, when a live
// folder could not be read or the root lost its start, the used clusters no
// walk reached. After a scan the savers and the preview read found files
// through the same object.
//
// Sector numbers are relative to the volume start, in units of the volume's
// sector size (m_nSectorMultiplier x 512 bytes).
class CexFAT : public QObject
{
    Q_OBJECT
public:
    explicit CexFAT(QObject* parent = nullptr);
    ~CexFAT() override;

    // Life cycle.
    void OnInitialize();
    void CleanUp();
    void CleanUpTempDirs();
    void CleanUpDelTempDirs();
    void SetParameters(long long start, long long end, QString path, unsigned char fromImage);
    // Restores the geometry and source of a saved scan from the first 2267
    // bytes of its scan-information header.
    bool SetParametersFromScanFile(void* header);

    // Reads and geometry.
    bool ReadSectors(long long sector, unsigned long count, void* buffer, int descriptor);
    bool ReadCluster(long long cluster, unsigned short sectorOffset, void* buffer, unsigned short count,
                     int descriptor);
    long long GetSectorNoForClusterNo(long long cluster) const;
    long long GetStartOfDataArea() const { return m_nDataAreaStart; }

    // Boot region and FAT.
    bool FillClassValues(const unsigned char* bootSector);
    // The volume's boot sector rules its reads whatever the device's sector
    // is: from here on the engine counts sectors of the size it gives.
    void AdoptBootSectorSize();
    bool GetInitialInfoAndValidate();
    void SelectInitialLinkingMode();
    unsigned long FindErrorsInFat();
    bool LoadFat();
    bool SetLinkingMode(unsigned char mode);
    // Cluster lists: heap arrays of 32-bit cluster numbers, `length` in bytes
    // (4 per cluster); null when empty. The caller frees them.
    uint32_t* GetClusterList(unsigned long first, unsigned long& length, long long size, bool contiguous);
    uint32_t* GetClusterList(unsigned long first, unsigned long& length, bool bounded, long long size);
    bool VerifyClusterForDirEntry(const unsigned char* cluster) const;

    // Directory walks and the quick scan.
    void FillRootDirectoryEntries(unsigned long firstCluster, unsigned long id);
    void FillDirEntriesForClusterNo(bool contiguous, unsigned long id, unsigned long firstCluster,
                                    bool parentDeleted, long long length = 0);
    void FillChildFolderForDeletedFolder(bool contiguous, unsigned long id, unsigned long firstCluster,
                                         bool parentDeleted, long long length = 0);
    void _AddDeletedFilesAndFolders(unsigned char deep);
    void _SearchDirsStandard();

    // Deep scan.
    void _SearchDirsAdvance();
    void _GetRootDirHandleAdvance();
    void _AdvanceSearch();
    // Finds the geometry of a volume whose two boot regions are lost from
    // its root directory, up-case table and allocation bitmap.
    bool SearchLostBootRegion();
    // Probes one sector of a free cluster for the start of a known file type;
    // `exact` comes back set when `size` is the carved file's measured length.
    void _SignatureSearch(unsigned long cluster, long long sector, unsigned char* data, int descriptor, bool* exact,
                          unsigned long* size);
    void AddRawFilesAndFolders();
    // Foreign records met in free clusters: the cluster sizes of the former
    // NTFS and FAT volumes, and the former FAT folders.
    void FindNTFSSpc();
    void FindFATSpc();
    // The folders and files of the former FAT and exFAT volumes the search
    // met, read with their own geometry under "FAT Folders"; the lost
    // folders the search took in their directories are theirs, and are left
    // out of this volume's.
    void AddFATFilesAndFolders();

    // Found-entry hand-over and the result tree.
    void AddFilesEntry(void* entry, QChar* name);
    void CreateTreeFromFoundData(bool deep);
    unsigned long _FindInNewDirList(unsigned long cluster, unsigned char kind);
    bool _RemoveIfAnyDeletedFolderInsertedWithSameID(long long cluster);

    unsigned int SectorBytes() const { return m_nSectorMultiplier * 512u; }
    unsigned long long ClusterBytes() const { return m_nSectorsPerCluster * static_cast<unsigned long long>(SectorBytes()); }

    // Geometry and state.
    unsigned int m_nSectorMultiplier = 1;
    unsigned char m_nLinkingMode = 0;   // 0 first FAT, 1 second FAT, 2 no usable FAT
    unsigned char m_bFromImage = 0;
    unsigned char m_bDeepSearch = 0;
    unsigned char m_nBootKind = 0;      // 3 once a boot sector was taken
    unsigned char m_nFatCount = 1;
    long long m_nDataAreaStart = 0;     // first sector of the cluster heap
    long long m_nStartSector = 0;
    long long m_nEndSector = 0;
    long long m_nTotalSectors = 0;
    long long m_nSavedStartSector = 0;
    long long m_nSavedEndSector = 0;
    unsigned long long m_nNextId = 2;
    unsigned long long m_nFatLength = 0;      // sectors
    unsigned long long m_nClusterCount = 0;
    unsigned long long m_nRootCluster = 0;
    unsigned long long m_nHeaderValue = 0;    // carried for the scan-information file
    unsigned long long m_nSectorsPerCluster = 0;
    unsigned long long m_nBitmapCluster = 2;
    unsigned long long m_nBitmapLength = 0;   // bytes, from the root's bitmap entry; 0 unknown
    long long m_nFatOffset = 0;
    unsigned char m_nForeignFATSectorsPerCluster = 0;
    unsigned long long m_nNtfsRecordCount = 0;
    unsigned short m_nNtfsSectorsPerCluster = 0;
    unsigned long long m_nHFSSectorsPerBlock = 8;
    unsigned short m_nHFSCatalogNodeSize = 0;
    unsigned char m_HFSRecoveryBlock[520] = {};

    // The FAT in memory: entry n of cluster n, as many entries as the volume
    // has clusters (bounded by the FAT length read from the volume).
    std::vector<uint32_t> m_fat;

    // Folders found by the walks and the result tree built from them.
    FoundFolderTree m_tree;
    // Deleted folders waiting for their walk; first cluster -> id.
    FolderList m_deletedFolders;
    QHash<unsigned long, unsigned long> m_hashDeletedDirByCluster;

    // Lengths of the folders met by the walks, by id: a contiguous folder is
    // read for its length.
    QHash<unsigned long, long long> m_folderLengths;

    unsigned long long m_nUnreadChunks = 0;   // deep-scan chunks that could not be read
    // The clusters the directory walks read.
    QSet<unsigned long> m_walkedClusters;
    // The allocation bitmap as the walks of deleted folders consult it, read
    // once per scan when first needed; m_bDeletedWalkBitmapRead tells.
    std::vector<unsigned char> m_deletedWalkBitmap;
    bool m_bDeletedWalkBitmapRead = false;

    // Carving of the deep scan.
    RawFileSys* m_pRawFileSys = nullptr;
    SignatureCarver m_carver;
    RawHitList m_rawHits;

    // Directory starts of a former FAT volume met in free clusters.
    std::vector<FATDirCandidate> m_fatCandidates;
    // Former FAT and exFAT volumes whose boot sectors the search met in free
    // clusters, and the sectors their readers took as their directories.
    FormerVolumes m_formerVolumes;
    SectorRuns m_formerDirectories;
    unsigned long long m_nFATCandidateCount = 0;

    // NTFS FILE records met in free clusters, kept for the NTFS saver, and
    // the votes for the former volume's cluster size (1 to 256 sectors).
    ForeignNtfsRecords m_ntfsRecords;

    // HFS+ catalog and extents nodes of a former volume met in free
    // clusters; their folders and files join the tree.
    HfsFragmentCollector m_hfsFragments;

signals:
    void SetStatusMsg(bool show);
    void SetProgressValue(unsigned long value);
    void SetMaxProgressValue(unsigned long value);
    void ProcessInfo(const QString& text);
    void StopProcess(int state);
    void ResetProgress();
    void PhaseMsgEnd();
    void PhaseMsgStart(unsigned int phase);
    void ExFAT_RunningPreview(void* entry, QString name);

private:
    bool BootSectorValid(const unsigned char* sector, bool backup);
    // The boot region of 12 sectors of 2^shift bytes at `firstByte` of the
    // volume holds the checksum of its first eleven sectors.
    bool BootRegionChecksumHolds(long long firstByte, unsigned int shift);
    void ClampToSource();
    void MakeCarver();
    void SetPhase(int deepPhase, int quickPhase, unsigned int deepCode, unsigned int quickCode);
    void SwitchToDeepScan();
    void ApplyLostGeometry();
    void RepairRootCluster();
    bool FatUsable();
    // The bytes of a directory: its clusters in order, as one stream. A
    // cluster that cannot be read whole is read sector by sector; sectors
    // that still fail read as empty entries, and the folder of `folderId`
    // is then named at the scan's end (0: not named).
    std::vector<unsigned char> ReadDirectory(unsigned long firstCluster, bool singleCluster, bool contiguous,
                                             long long length, unsigned long folderId);
    // The bytes of a deleted folder: its first cluster, then the further
    // clusters its FAT chain (or its run, when it has none) still leads to
    // while they are free and hold sound entry sets.
    std::vector<unsigned char> ReadDeletedDirectory(unsigned long firstCluster, bool contiguous, long long length);
    // The allocation bitmap for `count` clusters, one bit each (set: in use);
    // empty when the root walk met no bitmap entry and `known` asks for one.
    std::vector<unsigned char> ReadAllocationBitmap(unsigned long long count, bool known);
    bool FreeInAllocationBitmap(unsigned long long cluster);
    // Takes one parsed entry set of a walk.
    enum class Walk { Root, Folder, DeletedFolder };
    void TakeEntrySet(const ExFatEntrySet& set, Walk walk, unsigned long folderId, bool folderDeleted);
    void AddDeletedFolder(const tagNTDIR& entry, const QChar* name, long long length);
    // Examines a free cluster; returns the next cluster to examine.
    unsigned long long ExamineFreeCluster(unsigned long long cluster, unsigned char* data, size_t available);
    bool IsLostDirectoryCluster(unsigned long long cluster, const unsigned char* data);
    // Walks a used cluster that no walk reached when it holds directory entries.
    void TakeUsedDirectoryCluster(unsigned long long cluster, const unsigned char* data);
    // Reads a search's chunk around its unreadable sectors, which read as
    // zeros and are named at the scan's end; false when none could be read.
    bool ReadChunk(long long sector, unsigned long count, unsigned char* buffer);
    void TakeNtfsRecords(long long sector, unsigned char* data, size_t available);
    void RecoverHfsFragments();
    // The free cluster after a carved file of `size` bytes found in `cluster`.
    unsigned long long ClusterAfterCarvedFile(unsigned long long cluster, unsigned long long size) const;

    // Directories waiting to be walked: the walks are iterative, so a deep
    // folder tree cannot exhaust the thread's stack.
    struct PendingDirectory
    {
        Walk walk;
        unsigned long id;
        unsigned long cluster;
        bool contiguous;
        bool parentDeleted;
        long long length;
    };
    void QueueDirectory(const PendingDirectory& directory);
    void WalkDirectory(const PendingDirectory& directory);
    std::vector<PendingDirectory> m_pendingDirectories;
    bool m_bWalking = false;
};
