/*
 * Lists the files and folders present on a mounted volume by walking it with Qt, then shows the
 * folders as a tree. Each walked item uses up one id from m_nNextId, which counts down, and a hash
 * from path to id gives the contents of a folder their parent. Folders wait in m_walkFolders and a
 * by-parent hash until the tree is built, while files go straight to the results. When a quick
 * scan finds nothing, control passes to the raw scan instead.
 */
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FoundEntryHandOver.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned long kProgressRange = 1000000;
constexpr long long kPreviewLimit = 2097152;

// Hidden brings in names that begin with a dot. Readable leaves out what this process may not
// read, so such items are missing from the listing.
const QDir::Filters kWalkFilter = QDir::Dirs | QDir::Files | QDir::Readable | QDir::Hidden | QDir::NoDotAndDotDot;

// Seconds since 1970 of a walked item's time; 0 when the file system keeps none.
long long SecondsOf(const QDateTime& time)
{
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}

std::vector<QChar> NameBuffer(const QString& name)
{
    std::vector<QChar> units(name.begin(), name.end());
    units.push_back(QChar(0));
    return units;
}

} // namespace

// The number of items is unknown before the walk, so the bar runs over a fixed range and starts
// again at 0 after 1000000 items.
void T2M1ChipEngine::ReportWalkProgress(unsigned long& count)
{
    if (count == kProgressRange) {
        emit SetMaxProgress(kProgressRange);
        count = 0;
        emit SetProgress(0);
    } else if (count == 0 || count % 1024 != 0) {
        emit SetProgress(count);
    }
    ++count;
}

// A folder has to pass through here before its contents, since they find their parent by path in
// the hash; a path not found there counts as the volume's own level. If m_nNextId is 500, say,
// folder /a gets 500 and a file in it then gets 499 with parent 500.
void T2M1ChipEngine::WalkItem(const QFileInfo& info, QHash<QString, long long>& folders)
{
    const long long parent = folders.value(info.absolutePath(), kRoot);
    if (info.isDir()) {
        // Entered before the record is made, so the contents keep this parent id even when
        // NewFolderRecord returns nothing.
        folders.insert(info.absoluteFilePath(), m_nNextId);
        FolderDates dates;
        dates.createDate = static_cast<uint64_t>(SecondsOf(info.birthTime()));
        dates.modifyDate = static_cast<uint64_t>(SecondsOf(info.lastModified()));
        MyNTDirList* folder = NewFolderRecord(static_cast<uint64_t>(m_nNextId), 0, static_cast<uint64_t>(parent),
                                              dates, 0, info.fileName(), kFileSystemCode);
        if (folder) {
            m_walkFolders.Append(folder);
            MultiInsert(pApp.m_hashWalkFoldersByParent, parent, folder);
            if (SpecificSearchInForce())
                pApp.m_hashWalkFoldersById.insert(m_nNextId, folder);
        }
    } else if (ValidateIdForSpecificSearch(info.fileName(), parent)) {
        AddFilesEntry(m_nNextId, parent, info.fileName(), info.absoluteFilePath(), true);
    }
    // A file the by-type search drops uses up its id all the same.
    --m_nNextId;
}

void T2M1ChipEngine::SearchDirsStandard(bool calledFromDeep)
{
    emit ProcessInfo(tr("Gathering files and folders information..."));
    pApp.m_strPhaseText = calledFromDeep ? tr("Phase 1 of 6") : tr("Phase 1 of 2");
    pApp.m_nPhaseCode = calledFromDeep ? 1 : 5;
    emit SetMaxProgress(kProgressRange);

    QHash<QString, long long> folders;
    unsigned long count = 0;
    bool walked = false;
    auto walkBelow = [&](const QString& path) {
        // Symbolic links are listed, never followed, so a link loop ends.
        QDirIterator it(path, kWalkFilter, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // This leaves only the current walk. The flag stays set, so the loop over the start-up
            // volume's own level ends too.
            if (pApp.m_bStopProcess)
                return;
            ReportWalkProgress(count);
            walked = true;
            WalkItem(it.fileInfo(), folders);
        }
    };
    if (!m_strVolumePath.isEmpty()) {
        const QString volume = QDir::cleanPath(QFileInfo(m_strVolumePath).absoluteFilePath());
        if (m_strVolumePath.startsWith(QLatin1String("/Volumes"))) {
            walkBelow(volume);
        } else {
            // The start-up volume: its own level one by one, every folder of it
            // walked in full except the folder where the other volumes mount.
            const QFileInfoList own = QDir(volume).entryInfoList(kWalkFilter, QDir::Name | QDir::IgnoreCase);
            for (const QFileInfo& entry : own) {
                if (pApp.m_bStopProcess)
                    break;
                if (entry.isDir()) {
                    if (entry.absoluteFilePath().startsWith(QLatin1String("/System/Volumes/Data/Volumes")))
                        continue;
                    WalkItem(entry, folders);
                    // A link to a folder is listed above but must not be opened here: as the
                    // starting path of an iterator it would be followed, although links met
                    // further down are not.
                    if (!entry.isSymLink())
                        walkBelow(entry.absoluteFilePath());
                } else {
                    WalkItem(entry, folders);
                }
            }
        }
    }

    // A walk that listed files of the volume's own level found something,
    // even when no iterator item was counted.
    const bool found = walked || pApp.m_nEntriesFound != 0 || m_walkFolders.head;
    // In a quick scan an empty walk leads on to the raw scan. A call from the deep scan always
    // ends in the tree of existing folders, because that caller starts the raw scan itself.
    if (found || pApp.m_bStopProcess || calledFromDeep) {
        // The deep scan ends at a Stop of its walk.
        if (pApp.m_bStopProcess)
            pApp.m_bScanStopped = 1;
        // Cleared so that the tree is still built from what was listed before the Stop; its loop
        // tests the same flag.
        pApp.m_bStopProcess = 0;
        // Marking comes first, since building the tree ends by freeing the walked folders.
        if (!m_hashWantedParents.isEmpty())
            MarkSpecificFolder(true);
        CreateExistingDataTree(calledFromDeep);
        return;
    }
    SwitchToDeepScan();
}

void T2M1ChipEngine::SwitchToDeepScan()
{
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // The notice goes through the results window's signals; its own event
    // loop shows it while the deep scan runs.
    if (pApp.m_pResultsWindow) {
        pApp.m_pResultsWindow->SwitchToDeepScanMode(false);
        pApp.m_pResultsWindow->SwitchToDeepScanModeClose();
    }
    CleanUp();
    Initialize();
    SetParameters(m_strVolumePath, m_bImageSource);
    pApp.m_bDeepSearchRunning = 1;
    ScanDataOnT2M1ChipBlocks();
    // A Stop ends only the raw read here. The tree is still made from the leaves noted so far,
    // whereas SearchDirsAdvance leaves it out.
    pApp.m_bStopProcess = 0;
    emit SetExpandedCreatingTree();
    if (m_pLeafNodeHead)
        T2M1LeafCreateTree();
}

void T2M1ChipEngine::IndexFileByParent(tagNTDIR* record)
{
    // Both hashes change under one lock, so another thread that takes it finds the file in both or
    // in neither.
    QMutexLocker locker(&FoundEntryLock());
    const auto parent = static_cast<unsigned long>(record->qwParentId);
    MultiInsert(pApp.m_hashParentById, static_cast<unsigned long>(record->qwEntryId), parent);
    MultiInsert(pApp.m_hashFoundByExt, parent, record);
}

void T2M1ChipEngine::AddFilesEntry(long long id, long long parentId, QString name, QString fullPath, bool existing)
{
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    const QFileInfo info(fullPath);
    tagNTDIR entry;
    memset(&entry, 0, sizeof entry);
    entry.qwEntryId = static_cast<uint64_t>(id);
    entry.qwParentId = static_cast<uint64_t>(parentId);
    entry.llFileSize = info.size();
    entry.qwCreateDate = static_cast<uint64_t>(SecondsOf(info.birthTime()));
    entry.qwModifyDate = static_cast<uint64_t>(SecondsOf(info.lastModified()));
    entry.bTreeCheck = 2;
    entry.bAttributes = 0x20;
    entry.bExistingFile = 1;
    entry.bFileSystem = kFileSystemCode;

    HandOverRules rules;
    rules.rootId = static_cast<unsigned long>(kRoot);
    rules.rootCode = kFileSystemCode;
    rules.parentZeroIsRoot = false;
    // A walked file's size is what the system reports; no volume bound applies.
    rules.sectorMultiplier = 0;
    // Noted before the hand-over, which may start the list. If it does, the new head is flagged as
    // existing, even when no record comes back.
    const bool first = pApp.m_pNTDirHead == nullptr;
    std::vector<QChar> text = NameBuffer(name);
    const HandOverResult result = HandOverFoundEntry(rules, &entry, text.data());
    if (first && pApp.m_pNTDirHead)
        pApp.m_pNTDirHead->bExistingFile = 1;
    if (!result.record)
        return;
    IndexFileByParent(result.record);
    if (existing)
        T2M1ChipExistingPreview(result.record, fullPath, result.record->llFileSize);
    else
        T2M1ChipRunningPreview(result.record, result.name, result.record->llFileSize);
}

// The emit reaches the two-argument overload, which is the signal; this one only decides whether
// to send it. The size is tested first, so files above 2 MiB do not reach RunningPreviewDue.
void T2M1ChipEngine::T2M1ChipExistingPreview(void* entry, QString fullPath, long long size)
{
    if (size <= kPreviewLimit && RunningPreviewDue(QFileInfo(fullPath).fileName()))
        emit T2M1ChipExistingPreview(entry, fullPath);
}

void T2M1ChipEngine::T2M1ChipRunningPreview(void* entry, QString name, long long size)
{
    if (size <= kPreviewLimit && RunningPreviewDue(name))
        emit T2M1ChipRunningPreview(entry, name);
}

// Appends at the tail while CreateExistingDataTree reads from the head; calloc leaves pNext null,
// which marks the end. If memory runs out, the folder is not queued and its subfolders do not
// appear in the tree.
void T2M1ChipEngine::QueueFolder(long long id)
{
    auto* node = static_cast<_FolderQueueNode*>(calloc(1, sizeof(_FolderQueueNode)));
    if (!node)
        return;
    node->llId = id;
    if (m_pFolderQueueTail)
        m_pFolderQueueTail->pNext = node;
    else
        m_pFolderQueueHead = node;
    m_pFolderQueueTail = node;
}

QTreeWidgetItem* T2M1ChipEngine::InsertFolder(long long id, long long parent, long long createSeconds,
                                              long long modifySeconds, const QString& name, bool existing)
{
    if (!pApp.m_pResultsWindow)
        return nullptr;
    tagNTDIR entry;
    memset(&entry, 0, sizeof entry);
    entry.qwEntryId = static_cast<uint64_t>(id);
    entry.qwParentId = static_cast<uint64_t>(parent);
    entry.bTreeCheck = 2;
    entry.bAttributes = 0x10;
    entry.bFileSystem = kFileSystemCode;
    // Existing folders carry their times in the Date fields, as AddFilesEntry does for files.
    // Found ones use the Time fields, as MakeFoundFile does.
    if (existing) {
        entry.qwCreateDate = static_cast<uint64_t>(createSeconds);
        entry.qwModifyDate = static_cast<uint64_t>(modifySeconds);
        entry.bExistingFile = 1;
    } else {
        entry.qwCreateTime = static_cast<uint64_t>(createSeconds);
        entry.qwModifyTime = static_cast<uint64_t>(modifySeconds);
    }
    return pApp.m_pResultsWindow->InsertFoldersInTree(&entry, name, true);
}

// Builds the tree level by level: a folder is queued once it is inserted, and the loop later
// reaches it and looks up its children. With A and B below the root and C inside A, both A and B
// come before C, so a parent is in the tree before its children.
void T2M1ChipEngine::CreateExistingDataTree(bool deep)
{
    m_nTreeProgress = 0;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    emit ProcessInfo(tr("Creating tree of found folder items..."));
    pApp.m_strPhaseText = deep ? tr("Phase 2 of 6") : tr("Phase 2 of 2");
    pApp.m_nPhaseCode = deep ? 3 : 2;
    emit SetMaxProgress(static_cast<unsigned long>(pApp.m_hashWalkFoldersByParent.size()));
    pApp.m_nProgressCount = 0;
    // Files of the volume's own level show below the root even when the
    // volume holds no folder.
    if (pApp.m_pNTDirHead || (SpecificSearchInForce() && !m_hashWantedParents.isEmpty()))
        AddRootItemIfNotAdded();

    FreeFolderQueue();
    QueueFolder(kRoot);
    const bool everything = pApp.m_bRecoverType[0] != 0;
    const bool specific = SpecificSearchInForce();
    bool stopped = false;
    for (_FolderQueueNode* node = m_pFolderQueueHead; node && !stopped; node = node->pNext) {
        for (MyNTDirList* folder : MultiValues(pApp.m_hashWalkFoldersByParent, node->llId)) {
            if (pApp.m_bStopProcess) {
                stopped = true;
                break;
            }
            if (m_nTreeProgress == 0 || m_nTreeProgress % 1024 != 0)
                emit SetProgress(static_cast<unsigned long>(m_nTreeProgress));
            ++m_nTreeProgress;
            // A folder passed over is not queued either, so nothing below it is shown. In a
            // by-type search a marked folder therefore appears only when the folders above it are
            // marked as well.
            if (!(everything || !specific || folder->bMarked))
                continue;
            AddRootItemIfNotAdded();
            const auto id = static_cast<long long>(folder->qwId);
            if (InsertFolder(id, static_cast<long long>(folder->qwParentId), static_cast<long long>(folder->qwCreateDate),
                             static_cast<long long>(folder->qwModifyDate), FolderName(folder), true))
                QueueFolder(id);
        }
    }
    // The by-parent hash holds pointers to these folders, so it must not be read after this line.
    m_walkFolders.Free();
    FreeFolderQueue();
    ClearHashList();
}
