#pragma once

#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/filesystems/common/FormerVolumes.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/filesystems/common/HfsFragmentCollector.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class RawFileSys;
struct tagNTDIR;

// One file or folder met by the MFT walk of the quick scan.
struct tagMftHandle
{
    uint64_t qwSector;           // volume-relative sector of the read unit
    uint16_t wOffset;            // byte offset of the record in it
    uint64_t qwParent;
    uint64_t qwRecord;
    uint8_t bIsFile;
    uint64_t qwModHi;
    uint64_t qwModLo;
    uint64_t qwCreateHi;
    uint64_t qwCreateLo;
    int64_t llSize;
    uint8_t bFlags;              // bit 0 deleted, bit 1 compressed, bit 3 encrypted
    char16_t* pName;             // owned
    // An extension record: no file of its own, only where the runs and
    // names its base record's attribute list names lie.
    uint8_t bExtension;
};

// A further name of a file with hard links: the folder it is in (by record
// number), its name there, and the id its found entry takes.
struct NtfsLink
{
    unsigned long parent = 0;
    QString name;
    unsigned long long id = 0;
};

// An extension record named by a record's $ATTRIBUTE_LIST.
struct tagExtensionRef
{
    tagExtensionRef* pNext;
    uint32_t dwRecord;
};

// Consecutive sectors of the MFT a walk over many found entries keeps, so
// that the records of a folder's files, which mostly lie side by side, come
// from one read. A folder's files are not met in the order of their records:
// a few stretches are kept, each begun at a boundary of the stretch's size
// where the MFT allows, so that each is read once while the walk goes to and
// fro among them. Owned by the walk (the saving thread), never shared.
struct NtfsMftWindow
{
    struct Stretch
    {
        std::vector<unsigned char> bytes;
        long long first = -1;           // volume sector of bytes[0]; -1: empty
        unsigned long sectors = 0;
        bool unreadable = false;        // those sectors failed as one read
    };
    static constexpr size_t kStretches = 4;
    Stretch stretches[kStretches];
    size_t replaced = 0;                // the stretch read over next
    const tagNTRun* runTable = nullptr; // the MFT runs it was read through
    long long volumeStart = 0;
};

// NTFS engine: finds files and folders on an NTFS volume of a device or disk
// image from its MFT (quick scan) or from FILE records found anywhere on the
// volume (deep scan), and serves the saver and the preview with the run
// lists and data of found files. Its FILE-record operations are the
// program's one NTFS record parser; other engines call them on records they
// meet. Sector numbers are volume-relative sectors of m_nSectorMultiplier x
// 512 bytes (the volume's own sector size when its boot sector gives one,
// else the device's) unless said otherwise. The source is only
// ever read.
class NTFileSys : public QObject
{
    Q_OBJECT
public:
    explicit NTFileSys(QObject* parent = nullptr);
    ~NTFileSys() override;

    // Life cycle.
    void OnInit();
    void SetParameters(long long start, long long end, QString path, unsigned char fromImage);
    int SetParametersFromScanFile(void* header);
    void CleanUp();
    void CleanUpTempDirs();
    void CleanHandle();
    // Whether the volume at the engine's source and sectors is still the one
    // the pool of MFT records was read from: the same device path may hold
    // another volume by now (a loop device attached to another image, a disk
    // swapped, the volume formatted again). Its boot sector (serial number
    // and geometry) and the MFT's first records, read now, must be as the
    // quick scan read them. False without a pool.
    bool PoolIsOfThisVolume();

    // Reads: volume-relative sectors; false when nothing was read.
    bool ReadSector(long long sector, unsigned char* buffer, unsigned long bytes);
    bool ReadSectors(long long sector, unsigned long count, void* buffer, int descriptor);
    bool ReadCluster(unsigned long cluster, unsigned short sectorOffset, void* buffer, unsigned short count,
                     int descriptor);
    long long GetSectorNoForCluster(unsigned long cluster) const;
    static unsigned int GetQCharLen(const QChar* text);
    // The records of a former NTFS volume that another engine's deep scan
    // met, parsed by the application's NTFS engine (the reader this engine
    // offers through NtfsRecordReader()).
    static void TakeForeignRecords(ForeignNtfsRecords& state, ForeignNtfsTarget& target, long long sector,
                                   unsigned char* data, size_t available);
    // The first cluster of a FILE record's data runs, 0 for a record without
    // runs; the record is repaired in place. The static form, offered through
    // NtfsDataClusterOfRecord(), asks the application's NTFS engine.
    unsigned long DataClusterOfRecord(unsigned char* record);
    static unsigned long DataClusterOfForeignRecord(unsigned char* record);

    // FILE-record parsing. Each repairs the record's stride ends first and
    // fails on a record that is not a whole FILE record.
    bool CalculateRoffset(unsigned char* record, void* roffset);
    bool CalculateRoffsetOfDir(unsigned char* record, void* roffset);
    QChar* GetShortFileName(unsigned char* record);
    QChar* GetLFN(unsigned char* record);
    // The name GetLFN gives, else the one GetShortFileName gives, up to its
    // first zero unit; false when neither gives one.
    bool RecordName(unsigned char* record, QString* text);
    void GetParentId(unsigned char* record, unsigned long* parent);
    void FindDateTimeBytes(unsigned char* record, unsigned long* createHi, unsigned long* createLo,
                           unsigned long* modHi, unsigned long* modLo);
    void GetSizeOfDeletedMetaData(unsigned char* record, long long* size, unsigned char allocated);
    // The data size and the initialised size of the $DATA attribute that
    // GetSizeOfDeletedMetaData found last in `record`: the file is the data
    // size long, and what lies past the initialised size reads as zeros.
    // -1 for each when there is none or it does not fit the volume.
    std::pair<long long, long long> DataSizes(const unsigned char* record) const;
    // The initialised size of a found file's data, read again from its
    // record; -1 when its record gives none (data in the record, or in
    // extension records).
    long long InitializedDataSize(const tagNTDIR& entry, NtfsMftWindow* window);
    // The names of a found file's alternate data streams (its named $DATA
    // attributes, in its record or named by its attribute list); none for
    // the volume's own files or a record that cannot be read.
    QStringList NamedDataStreams(const tagNTDIR& entry, NtfsMftWindow* window);
    // The same names of the FILE record `record` (repaired in place).
    QStringList RecordStreamNames(unsigned char* record);
    // The length of the file whose non-resident $DATA attribute `record`
    // holds: its data size (past its initialised size, in a file written in
    // part or a sparse one, it reads as zeros, which the saver gives), else
    // the initialised size when the data size does not fit the volume; 0
    // for none. Leaves the attribute's place as GetSizeOfDeletedMetaData does.
    long long DataAttributeLength(unsigned char* record);
    unsigned long GetStartCluster(unsigned char* record, void* roffset);
    unsigned long GetNumberOfClustersInMFT(unsigned char* record, void* roffset, unsigned long* firstCluster);
    void GetSizeFromRunInfo(unsigned char* record, long long* size, void* roffset);

    // Data-run decoding.
    unsigned long long InterpretFat(unsigned char* record, void* roffset, unsigned long* runCount, bool append,
                                    void* out);
    unsigned long long InterpretFatPreview(unsigned char* buffer, unsigned char* record, void* roffset,
                                           unsigned long* runCount, bool append, void* out);
    tagNTRun* InterpretFatReturnList(unsigned char* record, void* roffset, unsigned long* sectors);
    unsigned long long InterpretFatForCompressed(unsigned char* record, void* roffset, unsigned long* runCount,
                                                 bool append, void* out);
    unsigned long long InterpretFatForCompressedPreview(unsigned char* table, unsigned char* record, void* roffset,
                                                        unsigned long* count, bool keep, void* out);

    // Records of a fragmented MFT.
    long long FindNextMFTSectorOFTheBreakMFT(unsigned long record, long long* secondHalf,
                                            unsigned char fromBuildBuffer);
    long long FindNextMFTSectorOFTheBreakMFT_MftSectorCountMoreThanOne(unsigned long record,
                                                                     unsigned short* byteOffset,
                                                                     unsigned char fromBuildBuffer);
    tagExtensionRef* FindFileRefrenceOfBreakMft(unsigned char* record);
    tagExtensionRef* FindFileRefrenceOfNonResidentBreakMft(unsigned char* listData, unsigned short clusters);
    void GetSizeInSpecialCase(unsigned char* record, long long* size);

    // Boot sector, cluster size and master MFT.
    // The volume's boot sector rules its reads whatever the device's sector
    // is: from here on the engine counts sectors of the size it gives.
    void AdoptBootSectorSize();
    // `ownSectors` of the volume's own size (as the drive list counts its
    // clusters and MFT) in the engine's sectors; 0 when they end inside one.
    long long InEngineSectors(long long ownSectors) const;
    // Whether the boot sector gives clusters smaller than the engine's
    // sectors (256-byte ones); the scan's end then says why nothing is listed.
    bool ClustersTooSmallToRead();
    bool GetSpcAndMftPos();
    unsigned long FindSpc(unsigned long margin);
    bool GetMasterMftHandle();

    // Scans.
    void _SearchDirsStandard();
    bool _GenerateBigPoolOfFilesDirFromMFT();
    void _SearchDirsAdvance();
    void _SearchDriveForFilesAndFolder();

    // Hand-over of found entries.
    void AddFilesEntry(void* entry, QChar* name);
    void NTFSRunningPreview(void* entry, QString name, long long unused);

    // File data for the saver and the preview.
    // `window`, when given, serves the entry's record (see ReadEntryRecord).
    void* GetClusterList(void* entry, unsigned long* runBytes, unsigned long* clusters, unsigned char* residentData,
                         NtfsMftWindow* window = nullptr);
    void* GetClusterListPreview(void* entry, unsigned long* runBytes, unsigned long* clusters,
                                unsigned char* residentData);
    // The first `bytes` of a found file's data in one buffer left in
    // m_pPreviewData (whole clusters, zero past the data), read by the
    // saver's reader: `outLength` gets the bytes of data, `clusters` the
    // clusters the buffer holds.
    bool GetClusterBuffer(void* entry, long long bytes, unsigned long* outLength, unsigned long* clusters);
    static bool NTFSDecompress(unsigned char* out, unsigned long* outLength, unsigned char* in,
                               unsigned long inLength);
    // Serves the two calls above for FILE records that another engine's deep
    // scan met on its own volume: each record is read from its row's sector
    // and offset (1024-byte records), extension records by their numbers
    // among the rows, and data runs in clusters of `sectorsPerCluster`
    // counted from the start of the former NTFS volume the records belong
    // to, which need not be `start`: see LocateFormerVolume. Whatever this
    // engine held of an MFT is dropped.
    void UseRecordsOfVolume(unsigned short sectorsPerCluster, long long start, long long sectors,
                            const std::vector<tagSearchedMft>& rows, unsigned char fromImage,
                            unsigned int multiplier);
    // Where the former NTFS volume of those records began, and its cluster
    // size: taken from a copy of its $MFT record among the rows, whose own
    // data run (or that of $MFTMirr, for the mirror's copy) puts the
    // volume's start that many clusters before the record, for the one
    // cluster size that the old boot sector or the record's other copy
    // confirms. False when nothing confirms a start.
    bool LocateFormerVolume(long long* start, unsigned short* sectorsPerCluster, long long* sectors);
    // Whether the data of an entry can be read as it was: always, unless the
    // former volume's start is unknown and the data lies outside the record.
    bool DataPlaced(tagNTDIR& entry);

    // Deep scan: searched-record table, MFT conversion, volume searches.
    unsigned long _FindInNewDirList(unsigned long key, unsigned char kind) const;
    void _ConvertMftTableToSearchedMftHandle(unsigned long* capacity);
    void ConvertMftTableToSearchedMftHandle();
    void _SearchForMoreFilesAndFolders(unsigned long capacity);
    void _SearchForMoreFilesAndFolders_NO_MFT(unsigned long capacity);
    void _SignatureSearch(unsigned long cluster, long long sector, unsigned char* data, int descriptor, bool* exact,
                          unsigned long* size);
    void AddRawFilesAndFolders();

    // Directories of a former FAT volume met by the volume searches.
    void FindFATSpc();
    // Keeps the former volumes whose FAT confirms a boot sector the search met.
    void ConfirmFormerVolumes();
    void AddFATFilesAndFolders();

    // HFS+ catalog and extents nodes of a former volume met by the volume
    // searches; the HFS+ engine rebuilds their folders and files into the tree.
    HfsFragmentCollector m_hfsFragments;
    void RecoverHfsFragments();

    // Result tree.
    void _MakeTreeFromSearchedMFT(bool deep);
    bool IfAlreadyParent(unsigned long id, unsigned char kind) const;

    // Geometry and source.
    unsigned int m_nSectorMultiplier = 1;
    unsigned int m_nOwnSectorBytes = 0;   // the boot sector's sector size; 0 unknown
    unsigned int m_nOwnClusterBytes = 0;  // and its cluster size
    unsigned short m_nSectorsPerCluster = 0;
    long long m_nVolumeStart = 0;
    long long m_nVolumeEnd = 0;
    long long m_nVolumeSectors = 0;
    long long m_nOrigStart = 0;
    long long m_nOrigEnd = 0;
    // Records met by another engine's deep scan are counted from that
    // engine's volume: its start lies this many sectors after the former
    // NTFS volume's (0 for the engine's own volume).
    long long m_nRecordShift = 0;
    // Set when the former volume's start is not known: the records' data
    // runs would be read from the wrong place, so only data kept in the
    // records themselves is given.
    bool m_bClustersUnplaced = false;
    unsigned char m_bFromImage = 0;
    int m_hDevice = 0;
    unsigned char m_nDriveFsKind = 0;
    RawFileSys* m_pRawFileSys = nullptr;

    // MFT location and tables.
    long long m_nMftSector = 0;
    long long m_nMftMirrSector = 0;
    unsigned char m_nRecordsPerSector = 1;
    unsigned int m_nRecordBytes = 1024;      // bytes of one FILE record
    bool m_bRecordBytesRead = false;         // given by a boot sector, the MFT's own record or the first record met
    tagNTRun* m_pMftRunTable = nullptr;
    unsigned long long m_nMftRunCount = 0;
    unsigned long long m_nMftRunTableSize = 0;
    unsigned long long m_nMftSectors = 0;
    unsigned char m_bHasAttributeList = 0;
    unsigned short m_wDataAttrPos = 0;
    unsigned short m_wDataRunPos = 0;
    tagMftHandle* m_pMftHandleTable = nullptr;
    unsigned long long m_nMftHandleCount = 0;
    // The quick scan read the whole MFT into the pool: a stopped one holds
    // only the records before the stop, which a deep scan must not take for all.
    bool m_bMftHandlesWhole = false;
    // What the pool was read from (see PoolIsOfThisVolume); empty without
    // a pool or when it could not be read.
    std::vector<unsigned char> m_poolVolumeMark;
    long long m_nPoolMftSector = 0;
    unsigned int m_nPoolRecordBytes = 0;
    unsigned int m_nPoolSectorMultiplier = 0;
    unsigned long long m_nMftHandleCapacity = 0;
    tagSearchedMft* m_pSearchedMftTable = nullptr;
    unsigned long long m_nSearchedMftCount = 0;
    unsigned long long m_nSearchedFirstRecord = 0;
    unsigned long long m_nSearchedCapacityBytes = 0;
    unsigned long long m_nNextFreeId = 0;

    unsigned char m_nFatSectorsPerCluster = 0;
    std::vector<FATDirCandidate> m_fatDirs;
    unsigned long long m_nFatDirCount = 0;
    // Former FAT and exFAT volumes whose boot sectors the search met in
    // free clusters.
    FormerVolumes m_formerVolumes;
    unsigned char m_bLostFoldersAdded = 0;
    unsigned long long m_nExtentsHeaderSector = 0;
    unsigned short m_wHfsNodeSize = 0;
    unsigned long long m_nHfsBlockSectors = 8;

    // Carving of the deep scan.
    SignatureCarver m_carver;
    RawHitList m_rawHits;

    // Folders found by the scans and the result tree built from them.
    FoundFolderTree m_tree;

    // A running preview reads found files through the engine while its scan
    // goes on: whoever parses a record (the parsers keep state in the engine)
    // or changes or reads the MFT run table or the searched rows holds this.
    // Never held while a found entry is handed over.
    QMutex m_recordLock;
    // The unit a file's record is read into to take its run list, asked for
    // every file saved: kept, under m_recordLock, rather than made each time.
    std::vector<unsigned char> m_runListUnit;

    // Sectors of one chunk read of a walk: 8 MiB, or the whole volume when it is smaller.
    unsigned long ChunkSectors() const;
    // Sectors of the window a walk over the table or the volume reads through:
    // 1 MiB at most. A window of a whole chunk is fresh memory that costs more
    // to map (and, cleared, to fill) than refilling a smaller one does.
    unsigned long WindowSectors() const;
    // Read unit of a record walk: sectors, and bytes.
    unsigned int SectorBytes() const { return m_nSectorMultiplier * 512u; }
    unsigned int UnitSectors() const;
    unsigned int UnitBytes() const { return UnitSectors() * SectorBytes(); }
    // A cluster of `sectors` of this engine's sectors that a volume may have.
    bool ValidClusterSize(unsigned int sectors) const { return Ntfs::ValidClusterSectors(sectors, SectorBytes()); }
    // Bytes of a record buffer that the parsers may look at.
    unsigned int RecordLimit() const { return m_nRecordBytes; }
    // Takes the record size from a FILE record's update sequence when
    // nothing gave it yet.
    void AdoptRecordBytesOf(const unsigned char* record);
    // Reads the FILE record `record` through the MFT's run table (or the
    // runs being built) into `buffer` (UnitBytes()); the record starts at the
    // returned offset. False when it lies in no run or could not be read.
    bool ReadMftRecord(unsigned long record, unsigned char* buffer, unsigned int* offset, bool fromBuildBuffer);
    // Reads the record of a found entry (searched rows or MFT runs); with a
    // window, a record in the MFT's runs is taken from the window, which is
    // read again around it when it does not hold it.
    bool ReadEntryRecord(const tagNTDIR& entry, unsigned char* buffer, unsigned int* offset,
                         NtfsMftWindow* window = nullptr);
    // Next entry id, stepping over the fixed ids of the result tree.
    unsigned long long NextFreeId();
    // Reads FILE record `record` through the MFT runs when they are held,
    // else through the searched rows; the record starts at `offset`.
    bool ReadRecordByNumber(unsigned long record, unsigned char* buffer, unsigned int* offset);
    void AppendSearchedRow(const tagSearchedMft& row);
    // The bytes of a record's $ATTRIBUTE_LIST (resident or read from its clusters).
    bool AttributeListData(unsigned char* record, std::vector<uint8_t>& data);
    // The extension record that holds a record's names, 0 when none does.
    unsigned long NameRecordOf(unsigned char* record);
    // A base record's names and parent, from itself or from the extension
    // record that holds them; the text is empty for none or ".". With
    // `links`, the file's further hard links found there too (see HardLinks).
    bool RecordNameAndParent(unsigned char* record, QString* name, unsigned long* parent,
                             std::vector<NtfsLink>* links = nullptr);
    // The names of a record other than `name` in folder `parent`, each once:
    // the hard links of its file. A DOS name is the short form of a long
    // name beside it, and no link of its own.
    void HardLinks(unsigned char* record, unsigned long parent, const QString& name, std::vector<NtfsLink>& links);
    // The hard links of the quick scan's files, by record, for a deep scan
    // that takes the pool over.
    QHash<unsigned long, std::vector<NtfsLink>> m_poolLinks;
    // Reads sectors from the device or the image. Sectors that cannot be
    // read are zeros, counted as bad and named at the scan's end; the rest
    // is read around them. True when every sector was read.
    bool ReadVolume(long long sector, unsigned long count, unsigned char* buffer);
    // Reads a window of the MFT: when it cannot be read whole, sector by
    // sector, and the records that touch a sector that still fails are noted
    // in `unreadableRecords`. `firstRecordPos` is the byte of the window
    // where record `firstRecord` starts.
    void ReadMftWindow(long long sector, unsigned long count, unsigned char* buffer, unsigned long long firstRecord,
                       unsigned long long firstRecordPos, QSet<unsigned long>& unreadableRecords);
    // Names at the scan's end the folders whose index lists one of the
    // records that could not be read: files in them are missing.
    void NameFoldersListing(const QSet<unsigned long>& records);
    // The user records in the MFT sectors ReadVolume could not read, found
    // through the MFT's runs: the deep scan reads the MFT so, and names the
    // folders listing them as the quick scan does.
    QSet<unsigned long> RecordsOverUnreadableSectors() const;
    // Whether the folder index ($I30) of record `folder` lists one of `records`.
    bool IndexListsAny(unsigned long folder, const QSet<unsigned long>& records);

signals:
    void SetStatusMsg(bool show);
    void SetMaxProgressValue(unsigned long value);
    void SetProgressValue(unsigned long value);
    void ProcessInfo(QString text);
    void StopProcess(int state);
    void SwitchingToDeepScan();
    void ResetProgress();
    void NTFS_RunningPreview(void* entry, QString name);
    void PhaseMsgEnd();
    void PhaseMsgStart(unsigned int phase);

private:
    void SetPhase(const QString& text, unsigned int code);
    void SwitchToDeepScan();
    // Sector of the MFT's `index`-th sector, through the chosen run table; -1 when none.
    long long MftSectorOf(unsigned long long index, bool fromBuildBuffer) const;
    const tagNTRun* RunTable(bool fromBuildBuffer, unsigned long long* count) const;
    // Calls visit(firstSector, sectors) for each run of the MFT in stream
    // order (firstSector -1 for a run with no place on the disk) until it
    // returns false. Called per record: it allocates nothing.
    template <typename Visit>
    void ForEachMftRun(bool fromBuildBuffer, Visit visit) const
    {
        unsigned long long count = 0;
        const tagNTRun* runs = RunTable(fromBuildBuffer, &count);
        int64_t start = 0;
        for (unsigned long long i = 0; i < count; ++i) {
            const tagNTRun& run = runs[i];
            start = Ntfs::RunStart(start, run.dwOffset, run.bOffsetWidth, run.bMarker);
            const unsigned long long sectors = static_cast<unsigned long long>(run.dwLength) * m_nSectorsPerCluster;
            const bool placed = run.bOffsetWidth != 0 && start >= 0;
            if (!visit(placed ? static_cast<long long>(start) * m_nSectorsPerCluster : -1LL, sectors))
                return;
        }
    }
    // Decodes the MFT's own runs (record 0, else the mirror) into the shared run buffer.
    bool BuildMftRuns(bool setRecordsPerSector, bool positionTest);
    bool DecodeMftRunsFrom(long long sector, bool mirror, bool setRecordsPerSector);
    // The MFT walk's handling of one record slot.
    void TakeQuickRecord(unsigned long record, unsigned char* rec, long long unitSector, unsigned int slot);
    // Folders below $Extend the scan has met: the volume's own, like their
    // entries, however deep.
    QSet<unsigned long> m_volumeFolders;
    // True for a record of the volume's own, which no scan lists; a folder
    // among them is noted, so that what lies below it is left out too.
    bool IsVolumeOwn(unsigned long record, unsigned long parent, bool folder);
    // Keeps the hard links of file record `record` that are listed (those in
    // a folder of the volume's own are not), each with an id of its own.
    void ListedLinks(unsigned long record, std::vector<NtfsLink>& links);
    // The deep scan's intake of one FILE record.
    void TakeInRecord(unsigned char* rec, long long unitSector, unsigned int slot, bool volumeSearch);
    // Base records with an attribute list met where the MFT is not held:
    // taken in once the walk has met their extension records.
    struct DeferredRecord
    {
        long long unitSector;
        unsigned int slot;
        bool volumeSearch;
    };
    std::vector<DeferredRecord> m_deferredRecords;
    bool m_bTakingDeferred = false;
    void TakeDeferredRecords();
    // Walks the records of a buffer read at `sector`, calling `take` per slot.
    void WalkRecordUnits(unsigned char* buffer, unsigned long sectors, long long sector, bool volumeSearch);
    // Size of a file record's data as the scans report it.
    bool RecordFileSize(unsigned char* rec, const tagRoffset& roffset, long long* size);
    void FlagsFromCompression(uint8_t state, uint8_t& flags) const;
    // Run table of an entry, decoded into `table`; false when the record is unusable.
    bool DecodeEntryRuns(tagNTDIR* entry, unsigned char* table, unsigned long* count, bool* resident,
                         unsigned long* residentPos, unsigned char* residentData, unsigned long long* sectors,
                         bool preview, NtfsMftWindow* window = nullptr);
    // The sectors of a record (UnitSectors() from `first`, in MFT order)
    // from the window, refilled when it does not hold them all.
    bool ReadThroughWindow(unsigned long long first, NtfsMftWindow& window, unsigned char* buffer);
    void WalkVolumeForRecords(long long from, long long to, bool freeOnly, const std::vector<uint8_t>* bitmap);
    bool LoadVolumeBitmap(std::vector<uint8_t>& bitmap);
    // A bitmap of the volume that marks only the MFT's clusters in use.
    void MarkMftClusters(std::vector<uint8_t>& bitmap) const;
    void ProbeCluster(unsigned long long cluster, unsigned char* data, unsigned long long& skipTo);
    void FreeForeignRecords();
    // The volume's boot sector from its OEM name to its serial number, then
    // the MFT's first records (of `recordBytes`) from `mftSector`, read from
    // the source as it is now; empty when either could not be read.
    std::vector<unsigned char> VolumeMark(long long mftSector, unsigned int recordBytes);
};
