// The view buttons: details, list and thumbnail view of the chosen folder.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/TreeWalk.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The views a slot can switch to; cover flow has no value, since here it is only ever left.
enum class View { Details, List, Thumbnail };

// Any one of these four states blocks a switch; SwitchView() asks before it changes more than
// button marks.
bool Busy()
{
    return pApp.m_bShowingItems || pApp.m_bThreadBusy || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren;
}

bool Active(View view)
{
    switch (view) {
    case View::Details:
        return pApp.m_bDetailsView;
    case View::List:
        return pApp.m_bColumnView;
    default:
        return pApp.m_bThumbView;
    }
}

}  // namespace

// Shared steps of the three view slots.
static void SwitchView(ScanResults* w, View view, QPushButton* button, const std::function<void()>& fill)
{
    // The buttons are kept exclusive by hand: checkOnly() marks one and unmarks the others, or
    // unmarks all when given null.
    QPushButton* buttons[] = {w->m_btnDetailsView, w->m_btnListView, w->m_btnCoverFlowView, w->m_btnIconView};
    auto checkOnly = [&](QPushButton* on) {
        for (QPushButton* b : buttons)
            b->setChecked(b == on);
    };
    if (Busy()) {
        // The click may already have toggled its button, so the marks go back to the view whose
        // flag is set.
        checkOnly(pApp.m_bDetailsView     ? w->m_btnDetailsView
                  : pApp.m_bColumnView    ? w->m_btnListView
                  : pApp.m_bCoverFlowView ? w->m_btnCoverFlowView
                  : pApp.m_bThumbView     ? w->m_btnIconView
                                          : nullptr);
        return;
    }
    // Clicking the active view again changes nothing while the current folder has a row in the
    // left tree; without one, the view is filled anew.
    if (Active(view)) {
        for (QTreeWidgetItemIterator it(w->m_treeLeft); *it; ++it) {
            if ((*it)->text(LeftColumn::Id).toULongLong() == pApp.m_nCurrentFolderId) {
                checkOnly(button);
                return;
            }
        }
    }
    // Set before fill(), since ShowListWidget() processes pending events and their handlers must
    // already see the new view.
    pApp.m_bDetailsView = view == View::Details;
    pApp.m_bColumnView = view == View::List;
    pApp.m_bThumbView = view == View::Thumbnail;
    pApp.m_bCoverFlowView = 0;
    checkOnly(button);
    // Leaving the cover flow empties it; its rows sort again.
    w->m_coverFlow->clear();
    w->m_coverFlow->hide();
    w->m_lblCoverFlowCaption->clear();
    w->m_lblCoverFlowCaption->hide();
    w->m_treeRight->setSortingEnabled(true);
    fill();
}

// The first selected row in tree order, else the first top-level row; null when the tree is empty.
static QTreeWidgetItem* FolderToShow(QTreeWidget* tree)
{
    QTreeWidgetItem* selected = TreeWalk::FirstSelected(tree);
    return selected ? selected : tree->topLevelItem(0);
}

// The list widget in icon mode (thumbnails) or list mode.
static void ShowListWidget(ScanResults* w, bool thumbnails)
{
    w->m_frmPreviewBar->setVisible(thumbnails);
    w->m_treeRight->hide();
    w->m_listThumbs->setViewMode(thumbnails ? QListView::IconMode : QListView::ListMode);
    w->m_listThumbs->setIconSize(thumbnails ? QSize(62, 62) : QSize(16, 16));
    w->m_listThumbs->setSpacing(thumbnails ? 3 : 2);
    w->m_listThumbs->show();
    // Lets the switched widgets be laid out and painted before the caller starts to fill the list.
    QCoreApplication::processEvents();
}

void ScanResults::OnThumbViewClicked()
{
    SwitchView(this, View::Thumbnail, m_btnIconView, [this] {
        m_sldThumbSize->hide();
        ShowListWidget(this, true);
        ShowRightThumbAndListWidgetItem(FolderToShow(m_treeLeft));
    });
}

// Uses the same widget and fill call as the thumbnail view; ShowListWidget() sets the mode, icon
// size and spacing that differ.
void ScanResults::OnColumnViewClicked()
{
    SwitchView(this, View::List, m_btnListView, [this] {
        m_sldThumbSize->hide();
        ShowListWidget(this, false);
        ShowRightThumbAndListWidgetItem(FolderToShow(m_treeLeft));
    });
}

void ScanResults::OnDetailsViewClicked()
{
    SwitchView(this, View::Details, m_btnDetailsView, [this] {
        m_frmPreviewBar->hide();
        m_sldThumbSize->hide();
        // Thumbnail and list view share this widget, so it is emptied as well as hidden.
        m_listThumbs->clear();
        m_listThumbs->hide();
        m_treeRight->show();
        if (QTreeWidgetItem* folder = FolderToShow(m_treeLeft)) {
            ListDetails(folder, false);
            UpdateMasterCheckBox();
        }
    });
}
