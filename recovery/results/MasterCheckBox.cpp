// The master check box in the details view's header: it shows what the rows
// are, and a click marks every row, or unmarks them all when all were marked.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/MarkRecords.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QCheckBox>
#include <QHash>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The left tree's rows by id, in tree order, found as `LeftRowById` finds
// them without a walk of the tree for each.
class LeftRows
{
public:
    explicit LeftRows(QTreeWidget* tree)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            m_byId[(*it)->text(LeftColumn::Id).toULongLong()].append(*it);
    }
    QTreeWidgetItem* Find(unsigned long long id, int fileSystem) const
    {
        for (QTreeWidgetItem* row : m_byId.value(id))
            if (fileSystem < 0 || row->text(LeftColumn::FileSystem).toInt() == fileSystem)
                return row;
        return nullptr;
    }

private:
    QHash<unsigned long long, QList<QTreeWidgetItem*>> m_byId;
};

bool Differs(Qt::CheckState state, Qt::CheckState wanted)
{
    return wanted == Qt::Checked ? state != Qt::Checked : state != Qt::Unchecked;
}

}  // namespace

void ScanResults::UpdateMasterCheckBox()
{
    if (!m_header)
        return;
    int all = 0;
    int checked = 0;
    int partly = 0;
    for (QTreeWidgetItemIterator it(m_treeRight); *it; ++it) {
        ++all;
        const Qt::CheckState state = (*it)->checkState(RightColumn::Name);
        checked += state == Qt::Checked;
        partly += state == Qt::PartiallyChecked;
    }
    m_header->m_pCheckBox->setTristate(true);
    // With no rows there is nothing to show: the box keeps the state it had,
    // also after a click on it, which changes no mark.
    if (all > 0)
        m_masterBoxState = checked == 0    ? (partly > 0 ? Qt::PartiallyChecked : Qt::Unchecked)
                           : checked == all ? Qt::Checked
                                            : Qt::PartiallyChecked;
    m_header->m_pCheckBox->setCheckState(m_masterBoxState);
}

void ScanResults::OnMasterCheckBoxClicked()
{
    bool allChecked = true;
    QList<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(m_treeRight); *it; ++it) {
        rows << *it;
        allChecked = allChecked && (*it)->checkState(RightColumn::Name) == Qt::Checked;
    }
    if (!rows.isEmpty() && !pApp.m_bThreadBusy && !pApp.m_bShowingItems && !pApp.m_bMarkingChildren
        && !pApp.m_bThumbnailsLoading) {
        MarkEveryRow(rows, allChecked ? Qt::Unchecked : Qt::Checked);
        m_treeRight->clearSelection();
    }
    UpdateMasterCheckBox();
}

// What a click on each row's box does (CheckedRightTreeWidgetItem), with the
// work that a click repeats for the whole view done once at the end: a
// folder's state derived from its rows and records, the ancestors after it,
// the totals and the status line. A click on each row took time in the
// square of the rows, which froze the window on a large folder.
void ScanResults::MarkEveryRow(const QList<QTreeWidgetItem*>& rows, Qt::CheckState wanted)
{
    const int list = pApp.m_nActiveParentHash;
    const char value = wanted == Qt::Checked ? 2 : 1;
    const long root = GetNormalRootPID();
    const LeftRows left(m_treeLeft);
    FolderRecords records;
    QList<QTreeWidgetItem*> filesFolders;   // the left rows of the files changed
    QList<QTreeWidgetItem*> folders;        // the left rows of the folders changed
    QTreeWidgetItem* last = nullptr;
    for (QTreeWidgetItem* row : rows) {
        if (row->checkState(RightColumn::Name) == wanted)
            continue;
        const int code = row->text(RightColumn::Check).toInt();
        row->setCheckState(RightColumn::Name, wanted);
        if (code == EntryRow::CodeOfState(wanted))
            continue;
        last = row;
        const QString type = row->text(RightColumn::Type);
        const bool file = EntryRow::IsFileType(type);
        const unsigned long long id = row->text(RightColumn::Id).toULongLong();
        const unsigned int fileSystem = row->text(RightColumn::FileSystem).toUInt();
        if (file) {
            UpdateLinkListOnRightFileCheck(id, value, fileSystem, &records);
            row->setText(RightColumn::Check, QString::number(EntryRow::CodeOfState(wanted)));
        }
        if (!file && !EntryRow::IsFolderType(type))
            continue;
        const unsigned long long leftId = file ? row->text(RightColumn::Parent).toULongLong() : id;
        QTreeWidgetItem* leftRow = left.Find(leftId, list == 2 ? -1 : static_cast<int>(fileSystem));
        if (!leftRow)
            continue;
        if (file) {
            if (!filesFolders.contains(leftRow))
                filesFolders << leftRow;
            continue;
        }
        leftRow->setCheckState(LeftColumn::Name, wanted);
        row->setText(RightColumn::Check, QString::number(EntryRow::CodeOfState(wanted)));
        if (leftRow->text(LeftColumn::Parent).toLong() == root) {
            // The list's root row stands for the whole list.
            MarkDirToRootCheckedOrUnchecked(value);
            continue;
        }
        UpdateLinkListForParent(leftRow->text(LeftColumn::Id).toULongLong(), value,
                                leftRow->text(LeftColumn::FileSystem).toUInt(), &records);
        folders << leftRow;
    }
    if (last) {
        RecoverButton->setEnabled(true);
        m_btnForward->setEnabled(true);
        m_treeRight->setCurrentItem(last);
    }
    MarkChildrenAccordingToParents(folders, value);

    // The folders of the files changed take the state of what they hold.
    const bool on = wanted != Qt::Unchecked;
    for (QTreeWidgetItem* folder : qAsConst(filesFolders)) {
        bool mixed = false;
        for (int i = 0; i < folder->childCount() && !mixed; ++i)
            mixed = Differs(folder->child(i)->checkState(LeftColumn::Name), wanted);
        const unsigned long long id = folder->text(LeftColumn::Id).toULongLong();
        const unsigned int code = folder->text(LeftColumn::FileSystem).toUInt();
        if (!mixed)
            mixed = on ? FileRecordWith(id, code, 1, 3) : FileRecordWith(id, code, 2, 3);
        const Qt::CheckState state = mixed ? Qt::PartiallyChecked : wanted;
        folder->setCheckState(LeftColumn::Name, state);
        folder->setText(LeftColumn::Check, QString::number(EntryRow::CodeOfState(state)));
        UpdateLinkListForParent(id, static_cast<char>(EntryRow::ByteOfState(state)), code, &records);
    }
    // Then their ancestors, and those of the folders changed, once for each
    // parent: any child of a parent derives it from all its children.
    QList<QTreeWidgetItem*> upwards = filesFolders;
    QSet<QTreeWidgetItem*> parents;
    for (QTreeWidgetItem* folder : qAsConst(filesFolders))
        parents.insert(folder);
    for (QTreeWidgetItem* folder : qAsConst(folders)) {
        QTreeWidgetItem* parent = folder->parent();
        if (parent && !parents.contains(parent)) {
            parents.insert(parent);
            upwards << folder;
        }
    }
    for (QTreeWidgetItem* row : qAsConst(upwards))
        MarkParentAccordingToChild(row);

    SetCheckUncheckValue();
    GetTotalCheckOrPartiallyChechedFolder();
    PublishMarkedTotals();
    SetRecoverSelectedState();
    SetStatusMsgForDrive();
}
