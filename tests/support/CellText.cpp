/*
 * Works out whether a tree cell's text fits its column by laying the text out again with the
 * cell's font and adding the space the style takes around it.
 */
#include "tests/support/CellText.h"

#include <QStyle>
#include <QTextLayout>
#include <QTreeWidget>

bool CellTextWhole(const QTreeWidget* tree, const QTreeWidgetItem* item, int column)
{
    // A font set on the item wins over the tree's, as it does when the cell is painted.
    const QVariant own = item->data(column, Qt::FontRole);
    QTextLayout layout(item->text(column), own.isValid() ? own.value<QFont>() : tree->font());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // Wide enough that the text stays on one line, so naturalTextWidth() is its whole width.
    line.setLineWidth(100000);
    layout.endLayout();
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    // The margin counts on both sides. With a focus margin of 2 it is 3, so a text 50.2 wide needs
    // 56.2 and a column of 56 cuts it.
    qreal needed = line.naturalTextWidth() + 2 * margin;
    // A check box takes room only where the item has a check state; an unset role gives an invalid
    // QVariant.
    if (item->data(column, Qt::CheckStateRole).isValid())
        needed += tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree) + 2 * margin;
    return needed <= tree->columnWidth(column);
}
