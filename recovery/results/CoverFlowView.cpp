// The cover-flow view: one slide per shown entry of the chosen folder above
// the details rows of the same entries, the two kept in step both ways.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/preview/PreviewTypes.h"
#include "recovery/results/ChildFilter.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Any one of these flags refuses a change of view. LoadImageInCoverFlow lets events run while it
// fills, so a click can arrive in the middle of it.
bool Busy()
{
    return pApp.m_bShowingItems || pApp.m_bThreadBusy || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren;
}

// Returns a reference into the record, so the caller sees the live byte. List 1 has the tree byte,
// list 2 the type byte, and any other number, 3 included, the list byte.
unsigned char& CheckByteOfList(tagNTDIR& e, int list)
{
    return list == 1 ? e.bTreeCheck : list == 2 ? e.bTypeCheck : e.bListCheck;
}

// What a slide shows until its own picture is loaded: the folder picture
// for a folder, the file placeholder for a photo, nothing for other files.
QImage FirstSlidePicture(const tagNTDIR& e)
{
    // The folder test comes first, so a folder named like a file, say "a.jpg", still gets the
    // folder picture.
    if (e.bAttributes & 0x10)
        return QImage(QStringLiteral(":/images/Resources/img_Folder.png"));
    if (OtherThanPhotoFiles(EntryRow::Name(e)))
        return QImage(QStringLiteral(":/images/Resources/img_File.png"));
    return QImage();
}

}  // namespace

// Switches the right side to slides over details rows and loads the selected folder, or the first
// top-level row when none is selected. With an empty left tree the view changes but nothing is
// loaded.
void ScanResults::OnCoverFlowViewClicked()
{
    QPushButton* buttons[] = {m_btnDetailsView, m_btnListView, m_btnCoverFlowView, m_btnIconView};
    auto checkOnly = [&](QPushButton* on) {
        for (QPushButton* b : buttons)
            b->setChecked(b == on);
    };
    if (Busy()) {
        // A checkable button has toggled itself before its click slot runs, so a refused switch
        // must put the checks back to the view still in force. With no view flag set, nullptr
        // unchecks all four.
        checkOnly(pApp.m_bDetailsView     ? m_btnDetailsView
                  : pApp.m_bColumnView    ? m_btnListView
                  : pApp.m_bCoverFlowView ? m_btnCoverFlowView
                  : pApp.m_bThumbView     ? m_btnIconView
                                          : nullptr);
        return;
    }
    // A second click on the active view loads nothing again as long as the current folder is found
    // in the left tree; otherwise the code goes on and loads a folder anew.
    if (pApp.m_bCoverFlowView && LeftRowById(pApp.m_nCurrentFolderId)) {
        checkOnly(m_btnCoverFlowView);
        return;
    }
    pApp.m_bDetailsView = 0;
    pApp.m_bColumnView = 0;
    pApp.m_bThumbView = 0;
    // Must be set before the load below, which reads it to turn the sorting of the rows off.
    pApp.m_bCoverFlowView = 1;
    checkOnly(m_btnCoverFlowView);
    m_frmPreviewBar->hide();
    m_sldThumbSize->hide();
    m_listThumbs->clear();
    m_listThumbs->hide();
    m_treeRight->show();
    m_coverFlow->show();
    m_lblCoverFlowCaption->show();
    QTreeWidgetItem* folder = nullptr;
    for (QTreeWidgetItemIterator it(m_treeLeft); *it && !folder; ++it)
        if ((*it)->isSelected())
            folder = *it;
    if (!folder && (folder = m_treeLeft->topLevelItem(0)))
        folder->setSelected(true);
    if (folder)
        LoadImageInCoverFlow(folder);
}

void ScanResults::LoadImageInCoverFlow(QTreeWidgetItem* folder)
{
    if (folder)
        LoadImageInCoverFlow(folder, folder->text(LeftColumn::FileSystem).toUInt());
}

// Makes one pass over the folder's records and adds a row and a slide in the same step, so that
// row i and slide i stand for the same entry. The lookups by index at the end depend on this.
void ScanResults::LoadImageInCoverFlow(QTreeWidgetItem* folder, unsigned int folderCode)
{
    if (!folder)
        return;
    m_lblCoverFlowCaption->clear();
    // The slides go before the rows: clearing the rows can change the current row, and
    // SelectFlowViewSlide returns at once when there are no slides.
    m_coverFlow->clear();
    m_treeRight->setIconSize(QSize(16, 16));
    // Set before any events can run and cleared as the last step, so that Busy() holds for the
    // whole fill.
    pApp.m_bShowingItems = 1;
    const unsigned long long folderId = folder->text(LeftColumn::Id).toULongLong();
    pApp.m_nCurrentFolderId = folderId;
    LockToolbar(true);
    m_treeRight->clear();
    // The rows keep the order of the slides.
    m_treeRight->setSortingEnabled(!pApp.m_bCoverFlowView);

    const int list = pApp.m_nActiveParentHash;
    const Qt::CheckState folderState = folder->checkState(LeftColumn::Name);
    const QString level = folder->text(LeftColumn::Level);
    // The list is held for the whole loop, but its values are pointers: the records must outlive
    // the events run inside it.
    const QList<tagNTDIR*> children = MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(folderId));
    pApp.m_bStopShowingItems = 0;
    m_btnStopShowing->show();
    m_barShowingItems->reset();
    m_barShowingItems->setMaximum(children.size());
    m_barShowingItems->show();

    for (int i = 0; i < children.size(); ++i) {
        // A stop ends the loop at the next record and keeps the rows and slides added so far; the
        // steps after the loop still run on them.
        if (pApp.m_bStopShowingItems)
            break;
        tagNTDIR* e = children.at(i);
        if (!e || !ChildShown(*e, folderId, folderCode, level))
            continue;
        // The index counts records, not slides, to match the bar's maximum: entries that the
        // filter turns down advance it too.
        if (i == 1 || i % 100 == 0) {
            m_barShowingItems->setValue(i);
            QCoreApplication::processEvents();
        }
        auto* row = new MyRightTreeWidgetItem(m_treeRight);
        EntryRow::Fill(row, *e, list == 2 ? e->qwExtensionId : e->qwParentId);
        Qt::CheckState state;
        // A partly checked folder says nothing about a single child, so the child's own byte
        // decides. A fully checked or unchecked folder passes its state on, and the record is
        // written as well, so that a later fill reads the same mark.
        if (folderState == Qt::PartiallyChecked) {
            state = EntryRow::StateOfByte(CheckByteOfList(*e, list));
        } else {
            state = folderState;
            WriteCheck(e, list, EntryRow::ByteOfState(state));
        }
        EntryRow::SetCheck(row, state);
        m_coverFlow->addSlide(FirstSlidePicture(*e), static_cast<unsigned long>(e->qwEntryId), EntryRow::Name(*e),
                              e->bFileSystem);
    }

    m_barShowingItems->hide();
    m_btnStopShowing->hide();
    m_coverFlow->setCenterIndex(0);
    m_coverFlow->showSlide(0);
    QTreeWidgetItem* selected = nullptr;
    // A row may have been selected while events ran; if none was, the first row stands in. With no
    // rows at all the last selection id stays as it was.
    for (QTreeWidgetItemIterator it(m_treeRight); *it && !selected; ++it)
        if ((*it)->isSelected())
            selected = *it;
    if (!selected)
        selected = m_treeRight->topLevelItem(0);
    if (selected)
        pApp.m_nLastSelectionId = selected->text(RightColumn::Id).toULongLong();
    for (int i = 0; i < m_coverFlow->slideCount(); ++i) {
        if (m_coverFlow->GetSid(i) == pApp.m_nLastSelectionId) {
            m_coverFlow->showSlide(i);
            m_lblCoverFlowCaption->setText(m_coverFlow->GetFileName(i));
            // The rows keep the order of the slides: the list marks the slide shown.
            m_treeRight->setCurrentItem(m_treeRight->topLevelItem(i));
            break;
        }
    }
    LockToolbar(false);
    pApp.m_bShowingItems = 0;
}

// Brings the slide in step with the row made current. A null row, as when the list is emptied,
// changes nothing.
void ScanResults::SelectFlowViewSlide(QTreeWidgetItem* current, QTreeWidgetItem*)
{
    if (!current || !m_coverFlow || m_coverFlow->slideCount() == 0)
        return;
    // Two file systems of one scan may number entries alike: the slide is
    // the row's own only where both agree.
    const unsigned long long id = current->text(RightColumn::Id).toULongLong();
    const unsigned int fileSystem = current->text(RightColumn::FileSystem).toUInt();
    for (int i = 0; i < m_coverFlow->slideCount(); ++i) {
        // A row with id 5 on file system 3 passes over slide 5 of file system 1 and stops at the
        // slide where both numbers agree.
        if (m_coverFlow->GetSid(i) != id || m_coverFlow->GetFileSystemType(i) != fileSystem)
            continue;
        pApp.m_nLastSelectionId = id;
        m_coverFlow->showSlide(i);
        m_lblCoverFlowCaption->setText(m_coverFlow->GetFileName(i));
        break;
    }
}

// The way back from slide to row. The old selection is dropped first, so if no row matches both id
// and file system, nothing stays selected and the caption is left alone.
void ScanResults::PressedSlideIndex(unsigned long id, unsigned int fileSystem)
{
    m_treeRight->clearSelection();
    QString name;
    for (int i = 0; i < m_coverFlow->slideCount(); ++i) {
        if (m_coverFlow->GetSid(i) == id && m_coverFlow->GetFileSystemType(i) == fileSystem) {
            name = m_coverFlow->GetFileName(i);
            break;
        }
    }
    for (QTreeWidgetItemIterator it(m_treeRight); *it; ++it) {
        QTreeWidgetItem* row = *it;
        if (row->text(RightColumn::Id).toULongLong() != id || row->text(RightColumn::FileSystem).toUInt() != fileSystem)
            continue;
        pApp.m_nLastSelectionId = id;
        if (!name.isEmpty())
            m_lblCoverFlowCaption->setText(name);
        // The current row moves with the selection, so that the arrow keys
        // of the list go on from the slide shown.
        m_treeRight->setCurrentItem(row);
        row->setSelected(true);
        m_treeRight->scrollToItem(row);
        return;
    }
}
