#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <cstdint>
#include <vector>

struct tagDriveInfo;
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
    void SearchVolume(long long sectorCount);
    long long DiskSectorCount() const { return m_nDiskSectors; }

    // True when the drive list holds a lost volume of this kind at this start
    // on the searched disk's device.
    bool CheckIfAlreadyIn(unsigned char kind, long long start) const;

    // Boot-record checks: true exactly when a lost-volume record was added.
    bool CheckDriveValidity_NTFS(unsigned char* bootSector, long long sector);
    bool CheckDriveValidity_EXFAT(unsigned char* bootSector, long long sector);
    bool CheckDriveValidity_FAT(unsigned char* bootSector, long long sector);

    // Size of a FILE record's $DATA attribute (allocated or initialised).
    void GetApproximateSize(unsigned char* record, long long* size, unsigned char allocated) const;

    // HFS+ confirmation.
    bool FillVIB(long long sector);
    static bool Compare2VIB(const unsigned char* a, const unsigned char* b);
    bool InsertDuplicateVIB(long long headerSector, const unsigned char* sectorBytes, long long total);
    bool CheckifValidLostVolume(long long start, unsigned char kind, long long sectorCount);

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
    bool IsMftRecordAt(long long sector);
    tagDriveInfo* AddLostRecord(const QString& name, const char* fsName, unsigned char fsCode,
                                unsigned long long start, long long sectorCount, long long sizeTextSectors);
    QString VolumeName(const char* kind) const;
    void HfsPlusPath(unsigned char* sectorBytes, long long s, long long total);
    void MftPath(unsigned char* sectorBytes, long long s, long long total);
    void DirectoryPhase(long long total);
    void VerifySearchedPartition(long long total, const std::vector<DirectoryHit>& group);
    bool RecordFromXMatches(long long start, long long sectorCount) const;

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
    NTFileSys* m_pNtfs = nullptr;            // the NTFS engine's record parsers, per search
};
