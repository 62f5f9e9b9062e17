// The File List: what a scan found grouped by category and extension under
// one root, built on its first use as pseudo-folder records and kept.
#include "recovery/results/ScanResults.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/FoundEntryName.h"
#include "recovery/results/OpticalTree.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/TreeWalk.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/core/UnitText.h"

#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QRecursiveMutex>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>

namespace {

// The text is the English source string; it is only marked for translation in the table and
// translated when CategoryText looks it up.
struct Category
{
    unsigned long id;
    const char* text;
};

constexpr Category kCategories[] = {
    {0x800F3B09, QT_TRANSLATE_NOOP("ScanResults", "Photos")},
    {0x800F3B0A, QT_TRANSLATE_NOOP("ScanResults", "Audio")},
    {0x800F3B0B, QT_TRANSLATE_NOOP("ScanResults", "Video")},
    {0x800F3B0C, QT_TRANSLATE_NOOP("ScanResults", "Document")},
    {0x800F3B0D, QT_TRANSLATE_NOOP("ScanResults", "Text")},
    {0x800F3B0E, QT_TRANSLATE_NOOP("ScanResults", "Archive")},
    {0x800F3B0F, QT_TRANSLATE_NOOP("ScanResults", "Applications")},
    {0x800F3B10, QT_TRANSLATE_NOOP("ScanResults", "Miscellaneous")},
};

// Gives an empty text for an id outside the table, which OnCreateFileList takes as the sign to use
// id 0 for the category.
QString CategoryText(unsigned long id)
{
    for (const Category& c : kCategories)
        if (c.id == id)
            return ScanResults::tr(c.text);
    return {};
}

// The id, parent id and entry file-system code of the File List root.
struct FileListRoot
{
    // The entry id under which the scan's own root record is looked up, and the parent id of the
    // category rows.
    unsigned long id;
    // Written to the root row and, as its File List parent, to the scan's root record.
    unsigned long parent;
    // Passed on to the category rows and their records, and the starting code for the extension
    // rows.
    unsigned int code;
};

// The cases are tried in order: optical mode, no drive, one kind of disk in edition 32, then the
// drive's file system. Drive codes and entry codes are separate numberings: a drive with code 4
// gives root id 5 and entry code 2, one with code 3 gives root id 1 and entry code 3.
FileListRoot RootOfSource()
{
    if (pApp.m_bCDMode)
        return {1, 0, 0};
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive)
        return {2, 0, 0};
    const uint32_t kind = drive->dwDiskType;
    // Tested ahead of the switch, so such a disk gets entry code 1 whatever its bFileSystem holds.
    if (pApp.m_nEdition == 32 && drive->dwParentId == 0 && (kind == 1 || kind == 5 || kind == 8 || kind == 9))
        return {1, 0, 1};
    switch (drive->bFileSystem) {
    case 2:
        return {1, 0, 1};
    case 3:
        return {1, 0, 3};
    case 4:
        return {5, 0, 2};
    case 6:
        return {2, 1, 6};
    case 7:
        return {2, 0, 7};
    default:
        return {2, 0, 5};
    }
}

QString RootText()
{
    if (pApp.m_bCDMode)
        return OpticalDriveTitle();
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive)
        return {};
    // The length is in bytes and a unit takes two: 24 bytes give 12 units. The cap of 255 bounds
    // the read when the stored length is larger.
    const int units = static_cast<int>(std::min<uint32_t>(drive->dwNameLength / 2, 255));
    return UnitText(drive->wszDisplayName, units);
}

// Needs the name already set and the item already placed under its parent, because the tool tip is
// taken from both. Check code "1" matches the checked box, and "2" records that the row belongs to
// the File List.
void DressFileListItem(QTreeWidgetItem* item, const QString& icon)
{
    item->setIcon(LeftColumn::Name, QIcon(icon));
    item->setForeground(LeftColumn::Name, QBrush(Qt::white, Qt::SolidPattern));
    item->setSizeHint(LeftColumn::Name, QSize(22, 22));
    item->setFont(LeftColumn::Name, QFont(QStringLiteral("Helvetica Neue"), 13));
    item->setTextAlignment(LeftColumn::Name, Qt::AlignVCenter);
    item->setCheckState(LeftColumn::Name, Qt::Checked);
    item->setText(LeftColumn::Check, QStringLiteral("1"));
    item->setText(LeftColumn::List, QStringLiteral("2"));
    const QString text = item->text(LeftColumn::Name);
    // The root has no parent item and so gets no tool tip.
    if (!text.isEmpty() && item->parent())
        item->setToolTip(LeftColumn::Name, text);
}

// A pseudo-folder record at the list's tail, registered like a found folder
// under its File List parent.
void AppendPseudoFolder(unsigned long id, unsigned long fileListParent, unsigned char listFlag, unsigned int code,
                        const QString& name)
{
    // Held to the end of the function, so that the linked list and the three hashes change
    // together for whoever takes the same lock.
    QMutexLocker locker(&FoundEntryLock());
    // Zeroed memory is relied on: pNext is null, which ends the list, and qwParentId stays 0,
    // which keeps pseudo-folders out of the details of lists 1 and 3, as those skip entries
    // without a parent id.
    auto* r = static_cast<tagNTDIR*>(std::calloc(1, sizeof(tagNTDIR)));
    if (!r)
        return;
    r->qwEntryId = id;
    r->qwExtensionId = fileListParent;
    r->bTypeCheck = 2;
    r->bAttributes = 0x10;
    // 0x20 for a category, 0x40 for an extension; the details views tell the levels apart by these
    // bits.
    r->bTypeFlags = listFlag;
    r->bFileSystem = static_cast<uint8_t>(code);
    r->pName = FoundEntryName::NewBlock(name);
    // In an empty list the record becomes the head as well as the tail.
    if (pApp.m_pNTDirTail)
        pApp.m_pNTDirTail->pNext = r;
    else
        pApp.m_pNTDirHead = r;
    pApp.m_pNTDirTail = r;
    // Three ways to reach the record or its place: by its File List parent, to list children; by
    // its own id; and from its id to the parent id, to climb up.
    MultiInsert(pApp.m_hashFoundByExt, fileListParent, r);
    MultiInsert(pApp.m_hashNTDirById, id, r);
    MultiInsert(pApp.m_hashParentById, id, fileListParent);
}

// A details row of a category or extension pseudo-folder.
void PseudoFolderRow(QTreeWidgetItem* row, const QString& name, unsigned long id, unsigned long parent,
                     unsigned int code, unsigned char checkByte)
{
    row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    row->setText(RightColumn::Name, name);
    row->setIcon(RightColumn::Name, QIcon(QStringLiteral(":/images/Resources/img_MediumFolder.png")));
    if (!name.isEmpty())
        row->setToolTip(RightColumn::Name, name);
    row->setText(RightColumn::Type, QStringLiteral("  ") + ScanResults::tr("Folder"));
    // Any other byte leaves the row without a check state, and Qt then draws no box. ShowExtList
    // passes 0 when it finds no record for an extension.
    if (checkByte >= 1 && checkByte <= 3)
        EntryRow::SetCheck(row, EntryRow::StateOfByte(checkByte));
    row->setText(RightColumn::Id, QString::number(id));
    row->setText(RightColumn::Parent, QString::number(parent));
    row->setText(RightColumn::FileSystem, QString::number(code));
    row->setText(RightColumn::Size, QStringLiteral("-- "));
    row->setText(RightColumn::Bytes, QStringLiteral("0"));
    row->setTextAlignment(RightColumn::Size, Qt::AlignRight | Qt::AlignVCenter);
    EntryRow::Dress(row);
    for (int column = RightColumn::Name; column <= RightColumn::Type; ++column)
        row->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
}

}  // namespace

// Switches the result views to the File List. The first visit builds the tree and its records,
// then makes the duplicate tree; later visits go through the duplicate, so nothing is built twice.
// Either way the root's details are filled last, once the left tree is complete.
void ScanResults::OnFileList()
{
    if (!BeginListSwitch(2))
        return;
    m_btnClassicList->setChecked(false);
    m_btnFileList->setChecked(true);
    m_btnDeletedList->setChecked(false);
    PrepareRightSide(true);

    // Asked of the tree itself, which still holds the rows of the list being left. The calls for
    // lists 3 and 1 must come before the tree is refilled, since OnCreateFileList clears it.
    const int leaving = TreeWalk::ListInTree(m_treeLeft);
    pApp.m_nActiveParentHash = 2;
    if (m_treeLeft->topLevelItemCount() > 0) {
        if (leaving == 3)
            GetCreatedDuplicateFilterList();
        else if (leaving == 1)
            CreateNormalDupTree();
    }

    // An empty duplicate means the list has not been built yet.
    if (m_treeFileListDup->topLevelItemCount() > 0) {
        ShowFileListFromDupTree();
        RestoreMarkedTotals();
    } else {
        OnCreateFileList();
        // A file that a save took before the list was first shown stays
        // unmarked in it, and its folders show so.
        SettleFolderMarks(2, m_treeLeft);
        // Follows the settling of the folder marks, so that the duplicate is made from the
        // corrected tree and not from one with every box checked.
        CreateFileListDupTree();
        const int folders = TreeWalk::CountRows(m_treeLeft);
        SetDefaultSelectedData(static_cast<unsigned long>(TreeWalk::CountMarkedRows(m_treeLeft)));
        // Kept in pApp because later visits skip this branch and still need the text for the
        // status label.
        pApp.m_strFileListFoundText = QString::number(pApp.m_nFilesFound) + QLatin1Char(' ') + tr("files found in")
                                      + QLatin1Char(' ') + QString::number(folders) + QLatin1Char(' ')
                                      + tr("folders") + QStringLiteral(". ") + QLatin1Char('\n')
                                      + GetSizeOfItem(static_cast<long long>(pApp.m_nBytesFound)) + QLatin1Char(' ')
                                      + tr("of Data Recoverable.");
        SetStatusMsgForDrive();
    }

    FillActiveView(m_treeLeft->topLevelItem(0), false);
    LockToolbar(false);
    // The text about marked files has precedence; the totals of the scan show only while it is
    // empty.
    m_lblStatus->setText(pApp.m_strFileListMarkedText.isEmpty() ? pApp.m_strFileListFoundText
                                                                : pApp.m_strFileListMarkedText);
    // The cast gives null when the search box is another kind of widget, and the clearing is then
    // skipped.
    if (auto* search = qobject_cast<CustomSearchWidget*>(m_searchBox))
        search->OnClearSearchBox();
}

// Builds the three levels of the left tree, root, category and extension, and appends a
// pseudo-folder record for each category and extension row. Each run appends new records, so a
// second run on the same result would double them; OnFileList calls it only while the duplicate
// tree is empty.
void ScanResults::OnCreateFileList()
{
    m_treeLeft->clear();
    m_treeLeft->setIconSize(QSize(16, 16));
    const FileListRoot root = RootOfSource();

    auto* rootItem = new QTreeWidgetItem(m_treeLeft);
    rootItem->setText(LeftColumn::Name, RootText());
    rootItem->setText(LeftColumn::Id, QString::number(root.id));
    rootItem->setText(LeftColumn::Parent, QString::number(root.parent));
    rootItem->setText(LeftColumn::FileSystem, QString::number(root.code));
    rootItem->setText(LeftColumn::Level, QStringLiteral("0"));
    DressFileListItem(rootItem, pApp.m_bCDMode ? QStringLiteral(":/images/CDDVD/cdroot.png")
                                               : QStringLiteral(":/images/Resources/img_Folder.png"));

    // The scan's own root record stands for the File List root too; it is
    // found by its id and file-system code, and keeps its id.
    for (tagNTDIR* r : MultiValues(pApp.m_hashNTDirById, root.id)) {
        // An id can belong to several records, so a folder must also match by code or by parent
        // id. The first match is taken and the rest keep their values.
        if (r && (r->bAttributes & 0x10) && (r->bFileSystem == root.code || r->qwParentId == root.parent)) {
            r->qwExtensionId = root.parent;
            // Matches the root row, which DressFileListItem has just checked.
            r->bTypeCheck = 2;
            break;
        }
    }

    // Only categories present in the count hash get a row, so the tree shows no category the scan
    // has not counted.
    for (unsigned long categoryId : pApp.m_hashCategoryCount.keys()) {
        const QString text = CategoryText(categoryId);
        auto* category = new QTreeWidgetItem(rootItem);
        category->setText(LeftColumn::Name, text);
        // A category without a known text gets id 0 in the row, and the same in its record below,
        // so that the two agree.
        category->setText(LeftColumn::Id, QString::number(text.isEmpty() ? 0 : categoryId));
        category->setText(LeftColumn::Parent, QString::number(root.id));
        category->setText(LeftColumn::Level, QStringLiteral("1"));
        category->setText(LeftColumn::FileSystem, QString::number(root.code));
        // A level "0" row lists records flagged 0x20 when double-clicked, so the flag must go with
        // level "1" here, as 0x40 goes with level "2" below.
        AppendPseudoFolder(text.isEmpty() ? 0 : categoryId, root.id, 0x20, root.code, text);
        DressFileListItem(category, QStringLiteral(":/images/Resources/img_Folder.png"));

        unsigned int code = root.code;
        for (unsigned long extensionId : MultiValues(pApp.m_hashExtByCategory, categoryId)) {
            const QString name = GetExtensionName(static_cast<unsigned int>(extensionId), 0);
            // A deep scan can bring entries of several file systems into one result, so an
            // extension's own non-zero code replaces the one used so far.
            if (pApp.m_bDeepScan) {
                const int own = GetExtensionFileSystemType(static_cast<unsigned int>(extensionId));
                if (own != 0)
                    code = static_cast<unsigned int>(own);
            }
            auto* extension = new QTreeWidgetItem(category);
            extension->setText(LeftColumn::Name, name);
            extension->setText(LeftColumn::Id, QString::number(extensionId));
            extension->setText(LeftColumn::Parent, QString::number(categoryId));
            extension->setText(LeftColumn::Level, QStringLiteral("2"));
            extension->setText(LeftColumn::FileSystem, QString::number(code));
            extension->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            DressFileListItem(extension, QStringLiteral(":/images/Resources/img_Folder.png"));
            AppendPseudoFolder(extensionId, categoryId, 0x40, code, name);
        }
    }
    rootItem->setExpanded(true);
    rootItem->setSelected(false);
}

// Details of the root: the category pseudo-folders registered under its id. It fills the view
// directly, without the progress bar and stop button of FillDetailsView.
void ScanResults::ShowCategoryList(unsigned long id, unsigned int)
{
    m_treeRight->clear();
    m_treeRight->setIconSize(QSize(16, 16));
    m_treeRight->setSortingEnabled(true);
    for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, id)) {
        // Both level bits are compared: a record with 0x60 also has the 0x20 bit set, but is not a
        // category and is skipped.
        if (!e || (e->bTypeFlags & 0x60) != 0x20 || !(e->bAttributes & 0x10))
            continue;
        auto* row = new MyRightTreeWidgetItem(m_treeRight);
        PseudoFolderRow(row, EntryRow::Name(*e), static_cast<unsigned long>(e->qwEntryId), id, e->bFileSystem,
                        e->bTypeCheck);
    }
}

// Details of a category. The extensions come from the category hash, while the mark and code of
// each come from its pseudo-folder record, so the rows show marks changed since the list was
// built.
void ScanResults::ShowExtList(unsigned long id, unsigned int)
{
    m_treeRight->clear();
    m_treeRight->setIconSize(QSize(16, 16));
    m_treeRight->setSortingEnabled(true);
    for (unsigned long extensionId : MultiValues(pApp.m_hashExtByCategory, id)) {
        unsigned char check = 0;
        // Stands for no record found; it is written to the row as 0 unless a deep scan supplies a
        // code.
        int code = -1;
        // The hash returns every child of the parent, so sibling extensions are passed over by id.
        // The loop runs to its end, and the last match counts.
        for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, GetCorrectParentID(extensionId))) {
            if (!e || e->qwEntryId != extensionId)
                continue;
            check = e->bTypeCheck;
            code = e->bFileSystem;
        }
        if (pApp.m_bDeepScan) {
            const int own = GetExtensionFileSystemType(static_cast<unsigned int>(extensionId));
            if (own != 0)
                code = own;
        }
        auto* row = new MyRightTreeWidgetItem(m_treeRight);
        PseudoFolderRow(row, GetExtensionName(static_cast<unsigned int>(extensionId), 0), extensionId, id,
                        static_cast<unsigned int>(code < 0 ? 0 : code), check);
    }
}

// Details of an extension: its files, taken from a hash of their own. Unlike the two listings
// above it goes through FillDetailsView, so the user can stop it and see its progress.
void ScanResults::ShowFileList(unsigned long id, unsigned int)
{
    // Set before the fill, which runs the event loop and can let other slots in while rows are
    // still being added.
    pApp.m_nCurrentFolderId = id;
    FillDetailsView(
        MultiValues(pApp.m_hashFileListByExt, id), [](const tagNTDIR& e) { return !(e.bAttributes & 0x10); },
        [](QTreeWidgetItem* row, tagNTDIR& e) {
            // In this list a file's parent is its extension, so that id is shown in place of the
            // folder's. The mark is bTypeCheck for the same reason: each list keeps its own check
            // byte in the record.
            EntryRow::Fill(row, e, e.qwExtensionId);
            EntryRow::SetCheck(row, EntryRow::StateOfByte(e.bTypeCheck));
        },
        true);
}
