#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/common/BootSectorVolumes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

struct tagDriveInfo;
class FormerFatTable;
struct HfsFilesFound;
class NTFileSys;

// Searches a whole disk or disk image (pApp.m_pCurrentDrive) from its first to
// its last sector for volumes the partition map no longer shows: HFS+ volume
// headers, NTFS, exFAT and FAT boot sectors, the first record of an NTFS
// master file table and FAT directory clusters. Every volume it can confirm
// is appended to the drive list as a lost-volume record (parent id = the
// disk's id, volume kind 1).
class QSearchVolumeThread : public QThread
{
    Q_OBJECT
public:
    explicit QSearchVolumeThread(QObject* parent = nullptr);
    ~QSearchVolumeThread() override;

    // Takes the disk of pApp.m_pCurrentDrive and starts a search; a call made
    // during a search returns once that search has ended.
    void SetInitialSettings();

    // The parts of a search, run by the thread; public so that a search can be
    // driven in the caller's thread over any source (tests, fuzzing).
    // PrepareSearch takes the disk's geometry and the settings without starting.
    void PrepareSearch();
    // After a lost-volume scan file is reopened: the volumes of the listed
    // disks that lie in a file in fragments are read through those fragments again.
    void PlaceImagesOfListedDisks();
    void SearchVolume(long long sectorCount);
    long long DiskSectorCount() const { return m_nDiskSectors; }
    // Volumes of the last search left out by the small-volume preference.
    unsigned int HiddenCount() const { return static_cast<unsigned int>(m_hidden.size()); }
    long long SmallThreshold() const { return m_nSmallThreshold; }

    // True when the drive list holds a lost volume of this kind at this start
    // on the searched disk's device.
    bool CheckIfAlreadyIn(unsigned char kind, long long start) const;

    // Boot-record checks: true exactly when a lost-volume record was added.
    bool CheckDriveValidity_NTFS(unsigned char* bootSector, long long sector);
    bool CheckDriveValidity_EXFAT(unsigned char* bootSector, long long sector);
    bool CheckDriveValidity_FAT(unsigned char* bootSector, long long sector);

    // Size of a FILE record's $DATA attribute (allocated or initialised).
    void GetApproximateSize(unsigned char* record, long long* size, unsigned char allocated) const;

    // HFS+ confirmation. FillVIB reads the header at `offset` bytes into the
    // sector read (-1: where the primary header lies for the disk's sectors).
    bool FillVIB(long long sector, int offset = -1);
    static bool Compare2VIB(const unsigned char* a, const unsigned char* b);
    bool InsertDuplicateVIB(long long headerSector, const unsigned char* sectorBytes, long long total);
    bool CheckifValidLostVolume(long long start, unsigned char kind, long long sectorCount);

    // A master file table whose runs continue in extension records named by
    // the base record's attribute list: the runs of all of them are added up
    // to find the cluster size and the volume start (m_nMeasuredStart).
    struct MftRun
    {
        uint32_t length = 0;   // clusters
        uint32_t field = 0;    // offset field as stored
        uint8_t width = 0;     // its bytes
        char marker = 'S';     // 'S' first run of a run list, 'M' the others
    };
    bool GetNumberOfClustersInBreakedMFT(unsigned char* record, uint16_t runListPosition, long long sector,
                                         long long size);
    // Decodes the run list at `position` into m_mftRuns; the list's length in
    // sectors, 0 (and no runs) for a malformed list.
    unsigned long long InterpretFat(unsigned char* record, uint16_t position);
    std::vector<uint32_t> FindFileRefrenceOfBreakMft(unsigned char* record);
    std::vector<uint32_t> FindFileRefrenceOfNonResidentBreakMft(const unsigned char* data, size_t bytes) const;
    // Where record n lies, in sectors from the volume start; -1 past the runs.
    long long FindNextMFTSectorOFTheBreakMFT(unsigned long n, long long* secondHalf) const;
    long long FindNextMFTSectorOFTheBreakMFT_MftSectorCountMoreThanOne(unsigned long n, unsigned short* byteOffset) const;
    // For tests: the runs and cluster size a mapping works with.
    void SetMftRuns(const std::vector<MftRun>& runs, unsigned int clusterSize, unsigned int multiplier,
                    unsigned char recordsPerSector);

    // APFS: container superblocks ("NXSB") are collected per container UUID,
    // volume superblocks ("APSB") per object id, index and UUID; a container
    // is placed on the disk from its block-0 superblock (checksum and
    // checkpoint verified) or else from its checkpoint copies, and its
    // volumes become lost volumes.
    void CreateAPFSNXSBList(long long sector, long long blockCount, const unsigned char* uuid, bool blockZero = false);
    void ProcessforAPFSLostVolume();
    // Where a volume of a T2 or Apple-silicon disk is mounted, by its name.
    static QString LostApfsMountPath(const QString& name, bool recoveryBoot);

    // The candidate list of a directory group: 12-byte entries {data-area
    // start, hits, cluster size}.
    static void CreateSystemAreasList(unsigned char* list, unsigned long& length, unsigned long long start,
                                      int clusterSize);
    static void SortSystemAreaList(unsigned char* list, unsigned long length);

    // One FAT directory cluster met by the walk.
    struct DirectoryHit
    {
        unsigned long long sector = 0;
        uint32_t cluster = 0;
        uint8_t clusterSize = 0;   // chosen by the vote
        uint8_t unassigned = 1;
        unsigned long long key = 0;
    };
    // The most directory clusters one search keeps.
    static constexpr size_t kMaxDirectoryHits = 161319;

signals:
    void VolumeFoundCount(unsigned int count);
    void ShowSearchVolume(unsigned int count);
    void ShowVolumeFound(unsigned long position, unsigned char code);
    void SectorRead(const QString& text, unsigned long percent);
    void ShowSearchVolProgress();
    void ShowSearchVolTreeAborted(unsigned int count);
    void ShowSearchVolTreeCompleted(unsigned int count);

protected:
    void run() override;

private:
    int Read(long long sector, unsigned char* buffer, unsigned int bytes) const;
    bool HasFatSignatureAt(long long sector);
    bool ReadOneSector(long long sector, unsigned char* buffer) const;
    bool IsMftRecordAt(long long sector);
    tagDriveInfo* AddLostRecord(const QString& name, const char* fsName, unsigned char fsCode,
                                unsigned long long start, long long sectorCount, long long sizeTextSectors);
    QString VolumeName(const char* kind) const;
    // The label the found volume carries, or "Lost Volume %1" when it has none.
    QString LostFatName(const unsigned char* boot) const;
    QString LostNtfsName(const unsigned char* boot, long long start) const;
    QString LostExFatName(const unsigned char* boot, long long start) const;
    // An HFS+ header met `at` bytes into sector s: the volume's primary
    // header, or its alternate one 1024 bytes before its end.
    void HfsPlusPath(unsigned char* sectorBytes, long long s, long long total, int at);
    enum class HfsPlacement
    {
        Added,
        Known,     // recorded before, hidden as small or stopped
        NotHere,
    };
    // `bothHeaders`: the alternate header was met where the primary one
    // puts the volume's end, which lets a volume of 50 MiB or less be taken.
    HfsPlacement PlaceHfsPlusVolume(long long start, long long sectorCount, long long s, long long total,
                                    bool bothHeaders = false);
    // Where a disk of large sectors holds an alternate header that the test
    // at the primary header's place does not see; -1 where it does.
    int AlternateHeaderOffset() const;
    // The start of the volume that an alternate header met `at` bytes into
    // sector s closes, by the volume size it states; -1 when none fits.
    long long AlternateHeaderStart(long long s, int at, unsigned long long volumeBytes) const;
    void MftPath(unsigned char* sectorBytes, long long s, long long total);
    void DirectoryPhase(long long total);
    void ApfsContainerSuperblock(const unsigned char* sectorBytes, long long s);
    bool IsBlockZeroSuperblock(const unsigned char* sectorBytes, long long s);
    void ApfsVolumeSuperblock(const unsigned char* sectorBytes, long long s);
    void AddApfsLostVolume(const _APFSVolumeEntry& entry, long long containerStart, long long containerSectors);
    void VerifySearchedPartition(long long total, const std::vector<DirectoryHit>& group);
    // The reserved sectors in front of a rebuilt FAT12/16 volume's first FAT.
    static int ReservedInFront(long long firstFat, uint32_t fatSectors, unsigned int clusterSize);
    bool RecordFromXMatches(long long start, long long sectorCount) const;
    // True when the preference hides a volume of this size; the volume is
    // then counted once among the hidden ones.
    bool IsHiddenAsSmall(long long start, long long sectorCount);
    // Whether a start lies inside a volume this search found by its boot
    // sector or left out as small.
    bool InsideVolumeFound(long long start) const;
    // A volume's length ends where the next volume found on the disk begins.
    void EndAtNextVolume();
    // A volume found inside a FAT, exFAT or NTFS volume found by its boot
    // sector, or an HFS+ one found by its volume header, is read along the
    // extents of the file that holds it, where the
    // file lies in fragments.
    void ReadImagesThroughTheirFiles(bool keepMarks = false);
    // The volumes other than `outer` that lie wholly inside it from `first` on.
    std::vector<tagDriveInfo*> VolumesInside(const tagDriveInfo& outer, long long first) const;
    // Whether `inner` lies in another of `inside` (an image in an image), which
    // is that volume's to place.
    static bool InsideAnother(const tagDriveInfo* inner, const std::vector<tagDriveInfo*>& inside);
    std::optional<FatBootVolume> HoldingFatVolume(const tagDriveInfo* record);
    // Reads `count` sectors of the disk from `sector` on.
    std::function<bool(long long sector, unsigned long count, unsigned char* buffer)> SectorsRead() const;
    void PlaceInFatHolder(const tagDriveInfo& outer);
    // FAT volumes found by their folders alone hold the volumes inside them
    // not placed yet.
    void PlaceInRebuiltFatHolders();
    void PlaceInExFatHolder(const tagDriveInfo& outer);
    void PlaceInNtfsHolder(const tagDriveInfo& outer);
    // In LostVolumeApfsHolder.cpp: the volumes inside a file of the APFS volume of `outer`.
    void PlaceInApfsHolder(const tagDriveInfo& outer);
    void PlaceAlongChain(FormerFatTable& table, const FatBootVolume& fat, tagDriveInfo& inner);
    // `sectors` sectors of a file from `sector` on; sparse (zeros in the
    // file, none of the disk) where `sector` is below 0.
    struct SectorExtent
    {
        long long sector;
        long long sectors;
    };
    // Places `inner` along the extents of the file that holds it, `within`
    // sectors into the first one; a file in one run that holds the whole
    // volume is read as it lies.
    void PlaceAlongExtents(const std::vector<SectorExtent>& extents, long long within, tagDriveInfo& inner);
    // The geometry and device path of the disk a search or placing reads.
    void TakeDisk(const tagDriveInfo* disk);
    // Volumes in files of an HFS+ or HFS volume, and of one at the disk's
    // start, which the search lists as no volume of its own.
    void PlaceInHfsHolder(const tagDriveInfo& outer);
    void PlaceInDiskStartHfs();
    // The volumes inside `outer` that begin at one of its allocation blocks
    // (block 0 at sector `blockZero`, `spb` sectors each): along the file
    // whose data begins there, or read from the free blocks there.
    using HfsFilesLookup = std::function<HfsFilesFound(const std::set<uint32_t>& blocks)>;
    using HfsFreeLookup = std::function<std::optional<uint32_t>(uint32_t block, uint32_t most)>;
    void PlaceInHfsBlocks(const tagDriveInfo& outer, long long blockZero, long long spb, uint32_t totalBlocks,
                          const HfsFilesLookup& filesAt, const HfsFreeLookup& freeFrom);

    QMutex m_mutex;
    QWaitCondition m_wait;
    unsigned long long m_nVolumeNumber = 1;
    std::vector<unsigned long long> m_headerList;
    bool m_bHideSmall = false;
    long long m_nSmallThreshold = 0;
    unsigned long long m_nMeasuredStart = 0;
    long long m_nDiskSectors = 0;
    uint32_t m_nDiskId = 0;
    unsigned char m_nDirClusterSize = 0;
    unsigned char m_VolumeHeader[512] = {};
    unsigned char m_nMftRecordsPerSector = 1;
    unsigned int m_nMultiplier = 1;
    QString m_strDevicePath;
    char16_t m_devicePath[64] = {};
    uint32_t m_nDevicePathBytes = 0;
    int m_fd = 0;
    tagDriveInfo* m_pFirstLost = nullptr;   // X: where the HFS+ duplicate tests begin
    std::vector<DirectoryHit> m_hits;
    struct Extent
    {
        long long start;
        long long count;
    };
    std::vector<Extent> m_hidden;
    NTFileSys* m_pNtfs = nullptr;            // the NTFS engine's record parsers, per search

    std::vector<MftRun> m_mftRuns;
    unsigned int m_nClusterSize = 0;

    struct ContainerFind
    {
        unsigned long long sector;
        unsigned long long blockCount;
        unsigned char uuid[16];
        bool blockZero;   // the container's own block 0
    };
    struct VolumeFind
    {
        _APFSVolumeEntry entry;
        unsigned long long sector;   // where the volume superblock lies
        uint64_t oid;
        uint64_t xid;                // the transaction that wrote it
        unsigned char uuid[16];      // as stored
    };
    std::vector<ContainerFind> m_containers;
    std::vector<VolumeFind> m_volumeFinds;
    unsigned char m_nDiskHardwareEncryption = 0;
};
