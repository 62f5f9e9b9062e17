// The details view: the contents of one folder of the left tree, one row per
// found entry, with the stop button and the progress bar while it fills.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// QProgressBar paints itself at once (repaint()) on reset() and on a visible
// value change, and such a paint flushes every pending change of the window
// there and then, laid out or not. With its updates held while it changes,
// the bar is painted by the event loop run that follows, with the rest.
class HeldBarPaint
{
public:
    explicit HeldBarPaint(QProgressBar* bar) : m_bar(bar) { m_bar->setUpdatesEnabled(false); }
    ~HeldBarPaint() { m_bar->setUpdatesEnabled(true); }
    HeldBarPaint(const HeldBarPaint&) = delete;
    HeldBarPaint& operator=(const HeldBarPaint&) = delete;

private:
    QProgressBar* m_bar;
};

// Counts the layout requests delivered while it is installed.
class LayoutRequestCount : public QObject
{
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        delivered += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

// Lays out now what waits for the event loop. Laying out one widget can ask
// for another layout (a splitter sharing its room again, a wrapped label
// taking another height), so rounds follow until one delivers no request.
void SettleLayouts()
{
    constexpr int kMostRounds = 8;
    LayoutRequestCount count;
    QCoreApplication::instance()->installEventFilter(&count);
    for (int round = 0; round < kMostRounds; ++round) {
        count.delivered = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (count.delivered == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&count);
}

}  // namespace

void ScanResults::FillDetailsView(const QList<tagNTDIR*>& children,
                                  const std::function<bool(const tagNTDIR&)>& listed,
                                  const std::function<void(QTreeWidgetItem*, tagNTDIR&)>& finish, bool previewBusy)
{
    m_treeRight->setIconSize(QSize(16, 16));
    m_treeRight->clear();
    m_treeRight->setSortingEnabled(true);
    pApp.m_bShowingItems = 1;
    LockToolbar(true);
    pApp.m_bStopShowingItems = 0;
    m_btnStopShowing->show();
    m_barShowingItems->show();
    {
        const HeldBarPaint held(m_barShowingItems);
        m_barShowingItems->reset();
        m_barShowingItems->setMaximum(children.size());
    }
    if (previewBusy)
        ShowPreviewBusy(true);

    // What was shown or hidden above (and by a scan's end) is laid out before
    // the first event loop run below, which would otherwise paint the window
    // in its old layout and then all of it again.
    SettleLayouts();
    for (int i = 0; i < children.size(); ++i) {
        if (pApp.m_bStopShowingItems)
            break;
        tagNTDIR* child = children.at(i);
        if (!child || !listed(*child))
            continue;
        if (i == 1 || i % 100 == 0) {
            {
                const HeldBarPaint held(m_barShowingItems);
                m_barShowingItems->setValue(i);
            }
            QCoreApplication::processEvents();
        }
        auto* row = new MyRightTreeWidgetItem(m_treeRight);
        finish(row, *child);
    }

    m_btnStopShowing->hide();
    m_barShowingItems->hide();
    m_treeRight->scrollToTop();
    if (previewBusy)
        ShowPreviewBusy(false);
    LockToolbar(false);
    pApp.m_bShowingItems = 0;
}

void ScanResults::ShowRightTreeWidgetItem(QTreeWidgetItem* folder)
{
    if (!folder)
        return;
    ShowRightTreeItems(folder->text(LeftColumn::Id).toULongLong(), folder->text(LeftColumn::FileSystem).toUInt());
}

void ScanResults::ShowRightTreeItems(unsigned long long id, unsigned int code)
{
    pApp.m_nCurrentFolderId = id;
    const QList<tagNTDIR*> children = MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(id));
    FillDetailsView(
        children,
        [&](const tagNTDIR& e) { return e.qwParentId != 0 && FolderHoldsEntry(id, code, e); },
        [](QTreeWidgetItem* row, tagNTDIR& e) {
            EntryRow::Fill(row, e, e.qwParentId);
            EntryRow::SetCheck(row, EntryRow::StateOfByte(e.bTreeCheck));
        },
        true);
}

void ScanResults::ShowItemsOnDoubleClicked(QTreeWidgetItem* folder)
{
    if (!folder)
        return;
    const int list = pApp.m_nActiveParentHash;
    const unsigned long long id = folder->text(LeftColumn::Id).toULongLong();
    const unsigned int code = folder->text(LeftColumn::FileSystem).toUInt();
    const QString level = folder->text(LeftColumn::Level);
    const unsigned char levelBits = level == QLatin1String("0")   ? 0x20
                                    : level == QLatin1String("1") ? 0x40
                                    : level == QLatin1String("2") ? 0x60
                                                                  : 0;
    const Qt::CheckState folderState = folder->checkState(LeftColumn::Name);
    pApp.m_nCurrentFolderId = id;
    auto listed = [&](const tagNTDIR& e) {
        switch (list) {
        case 1:
            return e.qwParentId != 0 && FolderHoldsEntry(id, code, e);
        case 2:
            return e.qwExtensionId != 0 && levelBits != 0 && (e.bTypeFlags & 0x60) == levelBits;
        case 3:
            return (e.bTypeFlags & 0x04) && e.qwParentId != 0 && FolderHoldsEntry(id, code, e);
        default:
            return false;
        }
    };
    // A fully marked or unmarked folder carries its state to what it lists.
    auto finish = [&](QTreeWidgetItem* row, tagNTDIR& e) {
        EntryRow::Fill(row, e, list == 2 ? e.qwExtensionId : e.qwParentId);
        unsigned char byte = list == 1 ? e.bTreeCheck : list == 2 ? e.bTypeCheck : e.bListCheck;
        if (folderState != Qt::PartiallyChecked) {
            byte = EntryRow::ByteOfState(folderState);
            WriteCheck(&e, list, byte);
        }
        EntryRow::SetCheck(row, EntryRow::StateOfByte(byte));
    };
    UpdateMasterCheckBox();
    FillDetailsView(MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(id)), listed, finish, true);
}

void ScanResults::OnRightTreeClicked()
{
    // Space flips the box of the current row, which need not be selected nor
    // the first of the selection: its mark is the one applied.
    if (QTreeWidgetItem* current = m_treeRight->currentItem()) {
        CheckedRightTreeWidgetItem(current, 0);
        return;
    }
    for (int row = 0; row < m_treeRight->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_treeRight->topLevelItem(row);
        if (item->isSelected()) {
            CheckedRightTreeWidgetItem(item, 0);
            return;
        }
    }
}

// The details fill of a folder row by the list it belongs to.
void ScanResults::ListDetails(QTreeWidgetItem* folder, bool doubleClicked)
{
    if (!folder)
        return;
    if (doubleClicked) {
        ShowItemsOnDoubleClicked(folder);
        return;
    }
    const unsigned long id = folder->text(LeftColumn::Id).toULong();
    const unsigned int code = folder->text(LeftColumn::FileSystem).toUInt();
    switch (pApp.m_nActiveParentHash) {
    case 1:
        ShowRightTreeWidgetItem(folder);
        break;
    case 2: {
        const QString level = folder->text(LeftColumn::Level);
        if (level == QLatin1String("2"))
            ShowFileList(id, code);
        else if (level == QLatin1String("1"))
            ShowExtList(id, code);
        else if (level == QLatin1String("0"))
            ShowCategoryList(id);
        break;
    }
    case 3:
        pApp.m_nCurrentFolderId = id;
        ShowFilterRightTree(id, code);
        break;
    default:
        break;
    }
}

