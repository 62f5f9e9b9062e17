// Each list's marks brought back in line with the found records once a save
// has unmarked what it saved, and in a list first built after a save: the
// saver writes the records of every list, but the boxes, totals and status
// texts of a list are its own.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/TreeWalk.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/SavingEntries.h"
#include "recovery/widgets/ResultViews.h"

#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVector>

namespace {

using SavingEntries::InDeletedList;
using SavingEntries::IsFolder;

unsigned char ByteOf(tagNTDIR& r, int list)
{
    const uint8_t* byte = SavingEntries::CheckByte(r, list);
    return byte ? *byte : 0;
}

// The File List's pseudo-folder level a row stands for: 0x20 a category,
// 0x40 an extension, 0 the root.
unsigned char PseudoFolderLevel(const QTreeWidgetItem* row)
{
    const QString level = row->text(LeftColumn::Level);
    return level == QLatin1String("1") ? 0x20 : level == QLatin1String("2") ? 0x40 : 0;
}

// The files that a folder row of `list` lists, by the rules of its listing:
// ids repeat across file systems, so a record is the folder's only where
// its code fits the row's.
QList<tagNTDIR*> FilesOfRow(int list, const QTreeWidgetItem* row)
{
    const unsigned long id = row->text(LeftColumn::Id).toULong();
    QList<tagNTDIR*> files;
    if (list == 2) {
        if (PseudoFolderLevel(row) == 0x40)
            for (tagNTDIR* r : MultiValues(pApp.m_hashFileListByExt, id))
                if (r && !IsFolder(*r))
                    files << r;
        return files;
    }
    const unsigned int code = row->text(LeftColumn::FileSystem).toUInt();
    for (tagNTDIR* r : MultiValues(pApp.m_hashFoundByExt, id)) {
        if (!r || IsFolder(*r) || r->qwParentId != id || !FolderHoldsEntry(id, code, *r))
            continue;
        if (list == 3 && !InDeletedList(*r))
            continue;
        files << r;
    }
    return files;
}

// The folder records a row of `list` stands for, by id and file system.
QList<tagNTDIR*> FolderRecordsOfRow(int list, const QTreeWidgetItem* row)
{
    const unsigned long id = row->text(LeftColumn::Id).toULong();
    const unsigned int code = row->text(LeftColumn::FileSystem).toUInt();
    const unsigned char level = PseudoFolderLevel(row);
    QList<tagNTDIR*> records;
    for (tagNTDIR* r : MultiValues(pApp.m_hashNTDirById, id)) {
        if (!r || !IsFolder(*r) || r->qwEntryId != id)
            continue;
        const bool own = list == 2 ? level != 0 && (r->bTypeFlags & 0x60) == level
                                   : r->bFileSystem == code && (list == 1 || InDeletedList(*r));
        if (own)
            records << r;
    }
    return records;
}

// The record a row of the right-hand views shows, by id and file system.
tagNTDIR* ListedRecord(int list, unsigned long long id, unsigned int code, bool folder)
{
    for (tagNTDIR* r : MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(id))) {
        if (!r || r->qwEntryId != id || IsFolder(*r) != folder)
            continue;
        // The File List's pseudo-folders carry the code of their root or
        // extension, which its rows need not show.
        if (r->bFileSystem != code && !(list == 2 && (r->bTypeFlags & 0x60)))
            continue;
        if (list == 3 && !InDeletedList(*r))
            continue;
        return r;
    }
    return nullptr;
}

void SetRowState(QTreeWidgetItem* row, Qt::CheckState state)
{
    if (row->checkState(LeftColumn::Name) != state)
        row->setCheckState(LeftColumn::Name, state);
    row->setText(LeftColumn::Check, QString::number(EntryRow::CodeOfState(state)));
}

}  // namespace

QTreeWidget* ScanResults::ListTree(int list)
{
    if (list == pApp.m_nActiveParentHash)
        return m_treeLeft;
    TreeCopy* copy = list == 1   ? &m_treeClassicDup
                     : list == 2 ? &m_treeFileListDup
                     : list == 3 ? &m_treeDeletedDup
                                 : nullptr;
    // A list not built yet has no copy, nor marks of its own.
    return copy && !copy->Empty() ? copy->Tree() : nullptr;
}

void ScanResults::SettleFolderMarks(int list, QTreeWidget* tree)
{
    // Children come after their folder in tree order: walked backwards,
    // every folder meets its subfolders settled.
    QVector<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        rows << *it;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        int checked = 0;
        int unchecked = 0;
        int partly = 0;
        for (int i = 0; i < (*row)->childCount(); ++i) {
            const Qt::CheckState state = (*row)->child(i)->checkState(LeftColumn::Name);
            checked += state == Qt::Checked;
            unchecked += state == Qt::Unchecked;
            partly += state == Qt::PartiallyChecked;
        }
        // A file never marked in this list (0) leaves its folder to the others.
        for (tagNTDIR* file : FilesOfRow(list, *row)) {
            checked += ByteOf(*file, list) == 2;
            unchecked += ByteOf(*file, list) == 1;
        }
        // An empty folder keeps its own mark.
        if (checked + unchecked + partly == 0)
            continue;
        const Qt::CheckState state = partly > 0 || (checked > 0 && unchecked > 0) ? Qt::PartiallyChecked
                                     : checked > 0                                ? Qt::Checked
                                                                                  : Qt::Unchecked;
        SetRowState(*row, state);
        for (tagNTDIR* record : FolderRecordsOfRow(list, *row))
            WriteCheck(record, list, EntryRow::ByteOfState(state));
    }
}

void ScanResults::RecountListTotals(int list, QTreeWidget* tree)
{
    const MarkedTotals live = LiveTotals(list);
    if (!live.files)
        return;
    RecountMarkedFiles(list);
    *live.folders = static_cast<unsigned long long>(TreeWalk::CountMarkedRows(tree));
    const MarkedTotals shown = PublishedTotals(list);
    *shown.files = *live.files;
    *shown.folders = *live.folders;
    *shown.bytes = *live.bytes;
    QString* text = list == 1 ? &pApp.m_strClassicMarkedText
                    : list == 2 ? &pApp.m_strFileListMarkedText
                                : &pApp.m_strDeletedMarkedText;
    *text = *live.files && *live.bytes ? MarkedText(*live.bytes, *live.files, *live.folders) : QString();
}

void ScanResults::SettleListsAfterSave()
{
    for (int list = 1; list <= 3; ++list) {
        QTreeWidget* tree = ListTree(list);
        if (!tree || tree->topLevelItemCount() == 0)
            continue;
        SettleFolderMarks(list, tree);
        RecountListTotals(list, tree);
    }
    RestoreMarkedTotals();

    // The right-hand views show the records of the list shown.
    const int list = pApp.m_nActiveParentHash;
    for (QTreeWidgetItemIterator it(m_treeRight); *it; ++it) {
        const bool folder = EntryRow::IsFolderType((*it)->text(RightColumn::Type));
        tagNTDIR* e = ListedRecord(list, (*it)->text(RightColumn::Id).toULongLong(),
                                   (*it)->text(RightColumn::FileSystem).toUInt(), folder);
        if (e)
            EntryRow::SetCheck(*it, EntryRow::StateOfByte(ByteOf(*e, list)));
    }
    for (int i = 0; i < m_listThumbs->count(); ++i) {
        auto* item = static_cast<ImageItem*>(m_listThumbs->item(i));
        tagNTDIR* e = ListedRecord(list, item->fId(), item->GetFileSystemType(), item->GetAttribute() & 0x10);
        if (!e)
            continue;
        const Qt::CheckState state = EntryRow::StateOfByte(ByteOf(*e, list));
        item->setCheckState(state);
        item->m_nCheckCode = EntryRow::CodeOfState(state);
    }
}
