// The thumbnail and list views: one list widget in two modes, one item per
// found entry of the chosen folder, and the check box of an item.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/EntryIcon.h"
#include "recovery/results/ChildFilter.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ResultViews.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// An entry carries a separate check byte for each of the three lists, so a mark in one list does
// not show in another. Without an active list the result is 0, which the caller turns into an
// empty box.
unsigned char CheckByteOfList(const tagNTDIR& e)
{
    switch (pApp.m_nActiveParentHash) {
    case 1:
        return e.bTreeCheck;
    case 2:
        return e.bTypeCheck;
    case 3:
        return e.bListCheck;
    default:
        return 0;
    }
}

// The cell width the view's style needs to draw a caption whole beside its
// check box under an icon: the style's own measure, so that its margins and
// check box, which differ between styles, leave the caption room.
int ThumbCellWidth(const QListWidget* view, const QFont& font, int iconSide, const QString& caption)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    // The features, the icon position and the icon size describe a thumbnail cell; leaving out the
    // check box, for example, would make the measured width too small for the caption.
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration
                      | QStyleOptionViewItem::HasCheckIndicator;
    option.decorationPosition = QStyleOptionViewItem::Top;
    option.displayAlignment = Qt::AlignCenter;
    option.decorationSize = QSize(iconSide, iconSide);
    option.text = caption;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

}  // namespace

void ScanResults::ShowRightThumbAndListWidgetItem(QTreeWidgetItem* folder)
{
    if (folder)
        ShowThumbsAndListOf(folder, folder->text(LeftColumn::FileSystem).toUInt());
}

// Fills the list with the entries of one folder in two passes: the first measures the captions for
// thumbnails, the second creates the items. Events are handled during the second pass, so other
// slots can run before this method returns.
void ScanResults::ShowThumbsAndListOf(QTreeWidgetItem* folder, unsigned int folderCode)
{
    if (!folder)
        return;
    // Raised before the list is touched and dropped near the end; HandOver() and
    // ListItemSelectionChanged() refuse to act meanwhile. A return added in between would leave
    // them blocked.
    pApp.m_bShowingItems = 1;
    m_listThumbs->clear();
    const unsigned long long folderId = folder->text(LeftColumn::Id).toULongLong();
    pApp.m_nCurrentFolderId = folderId;
    for (QPushButton* button :
         {m_btnIconView, m_btnDetailsView, m_btnListView, m_btnCoverFlowView, m_btnBack, m_btnSettings, m_btnResume})
        button->setEnabled(false);
    const QString level = folder->text(LeftColumn::Level);
    const QList<tagNTDIR*> children = MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(folderId));

    const bool thumbs = pApp.m_bThumbView;
    const int iconSide = thumbs ? 62 : 16;
    if (thumbs || pApp.m_bColumnView)
        m_listThumbs->setIconSize(QSize(iconSide, iconSide));
    const QFont font(QStringLiteral("Helvetica Neue"), 13);
    const QFontMetrics metrics(font);
    // Thumbnail cells are as wide as the longest caption needs (up to three
    // cells), so captions that differ only inside stay apart.
    if (thumbs) {
        int widest = 0;
        for (const tagNTDIR* e : children) {
            // The same filter as in the second pass, so an entry that is not listed cannot widen
            // the cells.
            if (e && ChildShown(*e, folderId, folderCode, level))
                widest = qMax(widest, ThumbCellWidth(m_listThumbs, font, iconSide, EntryRow::Name(*e)));
        }
        // Kept between 100 and 300 pixels: an empty folder gives 100, a widest caption of 180
        // gives 180, and one of 420 gives 300 and is shortened in the middle.
        m_nThumbCaptionWidth = qBound(100, widest, 300);
    }
    const int elideWidth = thumbs ? m_nThumbCaptionWidth : 300;
    const QSize itemSize = thumbs ? QSize(m_nThumbCaptionWidth, 90) : QSize(300, 22);
    // Cleared before the loop, since a stop left over from an earlier listing would end this one
    // at its first entry.
    pApp.m_bStopShowingItems = 0;
    m_sldThumbSize->hide();
    m_barShowingItems->reset();
    m_barShowingItems->setMaximum(children.size());
    m_barShowingItems->show();
    m_btnStopShowing->show();

    int shown = 0;
    for (tagNTDIR* e : children) {
        // Stopping keeps the items made so far and still runs the closing steps after the loop.
        if (pApp.m_bStopShowingItems)
            break;
        if (!e || !ChildShown(*e, folderId, folderCode, level))
            continue;
        ++shown;
        // Events are handled at the first item and then at every hundredth, which lets the bar
        // repaint and a click on the stop button come through without slowing each item.
        if (shown == 1 || shown % 100 == 0) {
            m_barShowingItems->setValue(shown);
            QCoreApplication::processEvents();
        }
        const bool isFolder = e->bAttributes & 0x10;
        const QString name = EntryRow::Name(*e);
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        // Takes what follows the last dot, in capitals: "a.tar.gz" gives "GZ". Folders and names
        // without a dot get an empty extension.
        const QString extension = isFolder || dot < 0 ? QString() : name.mid(dot + 1).toUpper();
        QIcon icon = EntryIcon::Small(name, e->bAttributes, e->bEntryFlags, thumbs);
        if (icon.isNull() && !isFolder)
            icon = QIcon(QPixmap(QStringLiteral(":/images/Resources/img_File.png"))
                             .scaled(iconSide, iconSide, Qt::IgnoreAspectRatio));
        const QIcon sized(icon.pixmap(QSize(iconSide, iconSide), QIcon::Active));
        // List 2 groups entries by extension, so there the item records the extension's id in
        // place of the parent folder's.
        const unsigned long long listedUnder = pApp.m_nActiveParentHash == 2 ? e->qwExtensionId : e->qwParentId;
        // The item is handed its list on construction, and no separate addItem() follows. It gets
        // the full name as well as the shortened caption, so later lookups need not rely on the
        // text shown.
        auto* item = new ImageItem(e->bFileSystem, static_cast<unsigned int>(iconSide),
                                   static_cast<unsigned int>(iconSide), name, extension, e->bAttributes,
                                   e->bEntryFlags, isFolder, static_cast<unsigned long>(listedUnder),
                                   static_cast<unsigned long>(e->qwEntryId), sized,
                                   metrics.elidedText(name, Qt::ElideMiddle, elideWidth), m_listThumbs);
        const unsigned char byte = CheckByteOfList(*e);
        // 2 means checked and 3 partly checked; the remaining values, 0 and 1 among them, leave
        // the box empty.
        const Qt::CheckState state = byte == 2 ? Qt::Checked : byte == 3 ? Qt::PartiallyChecked : Qt::Unchecked;
        item->setCheckState(state);
        // Remembers the state the box was given, against which ListItemSelectionChanged() later
        // tells a real change from a mere selection.
        item->m_nCheckCode = EntryRow::CodeOfState(state);
        item->setBackground(QBrush(QColor(87, 87, 100), Qt::SolidPattern));
        item->setForeground(QBrush(Qt::white, Qt::SolidPattern));
        item->setSizeHint(itemSize);
        item->setFont(font);
    }

    m_barShowingItems->hide();
    m_btnStopShowing->hide();
    if (thumbs) {
        m_sldThumbSize->setValue(1);
        m_sldThumbSize->show();
    }
    LockToolbar(false);
    if (thumbs) {
        m_listThumbs->scrollToTop();
    } else if (m_listThumbs->count() > 0) {
        // The first item is the fallback when the last selection is not in this folder. The cast
        // below relies on the list holding ImageItem objects, as created above.
        QListWidgetItem* selected = m_listThumbs->item(0);
        for (int row = 0; row < m_listThumbs->count(); ++row) {
            auto* item = static_cast<ImageItem*>(m_listThumbs->item(row));
            if (item->fId() == pApp.m_nLastSelectionId) {
                selected = item;
                break;
            }
        }
        m_listThumbs->setCurrentItem(selected);
        m_listThumbs->scrollToItem(selected);
    }
    pApp.m_bShowingItems = 0;
    if (thumbs)
        ScheduleThumbnailPass();
}

// Serves both selecting an item and ticking its box. A changed box is written to the entries
// first; the totals, the button state, the status line and the preview follow in either case.
void ScanResults::ListItemSelectionChanged(QListWidgetItem* listItem)
{
    auto* item = dynamic_cast<ImageItem*>(listItem);
    if (!item)
        return;
    if (pApp.m_bShowingItems || pApp.m_bThumbnailsLoading) {
        // Puts the box back to its remembered state, so a click during loading leaves no mark that
        // the entries do not have.
        item->setCheckState(EntryRow::StateOfCode(item->m_nCheckCode));
        return;
    }
    const Qt::CheckState state = item->checkState();
    // A partly checked box matches neither case and so does not count as a change.
    const bool changed = (state == Qt::Checked && item->m_nCheckCode != CheckCode::Checked)
                         || (state == Qt::Unchecked && item->m_nCheckCode != CheckCode::Unchecked);
    if (changed) {
        item->m_nCheckCode = state == Qt::Checked ? CheckCode::Checked : CheckCode::Unchecked;
        // Files are written here, while a folder's records are left alone and the item just goes
        // on to CheckedRightListWidgetItem(). The values fit the reading side: 2 shows as checked,
        // 1 as empty.
        if (!(item->GetAttribute() & 0x10)) {
            const unsigned char value = state == Qt::Checked ? 2 : 1;
            const int list = pApp.m_nActiveParentHash;
            // One id can bring up several records. Lists 1 and 3 take those of the item's own file
            // system, list 3 also wanting flag 0x04 set, whereas list 2 marks each file record
            // found.
            for (tagNTDIR* r : MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(item->fId()))) {
                if (!r || (r->bAttributes & 0x10))
                    continue;
                if (list == 1 && r->bFileSystem == item->GetFileSystemType())
                    WriteCheck(r, 1, value);
                else if (list == 3 && r->bFileSystem == item->GetFileSystemType() && (r->bTypeFlags & 0x04))
                    WriteCheck(r, 3, value);
                else if (list == 2)
                    WriteCheck(r, 2, value);
            }
        }
        CheckedRightListWidgetItem(item);
    }
    // Comes before the status line, which takes its numbers from the marked totals in pApp.
    PublishMarkedTotals();
    SetRecoverSelectedState();
    SetStatusMsgForDrive();
    if (item->GetAttribute() & 0x20)
        PreviewInPanel(static_cast<unsigned long>(item->fId()), item->GetFileSystemType(), item->ListItemName());
}

void ScanResults::ListItemSelectionChanged()
{
    // As in the details view: Space flips the box of the current item.
    if (QListWidgetItem* current = m_listThumbs->currentItem()) {
        ListItemSelectionChanged(current);
        return;
    }
    // Without a current item, the first selected row is used; with none selected nothing happens.
    for (int row = 0; row < m_listThumbs->count(); ++row) {
        if (m_listThumbs->item(row)->isSelected()) {
            ListItemSelectionChanged(m_listThumbs->item(row));
            return;
        }
    }
}
