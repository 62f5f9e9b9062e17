#pragma once

#include "recovery/filesystems/common/FolderRecords.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>

#include <functional>
#include <set>

class QTreeWidgetItem;
class ResultsSink;
struct tagNTDIR;

// A folder of the result tree that stands for a group of lost folders.
struct GroupFolder
{
    unsigned long id = 0;       // 0: no group
    uint8_t code = 0;
    QString name;               // untranslated text
    uint64_t clusterBase = 0;   // 0xFFFFFE marks NTFS folder entries
};

// What the engines that build their result tree from found folders (FAT,
// exFAT) do differently.
struct FolderTreeRules
{
    unsigned long rootId = 1;
    uint8_t rootCode = 1;
    // Code of the folder entry made from a folder record of this kind.
    std::function<uint8_t(uint8_t kind)> entryCode;
    // Group of a lost folder of this kind, and of lost files of this code.
    std::function<GroupFolder(uint8_t kind)> lostFolderGroup;
    std::function<GroupFolder(uint8_t code)> lostFileGroup;
    // Group under which the placeholder of a missing parent goes.
    std::function<GroupFolder(uint8_t kindOrCode)> placeholderParent;
    // Ids of group folders, which never get a placeholder.
    QList<unsigned long> groupIds;
    // NTFS folders (code 2) were met by another engine's deep scan; the NTFS
    // engine's own folders are not.
    bool ntfsFoldersAreForeign = true;
};

// The folders that a scan found, their indexes, and the building of the
// result tree from them: breadth-first from the root, then lost folders and
// the parents of lost files under their group folders. Found entries are
// never moved; they keep their parent id and are listed through the child index.
class FoundFolderTree
{
public:
    explicit FoundFolderTree(FolderTreeRules rules);
    ~FoundFolderTree();
    FoundFolderTree(const FoundFolderTree&) = delete;
    FoundFolderTree& operator=(const FoundFolderTree&) = delete;

    // The folder list and its index by first cluster, filled by the walks.
    FolderList m_folders;
    QHash<unsigned long, MyNTDirList*> m_hashFoldersByCluster;

    // Appends a folder record and files it under its first cluster.
    void AddFolder(MyNTDirList* folder);
    // Id of the latest folder of `kind` filed under `cluster`, 0 when none.
    unsigned long FindInNewDirList(unsigned long cluster, uint8_t kind) const;
    // Refreshes the dates and name of the folder of the entry's first cluster.
    void UpdateInRootList(const tagNTDIR& entry, const QChar* name);

    // The tree building, in this order.
    void IndexFolders();
    void IndexEntries();
    void MarkSpecificFolder();
    unsigned long FolderCountByParent() const { return static_cast<unsigned long>(m_hashFoldersByParent.size()); }
    void InsertFoldersInTreeSequentially(ResultsSink& sink);
    void AddLostFolders(ResultsSink& sink);
    void AddLostFiles(ResultsSink& sink);

    // The whole build after the collectors are done: indexes, marks, the
    // breadth-first placement, then lost folders and files (unless stopped).
    // `reportMaximum` is false when carved files already set the progress.
    void BuildTree(ResultsSink* sink, bool reportMaximum, const std::function<void(const QString&)>& processInfo,
                   const std::function<void(unsigned long)>& setMaximum);

    // Whether a folder of this id and code is placed in the tree.
    bool IfAlreadyParent(unsigned long id, uint8_t code) const;

    // Frees the folder list, the placement records, the parent records and the indexes.
    void Clear();

    // Folders whose directory could be read only in part, by id; their paths
    // from the root for the scan's end notice.
    QSet<unsigned long> m_unreadableFolders;
    QStringList UnreadableFolderPaths() const;
    // Names the folders of file-system code `kind` whose first cluster (of
    // `clusterSectors` from `firstSector(cluster)` on) holds one of the
    // unreadable sectors below. A folder a deep scan rebuilt from a directory
    // it found by its entries, not through a chain, is read from that cluster
    // alone: its entries in such a sector are missing. A live folder's chain
    // is read sector by sector and named on the way.
    void NameFoldersOverUnreadableSectors(uint8_t kind, unsigned long long clusterSectors,
                                          const std::function<long long(uint64_t cluster)>& firstSector);
    // Sectors of the volume a scan could not read, counted from the volume's
    // start; as runs ("40", "96-103") for the scan's end notice.
    std::set<long long> m_unreadableSectors;
    QStringList UnreadableSectorRuns() const;

private:
    tagNTDIR FolderEntry(const MyNTDirList& folder) const;
    bool Insert(ResultsSink& sink, tagNTDIR& entry, const QString& name, bool countProgress, int parentCode = -1);
    bool FolderIsKnown(unsigned long id, uint8_t kind) const;
    void Place(unsigned long id, uint8_t code);
    void RootSteps(ResultsSink& sink);
    QTreeWidgetItem* InsertGroup(ResultsSink& sink, const GroupFolder& group);
    unsigned long NtfsParent(unsigned long record) const;

    FolderTreeRules m_rules;
    QHash<unsigned long, MyNTDirList*> m_hashFoldersByParent;
    QHash<unsigned long, MyNTDirList*> m_hashFoldersById;
    QHash<unsigned long, unsigned long> m_hashMarkedParents;
    QHash<unsigned long, DirListInfo*> m_hashPlaced;
    DirListInfo* m_pPlacedHead = nullptr;
    DirListInfo* m_pPlacedTail = nullptr;
    ParentIdRecord* m_pParentHead = nullptr;
    ParentIdRecord* m_pParentTail = nullptr;
    // Group folders placed by this build, by id: each group has its own.
    QSet<unsigned long> m_madeGroups;
};
