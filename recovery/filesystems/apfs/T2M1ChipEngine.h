#pragma once

#include "recovery/carving/SignatureCarver.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/common/FolderRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class RawFileSys;
class ResultsRawTreeSink;
class T2M1RawTree;
struct tagNTDIR;

// A file-system object met in the leaf records of the raw block scan: the
// APFS scanner's record and the marker of the "Lost Data" folder.
struct _T2M1TempList : _APFSTempList
{
    uint8_t bSystemNode;       // 7 for "Lost Data"
    uint8_t bFlags;
};

// The extents of a file found in leaf records, for the savers and the preview.
struct _T2M1ExtentsOfFile : _APFSExtentsOfFile
{
};

// Engine for Macs with the T2 or Apple-silicon chip. The quick scan walks the
// mounted volume through the operating system; the deep scan adds what the
// raw sectors of the volume still hold: file-system leaf nodes (their records
// below "Lost Data") and carved files (below the raw category folders).
// Every id of one scan comes from one counter that starts at 4294967294 and
// counts down, so walked, carved and leaf-record entries never collide.
class T2M1ChipEngine : public QObject
{
    Q_OBJECT
public:
    explicit T2M1ChipEngine(QObject* parent = nullptr);
    ~T2M1ChipEngine() override;

    static constexpr long long kFirstId = 4294967294LL;
    static constexpr long long kRoot = 2;
    static constexpr long long kLostFolders = 2147483647LL;
    static constexpr uint8_t kFileSystemCode = 7;

    // Life cycle, in the order the scan thread calls it.
    void Initialize();
    void CleanUp();
    void SetParameters(QString path, bool image);
    void SearchDirsStandard(bool calledFromDeep);
    void SearchDirsAdvance();
    void SetParametersFromScanFile(void* header);

    // The walk and the tree of existing folders.
    void AddFilesEntry(long long id, long long parentId, QString name, QString fullPath, bool existing);
    void CreateExistingDataTree(bool deep);
    void T2M1ChipExistingPreview(void* entry, QString fullPath, long long size);
    void T2M1ChipRunningPreview(void* entry, QString name, long long size);

    // The raw block scan and the leaf records.
    void ScanDataOnT2M1ChipBlocks();
    void T2M1LeafCreateTree();
    bool CompareFilesList(unsigned char* buffer, QChar* extension, int device, void* header, tagNTDIR* candidate,
                          long long sector, unsigned long unused, bool* exact);
    void AddRawFilesAndFoldersForHDD(void* hit, QChar* name);
    void FillEntries(void* node, void* locations, bool flag);
    void FillExtentsOfCloneData();
    void ParentUpdateFromAssignId();
    void AddFilesFoldersFoundInList(bool deletedFlag);

    // Lost and system data, and the by-type search.
    void CreateSystemDataRootNode();
    void AddSystemDataRootTree();
    void CreateDeepScanTree();
    void AddT2M1OrphansFolders();
    void AddT2M1OrphanFiles();
    void AddRootItemIfNotAdded();
    bool ValidateIdForSpecificSearch(QString name, long long parentId);
    bool VerifyForSpecificSearch(QString name);
    void MarkSpecificFolder(bool walk);
    void SearchSpecificFolder(long long id, bool walk);

    // Scan state.
    unsigned int m_nSectorMultiplier = 1;
    long long m_nBlockSize = 4096;
    QString m_strVolumePath;
    QList<long long> m_listParentIds;
    long long m_nNextId = kFirstId;
    long long m_nLostDataId = kRoot;
    long long m_nFileRecords = 0;
    unsigned char m_bSystemDataAdded = 0;
    FolderList m_walkFolders;   // the folders met by the walk
    _FolderQueueNode* m_pFolderQueueHead = nullptr;
    _FolderQueueNode* m_pFolderQueueTail = nullptr;
    RawFileSys* m_pRawFileSys = nullptr;
    long long m_nContainerBlocks = 0;
    unsigned long long m_nTreeProgress = 0;
    QHash<long long, unsigned char> m_hashInsertedFolders;
    QHash<long long, long long> m_hashWantedParents;
    _APFSLeafNodeRef* m_pLeafNodeHead = nullptr;
    _APFSLeafNodeRef* m_pLeafNodeTail = nullptr;
    unsigned char m_bFusion = 0;
    unsigned char m_bImageSource = 0;
    long long m_nTotalSectors = 0;
    long long m_nStartSector = 0;
    unsigned char m_nRawCategory = 0;
    SignatureCarver m_carver;

signals:
    void ProcessInfo(const QString& text);
    void SetMaxProgress(unsigned long value);
    void SetProgress(unsigned long value);
    void T2M1ChipRunningPreview(void* entry, QString name);
    void T2M1ChipExistingPreview(void* entry, QString fullPath);
    void SetStatusMsg(bool show);
    void FileFoundForPID();
    void SetExpandedCreatingTree();

private:
    void WalkItem(const class QFileInfo& info, QHash<QString, long long>& folders);
    void ReportWalkProgress(unsigned long& count);
    void QueueFolder(long long id);
    void FreeFolderQueue();
    void FreeT2M1Extents();
    void ClearHashList();
    void RegisterFolder(long long id, class QTreeWidgetItem* item);
    class QTreeWidgetItem* InsertFolder(long long id, long long parent, long long createSeconds,
                                        long long modifySeconds, const QString& name, bool existing);
    bool MakeLostFoldersItem(bool stopTest);
    void MakeFoundFile(_T2M1TempList* record);
    void IndexFileByParent(tagNTDIR* record);
    bool Wanted(const _APFSTempList* record) const;
    void SwitchToDeepScan();

    // The APFS scanner's record collection, set to count ids down.
    QAPFS m_records;
    std::unique_ptr<ResultsRawTreeSink> m_pRawSink;
    std::unique_ptr<T2M1RawTree> m_pRawTree;
};
