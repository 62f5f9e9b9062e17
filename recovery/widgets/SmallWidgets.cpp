/*
 * Adapts a few stock widgets of the results window: a splitter handle that paints itself, a header
 * with a check box, list rows with their own sort order and a dark menu. The splitter creates its
 * handles through createHandle, which is how the painted handle gets in. The rows compare by other
 * columns than the one clicked, so the column numbers here must match those the list is filled
 * with.
 */
#include "recovery/widgets/SmallWidgets.h"

#include "recovery/widgets/WidgetImages.h"

#include <QCheckBox>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

QSplitterHandle* MacSplitter::createHandle()
{
    return new MacSplitterHandle(orientation(), this);
}

MacSplitterHandle::MacSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{
}

// A vertical splitter stacks its panes, so its handle is a lying bar and gets 3 more pixels of
// height for the shading. Otherwise the handle is a single pixel wide, just the line that
// paintEvent draws.
QSize MacSplitterHandle::sizeHint() const
{
    const QSize base = QSplitterHandle::sizeHint();
    if (orientation() == Qt::Vertical)
        return QSize(base.width(), base.height() + 3);
    return QSize(1, base.height());
}

void MacSplitterHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    if (orientation() == Qt::Vertical) {
        painter.setPen(QColor(Qt::lightGray));
        painter.drawLine(0, 0, w, 0);
        painter.setPen(QColor(Qt::gray));
        painter.drawLine(0, h - 1, w, h - 1);
        QLinearGradient shade(0, 0, 0, h - 3);
        shade.setColorAt(0, QColor(252, 252, 252));
        shade.setColorAt(1, QColor(223, 223, 223));
        // The corner points are inclusive: at a height of 8 the lines take rows 0 and 7 and the
        // shade fills rows 1 to 6.
        painter.fillRect(QRect(QPoint(0, 1), QPoint(w - 1, h - 2)), shade);
    } else {
        painter.setPen(QColor(Qt::lightGray));
        painter.drawLine(0, 0, 0, h);
    }
}

CustomHeader::CustomHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_pCheckBox(new QCheckBox(this))
{
    InitWidgetImages();
    m_pCheckBox->setFocusPolicy(Qt::NoFocus);
    m_pCheckBox->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator:checked {image: url(:/images/Resources/96-DPI/img_SelectCheckBox.png);}"
        "QCheckBox::indicator:unchecked {image: url(:/images/Resources/96-DPI/img_UnSelectCheckBox.png);}"
        "QCheckBox::indicator:indeterminate {image: url(:/images/Resources/96-DPI/img_PartiallyCheckBox.png);}"));
    m_pCheckBox->move(m_pCheckBox->pos() + QPoint(8, 5));
}

QSize CustomHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    // Takes off what the style adds for the arrow, the section height plus the header margin: 120
    // wide and 20 high with a margin of 4 becomes 96.
    if (isSortIndicatorShown())
        size.rwidth() -= size.height() + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    return size;
}

bool MyRightTreeWidgetItem::operator<(const QTreeWidgetItem& other) const
{
    constexpr int kSizeColumn = 4;
    constexpr int kBytesColumn = 14;
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    // Compared as numbers, since as text "1000" would come before "900". A text that is no number
    // counts as 0.
    if (column == kSizeColumn)
        return text(kBytesColumn).toULongLong() < other.text(kBytesColumn).toULongLong();
    int compared = column;
    if (column == 7)
        compared = 12;
    else if (column == 8)
        compared = 13;
    return text(compared).toLower() < other.text(compared).toLower();
}

PopupMenu::PopupMenu(QPushButton*, QWidget* parent) : QMenu(parent)
{
    setMouseTracking(true);
    setStyleSheet(QStringLiteral(
        "QMenu {background-color:#4E4E60;color:#B6B6B6;}QMenu::item {background-color:#4E4E60;color:#B6B6B6;}"
        "QMenu::item:selected {background-color:#4E4E60;color:#FFFFFF;}"
        "QMenu::item:disabled{background-color:#4E4E60;color:#7D7D84;}"));
}

void PopupMenu::showEvent(QShowEvent*)
{
    // The shift is relative, so the position must be set anew for each showing, as popup() and
    // exec() do, or the menu would wander.
    move(pos() + QPoint(-5, 10));
}
