/*
 * Takes a scan from the catalog walk to the displayed result tree, and makes hard links show what
 * they link to. GetRootDirHandle runs the stages in a fixed order and clears the working lists
 * only after the tree is built. The hard-link passes work on shared tables in pApp that map a
 * link's id to an inode id: directory links take over the children of their directory, and file
 * links take the size and extents of their inode.
 */
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/ScanUnreadableSectors.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QMutexLocker>

void MacFileSys::GetRootDirHandle()
{
    pApp.m_strPhaseText = pApp.m_bDeepScan ? tr("Phase 2 of 4") : tr("Phase 1 of 2");
    pApp.m_nPhaseCode = 1;
    SearchForFoldersSequentially();
    // A stop skips the remaining searches but not the calls below, so BuildTree still receives
    // what was found up to then.
    if (!pApp.m_bStopProcess)
        AddFATFilesAndFolders();
    if (m_rawHits.m_pRawHitHead && !pApp.m_bStopProcess)
        AddRawFilesAndFolders();
    pApp.m_nProgressCount = 0;
    pApp.m_strPhaseText = pApp.m_bDeepScan ? tr("Phase 4 of 4") : tr("Phase 2 of 2");
    pApp.m_nPhaseCode = 2;
    pApp.m_pResultsWindow = pApp.m_pScanResults;
    // Both lists come out of m_tree and have to be taken before CleanUpTempDirs clears it.
    pApp.m_unreadableFolders = m_tree.UnreadableFolderPaths();
    ScanUnreadableSectors() = m_tree.UnreadableSectorRuns();
    emit OnResetProgress();
    m_tree.BuildTree(
        pApp.m_pScanResults, true, [this](const QString& text) { emit ProcessInfo(text); },
        [this](unsigned long maximum) { emit SetMaxProgress(maximum); });
    // Cleared only once BuildTree has returned, so that a stop made during this scan does not
    // carry over into the next one.
    pApp.m_bStopProcess = 0;
    CleanUpTempDirs();
    pApp.m_hashDirsByParent.clear();
    pApp.m_hashHitDirsById.clear();
}

void MacFileSys::OnUpdateFolderHierarchy()
{
    // Inverts the link-to-directory table for lookup by parent id. If links 40 and 41 both name
    // directory 90, only the one the hash yields first is kept, as 90 to 40 for example, and the
    // other gets no children.
    QHash<unsigned long, unsigned long> linkOfDirectory;
    for (auto it = pApp.m_hashDirLinkInode.constBegin(); it != pApp.m_hashDirLinkInode.constEnd(); ++it)
        if (it.key() != 0 && !linkOfDirectory.contains(it.value()))
            linkOfDirectory.insert(it.value(), it.key());
    MoveEntriesIntoDirectoryLinks(linkOfDirectory);
    if (!pApp.m_hashFileLinkInode.isEmpty())
        UpdateFileEntriesSize();
    if (!linkOfDirectory.isEmpty())
        MoveFoldersIntoDirectoryLinks(linkOfDirectory);
}

// What lies in a hard-linked directory, files and folders, is shown under
// the link that stands for it (the first link, when several point at one
// directory).
void MacFileSys::MoveEntriesIntoDirectoryLinks(const QHash<unsigned long, unsigned long>& linkOfDirectory)
{
    unsigned long entries = 0;
    {
        // Held just for the count and taken again for the walk, so the signals in between are
        // emitted without the lock.
        QMutexLocker locker(&FoundEntryLock());
        entries = static_cast<unsigned long>(pApp.m_hashNTDirById.size());
    }
    emit ProcessInfo(tr("Updating file entries information..."));
    emit SetMaxProgress(entries);
    if (linkOfDirectory.isEmpty())
        return;
    QMutexLocker locker(&FoundEntryLock());
    for (tagNTDIR* e = pApp.m_pNTDirHead; e && !pApp.m_bStopProcess; e = e->pNext) {
        if (e == pApp.m_pNTDirHead)
            continue;
        // One lookup per entry: with 90 mapped to 40, an entry under parent 90 moves to 40, and 40
        // is not looked up in turn.
        const auto link = linkOfDirectory.constFind(static_cast<unsigned long>(e->qwParentId));
        if (link != linkOfDirectory.constEnd())
            e->qwParentId = link.value();
    }
}

void MacFileSys::MoveFoldersIntoDirectoryLinks(const QHash<unsigned long, unsigned long>& linkOfDirectory)
{
    emit ProcessInfo(tr("Updating directory information..."));
    emit SetMaxProgress(static_cast<unsigned long>(m_nDirCount));
    unsigned long position = 0;
    for (MyNTDirList* folder = m_tree.m_folders.head; folder && !pApp.m_bStopProcess;
         folder = folder->pNext, ++position) {
        if (position % 4096 == 0)
            emit SetProgress(position);
        const auto link = linkOfDirectory.constFind(static_cast<unsigned long>(folder->qwParentId));
        // A link kept inside the directory it links to would become its own parent.
        if (folder->bKind == 5 && link != linkOfDirectory.constEnd() && link.value() != folder->qwId)
            folder->qwParentId = link.value();
    }
}

// A file hard link takes the size and forks of the file it links to, the
// inode kept in the volume's private folder.
void MacFileSys::UpdateFileEntriesSize()
{
    emit ProcessInfo(tr("Updating file entries size..."));
    QMutexLocker locker(&FoundEntryLock());
    for (auto it = pApp.m_hashFileLinkInode.constBegin(); it != pApp.m_hashFileLinkInode.constEnd(); ++it) {
        if (pApp.m_bStopProcess)
            return;
        tagNTDIR* target = nullptr;
        // Several entries can share an id; the last one that passes the flag tests and has HFS
        // data becomes the source.
        for (tagNTDIR* candidate : MultiValues(pApp.m_hashNTDirById, it.value()))
            if ((candidate->bAttributes & 0x20) && !(candidate->bEntryFlags & 0x04) && candidate->pHfsExtra)
                target = candidate;
        const QList<tagNTDIR*> links = MultiValues(pApp.m_hashNTDirById, it.key());
        // A link whose inode was not found keeps its own size and extents.
        if (!target || links.isEmpty())
            continue;
        tagNTDIR* link = links.first();
        if ((link->bEntryFlags & 0x04) || !link->pHfsExtra)
            continue;
        link->llFileSize = target->llFileSize;
        link->pHfsExtra->qwResourceSize = target->pHfsExtra->qwResourceSize;
        std::copy(std::begin(target->pHfsExtra->dataExtents), std::end(target->pHfsExtra->dataExtents),
                  std::begin(link->pHfsExtra->dataExtents));
        std::copy(std::begin(target->pHfsExtra->resourceExtents), std::end(target->pHfsExtra->resourceExtents),
                  std::begin(link->pHfsExtra->resourceExtents));
        // Each updated link adds the full size again: two links to a 5 MB inode add 10 MB.
        pApp.m_nBytesFound += static_cast<unsigned long long>(target->llFileSize);
    }
}
