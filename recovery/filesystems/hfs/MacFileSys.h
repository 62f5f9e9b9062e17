#pragma once

#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/filesystems/common/ForeignFatDirectories.h"
#include "recovery/filesystems/common/FormerVolumes.h"
#include "recovery/filesystems/common/ForeignNtfsRecords.h"
#include "recovery/filesystems/common/HfsCatalogGaps.h"
#include "recovery/filesystems/common/HfsFragmentCollector.h"
#include "recovery/filesystems/common/FoundFolderTree.h"
#include "recovery/filesystems/hfs/ExtentInfo.h"
#include "recovery/filesystems/hfs/HfsSeenFiles.h"
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

struct CatalogRecord;

class RawFileSys;

struct CatalogRecord;
struct HandOverRules;
struct HFSCatalogInfo;
struct tagNTDIR;

// Geometry of one of the two B-trees, from its header node.
struct BTreeGeometry
{
    uint64_t firstSector = 0;    // absolute sector of the header node
    uint64_t rootNode = 0;
    uint64_t firstLeaf = 0;
    uint64_t lastLeaf = 0;
    uint64_t backwardLink = 0;
    uint64_t totalNodes = 0;
    uint32_t leafRecords = 0;
    uint16_t maxKeyLength = 0;
    uint16_t records = 0;
};

// HFS and HFS+ (HFSX) engine. The quick scan reads the volume header or the
// master directory block, the extents of the catalog and extents-overflow
// files, and then every node of the catalog file, leaf or not linked, turning
// folder and file records into found entries under root 2. After a scan the
// savers and the preview read forks through the extents lookups.
//
// Sector numbers are absolute on the source, in units of the source's sector
// size (m_nSectorMultiplier x 512 bytes).
class MacFileSys : public QObject
{
    Q_OBJECT
public:
    explicit MacFileSys(QObject* parent = nullptr);
    ~MacFileSys() override;

    // Life cycle.
    void OnInit();
    void CleanList();
    void CleanUpTempDirs();
    // Prepares a scan: the volume's first sector and sector count on the
    // source, the source, and whether the volume is classic HFS. The sector
    // count bounds the search for the alternate volume header.
    void SetParameters(uint64_t startSector, uint64_t sectorCount, const QString& source, bool fromImage, bool classic,
                       unsigned int sectorMultiplier);
    // Restores the geometry of a saved scan from the first 2267 bytes of its
    // scan-information header; the extent lists follow in the file. The
    // header is filled for a save by FillScanFileHeader.
    void SetParametersFromScanFile(const void* header);
    void FillScanFileHeader(void* header) const;

    // Scan drivers.
    void StandardScan();
    void DeepScan();

    // Volume structures.
    bool FillAllStructureTypes();
    bool FillVIB(long long sector);
    bool FillMDB(long long sector);

    // Extents lookups. Blocks are allocation blocks of the volume.
    long long SectorOfBlock(uint64_t block) const;
    // Appends the further extents of a fork to `extents`; true when the end
    // of the fork's extents was seen.
    bool GetFurtherExtents(unsigned long fileId, unsigned char fork, std::vector<HfsExtent>& extents);
    // The allocation-block runs of a found file's data fork (fork 0) or
    // resource fork (0xFF), completed through the overflow tree.
    std::vector<HfsExtent> ForkExtents(const tagNTDIR& entry, unsigned char fork);
    // The same for a copy of a found file's id, data fork size and catalog
    // facts (a preview keeps copies, not the entry).
    std::vector<HfsExtent> ForkExtents(uint64_t fileId, uint64_t dataSize, const HFSCatalogInfo* info,
                                       unsigned char fork);

    // The extended attributes of an HFS+ file (name, value), read from the
    // volume's attributes tree the first time any is asked for. Used by the
    // saving thread only.
    std::vector<std::pair<QByteArray, QByteArray>> ExtendedAttributes(uint32_t fileId);
    // The com.apple.decmpfs attribute of a file the volume keeps compressed
    // (empty for the others), from the same tree. Saving thread only.
    QByteArray CompressionAttribute(uint32_t fileId);

    // Leaves only the catalog fragments inside the absolute sectors
    // [first, first + sectors): those of the volume found there.
    void KeepFragmentsWithin(uint64_t first, uint64_t sectors);
    // Deep scan: the search of the volume for catalog leaf nodes, kept as
    // runs of absolute sectors, and the block size that their file records
    // agree on when no volume header tells it.
    void _SearchForCatalogFragments();
    // The signature probe of one sector of a free block: a carved file is
    // recorded with its absolute first sector; `exact` comes back set when
    // `size` is its measured length.
    void _SignatureSearch(unsigned long block, long long sector, unsigned char* data, int descriptor, bool* exact,
                          unsigned long* size);
    // The carved files under "Raw Data".
    void AddRawFilesAndFolders();
    // The folders and files of former FAT and exFAT volumes whose
    // subdirectories or boot sectors the search met in free blocks, under
    // "FAT Folders".
    void AddFATFilesAndFolders();
    std::vector<FATDirCandidate> m_fatCandidates;
    unsigned char m_nForeignFATSectorsPerCluster = 0;
    FormerVolumes m_formerVolumes;
    // The FILE records of a former NTFS volume met in free blocks: folders
    // go under "NTFS Folders", files are handed over as they are met.
    ForeignNtfsRecords m_ntfsRecords;
    uint64_t Find_HFSPLUS_BlockSize();
    // Block sizes in sectors, each with the number of file records whose
    // allocation agrees with it.
    QMap<uint64_t, uint64_t> BlockSizeVotes();
    // Hands each folder and file record of the catalog fragments' leaves to
    // `take`, in order, until it answers false.
    void ForEachFragmentRecord(const std::function<bool(const CatalogRecord&)>& take);
    // Where the volume of the catalog fragments begins, in sectors from
    // m_nStartSector, and its block size in sectors, as its files' blocks
    // prove them (see HfsVolumeStart); nothing when they do not.
    struct ProvedStart
    {
        uint64_t sector;
        uint64_t sectorsPerBlock;
    };
    std::optional<ProvedStart> StartProvedByFiles();
    ExtentList m_catalogFragments;
    uint16_t m_nFragmentNodeSize = 0;
    // Extents-overflow leaf nodes met by a deep scan (this engine's or
    // another's), in the order ArrangeExtentsAsFLink gives them; searched
    // for further extents when there is no tree to descend.
    std::vector<HfsExtentsLeaf> m_extentsLeaves;

    // Catalog recovery for another engine whose deep scan met the catalog
    // leaf nodes of a former HFS+ volume in its free space: this engine takes
    // that volume's place (so the savers and the preview read the found
    // files through it), infers the block size from the file records, walks
    // the nodes, and hands folders and files to the other engine. Folder and
    // file ids are moved into a range of their own, so that they never meet
    // the other engine's ids in its result tree.
    struct ForeignVolume
    {
        uint64_t startSector = 0;   // absolute, where allocation block 0 lies
        uint64_t sectorCount = 0;
        uint64_t sectorsPerBlock = 0;   // 0: what the file records agree on
        unsigned int sectorMultiplier = 1;
        QString source;
        bool fromImage = false;
    };
    struct ForeignTarget
    {
        unsigned long rootId = 1;   // parent of the folders at the HFS+ root
        std::function<void(MyNTDirList* folder)> addFolder;
        std::function<void(tagNTDIR* entry, QChar* name)> addFile;
    };
    void RecoverForeignCatalog(const HfsFragmentCollector& found, const ForeignVolume& volume,
                               const ForeignTarget& target);
    // Takes the former volume's place without walking its nodes, as the
    // recovery does before its walk (a reloaded scan's files are read
    // through it): `sectorsPerBlock` 0 infers the block size from the file
    // records. False when no fragment holds HFS+ catalog nodes.
    bool AdoptForeignCatalog(const ForeignVolume& volume, const std::vector<HfsCatalogFragment>& fragments,
                             const std::vector<HfsExtentsLeaf>& leaves, uint64_t sectorsPerBlock);
    // True while the engine stands for a former volume that another
    // engine's deep scan met.
    bool HoldsForeignCatalog() const { return m_bForeignIds; }
    static uint64_t ForeignId(uint32_t catalogId);
    static constexpr uint64_t kForeignIdBase = 0xC0000000u;
    static constexpr uint64_t kForeignIdMask = 0x3FFFFFFFu;
    static constexpr unsigned long kForeignRootFilesParent = 0xFFFFF1;

    // Catalog walk and tree building.
    void GetRootDirHandle();
    void SearchForFoldersSequentially();

    // Reads `count` sectors at an absolute sector of the source.
    bool ReadSectors(long long sector, unsigned long count, void* buffer);
    // The same, but a read that fails is read again around the sectors that
    // fail, which are zeros and named at the scan's end. False when no
    // sector could be read.
    bool ReadSectorsAroundUnreadable(long long sector, unsigned long count, void* buffer);
    unsigned int SectorBytes() const { return m_nSectorMultiplier * 512; }

    // Geometry (public for the savers, the tests and the engines that hand
    // their catalog fragments over).
    unsigned int m_nSectorMultiplier = 1;
    uint64_t m_nStartSector = 0;
    uint64_t m_nTotalSectors = 0;        // the volume's sector count
    uint64_t m_nSourceSectors = 0;       // sectors of the source from the volume start (0: unknown)
    unsigned char m_byVolumeKind = 0;    // 1 classic HFS
    unsigned char m_bSourceIsImage = 0;
    uint64_t m_nSectorsPerBlock = 0;
    uint32_t m_nBlockSize = 0;
    uint64_t m_nFirstBlockSector = 0;    // classic HFS: sector of allocation block 0
    // A deep scan met the catalog of a volume whose headers are gone and
    // nothing proved where its blocks count from: its files are listed, not
    // read.
    bool m_bStartUnproved = false;
    unsigned char m_abyVolumeHeader[kHfsPlusVolumeHeaderBytes] = {};
    unsigned char m_abyMdb[kHfsMdbBytes] = {};
    HfsPlusVolumeHeader m_header;
    HfsMasterDirectoryBlock m_mdb;
    uint16_t m_nCatalogNodeSize = 0;
    uint16_t m_nExtentsNodeSize = 0;
    BTreeGeometry m_extentsTree;
    BTreeGeometry m_catalogTree;
    uint64_t m_nExtentsRootSector = 0;
    uint64_t m_nExtentsFileExtents = 0;
    ExtentList m_extentsFile;
    ExtentList m_catalogFile;

signals:
    // The running preview of a quick scan that switches to the deep scan goes.
    void ResetPixmap();
    void OnResetProgress();
    void ProcessInfo(const QString& text);
    void SetMaxProgress(unsigned long max);
    void SetProgress(unsigned long value);
    void HideMacFileSysWidget(const QString& text);
    void OnSetStatusMsg(bool show);
    // The volume's structures are read (phase 1), then its files sought (the end).
    void PhaseMsgEnd();
    void PhaseMsgStart(unsigned int phase);
    void HFS_PLUSRunningPreview(void* entry, QString name);

private:
    void AdoptFormatSectors(uint64_t blockSize, uint64_t firstBlockBytes);
    bool FillClassicStructures();
    bool FillHfsPlusStructures();
    // The alternate header near the end of the scanned range; `blockZero`
    // gets the byte, counted from the scanned start, where the volume it
    // closes begins (a volume that ends with a disk scanned whole).
    bool FindAlternateHeader(uint64_t* blockZero);
    void ReadHeaderNode(const ExtentList& file, BTreeGeometry& tree, uint16_t& nodeSize);
    bool HeaderNodeValid(const BTreeGeometry& tree, uint16_t nodeSize, uint64_t fileBytes, uint32_t multiple);
    uint16_t GetCatalogFileNodeSize_BadHeader();
    void CompleteFromOverflow(ExtentList& list, unsigned long fileId, uint64_t fileBytes);
    bool ReadExtentsNode(uint32_t number, unsigned char* buffer);
    uint64_t ExtentSector(const ExtentInfo& extent) const;
    uint64_t ExtentBytes(const ExtentInfo& extent) const;
    uint64_t SectorsOnSource(uint64_t first, uint64_t sectors) const;

    // Walks `nodes` catalog nodes from an absolute sector, reading them in
    // runs; `walked`, when given, counts them for the progress bar.
    // `firstNumber` is the catalog's node number of the first one, -1 for
    // nodes outside the catalog file.
    void WalkCatalogNodes(uint64_t first, uint64_t nodes, std::vector<unsigned char>& buffer,
                          std::vector<CatalogRecord>& records, unsigned long* walked, long long firstNumber);
    // The folders whose records may have been in an unreadable catalog leaf
    // are named at the scan's end.
    void NameFoldersOfUnreadableNodes();
    // The unreadable nodes between the extents `e` and the next one of a
    // catalog found by the sweep, by their place from sector `origin`.
    void NoteUnreadableNodesAfter(const ExtentInfo& e, uint64_t origin);
    HfsCatalogGaps m_catalogGaps;
    // The catalog walked is the leaves the deep scan's sweep found, without
    // a volume header to number them: they are noted by their place.
    bool m_bCatalogFoundBySweep = false;
    void WalkNode(const unsigned char* node, std::vector<CatalogRecord>& scratch);
    void TakeFolder(uint32_t id, uint32_t parentId, uint32_t date, const QString& name);
    void TakeFile(const CatalogRecord& record);
    void HandToForeignEngine(tagNTDIR& entry, const HFSCatalogInfo& info, const CatalogRecord& record, QChar* name);
    bool IsDuplicate(uint32_t id, uint64_t size, uint32_t date, uint64_t& entryId);
    uint64_t ResourceForkSize(const CatalogRecord& record) const;
    void OnUpdateFolderHierarchy();
    void UpdateFileEntriesSize();
    void MoveEntriesIntoDirectoryLinks(const QHash<unsigned long, unsigned long>& linkOfDirectory);
    void MoveFoldersIntoDirectoryLinks(const QHash<unsigned long, unsigned long>& linkOfDirectory);

    // The sectors of the volume's journal (first, volume-relative, and
    // count) that its journal info block names; 0 sectors without one.
    std::pair<uint64_t, uint64_t> JournalSectors();
    void WalkForeignFragments();
    void MakeCarver();
    // The allocation bitmap of a volume whose header was read; empty when
    // it cannot be read, so that every block counts as free.
    std::vector<uint8_t> ReadAllocationBitmap();
    HandOverRules FoundEntryRules();

    bool m_bForeignIds = false;
    // Ids of the folders and files of former FAT and NTFS volumes.
    unsigned long long m_nNextForeignId = 0;
    class ForeignNtfsHandOver;
    void TakeNtfsRecords(long long sector, unsigned char* data, size_t available);

    // Reads the bytes [offset, offset + length) of a fork kept in its eight
    // extents; false when they lie beyond them or cannot be read.
    bool ReadForkBytes(const HfsFork& fork, uint64_t offset, uint32_t length, unsigned char* out);
    void ReadAttributesTree();
    bool m_bAttributesRead = false;
    QHash<uint32_t, std::vector<std::pair<QByteArray, QByteArray>>> m_attributes;
    QHash<uint32_t, QByteArray> m_compression;

    RawFileSys* m_pRawFileSys = nullptr;
    SignatureCarver m_carver;
    RawHitList m_rawHits;
    unsigned long long m_nNextRawId = 0;

    FoundFolderTree m_tree;
    const ForeignTarget* m_pForeign = nullptr;   // set while another engine's fragments are walked
    HfsSeenFiles m_seenFiles;
    QHash<unsigned long, MyNTDirList*> m_hashFoundDirById;
    unsigned long m_nDirCount = 0;
    unsigned long m_nStatusCount = 0;
};
