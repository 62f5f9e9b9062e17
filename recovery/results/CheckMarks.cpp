// Tri-state check marks: a change of one row or item carried into the found
// records, down to a folder's descendants and up to its ancestors, with the
// marked totals of the current list.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/MarkRecords.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/TreeWalk.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Whether a record takes part in the current list's downward walk and writes.
bool InWalk(const tagNTDIR& r, int list, bool match)
{
    // List 1 takes the records that match the walked folder, list 2 those with flag 0x20 or 0x40
    // whatever the match, and list 3 those that match and have flag 0x04. Flags of 0x24 therefore
    // pass in list 2, and in list 3 if the record matches. For another list nothing is walked.
    switch (list) {
    case 1:
        return match;
    case 2:
        return (r.bTypeFlags & 0x60) != 0;
    case 3:
        return match && (r.bTypeFlags & 0x04);
    default:
        return false;
    }
}

// Sets the box and its check code together. Code that sets the box alone relies on
// SetCheckUncheckValue() to bring the code column in line later.
void SetRow(QTreeWidgetItem* row, Qt::CheckState state)
{
    row->setCheckState(LeftColumn::Name, state);
    row->setText(LeftColumn::Check, QString::number(EntryRow::CodeOfState(state)));
}

}  // namespace

// Finds the file's record through its parent and writes the check byte for the current list; an id
// without a record is ignored. The bytes used here are 1 for unchecked, 2 for checked and 3 for
// partly checked, and they are separate from the check codes kept in the rows.
void ScanResults::UpdateLinkListOnRightFileCheck(unsigned long long id, char value, unsigned int fileSystem,
                                                  FolderRecords* records)
{
    const unsigned long parent = GetCorrectParentID(static_cast<unsigned long>(id), 0x20, fileSystem, records);
    if (tagNTDIR* r = RecordUnder(parent, id, fileSystem, true, records))
        WriteCheck(r, pApp.m_nActiveParentHash, static_cast<unsigned char>(value));
}

void ScanResults::UpdateLinkListForParent(unsigned long long id, char value, unsigned int fileSystem,
                                          FolderRecords* records)
{
    // The folder counterpart of the function above: it passes 0x10, the attribute bit tested for
    // folders below, where the file version passes 0x20.
    const unsigned long parent = GetCorrectParentID(static_cast<unsigned long>(id), 0x10, fileSystem, records);
    if (tagNTDIR* r = RecordUnder(parent, id, fileSystem, false, records))
        WriteCheck(r, pApp.m_nActiveParentHash, static_cast<unsigned char>(value));
}

// Carries a click in the right list into the file's record, the matching folder row on the left
// and the folders above it. The Check column still holds the code from before the click, and
// comparing it with the box tells a real change from a repeated signal.
void ScanResults::CheckedRightTreeWidgetItem(QTreeWidgetItem* row, int column)
{
    if (!row)
        return;
    const int code = row->text(RightColumn::Check).toInt();
    // While a listing, the thumbnails or a marking still run between events,
    // a click leaves the box as its check code recorded it, as in the left tree.
    if (pApp.m_bShowingItems || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren) {
        row->setCheckState(RightColumn::Name, EntryRow::StateOfCode(code));
        return;
    }
    const Qt::CheckState state = row->checkState(RightColumn::Name);
    // A box that is now partly checked is not a change, while a row recorded as partly checked
    // that is now checked or unchecked is one.
    const bool changed = (state == Qt::Checked && code != CheckCode::Checked)
                         || (state == Qt::Unchecked && code != CheckCode::Unchecked);
    if (changed) {
        RecoverButton->setEnabled(true);
        m_btnForward->setEnabled(true);
    }
    if (changed && column == 0) {
        m_treeRight->clearSelection();
        row->setSelected(true);
        m_treeRight->setCurrentItem(row);
        const QString type = row->text(RightColumn::Type);
        const bool file = EntryRow::IsFileType(type);
        const unsigned long long id = row->text(RightColumn::Id).toULongLong();
        const unsigned int fileSystem = row->text(RightColumn::FileSystem).toUInt();
        if (file) {
            UpdateLinkListOnRightFileCheck(id, state == Qt::Checked ? 2 : 1, fileSystem);
            row->setText(RightColumn::Check, QString::number(EntryRow::CodeOfState(state)));
        }
        QTreeWidgetItem* left = nullptr;
        if (file || EntryRow::IsFolderType(type)) {
            // For a file the row wanted is the folder that holds it, for a folder the folder
            // itself. List 2 passes -1 in place of the row's file-system code.
            const unsigned long long wanted = file ? row->text(RightColumn::Parent).toULongLong() : id;
            left = LeftRowById(wanted, pApp.m_nActiveParentHash == 2 ? -1 : static_cast<int>(fileSystem));
        }
        // A folder is handed to the left tree: once its box there is set, LeftTreeWidgetItem()
        // carries the state down and up.
        if (left && !file) {
            left->setCheckState(LeftColumn::Name, state);
            row->setText(RightColumn::Check, QString::number(EntryRow::CodeOfState(state)));
            LeftTreeWidgetItem(left);
        } else if (left) {
            // The folder takes the clicked state if all rows on the right agree with it. Checking
            // one of three unchecked files makes the folder partly checked; checking the other two
            // as well makes it checked.
            bool mixed = false;
            for (QTreeWidgetItemIterator it(m_treeRight); *it && !mixed; ++it) {
                const Qt::CheckState other = (*it)->checkState(RightColumn::Name);
                mixed = state == Qt::Checked ? other != Qt::Checked : other != Qt::Unchecked;
            }
            const unsigned long long leftId = left->text(LeftColumn::Id).toULongLong();
            const unsigned int leftCode = left->text(LeftColumn::FileSystem).toUInt();
            const Qt::CheckState folderState = mixed ? Qt::PartiallyChecked : state;
            SetRow(left, folderState);
            UpdateLinkListForParent(leftId, static_cast<char>(EntryRow::ByteOfState(folderState)), leftCode);
            // The walk upwards starts by reading this row's box, so SetRow() has to come first.
            MarkParentAccordingToChild(left);
        }
        GetTotalCheckOrPartiallyChechedFolder();
    }
    PublishMarkedTotals();
    SetRecoverSelectedState();
    SetStatusMsgForDrive();
    UpdateMasterCheckBox();
    // Reached without a change too, so a click that leaves the box as it was still previews the
    // file.
    if (EntryRow::IsFileType(row->text(RightColumn::Type)))
        PreviewInPanel(row->text(RightColumn::Id).toULong(), row->text(RightColumn::FileSystem).toUInt(),
                       row->text(RightColumn::Name));
}

// The thumbnail counterpart of CheckedRightTreeWidgetItem(). A null item or one of another class
// fails the cast and is ignored, as is a click while a thread is busy.
void ScanResults::CheckedRightListWidgetItem(QListWidgetItem* listItem)
{
    auto* item = dynamic_cast<ImageItem*>(listItem);
    if (!item || pApp.m_bThreadBusy)
        return;
    const Qt::CheckState state = item->checkState();
    if (QTreeWidgetItem* folderRow = LeftRowById(item->fId())) {
        folderRow->setCheckState(LeftColumn::Name, state);
        item->m_nCheckCode = EntryRow::CodeOfState(state);
        LeftTreeWidgetItem(folderRow);
    }
    // An item without the folder bit 0x10 is written as a file, which has two states: anything but
    // a checked box is stored as unchecked.
    if (!(item->GetAttribute() & 0x10)) {
        item->m_nCheckCode = state == Qt::Checked ? CheckCode::Checked : CheckCode::Unchecked;
        UpdateLinkListOnRightFileCheck(item->fId(), state == Qt::Checked ? 2 : 1, item->GetFileSystemType());
    }
    if (state != Qt::PartiallyChecked && m_listThumbs->count() > 0) {
        ImageItem* odd = nullptr;
        for (int i = 0; i < m_listThumbs->count() && !odd; ++i) {
            auto* other = static_cast<ImageItem*>(m_listThumbs->item(i));
            if (other->checkState() != state)
                odd = other;
        }
        // The first item that disagrees with the click makes the folder partly checked and is used
        // for the lookup; if all agree, item 0 is used, which exists because of the count test
        // above.
        ImageItem* decider = odd ? odd : static_cast<ImageItem*>(m_listThumbs->item(0));
        const Qt::CheckState folderState = odd ? Qt::PartiallyChecked : state;
        QTreeWidgetItem* row = LeftRowById(decider->id());
        if (row) {
            SetRow(row, folderState);
            UpdateLinkListForParent(row->text(LeftColumn::Id).toULongLong(),
                                    static_cast<char>(EntryRow::ByteOfState(folderState)),
                                    decider->GetFileSystemType());
            MarkParentAccordingToChild(row);
        }
    }
    GetTotalCheckOrPartiallyChechedFolder();
}

// Spreads the state of a left row's box. A row whose parent is the normal root marks the whole
// tree and its records; another row writes its own record, then its descendants, then recomputes
// the folders above.
void ScanResults::LeftTreeWidgetItem(QTreeWidgetItem* row)
{
    if (!row)
        return;
    const Qt::CheckState state = row->checkState(LeftColumn::Name);
    if (row->text(LeftColumn::Parent).toLong() == GetNormalRootPID()) {
        if (state != Qt::PartiallyChecked)
            MarkDirToRootCheckedOrUnchecked(state == Qt::Checked ? 2 : 1);
    } else {
        const unsigned char value = EntryRow::ByteOfState(state);
        UpdateLinkListForParent(row->text(LeftColumn::Id).toULongLong(), static_cast<char>(value),
                                row->text(LeftColumn::FileSystem).toUInt());
        // A partly checked state (3) is not pushed down: the children keep their own marks and
        // just the folders above are worked out again.
        if (value != 3)
            MarkChildAccordingToParent(row, static_cast<char>(value));
        MarkParentAccordingToChild(row);
    }
    // The steps above set many boxes without their codes. A box left with an old code would look
    // like a new change when the two are compared.
    SetCheckUncheckValue();
}

void ScanResults::MarkDirToRootCheckedOrUnchecked(char value)
{
    const Qt::CheckState state = value == 2 ? Qt::Checked : Qt::Unchecked;
    for (QTreeWidgetItemIterator it(m_treeLeft); *it; ++it)
        (*it)->setCheckState(LeftColumn::Name, state);
    const int list = pApp.m_nActiveParentHash;
    // A record can turn up in both hashes walked below; the set makes sure it is written once.
    QSet<tagNTDIR*> done;
    auto mark = [&](tagNTDIR* r) {
        if (!r || done.contains(r))
            return;
        done.insert(r);
        // List 3 is limited to records with flag 0x04. The other lists write every record, without
        // the tests InWalk() makes for a single folder.
        if (list == 3 && !(r->bTypeFlags & 0x04))
            return;
        WriteCheck(r, list, static_cast<unsigned char>(value));
    };
    // qAsConst keeps the range loop from detaching the shared container, which would copy it.
    for (tagNTDIR* r : qAsConst(pApp.m_hashFoundByExt))
        mark(r);
    for (tagNTDIR* r : qAsConst(pApp.m_hashNTDirById))
        mark(r);
}

void ScanResults::MarkChildAccordingToParent(QTreeWidgetItem* row, char value)
{
    if (row)
        MarkChildrenAccordingToParents({row}, value);
}

// Walks breadth first over the found records and not over the rows, so files and folders without a
// row in the left tree are marked too. The work list grows while it is read, so it is read by
// index. The rows of the walked folders are updated afterwards, in one pass over the tree.
void ScanResults::MarkChildrenAccordingToParents(const QList<QTreeWidgetItem*>& rows, char value)
{
    if (rows.isEmpty())
        return;
    const int list = pApp.m_nActiveParentHash;
    // Each folder is walked with the code of the row its walk started from.
    struct Walked
    {
        unsigned long long id;
        unsigned int code;
    };
    QList<Walked> work;
    // Maps each walked folder to the file-system code its row must show: the row's own code for a
    // start folder, the record's bFileSystem for one found on the way. That can differ from the
    // code the walk itself carries on.
    QHash<unsigned long long, unsigned int> codes;
    QSet<unsigned long long> visited;
    for (const QTreeWidgetItem* row : rows) {
        const unsigned long long start = row->text(LeftColumn::Id).toULongLong();
        const unsigned int code = row->text(LeftColumn::FileSystem).toUInt();
        work.append({start, code});
        codes.insert(start, code);
        // Start folders count as visited from the beginning, so one that lies below another is not
        // queued a second time.
        visited.insert(start);
    }

    ShowPreviewBusy(true);
    // Set before events are let in: CheckedRightTreeWidgetItem() puts a box back and
    // SetRecoverSelectedState() returns while this flag is on.
    pApp.m_bMarkingChildren = 1;
    for (int i = 0; i < work.size(); ++i) {
        const unsigned long folder = static_cast<unsigned long>(work.at(i).id);
        const unsigned int code = work.at(i).code;
        // Events are handled for the first four folders (0 to 3) and not after that, so a long
        // walk then runs without interruption.
        if (i <= 3)
            QCoreApplication::processEvents();
        for (tagNTDIR* r : MultiValues(pApp.m_hashFoundByExt, folder)) {
            if (!r)
                continue;
            if (!InWalk(*r, list, FolderHoldsEntry(folder, code, *r)))
                continue;
            // The visited test decides about queueing, not marking: a folder met again is still
            // written below.
            if ((r->bAttributes & 0x10) && !visited.contains(r->qwEntryId)) {
                // A folder seen twice (a loop of parent links) is walked once.
                visited.insert(r->qwEntryId);
                work.append({r->qwEntryId, code});
                codes.insert(r->qwEntryId, r->bFileSystem);
            }
            WriteCheck(r, list, static_cast<unsigned char>(value));
        }
    }

    // The rows of the walked folders, in one pass.
    const Qt::CheckState state = value == 2 ? Qt::Checked : Qt::Unchecked;
    for (QTreeWidgetItemIterator it(m_treeLeft); *it && !codes.isEmpty(); ++it) {
        const unsigned long long id = (*it)->text(LeftColumn::Id).toULongLong();
        auto found = codes.constFind(id);
        if (found != codes.constEnd() && (*it)->text(LeftColumn::FileSystem).toUInt() == *found) {
            (*it)->setCheckState(LeftColumn::Name, state);
            // Each folder is dropped at its first matching row, so the pass can stop once the last
            // one has been found.
            codes.remove(id);
        }
    }
    pApp.m_bMarkingChildren = 0;
    ShowPreviewBusy(false);
}

void ScanResults::MarkParentAccordingToChild(QTreeWidgetItem* row)
{
    // Iterative: each step moves one level up until the list's root.
    while (row && row->parent() && row->text(LeftColumn::Parent).toLong() != GetNormalRootPID()) {
        QTreeWidgetItem* parent = row->parent();
        const unsigned long long p = row->text(LeftColumn::Parent).toULongLong();
        const unsigned long long parentId = parent->text(LeftColumn::Id).toULongLong();
        const unsigned int c = parent->text(LeftColumn::FileSystem).toUInt();
        // A partly checked row counts as on and then fails the test for checked in the loop below,
        // which makes its parent partly checked as well.
        const bool on = row->checkState(LeftColumn::Name) != Qt::Unchecked;
        bool mixed = false;
        for (int i = 0; i < parent->childCount() && !mixed; ++i) {
            const Qt::CheckState other = parent->child(i)->checkState(LeftColumn::Name);
            mixed = on ? other != Qt::Checked : other != Qt::Unchecked;
        }
        // When the subfolder boxes agree, the file records under the same parent are asked too:
        // for bytes 1 or 3 if the row is on, for 2 or 3 if it is off. Two checked subfolders
        // beside one unchecked file thus leave the parent partly checked.
        if (!mixed)
            mixed = on ? FileRecordWith(p, c, 1, 3) : FileRecordWith(p, c, 2, 3);
        if (mixed) {
            SetRow(parent, Qt::PartiallyChecked);
            UpdateLinkListForParent(parentId, 3, c);
        } else {
            parent->setCheckState(LeftColumn::Name, on ? Qt::Checked : Qt::Unchecked);
            UpdateLinkListForParent(parentId, on ? 2 : 1, c);
        }
        // The parent's box is final by now, so the next level can be judged from it.
        row = parent;
    }
}

// Recounts the marked folders from the rows instead of adjusting a number, so it has to run after
// the boxes are set. A list without a folder total is left alone.
void ScanResults::GetTotalCheckOrPartiallyChechedFolder()
{
    const MarkedTotals live = LiveTotals(pApp.m_nActiveParentHash);
    if (!live.folders)
        return;
    // The file totals follow the records (WriteCheck), so they are not reset
    // here even when no folder row stays marked.
    *live.folders = static_cast<unsigned long long>(TreeWalk::CountMarkedRows(m_treeLeft));
}

void ScanResults::SetCheckUncheckValue()
{
    for (QTreeWidgetItemIterator it(m_treeLeft); *it; ++it)
        (*it)->setText(LeftColumn::Check, QString::number(EntryRow::CodeOfState((*it)->checkState(LeftColumn::Name))));
}

// Does nothing while thumbnails load, a thread is busy or a marking runs. Otherwise it enables the
// recover and forward buttons whether or not anything is marked, and brings the codes of the left
// tree in line with the boxes.
void ScanResults::SetRecoverSelectedState()
{
    if (pApp.m_bThumbnailsLoading || pApp.m_bThreadBusy || pApp.m_bMarkingChildren)
        return;
    RecoverButton->setEnabled(true);
    m_btnForward->setEnabled(true);
    RecoverButton->show();
    SetCheckUncheckValue();
}

// Gives all thumbnails one state, with box and code set together. The found records are not
// written here.
void ScanResults::UpdateThumbViewCheckStatus(unsigned int code)
{
    const Qt::CheckState state = EntryRow::StateOfCode(static_cast<int>(code));
    for (int i = 0; i < m_listThumbs->count(); ++i) {
        auto* item = static_cast<ImageItem*>(m_listThumbs->item(i));
        item->setCheckState(state);
        item->m_nCheckCode = EntryRow::CodeOfState(state);
    }
}

void ScanResults::UpdateDetailsViewCheckStatus(Qt::CheckState state)
{
    // Visits the top-level rows alone and does not descend into child rows.
    for (int i = 0; i < m_treeRight->topLevelItemCount(); ++i)
        EntryRow::SetCheck(m_treeRight->topLevelItem(i), state);
}
