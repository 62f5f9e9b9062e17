// A click on a folder of the left tree: its check box, then its contents in
// the active view.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/widgets/ResultViews.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Puts a row's check box back as its check code says.
void RestoreBox(QTreeWidgetItem* row)
{
    const QString code = row->text(LeftColumn::Check);
    if (code == QLatin1String("0") || code == QLatin1String("1") || code == QLatin1String("2"))
        row->setCheckState(LeftColumn::Name, EntryRow::StateOfCode(code.toInt()));
}

}  // namespace

void ScanResults::OnRightTreeWidgetItemShow(QTreeWidgetItem* row, int)
{
    if (!row)
        return;
    if (pApp.m_bShowingItems) {
        row->setSelected(false);
        RestoreBox(row);
        m_treeLeft->clearSelection();
        if (QTreeWidgetItem* listed = LeftRowById(pApp.m_nCurrentFolderId)) {
            listed->setSelected(true);
            m_treeLeft->setCurrentItem(listed);
        }
        return;
    }
    // Whether the details view lists this row's folder already: a click on
    // its box then changes the listed rows' boxes in one pass, as the master
    // box does, instead of listing the folder again.
    const bool listedInDetails = !pApp.m_bColumnView && !pApp.m_bThumbView && !pApp.m_bCoverFlowView
                                 && m_treeLeft->currentItem() == row
                                 && pApp.m_nCurrentFolderId == row->text(LeftColumn::Id).toULongLong();
    pApp.m_nCurrentFolderId = row->text(LeftColumn::Id).toULongLong();
    // A click refused while a worker or the thumbnails are busy leaves the box
    // as the check code recorded it.
    if (pApp.m_bThreadBusy || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren) {
        row->setSelected(false);
        RestoreBox(row);
        return;
    }

    const Qt::CheckState state = row->checkState(LeftColumn::Name);
    const unsigned int code = row->text(LeftColumn::Check).toUInt();
    const bool changed = (state == Qt::Checked && code != CheckCode::Checked)
                         || (state == Qt::Unchecked && code != CheckCode::Unchecked);
    auto applyChange = [&] {
        if (!changed)
            return;
        RecoverButton->setEnabled(true);
        m_btnForward->setEnabled(true);
        m_lblStatus->clear();
        LeftTreeWidgetItem(row);
        GetTotalCheckOrPartiallyChechedFolder();
    };
    auto selectOnly = [&] {
        m_treeLeft->clearSelection();
        row->setSelected(true);
        m_treeLeft->setCurrentItem(row);
    };
    auto publish = [&] {
        PublishMarkedTotals();
        SetStatusMsgForDrive();
        if (changed)
            SetRecoverSelectedState();
    };

    if (pApp.m_bColumnView || pApp.m_bThumbView) {
        bool shown = false;
        const unsigned long long id = row->text(LeftColumn::Id).toULongLong();
        for (int i = 0; i < m_listThumbs->count() && !shown; ++i)
            shown = static_cast<ImageItem*>(m_listThumbs->item(i))->id() == id;
        applyChange();
        if (shown) {
            if (changed)
                UpdateThumbViewCheckStatus(row->text(LeftColumn::Check).toUInt());
        } else {
            selectOnly();
            ShowRightThumbAndListWidgetItem(row);
        }
        publish();
        return;
    }

    applyChange();
    selectOnly();
    if (changed && listedInDetails && state != Qt::PartiallyChecked) {
        UpdateDetailsViewCheckStatus(state);
        m_treeRight->clearSelection();
    } else if (pApp.m_bCoverFlowView) {
        LoadImageInCoverFlow(row);
    } else {
        ListDetails(row, false);
    }
    publish();
    UpdateMasterCheckBox();
}

void ScanResults::OnRightTreeWidgetItemShow()
{
    for (QTreeWidgetItemIterator it(m_treeLeft); *it; ++it) {
        if ((*it)->isSelected()) {
            OnRightTreeWidgetItemShow(*it, 0);
            return;
        }
    }
}
