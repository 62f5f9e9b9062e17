#pragma once

#include <QChar>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QObject;
class QTreeWidget;
class QTreeWidgetItem;
struct tagNTDIR;

// The lock that guards the found-entry list, its indexes and counters in pApp
// and the dynamic extension tables: engines append on their scan thread while
// the GUI thread reads. It is recursive so that one operation may use another.
class QRecursiveMutex;
QRecursiveMutex& FoundEntryLock();

// Where the scanning engines hand over what they find. Every operation may be
// called from a scan thread: records and indexes change under FoundEntryLock,
// and the folder items of the left tree are made detached and handed to the
// GUI thread, in order and in batches, which places them in the tree (or, with
// no tree, keeps them as a detached forest). The results window is built on it.
class ResultsSink
{
public:
    ResultsSink();
    virtual ~ResultsSink();
    ResultsSink(const ResultsSink&) = delete;
    ResultsSink& operator=(const ResultsSink&) = delete;

    // GUI thread: the left tree that receives the folder items (null: none).
    void SetTreeTarget(QTreeWidget* tree);

    // Root constructors: a new list of one root folder record, no item.
    tagNTDIR* CreateRootItemEntry(unsigned long id, unsigned int code);
    tagNTDIR* CreateMacTreeRoot(unsigned long id);
    tagNTDIR* CreateAPFSTreeRoot(long long id, long long parentId);
    tagNTDIR* CreateT2M1TreeRoot(long long id, long long parentId);

    // The engines' appender: a copy of the working record with its own name
    // block and type; the parent indexes only for appenders that keep them.
    tagNTDIR* AppendFoundEntry(void* entry, const QChar* name, bool parentIndexes);

    bool AlreadyInserted(unsigned long extensionId);
    bool GetParent(long long id);
    void CreateAPFSTreeHash();
    void RemoveFromRootList(void* entry, QChar* name);

    // Volume folder tree. An item handed back is on its way to the GUI thread:
    // callers may keep and compare it but never touch it.
    void AddDirTreeRootItem(unsigned int code);
    void AddMacTreeRootItem();
    // The parent is the folder of the entry's ParentId and file-system code,
    // or of `parentCode` when that is not negative (a folder of one file
    // system's remains inside a group folder of the scanning one).
    QTreeWidgetItem* InsertFoldersInTree(void* entry, QString name, bool countProgress, int parentCode = -1);

    // Optical disc tree: drive root, sessions (kind 1), tracks (kind 101) and
    // file systems (kind 201), then their folders, files and whole tracks.
    void AddDirTreeRootItem();
    void AddSessionTrackFileToTree(void* entry, unsigned char kind, unsigned char number, const QChar* name);
    void AddDirsToTree(void* entry, const QString& name);
    // The same for a caller that holds FoundEntryLock over a run of entries.
    void AddDirsToTreeLocked(void* entry, const QString& name);
    void UpdateParentsForHFS(bool relinkOrphans);
    bool VerifyForSpecificSearch(const QChar* name);
    int GetUnicodeFileNameLen(const QChar* name);
    unsigned int GetFileSystemOfSelectedDrive();

    // Generic appender, category and Raw Data folders, per-folder counters.
    void SetDirToTree(void* entry, QChar* name, unsigned int code);
    void AddRawDirToTree(void* entry, QChar* name, unsigned int unused, bool t2);
    void SetDirTreeItem(char kind, long long id, bool t2);
    bool CheckIfExists(long long id, bool flag);
    void SetCounterOfRawDataFound(long long id, bool flag);

    // Extension catalogue of the current scan.
    unsigned long long GetCategory_ID(QString name);
    unsigned long long GetExt_ID(QString name, unsigned int code);
    unsigned long long GetGraphicsFiles(QString name);
    QString GetExtensionName(unsigned int extensionId, unsigned int unused);
    int GetExtensionFileSystemType(unsigned int extensionId);

    // GUI thread: places every folder item handed over so far.
    void ApplyPendingTreeChanges();
    // GUI thread: the per-folder counts of the Raw Data trees into the tree.
    void RefreshRawFolderCounts();
    void RefreshT2M1FolderCounts();
    // GUI thread: expands and shows the first item whose id column equals id.
    void ExpandItemById(unsigned long id);

    // Room in the indexes for about this many more records, when an engine
    // knows how many it is about to hand over.
    void ReserveFoundEntries(unsigned long long records);

    // Start of a scan: found counters, list ends and dynamic extension ids.
    void ResetFoundEntryState();
    // Reads the settings a scan consults again (after the user changed them).
    void RefreshScanSettings();
    // Results given up: frees every record and empties the indexes and the tree.
    void ReleaseFoundEntries();

    // The top-level items of the left tree (or of the detached forest).
    QList<QTreeWidgetItem*> TopLevelItems() const;

    // Folder items added since the last expansion request.
    unsigned long long m_nAddedSinceExpand = 0;
    // Dynamic extension ids: floor, the last id given per slot, the slot tops.
    unsigned long long m_nUnknownExtIdFloor = 0;
    unsigned long long m_nNextUnknownExtId[6] = {};
    unsigned long long m_nUnknownExtIdBound[6] = {};

protected:
    // Every 64th counted folder (called on the scan thread).
    virtual void OnFolderProgress(unsigned long count);
    // A running preview of a found photo (called on the scan thread).
    virtual void RequestRunningPreview(void* entry, unsigned int kind, const QString& name);
    // The root item is in the tree (GUI thread); creatingTree after a deep scan.
    virtual void OnRootItemShown(bool creatingTree);

private:
    struct TreeChange;

    void Post(TreeChange change);
    void Apply(const TreeChange& change);
    void Decorate(QTreeWidgetItem* item, bool deleted, int lastFontColumn);
    QTreeWidgetItem* NewFolderItem(const tagNTDIR& record, const QString& shown) const;
    tagNTDIR* AppendCopy(const tagNTDIR& working);
    void IndexParent(tagNTDIR* record);
    void ClassifyFile(tagNTDIR* record, const QString& name);
    tagNTDIR* RecordWithItem(unsigned long long id, int fileSystem) const;
    QTreeWidgetItem* RootItemFor(unsigned long long parentId) const;
    tagNTDIR* T2M1Anchor() const;
    void BuildRootItem(tagNTDIR* head);
    QTreeWidgetItem* OpticalParentItem(unsigned long long parentId) const;
    QTreeWidgetItem* NewOpticalItem(const tagNTDIR& r, const QString& text, unsigned int fileSystem) const;
    void PostOpticalChild(QTreeWidgetItem* item, QTreeWidgetItem* parent, const tagNTDIR& r);
    void RunningPreview(tagNTDIR* record, const QString& name);
    void RequestExpansion(unsigned long long parentId);

    // The type of the file classified last, by the text after its last dot.
    struct LastType
    {
        bool known = false;
        bool dotted = false;
        bool baseIds = false;
        unsigned int fileSystem = 0;
        unsigned long long tablesCleared = 0;   // the dynamic tables' emptying it belongs to
        QString suffix;
        unsigned long long category = 0;
        unsigned long long extension = 0;
        bool categoryCounted = false;   // filed in the count of categories
    };

    std::unique_ptr<QObject> m_pPoster;       // lives on the GUI thread
    QTreeWidget* m_pTree = nullptr;
    std::vector<TreeChange> m_pending;
    QList<QTreeWidgetItem*> m_detachedRoots;  // with no tree
    QList<QTreeWidgetItem*> m_orphanItems;    // category folders without a parent
    QIcon m_iconFolder;
    QIcon m_iconFolderDeleted;
    LastType m_lastType;
    mutable QHash<const char*, QIcon> m_opticalIcons;   // by resource path
};
