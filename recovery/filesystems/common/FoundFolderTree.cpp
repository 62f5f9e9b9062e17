/*
 * Builds the result tree from the folders and entries a scan has found. AddFolder collects folder
 * records; BuildTree then indexes them by parent and id, marks the folders a by-type search needs,
 * and places folders breadth-first from the root. Folders the root does not reach, and missing
 * parents of files, follow under group folders or made-up parents. The list of placed folders ties
 * the steps together: it is the queue of the breadth-first walk and the test of whether a parent
 * exists. The stop flag in pApp can end the build between insertions.
 */
#include "recovery/filesystems/common/FoundFolderTree.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filesystems/common/FolderPathUp.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/tagNTDIR.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr uint8_t kFolder = 0x10;
constexpr uint8_t kNtfsKind = 2;
constexpr unsigned long kLostFoldersId = 0x7FFFFFFF;

QString Tr(const char* text)
{
    return QCoreApplication::translate("FoundFolderTree", text);
}

QString PlainPlaceholderName(unsigned long id)
{
    return Tr("Folder") + QLatin1Char(' ') + QString::number(id);
}

// A made-up folder standing for parent `id`, whose own entry was not found,
// placed under `home`; it holds entries of file-system code `code`.
tagNTDIR PlaceholderEntry(unsigned long id, const GroupFolder& home, uint8_t code)
{
    tagNTDIR stand;
    std::memset(&stand, 0, sizeof stand);
    stand.bAttributes = kFolder;
    stand.bTreeCheck = 2;
    stand.qwEntryId = id;
    stand.qwParentId = home.id;
    stand.bFileSystem = code;
    return stand;
}

}  // namespace

// The build calls entryCode, lostFolderGroup, lostFileGroup and placeholderParent without testing
// them, and an empty std::function throws when called, so the rules must supply all four.
FoundFolderTree::FoundFolderTree(FolderTreeRules rules) : m_rules(std::move(rules)) {}

FoundFolderTree::~FoundFolderTree()
{
    Clear();
}

void FoundFolderTree::AddFolder(MyNTDirList* folder)
{
    if (!folder)
        return;
    // The list owns the record from here on and Clear frees it; the indexes merely borrow the
    // pointer. The cluster must be final by now, as the record is not filed again if it changes.
    m_folders.Append(folder);
    MultiInsert(m_hashFoldersByCluster, static_cast<unsigned long>(folder->qwCluster), folder);
}

unsigned long FoundFolderTree::FindInNewDirList(unsigned long cluster, uint8_t kind) const
{
    // Folders of several file systems can share a cluster number, so the kind has to match as
    // well.
    for (MyNTDirList* folder : MultiValues(m_hashFoldersByCluster, cluster))
        if (folder->bKind == kind)
            return static_cast<unsigned long>(folder->qwId);
    return 0;
}

void FoundFolderTree::UpdateInRootList(const tagNTDIR& entry, const QChar* name)
{
    for (MyNTDirList* folder : MultiValues(m_hashFoldersByCluster, static_cast<unsigned long>(entry.qwStartLocation))) {
        if (folder->bKind != entry.bFileSystem)
            continue;
        folder->qwCreateDate = entry.qwCreateDate;
        folder->qwCreateTime = entry.qwCreateTime;
        folder->qwModifyDate = entry.qwModifyDate;
        folder->qwModifyTime = entry.qwModifyTime;
        // The old name goes even when the new one is empty or cannot be allocated; pointer and
        // length are reset together so that they never disagree.
        std::free(folder->pName);
        folder->pName = nullptr;
        folder->dwNameBytes = 0;
        const int units = name ? GetUnicodeFileNameLen(name) : 0;
        if (units > 0) {
            // The extra zeroed unit ends the string but is not counted in dwNameBytes: a name of 5
            // units takes 12 bytes and records 10.
            folder->pName = static_cast<char16_t*>(std::calloc(static_cast<size_t>(units) + 1, sizeof(char16_t)));
            if (folder->pName) {
                std::memcpy(folder->pName, name, static_cast<size_t>(units) * sizeof(char16_t));
                folder->dwNameBytes = static_cast<uint32_t>(units) * 2;
            }
        }
        return;
    }
}

unsigned long FoundFolderTree::NtfsParent(unsigned long record) const
{
    // NTFS folders met by a deep scan name their parent by MFT record number;
    // the folder filed first under that number gives the parent's id. The
    // folders under one number are walked in place, newest first (no list is
    // made per entry): the last NTFS one met is the one filed first.
    unsigned long parent = record;
    for (auto it = m_hashFoldersByCluster.constFind(record);
         it != m_hashFoldersByCluster.cend() && it.key() == record; ++it)
        if (it.value()->bKind == kNtfsKind)
            parent = static_cast<unsigned long>(it.value()->qwId);
    return parent;
}

void FoundFolderTree::IndexFolders()
{
    for (MyNTDirList* f = m_folders.head; f && !pApp.m_bStopProcess; f = f->pNext) {
        // The parent must be translated before the record is filed under it. If a folder names
        // record 5 and the folder filed first under 5 has id 41, its parent becomes 41; without a
        // match it stays 5. The number is replaced in place, so a second run would translate an id
        // as if it were a record number.
        if (f->bKind == kNtfsKind && !(f->bDataFlags & EntryFlag::SecondarySource))
            f->qwParentId = NtfsParent(static_cast<unsigned long>(f->qwParentId));
        MultiInsert(m_hashFoldersByParent, static_cast<unsigned long>(f->qwParentId), f);
        MultiInsert(m_hashFoldersById, static_cast<unsigned long>(f->qwId), f);
    }
}

void FoundFolderTree::IndexEntries()
{
    QMutexLocker locker(&FoundEntryLock());
    // Every entry adds one pair to each index: growing them step by step
    // rehashed them a dozen times on large volumes.
    const int added = pApp.m_hashNTDirById.size();
    pApp.m_hashParentById.reserve(pApp.m_hashParentById.size() + added);
    // Each entry's id is a key of its own there, and the ids come in the
    // order of the larger index by id, laid out by the same hash: in a
    // smaller table they would arrive denser than one a slot and pile up
    // into one long run that every further key probes to its end.
    pApp.m_hashParentById.reserveFurtherKeys(static_cast<size_t>(added));
    pApp.m_hashFoundByExt.reserve(pApp.m_hashFoundByExt.size() + added);
    for (auto it = pApp.m_hashNTDirById.constBegin(); it != pApp.m_hashNTDirById.constEnd() && !pApp.m_bStopProcess;
         ++it) {
        tagNTDIR* e = it.value();
        // The head of the list is the root entry, which has no place among the children or the
        // lost parents.
        if (e == pApp.m_pNTDirHead)
            continue;
        if (e->bFileSystem == 2 && !(e->bEntryFlags & EntryFlag::SecondarySource))
            e->qwParentId = NtfsParent(static_cast<unsigned long>(e->qwParentId));
        // AddLostFiles walks these records later to find parents that are not in the tree. If the
        // allocation fails, the entry is still indexed below.
        if (auto* parent = NewListRecord<ParentIdRecord>()) {
            parent->qwParentId = e->qwParentId;
            parent->bCode = e->bFileSystem;
            AppendListRecord(m_pParentHead, m_pParentTail, parent);
        }
        const auto parentId = static_cast<unsigned long>(e->qwParentId);
        // The match flag is used up here: it becomes a starting point for MarkSpecificFolder and
        // is then reset in the entry.
        if (e->bSpecificMatch == 1) {
            MultiInsert(m_hashMarkedParents, parentId, parentId);
            e->bSpecificMatch = 0;
        }
        MultiInsert(pApp.m_hashParentById, static_cast<unsigned long>(e->qwEntryId), parentId);
        // The key is the parent id, so this index lists the children of a folder, whatever its
        // name suggests.
        MultiInsert(pApp.m_hashFoundByExt, parentId, e);
    }
}

void FoundFolderTree::MarkSpecificFolder()
{
    if (!SpecificSearchInForce())
        return;
    for (unsigned long value : m_hashMarkedParents) {
        unsigned long id = value;
        // Climbs from the parent of a matching file towards the root, marking each folder on the
        // way. For a file in folder 12, whose parent is 7 under the root, it marks 12 and 7. A
        // folder already marked ends the climb, since its ancestors were handled when it was
        // marked; this also ends a climb caught in a loop of parent links.
        while (id != m_rules.rootId) {
            const QList<MyNTDirList*> folders = MultiValues(m_hashFoldersById, id);
            if (folders.isEmpty() || folders.first()->bMarked)
                break;
            folders.first()->bMarked = 1;
            id = static_cast<unsigned long>(folders.first()->qwParentId);
        }
    }
}

tagNTDIR FoundFolderTree::FolderEntry(const MyNTDirList& f) const
{
    tagNTDIR entry;
    std::memset(&entry, 0, sizeof entry);
    entry.bAttributes = kFolder;
    entry.qwEntryId = f.qwId;
    entry.qwParentId = f.qwParentId;
    entry.bTreeCheck = 2;
    entry.qwCreateDate = f.qwCreateDate;
    entry.qwCreateTime = f.qwCreateTime;
    entry.qwModifyDate = f.qwModifyDate;
    entry.qwModifyTime = f.qwModifyTime;
    entry.bEntryFlags = f.bDataFlags;
    entry.bFileSystem = m_rules.entryCode(f.bKind);
    // The marker tells that the NTFS folder came from another engine's scan; the NTFS engine
    // switches this off in its rules.
    if (entry.bFileSystem == 2 && m_rules.ntfsFoldersAreForeign)
        entry.qwDataAreaStart = kNtfsRecordFromOtherEngine;
    return entry;
}

void FoundFolderTree::Place(unsigned long id, uint8_t code)
{
    auto* placed = NewListRecord<DirListInfo>();
    if (!placed)
        return;
    placed->dwId = static_cast<uint32_t>(id);
    placed->bCode = code;
    // The record goes to the tail, so a breadth-first walk in progress reaches this folder later
    // and looks up its children.
    AppendListRecord(m_pPlacedHead, m_pPlacedTail, placed);
    MultiInsert(m_hashPlaced, id, placed);
}

bool FoundFolderTree::Insert(ResultsSink& sink, tagNTDIR& entry, const QString& name, bool countProgress,
                             int parentCode)
{
    // A folder the sink refuses is not recorded as placed. Its children are then not reached
    // through it, and a later step still sees it as missing.
    if (!sink.InsertFoldersInTree(&entry, name, countProgress, parentCode))
        return false;
    Place(static_cast<unsigned long>(entry.qwEntryId), entry.bFileSystem);
    return true;
}

bool FoundFolderTree::IfAlreadyParent(unsigned long id, uint8_t code) const
{
    // Id and code are compared together, because folders of different file systems may have the
    // same id.
    for (DirListInfo* placed : MultiValues(m_hashPlaced, id))
        if (placed->bCode == code)
            return true;
    return false;
}

void FoundFolderTree::RootSteps(ResultsSink& sink)
{
    // Makes the visible root once, just before the first thing that needs it, and counts it as a
    // folder and an entry. Later calls return at once because the folder count is no longer 0.
    if (pApp.m_nFoldersFound != 0)
        return;
    pApp.m_nFoldersFound = 1;
    ++pApp.m_nEntriesFound;
    sink.AddMacTreeRootItem();
}

void FoundFolderTree::InsertFoldersInTreeSequentially(ResultsSink& sink)
{
    FreeList(m_pPlacedHead, m_pPlacedTail);
    m_hashPlaced.clear();
    Place(m_rules.rootId, m_rules.rootCode);
    {
        QMutexLocker locker(&FoundEntryLock());
        if (!pApp.m_pNTDirHead)
            sink.CreateRootItemEntry(m_rules.rootId, m_rules.rootCode);
    }
    const bool specific = SpecificSearchInForce();
    // The list grows while it is walked. With 5 and 9 under root 1, and 12 under 5, the visiting
    // order is 1, 5, 9, 12.
    for (DirListInfo* q = m_pPlacedHead; q && !pApp.m_bStopProcess; q = q->pNext) {
        const QList<MyNTDirList*> children = MultiValues(m_hashFoldersByParent, static_cast<unsigned long>(q->dwId));
        // The index gives the newest folder first, so walking it backwards places siblings in the
        // order they were found.
        for (int i = children.size() - 1; i >= 0 && !pApp.m_bStopProcess; --i) {
            MyNTDirList* f = children[i];
            if (specific && !f->bMarked) {
                // An unmarked folder is left out, but the root still has to appear when files were
                // found, as they may lie directly in it.
                if (pApp.m_nFilesFound != 0)
                    RootSteps(sink);
                continue;
            }
            RootSteps(sink);
            // A folder placed already is one of its own ancestors (a damaged
            // parent link): placing it again would walk the loop for ever.
            tagNTDIR entry = FolderEntry(*f);
            if (IfAlreadyParent(static_cast<unsigned long>(f->qwId), entry.bFileSystem))
                continue;
            Insert(sink, entry, FolderName(f), true);
        }
    }
}

QTreeWidgetItem* FoundFolderTree::InsertGroup(ResultsSink& sink, const GroupFolder& group)
{
    tagNTDIR entry;
    std::memset(&entry, 0, sizeof entry);
    entry.bAttributes = kFolder;
    entry.bTreeCheck = 2;
    entry.bFileSystem = group.code;
    entry.qwEntryId = group.id;
    entry.qwParentId = m_rules.rootId;
    QTreeWidgetItem* item = sink.InsertFoldersInTree(&entry, Tr(group.name.toUtf8().constData()), false);
    if (item)
        Place(group.id, group.code);
    // Noted even when the sink returned no item, so a refused group is not tried again for each
    // lost folder.
    m_madeGroups.insert(group.id);
    return item;
}

bool FoundFolderTree::FolderIsKnown(unsigned long id, uint8_t kind) const
{
    for (const MyNTDirList* known : MultiValues(m_hashFoldersById, id))
        if (known->bKind == kind)
            return true;
    return false;
}

void FoundFolderTree::AddLostFolders(ResultsSink& sink)
{
    m_madeGroups.remove(kLostFoldersId);
    const bool specific = SpecificSearchInForce();
    // A folder whose parent is a found folder not placed yet waits for a
    // later pass, which places the parent first. When a pass places nothing
    // while folders wait, their parents lead round in a loop: the next pass
    // gives the first waiting folder its parent made up from the parent's
    // record, which places that parent, and the passes go on from there.
    bool breakLoop = false;
    while (m_folders.head && !pApp.m_bStopProcess) {
        bool placedOne = false;
        bool waited = false;
        for (MyNTDirList* f = m_folders.head; f && !pApp.m_bStopProcess; f = f->pNext) {
            const uint8_t code = m_rules.entryCode(f->bKind);
            if (f->qwId == m_rules.rootId || IfAlreadyParent(static_cast<unsigned long>(f->qwId), code))
                continue;
            if (specific && !f->bMarked)
                continue;
            const auto parentId = static_cast<unsigned long>(f->qwParentId);
            if (!IfAlreadyParent(parentId, code)) {
                // A folder waits when its parent is a found folder of the same kind. A group id, a
                // folder that is its own parent and a parent that was never found give nothing to
                // wait for, so these go on to the steps below at once.
                if (!m_rules.groupIds.contains(parentId) && parentId != f->qwId && FolderIsKnown(parentId, f->bKind)) {
                    if (!breakLoop) {
                        waited = true;
                        continue;
                    }
                    // One made-up parent per pass is enough. Take folder 10 with parent 11 and
                    // folder 11 with parent 10: the first pass places neither, the second makes up
                    // 11 and puts 10 under it, and 11 then counts as placed.
                    breakLoop = false;
                }
                RootSteps(sink);
                const GroupFolder group = m_rules.lostFolderGroup(f->bKind);
                // The group comes before the made-up parent, which is placed inside a group
                // folder.
                if (group.id != 0 && !m_madeGroups.contains(group.id)) {
                    if (pApp.m_bStopProcess)
                        return;
                    InsertGroup(sink, group);
                }
                if (!m_rules.groupIds.contains(parentId)) {
                    // The made-up parent holds the folders of F's file system:
                    // it has F's code, inside the group folder of its own.
                    const GroupFolder home = m_rules.placeholderParent(f->bKind);
                    tagNTDIR stand = PlaceholderEntry(parentId, home, code);
                    stand.qwDataAreaStart = home.clusterBase;
                    stand.bEntryFlags = f->bDataFlags;
                    // The plain form, such as "Folder 57", serves when no record of the parent
                    // exists. Otherwise the loop below takes name, dates and flags from the first
                    // record of the same kind.
                    QString name = PlainPlaceholderName(parentId);
                    for (MyNTDirList* known : MultiValues(m_hashFoldersById, parentId)) {
                        if (known->bKind != f->bKind)
                            continue;
                        name = FolderName(known);
                        stand.qwCreateDate = known->qwCreateDate;
                        stand.qwCreateTime = known->qwCreateTime;
                        stand.qwModifyDate = known->qwModifyDate;
                        stand.qwModifyTime = known->qwModifyTime;
                        stand.bEntryFlags = known->bDataFlags;
                        break;
                    }
                    // The flag is tested again between the insertions for one folder, so a stop
                    // takes effect without completing group, parent and folder.
                    if (pApp.m_bStopProcess)
                        return;
                    Insert(sink, stand, name, false, home.code);
                }
                if (pApp.m_bStopProcess)
                    return;
            }
            tagNTDIR entry = FolderEntry(*f);
            // The parent has been dealt with by now, so the folder goes in under its own parent
            // id. Only a success here counts as progress and brings another pass, so a sink that
            // refuses everything cannot keep the loop running.
            if (Insert(sink, entry, FolderName(f), true))
                placedOne = true;
        }
        if (placedOne)
            continue;
        // Ends when no folder waits, or when the pass meant to break a loop placed nothing either.
        if (!waited || breakLoop)
            break;
        breakLoop = true;
    }
}

void FoundFolderTree::AddLostFiles(ResultsSink& sink)
{
    if (!m_pParentHead || pApp.m_bStopProcess)
        return;
    unsigned long previous = kLostFoldersId;
    for (ParentIdRecord* r = m_pParentHead; r && !pApp.m_bStopProcess; r = r->pNext) {
        const auto id = static_cast<unsigned long>(r->qwParentId);
        if (id == m_rules.rootId)
            RootSteps(sink);
        // Saves the lookup for runs of files with the same parent. Repeats further apart are
        // caught by IfAlreadyParent: for parents 20, 20, 31, 20 the first makes a folder, the
        // second is skipped here, 31 gets its own, and the last finds 20 placed.
        if (id == previous)
            continue;
        if (IfAlreadyParent(id, r->bCode)) {
            previous = id;
            continue;
        }
        RootSteps(sink);
        // The folders made here are counted by the sink as it places them.
        const GroupFolder group = m_rules.lostFileGroup(r->bCode);
        if (group.id != 0 && !m_madeGroups.contains(group.id))
            pApp.m_pLostFoldersItem = InsertGroup(sink, group);
        // A group id already has its folder, so a made-up one is added for other ids only. Insert
        // records it as placed, which is what later files of this parent rely on.
        if (!m_rules.groupIds.contains(id)) {
            const GroupFolder home = m_rules.placeholderParent(r->bCode);
            tagNTDIR stand = PlaceholderEntry(id, home, r->bCode);
            Insert(sink, stand, PlainPlaceholderName(id), false, home.code);
        }
        previous = id;
    }
}

void FoundFolderTree::BuildTree(ResultsSink* sink, bool reportMaximum,
                                const std::function<void(const QString&)>& processInfo,
                                const std::function<void(unsigned long)>& setMaximum)
{
    // Group folders of an earlier scan with the same engine are not in this
    // result tree.
    m_madeGroups.clear();
    // The order matters: the marks need the marked parents from the entries and the folder index
    // by id, and the progress maximum counts the index by parent. The indexes are added to, not
    // rebuilt, so Clear has to run before another scan's folders are collected.
    IndexFolders();
    IndexEntries();
    MarkSpecificFolder();
    // Without a sink the indexes and marks are still made; just the placing is left out.
    if (!sink)
        return;
    processInfo(QCoreApplication::translate("CDosPartition", "Creating directory tree..."));
    if (reportMaximum) {
        setMaximum(FolderCountByParent());
        pApp.m_nProgressCount = 0;
    }
    InsertFoldersInTreeSequentially(*sink);
    if (!pApp.m_bStopProcess)
        AddLostFolders(*sink);
    if (!pApp.m_bStopProcess)
        AddLostFiles(*sink);
}

void FoundFolderTree::Clear()
{
    // The indexes hold pointers into the lists freed here, so they must be emptied in the same
    // call.
    m_folders.Free();
    FreeList(m_pPlacedHead, m_pPlacedTail);
    FreeList(m_pParentHead, m_pParentTail);
    m_hashFoldersByCluster.clear();
    m_hashFoldersByParent.clear();
    m_hashFoldersById.clear();
    m_hashMarkedParents.clear();
    m_hashPlaced.clear();
    m_unreadableFolders.clear();
    m_unreadableSectors.clear();
}

QStringList FoundFolderTree::UnreadableSectorRuns() const
{
    QStringList runs;
    for (auto it = m_unreadableSectors.cbegin(); it != m_unreadableSectors.cend();) {
        const long long first = *it;
        long long last = first;
        // The set is sorted and free of duplicates, so neighbours in it are neighbours on the
        // volume. This condition also moves the outer loop on. Sectors 40, 96, 97 and 98 give "40"
        // and "96-98".
        while (++it != m_unreadableSectors.cend() && *it == last + 1)
            last = *it;
        runs << (last == first ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return runs;
}

void FoundFolderTree::NameFoldersOverUnreadableSectors(uint8_t kind, unsigned long long clusterSectors,
                                                       const std::function<long long(uint64_t cluster)>& firstSector)
{
    if (m_unreadableSectors.empty() || clusterSectors == 0)
        return;
    for (const MyNTDirList* f = m_folders.head; f; f = f->pNext) {
        // Data clusters are numbered from 2, so a smaller number has no sectors to look up.
        if (f->bKind != kind || f->qwCluster < 2)
            continue;
        const long long first = firstSector(f->qwCluster);
        // Finds the lowest unreadable sector at or after the cluster's start. For a cluster of 8
        // sectors from 200 on, sector 207 names the folder and 208 does not.
        const auto at = m_unreadableSectors.lower_bound(first);
        if (at != m_unreadableSectors.end() && *at < first + static_cast<long long>(clusterSectors))
            m_unreadableFolders.insert(static_cast<unsigned long>(f->qwId));
    }
}

QStringList FoundFolderTree::UnreadableFolderPaths() const
{
    QStringList paths;
    for (unsigned long id : m_unreadableFolders) {
        // A folder whose parent is gone lies in the group the tree gives
        // such folders ("Lost Folders"), named as the tree shows it.
        uint8_t kind = 0;
        // The lookup remembers the kind of the last folder it found. When an id belongs to no
        // folder, that kind selects the lost-folder group, and if the id is the group's own, the
        // path continues through the group to the root. Before any folder is found the kind is 0
        // and the lookup fails.
        paths << FolderPathUp<unsigned long>(id, m_rules.rootId, [this, &kind](unsigned long at, QString* name, unsigned long* parent) {
            for (const MyNTDirList* f = m_folders.head; f; f = f->pNext) {
                if (f->qwId == at) {
                    *name = FolderName(f);
                    *parent = static_cast<unsigned long>(f->qwParentId);
                    kind = f->bKind;
                    return true;
                }
            }
            const GroupFolder group = m_rules.lostFolderGroup ? m_rules.lostFolderGroup(kind) : GroupFolder{};
            if (kind == 0 || group.id == 0 || group.id != at)
                return false;
            *name = Tr(group.name.toUtf8().constData());
            *parent = m_rules.rootId;
            return true;
        });
    }
    // The ids come from a QSet in no fixed order; sorting makes the notice read the same each
    // time.
    paths.sort();
    return paths;
}
