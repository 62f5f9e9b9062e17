#pragma once

#include <QStyledItemDelegate>

// Item views shorten a text that does not fit its cell; this delegate shows
// such a text whole as the cell's tool tip. A cell whose text fits, or that
// carries a tool tip of its own, is left as the base delegate has it.
class ElidedTextTips : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether the text of `index` is drawn shortened in `view`.
    static bool IsElided(const QAbstractItemView* view, const QModelIndex& index);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
