// The filter of the Deleted List: marks every deleted or signature-found file
// and the folders that hold them, counts them, and cuts the kept Classic tree
// down to those folders and their ancestors.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ScanProgressDialogs.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

bool IsFolder(const tagNTDIR& r)
{
    return r.bAttributes & 0x10;
}

}  // namespace

// The pointer must be null or point to a tagNTDIR, since the cast checks nothing; null gives
// false. A deleted folder gives false too: folders come into the list only through the files below
// them.
bool ScanResults::IsDeletedFileMatch(void* entry) const
{
    const auto* r = static_cast<const tagNTDIR*>(entry);
    return r && !IsFolder(*r) && (r->bEntryFlags & EntryFlag::Deleted);
}

// Takes null and folders like the test above. A record may carry both flags; CreateFreshFilterList
// accepts either one.
bool ScanResults::IsRawFileMatch(void* entry) const
{
    const auto* r = static_cast<const tagNTDIR*>(entry);
    return r && !IsFolder(*r) && (r->bEntryFlags & EntryFlag::SecondarySource);
}

// Carries the flag to the record filed under its parent in m_hashFoundByExt, where the views look
// entries up. The parent is worked out first because it is the key there; the id and file system
// then pick the record. If none matches, nothing changes.
void ScanResults::UpdateIntoHash(unsigned long id, unsigned char bit, unsigned char attributes,
                                 unsigned int fileSystem)
{
    const unsigned long parent = GetCorrectParentID(id, attributes, fileSystem);
    for (tagNTDIR* r : MultiValues(pApp.m_hashFoundByExt, parent)) {
        if (r && r->qwEntryId == id && r->bFileSystem == fileSystem) {
            SetDeletedListFlag(r, bit != 0);
            return;
        }
    }
}

// Takes back the marks of an earlier filter run. The ids come from two places: m_listFilterIds has
// the folders of the tree, ancestors included, and m_hashFilteredIds the files and their direct
// parents. An id found in both is simply undone again.
void ScanResults::ResetAllFilterList()
{
    auto undo = [this](unsigned long id) {
        for (tagNTDIR* s : MultiValues(pApp.m_hashNTDirById, id)) {
            if (!s)
                continue;
            // Bit 0x04 is read before the flag is taken off below; only records that carry it have
            // their check byte set back to 1.
            if (s->bTypeFlags & 0x04)
                WriteCheck(s, 3, 1);
            SetDeletedListFlag(s, false);
            UpdateIntoHash(id, 0, s->bAttributes, s->bFileSystem);
        }
    };
    for (unsigned long long id : qAsConst(m_listFilterIds))
        undo(static_cast<unsigned long>(id));
    for (unsigned long id : pApp.m_hashFilteredIds.keys())
        undo(id);
    pApp.m_hashFilteredIds.clear();
}

// Marks first and cuts later: the files and their parent folders are flagged in the records, then
// the rows of the Classic copy get level "4" to stay or "5" to go. KeepFilteredFolderOnly acts on
// those levels once CreateDuplicateFilterList has run.
void ScanResults::CreateFreshFilterList()
{
    pApp.m_listFilteredParentIds.clear();
    // The values of one key lie together in the hash: its distinct keys in order.
    QList<unsigned long> keys;
    // Comparing with the last key is enough because equal keys are neighbours: 7, 7, 9 gives 7, 9.
    for (auto it = pApp.m_hashNTDirById.constBegin(); it != pApp.m_hashNTDirById.constEnd(); ++it)
        if (keys.isEmpty() || keys.last() != it.key())
            keys.append(it.key());
    m_nDeletedListFiles = 0;
    m_nDeletedListBytes = 0;
    QProgressBar* bar = m_dlgFileMask->progressBar;
    bar->reset();
    bar->show();
    bar->setMaximum(keys.size());

    // A file unmarked in this list that the list never held was unmarked by
    // a save: it comes into the list unmarked.
    QSet<const tagNTDIR*> saved;
    // Must be gathered before ResetAllFilterList runs: that sets byte 1 and takes the flag off the
    // records of the old list, which would then look just like files unmarked by a save.
    for (const tagNTDIR* r : qAsConst(pApp.m_hashNTDirById))
        if (r && !IsFolder(*r) && !(r->bTypeFlags & 0x04) && r->bListCheck == 1)
            saved.insert(r);
    bool resetDone = false;
    QSet<const tagNTDIR*> counted;   // a record met again through a duplicate counts once
    // The folder records marked, in the order of m_listFilteredParentIds:
    // ids repeat across file systems, so the tree row kept for each is the
    // one that holds that record, not merely the first of its id.
    QList<const tagNTDIR*> parents;
    for (int i = 0; i < keys.size(); ++i) {
        const QList<tagNTDIR*> records = MultiValues(pApp.m_hashNTDirById, keys.at(i));
        for (tagNTDIR* r : records) {
            if (!IsDeletedFileMatch(r) && !IsRawFileMatch(r))
                continue;
            // The reset waits for the first match, so a scan without one leaves the old marks
            // alone. It must run only once, as a second call would wipe the marks and the ids this
            // loop has already stored.
            if (!resetDone) {
                ResetAllFilterList();
                resetDone = true;
            }
            if (i < 20 || i % 50 == 0) {
                QCoreApplication::processEvents();
                bar->setValue(i);
            }
            const auto id = static_cast<unsigned long>(r->qwEntryId);
            // One match brings in every file record of the same id and file system. If id 40 has a
            // deleted file and a plain one on system 2 and another on system 3, the first two are
            // marked and the third is left out.
            for (tagNTDIR* e : records) {
                if (!e || IsFolder(*e) || e->bFileSystem != r->bFileSystem)
                    continue;
                SetDeletedListFlag(e, true);
                WriteCheck(e, 3, saved.contains(e) ? 1 : 2);
                if (!counted.contains(e)) {
                    counted.insert(e);
                    // A negative size counts as 0; cast as it is, -1 would add
                    // 18446744073709551615 bytes to the sum.
                    m_nDeletedListBytes += static_cast<unsigned long long>(e->llFileSize > 0 ? e->llFileSize : 0);
                    ++m_nDeletedListFiles;
                }
                UpdateIntoHash(id, 1, e->bAttributes, e->bFileSystem);
                pApp.m_hashFilteredIds.insert(id, id);
            }
            const auto parent = static_cast<unsigned long>(r->qwParentId);
            for (tagNTDIR* p : MultiValues(pApp.m_hashNTDirById, parent)) {
                if (!p || !IsFolder(*p) || p->bFileSystem != r->bFileSystem)
                    continue;
                SetDeletedListFlag(p, true);
                WriteCheck(p, 3, 2);
                UpdateIntoHash(parent, 1, p->bAttributes, p->bFileSystem);
                // The id and the record are appended together, so index j means the same folder in
                // both lists. A folder with three matching files is entered three times, which
                // only repeats the work on its row.
                pApp.m_listFilteredParentIds.append(parent);
                parents.append(p);
                pApp.m_hashFilteredIds.insert(parent, parent);
            }
        }
    }

    if (!pApp.m_listFilteredParentIds.isEmpty()) {
        // Every row starts as one to drop, and only the folders found below are raised to "4".
        // When no folder was marked the levels are not touched.
        for (QTreeWidgetItemIterator it(m_treeClassicDup); *it; ++it)
            (*it)->setText(LeftColumn::Level, QStringLiteral("5"));
        bar->reset();
        bar->show();
        bar->setMaximum(pApp.m_listFilteredParentIds.size());
        for (int j = 0; j < pApp.m_listFilteredParentIds.size(); ++j) {
            if (j % 50 == 0) {
                QCoreApplication::processEvents();
                bar->setValue(j);
            }
            const unsigned long long id = pApp.m_listFilteredParentIds.at(j);
            const tagNTDIR& folder = *parents.at(j);
            // The row of the folder's own file system first; else the first
            // row of its id that takes its entries.
            QTreeWidgetItem* kept = nullptr;
            for (QTreeWidgetItemIterator it(m_treeClassicDup); *it && !kept; ++it) {
                if ((*it)->text(LeftColumn::Id).toULongLong() == id
                    && (*it)->text(LeftColumn::FileSystem).toUInt() == folder.bFileSystem)
                    kept = *it;
            }
            for (QTreeWidgetItemIterator it(m_treeClassicDup); *it && !kept; ++it) {
                if ((*it)->text(LeftColumn::Id).toULongLong() == id
                    && FolderHoldsEntry(id, (*it)->text(LeftColumn::FileSystem).toUInt(), folder))
                    kept = *it;
            }
            if (kept)
                kept->setText(LeftColumn::Level, QStringLiteral("4"));
        }
        // Raises the ancestors of each kept row as well, so that no kept row hangs under a dropped
        // one. KeepFilteredFolderOnly relies on this when it deletes whole branches.
        for (QTreeWidgetItemIterator it(m_treeClassicDup); *it; ++it) {
            if ((*it)->text(LeftColumn::Level) != QLatin1String("4"))
                continue;
            for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                up->setText(LeftColumn::Level, QStringLiteral("4"));
        }
    }
    bar->reset();
    bar->hide();
}

void ScanResults::KeepFilteredFolderOnly()
{
    // A dropped folder holds only dropped folders (a kept one would have kept
    // it), so deleting the topmost ones removes every dropped item.
    const QString drop = QStringLiteral("5");
    QList<QTreeWidgetItem*> topmost;
    for (QTreeWidgetItemIterator it(m_treeDeletedDup); *it; ++it) {
        QTreeWidgetItem* parent = (*it)->parent();
        // With A at "4", B under it at "5" and C under B at "5", only B is collected. Deleting B
        // deletes C with it, so listing C too would delete it twice.
        if ((*it)->text(LeftColumn::Level) == drop && (!parent || parent->text(LeftColumn::Level) != drop))
            topmost.append(*it);
    }
    // Deleting waits until the walk is over, so that the iterator never stands on an item that is
    // gone.
    for (QTreeWidgetItem* item : topmost)
        delete item;
}

// Gives every row a full check to begin with. It has to run before the next method, which copies
// the check state of the rows into the records.
void ScanResults::MarksFreshUncheckedEveryItem()
{
    for (QTreeWidgetItemIterator it(m_treeDeletedDup); *it; ++it) {
        (*it)->setCheckState(LeftColumn::Name, Qt::Checked);
        (*it)->setText(LeftColumn::Check, QStringLiteral("1"));
    }
}

// Carries the rows of the Deleted tree into the folder records: flag, check byte and the list of
// ids that a later reset needs. This also reaches ancestors that hold no matching file themselves,
// which the filter did not mark.
void ScanResults::MarkedDefinedFolderFiltered_UpdateIntoList()
{
    m_listFilterIds.clear();
    for (QTreeWidgetItemIterator it(m_treeDeletedDup); *it; ++it) {
        QTreeWidgetItem* item = *it;
        // Level "1" means the row has been done; the rows the filter kept come in with "4".
        if (item->text(LeftColumn::Level) == QLatin1String("1"))
            continue;
        item->setText(LeftColumn::Level, QStringLiteral("1"));
        const unsigned long id = item->text(LeftColumn::Id).toULong();
        const unsigned int code = item->text(LeftColumn::FileSystem).toUInt();
        for (tagNTDIR* f : MultiValues(pApp.m_hashNTDirById, id)) {
            // Ids repeat across file systems, so a record is taken only if it is a folder and fits
            // the file-system code of this row.
            if (!f || !IsFolder(*f) || !FolderHoldsEntry(id, code, *f))
                continue;
            QCoreApplication::processEvents();
            SetDeletedListFlag(f, true);
            UpdateIntoHash(id, 1, f->bAttributes, f->bFileSystem);
            WriteCheck(f, 3, EntryRow::ByteOfState(item->checkState(LeftColumn::Name)));
            m_listFilterIds.append(id);
        }
    }
}
