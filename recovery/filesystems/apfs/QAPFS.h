#pragma once

#include "recovery/carving/SignatureCarver.h"
#include "recovery/carving/tagRawHit.h"
#include "recovery/filesystems/apfs/ApfsChildCounts.h"
#include "recovery/filesystems/apfs/ApfsCrypto.h"
#include "recovery/filesystems/apfs/ApfsLeafPlaces.h"
#include "recovery/filesystems/apfs/ApfsLostLeaves.h"
#include "recovery/filesystems/apfs/ApfsNameStore.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/ApfsTreeWalk.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

struct ApfsAttributeSet;
struct ApfsSweepWindow;
class RawFileSys;
struct tagDriveInfo;
struct tagNTDIR;
class ResultsSink;

// Scanner of one APFS volume. The quick scan follows the volume's object map
// to every recorded version of its file-system tree; the deep scan reads every
// block of the container for leaf nodes and carves the free space. Found files
// and folders go to the results through the program's results sink; the
// extents of every found file stay in pApp for the savers.
//
// Blocks are addressed from the container start of the current drive record,
// in device sectors of m_nSectorMultiplier x 512 bytes.
class QAPFS : public QObject
{
    Q_OBJECT
public:
    explicit QAPFS(QObject* parent = nullptr);
    ~QAPFS() override;

    // Life cycle, in the order the scan thread calls it.
    void OnInitialize();
    void CleanUp();
    void SetPassword(QString password);
    // Whether the volume of a drive record is encrypted in software: it is
    // read only after its password unlocked it.
    static bool SoftwareEncrypted(const tagDriveInfo& drive);
    // Unlocks the current software-encrypted volume with the password given
    // by SetPassword (used up by the attempt); true when it opened.
    bool UnlockVolume(const QString& path);
    bool SetParameters(unsigned char imageSource);
    void SearchDirsStandard();
    void SearchDirsAdvance();
    int SetParametersFromScanFile(void* header);

    // Record collection.
    void FillEntries(const unsigned char* block, _KeyValueLocation* locations);
    void FillExtentsOfCloneData();
    // Hands the records of one leaf block to FillEntries.
    void CollectLeaf(const unsigned char* block, uint32_t blockSize);
    // Frees the records collected so far and empties their indexes.
    void ReleaseTempRecords();
    static QString RecordName(const _APFSTempList* record);
    // Whether RecordName gives the kept name unchanged, so that it can be
    // used where it lies (ended by a zero) without making a string of it.
    static bool NameKeptAsIs(const _APFSTempList* record);
    // The path the raw reads go to: an image file by its name, a device by its path.
    static QString SourcePathOf(const tagDriveInfo& drive, bool image);

    // Found entries and the folder tree.
    void ParentUpdateFromAssignId();
    // The id a record under the object `parent` is filed under: the id given
    // to that object's folder, or the object's own when it has none.
    long long AssignedParentId(long long parent) const;
    // Whether a folder record of the object `oid` was collected.
    bool HasFolderRecord(long long oid) const;
    // The number a folder under "Lost Folders" is named by: the inode number
    // of the missing folder whose children it holds.
    long long LostFolderNumber(long long id) const;
    void AddFilesFoldersFoundInList();
    void MarkSpecificFolder();
    void InsertFoldersInTreeSequentially();
    bool ValidateIdForSpecificSearch(QString name, long long parent);
    bool VerifyForSpecificSearch(QString name);
    void AddFilesEntry(void* entry, QChar* name);

    // Lost folders, lost files and raw results.
    void AddRawFilesAndFolders();
    void AddAPFSLostFolders(bool flag);
    void AddAPFSLostFiles(bool flag);
    void AddRootItemIfNotAdded();
    // The volume's root (id 2) in the results, made once per scan by
    // `makeRoot`; shared with the T2/Apple-silicon engine.
    using RootMaker = tagNTDIR* (ResultsSink::*)(long long id, long long parentId);
    static void AddVolumeRootItem(RootMaker makeRoot, QHash<long long, unsigned char>& insertedFolders);
    void APFSRunningPreview(void* entry, QString name, long long size);

    // Deep scan.
    void GetRawScanProcess();
    bool RawScanNXSBBlocksAllCopiesTraverse(long long areaBase, uint64_t areaBlocks, uint64_t blockSize);
    void PickUpdatedSpaceManager(long long areaBase, uint64_t areaBlocks, uint64_t blockSize, long long xid,
                                 long long omap);
    void ScanDataOnAPFSBlocks();
    // Collects the records of the leaf node whose header `sector` the search
    // met at `at` (512-byte units) when the node passes the checks;
    // `encrypted` when the header was deciphered. `held`: the node's bytes as
    // the search read them, `heldBytes` of them.
    void CollectSweptLeaf(const unsigned char* sector, long long at, long long window, bool encrypted,
                          const unsigned char* held, size_t heldBytes);
    // Sweeps the window's sectors on from where it stands; false when a
    // mapped page of it failed, the window standing at that sector.
    bool SweepWindow(ApfsSweepWindow& window);
    long long GetUpdatedNXSBTransactionID() const { return m_llNewestXid; }
    long long GetUpdatedNXSBStartBlock() const { return m_llNewestOmap; }
    void SetUpdatedNXSBBlocks(long long xid, long long omap)
    {
        m_llNewestXid = xid;
        m_llNewestOmap = omap;
    }

    // Scan state.
    uint64_t m_nBlockSize = 4096;
    // A scan reopened from a file an earlier version saved, which kept no
    // link targets, attributes or resource forks beside the files.
    bool m_bReopenedWithoutKeptBeside = false;
    unsigned int m_nSectorMultiplier = 1;
    uint64_t m_nFileRecords = 0;
    long long m_nVolumeOmapBlock = 0;
    long long m_nRootTreeOid = 0;
    uint64_t m_nLeafSeq = 1;
    long long m_nNextId = 3;
    long long m_nTotalSectors = 0;
    long long m_nStartSector = 0;
    unsigned char m_bImageSource = 0;
    long long m_nContainerBlocks = 0;
    // The next virtual object id the container gives out (newest superblock
    // copy): the ids of its tree nodes lie below it.
    long long m_nNextObjectId = 0;
    unsigned char m_bFusion = 0;
    uint16_t m_wRole = 0;
    QByteArray m_strPassword;
    // Opens software-encrypted volumes; installed as the reads' decryptor.
    ApfsCrypto m_crypto;
    RawFileSys* m_pRawFileSys = nullptr;
    SignatureCarver m_carver;

    // Id step of new records (the T2/M1 engine counts down) and the bytes
    // allocated per record (that engine keeps a longer record).
    long long m_nIdStep = 1;
    size_t m_nTempRecordBytes = sizeof(_APFSTempList);

    _LeafNodeSequence* m_pLeafSeqHead = nullptr;
    _LeafNodeSequence* m_pLeafSeqTail = nullptr;
    _ObjectMapNode* m_pOmapHead = nullptr;
    _ObjectMapNode* m_pOmapTail = nullptr;
    _APFSTempList* m_pTempHead = nullptr;
    _APFSTempList* m_pTempTail = nullptr;
    // The records' names: those of files and links, given back as their
    // found entries take copies, apart from those of folders, kept to the end.
    ApfsNameStore m_fileNames;
    ApfsNameStore m_folderNames;
    _FolderQueueNode* m_pFolderQueueHead = nullptr;
    _FolderQueueNode* m_pFolderQueueTail = nullptr;

    // Record collection and tree building (multi-valued: newest first).
    // A record found by its object id is changed in place: each record has
    // an id of its own, so no index by that id is needed while collecting.
    QHash<long long, _APFSTempList*> m_hashTempByOid;
    // Records the T2/Apple-silicon engine adds of its own, by id.
    QHash<long long, _APFSTempList*> m_hashTempById;
    QHash<long long, long long> m_hashPrivateId;
    QHash<long long, long long> m_hashStreamOwner;
    // The attributes saving keeps beside a file's bytes, by the file's object id.
    QHash<long long, ApfsAttributeSet*> m_hashAttributesByOid;
    // How many records name each parent: a count per folder, not a pair per record.
    QHash<long long, int> m_hashNamesUnder;
    // The ids given to parents whose folder record is missing, each with the
    // parent's inode number.
    QHash<long long, long long> m_hashLostParentInode;
    QHash<long long, long long> m_hashWantedParents;
    QHash<long long, unsigned char> m_hashInsertedFolders;
    QHash<QString, _APFSTempList*> m_hashRawFolderByName;
    QList<long long> m_listParentIds;
    uint64_t m_nTreeProgress = 0;

    // Deep scan.
    long long m_llAreaBase = 0;
    uint64_t m_nAreaBlocks = 0;
    long long m_llNewestXid = 0;
    long long m_llNewestOmap = 0;
    unsigned int m_nSpaceManagerRetries = 0;
    _APFSFreeExtent* m_pFreeExtentHead = nullptr;
    _APFSFreeExtent* m_pFreeExtentTail = nullptr;
    RawHitList m_rawHits;
    // Which leaves the sweep takes as the scanned volume's, and the uuid of
    // its container, by which the sweep tells another container's block 0.
    ApfsLeafPlaces m_leafPlaces;
    QByteArray m_containerUuid;

signals:
    void ProcessInfo(QString text);
    void SetMaxProgress(unsigned long value);
    void SetProgress(unsigned long value);
    void APFSRunningPreview(void* entry, QString name);
    // The folders are in the results tree, which may be shown.
    void APFSExpandedTree();
    void FailedToScan();
    // The container's structures are read (phase 1) and the records of its
    // files are sought (the end).
    void PhaseMsgStart(unsigned int phase);
    void PhaseMsgEnd();
    // The running preview of a scan given up goes.
    void ResetPixmap();

private:
    // Reads `size` bytes at container block `block`; the count read (> 0 on success).
    int ReadBlock(uint64_t block, unsigned char* buffer, unsigned int size, bool decrypt = false);
    // B-tree nodes fill a block of the container.
    uint32_t NodeBytes() const { return static_cast<uint32_t>(m_nBlockSize); }
    int ReadAtSector(long long sector, unsigned char* buffer, unsigned int size, bool decrypt = false);
    // Reads `size` bytes at `sector` around the sectors that cannot be read:
    // they read as zeros and are named at the scan's end. The bytes read,
    // -1 when no sector could be read.
    int ReadAroundUnreadable(long long sector, unsigned char* buffer, unsigned int size);
    // The container superblock in block 0 (its first 4096 bytes); when block
    // 0 cannot be read or holds none, the newest copy of the checkpoint area,
    // whole, and the sectors that could not be read are named at the scan's
    // end. Empty when there is neither.
    QByteArray ContainerSuperblock();
    bool SoftwareEncrypted() const;
    void WipePassword();
    void SwitchToDeepScan(bool notice);
    void RunDeepScan();
    // Tells the sweep which leaves are the volume's: the space manager's free
    // runs and the blocks the volume's object map names.
    void PrepareLeafPlaces();
    // A container superblock the sweep met at container block `block`
    // (`bytes` of it at hand): another container's block 0 is noted.
    void MeetContainerSuperblock(uint64_t block, const unsigned char* bytes, size_t size);
    void BuildResults();

    // Quick scan walks.
    // Reads of tree nodes (deciphered where asked) for the tree walks.
    ApfsNodeRead NodeRead(bool decrypt);
    // Collects the entries of the volume's object map at `block`; false where it cannot be read.
    bool ValidateIntermediateBlock(long long block);
    void SearchRootNode();
    QList<long long> GetRootNodeChildPosition(long long oid) const;
    void CreateLeafNodeSequence(long long leafOid, uint64_t sequence);
    // Sizes the record indexes for the files and folders the volume states.
    void ReserveRecordIndexes();
    void ScanDataInLeafNode();
    // The first and last object ids of the leaf just collected.
    void NoteLeafRead(uint64_t sequence, const unsigned char* block, uint32_t blockSize);
    // Names the folders whose records a lost leaf may have held, for the
    // scan's end notice.
    void NameFoldersOfLostLeaves();
    // Names the folders the deep scan met fewer entries of than their
    // newest records count, for the scan's end notice.
    void NameFoldersOfShortCounts();
    void NameUnreadableFolders(const QSet<long long>& folders);
    QString FolderPath(long long id) const;
    // The records of a leaf block, chained in m_locations (valid until the next call).
    _KeyValueLocation* LocationsOf(const unsigned char* block, uint32_t blockSize);

    // Record collection.
    _APFSTempList* NewTempRecord(long long oid, long long parent, uint16_t kind, QStringView name);
    // Gives a record without a name a copy of `name`.
    void SetName(_APFSTempList* r, QStringView name);
    // Takes the record's name away.
    void DropName(_APFSTempList* r);
    void HandleInode(const unsigned char* key, const unsigned char* value, uint16_t valueLength, long long oid);
    void HandleDirectoryRecord(const unsigned char* key, uint16_t keyLength, const unsigned char* value,
                               uint16_t valueLength);
    void HandleExtent(const unsigned char* key, const unsigned char* value, long long streamId);
    void HandleAttribute(const unsigned char* key, uint16_t keyLength, const unsigned char* value,
                         uint16_t valueLength, long long oid);
    void KeepAttribute(long long oid, bool compressed, const unsigned char* key, uint16_t keyLength,
                       const unsigned char* value, uint16_t valueLength);
    // Hands the kept attributes of `record` to its found entry's extents record.
    void KeepAttributesOfFile(_APFSTempList& record, uint32_t fileId);
    bool HasResourceFork(long long oid) const;
    void FreeAttributes();
    void KeepLinkTarget(_APFSTempList* link, const unsigned char* key, uint16_t keyLength, const unsigned char* value,
                        uint16_t valueLength);
    void AddExtent(_APFSTempList* record, uint64_t block, uint64_t lengthAndFlags, uint64_t offset);

    // Tree building.
    void MakeFoundFile(_APFSTempList* record);
    // Files the results list under their folder: the windows and the savers
    // find a folder's files by its id.
    void IndexFilesByParent();
    // `name`: zero-ended, as the hand-over takes it.
    tagNTDIR* AppendFound(tagNTDIR& entry, const QChar* name, _APFSTempList* record);
    void RegisterFolder(long long id, class QTreeWidgetItem* item);
    void QueueFolder(long long id);
    class QTreeWidgetItem* InsertFolder(long long id, long long parent, long long create, long long modify,
                                        const QString& name);
    bool MakeLostFoldersRoot();
    void FreeFolderQueue();

    int m_nFd = 0;
    std::vector<_KeyValueLocation> m_locations;
    ApfsLostLeaves m_lostLeaves;
    uint64_t m_nRawFolderFiles = 0;
    int m_nCurrentKind = 0;
    long long m_nCurrentChildCount = 0;
    // The transaction of the leaf whose records are being collected.
    long long m_llLeafXid = 0;
    ApfsChildCounts m_childCounts;
    bool m_bInRawPass = false;
};
