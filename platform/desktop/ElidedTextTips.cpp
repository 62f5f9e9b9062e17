/*
 * Decides on each tool-tip request whether a cell's text is wider than the room the style leaves
 * for it, and shows the whole text if so. The check rebuilds the style option the view would paint
 * with and measures the text in that option's font.
 */
#include "platform/desktop/ElidedTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyle>
#include <QToolTip>

namespace {

// The room the view's style gives the text of a cell, less the margin it
// keeps on both sides of the text (as QCommonStyle draws item texts).
int TextRoom(const QAbstractItemView* view, const QStyleOptionViewItem& item)
{
    const QStyle* style = view->style();
    // With a focus margin of 2, a 100-pixel text rectangle leaves 100 - 2 * 3 = 94 pixels.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &item, view).width() - 2 * margin;
}

} // namespace

bool ElidedTextTips::IsElided(const QAbstractItemView* view, const QModelIndex& index)
{
    // initStyleOption is protected, so the check needs a delegate of this class; cells with
    // another delegate count as not shortened.
    auto* delegate = qobject_cast<const ElidedTextTips*>(view->itemDelegate(index));
    if (!delegate || !index.isValid())
        return false;
    QStyleOptionViewItem item;
    item.initFrom(view->viewport());
    item.rect = view->visualRect(index);
    item.font = view->font();
    item.fontMetrics = view->fontMetrics();
    const int icon = view->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
    item.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(icon, icon);
    // Runs after the view's defaults, because the model's own font and icon for the cell replace
    // them.
    delegate->initStyleOption(&item, index);
    return !item.text.isEmpty() && item.fontMetrics.horizontalAdvance(item.text) > TextRoom(view, item);
}

bool ElidedTextTips::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !view || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (!IsElided(view, index)) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
    return true;
}
