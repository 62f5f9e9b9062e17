#include "platform/desktop/TextFit.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTreeView>
#include <QTreeWidget>

#include <climits>
#include <cmath>

namespace {

// Room left of and right of a button's text: a picture button's style sheet
// gives it no padding of its own.
constexpr int kButtonTextMargin = 8;

} // namespace

int TextFitWidth(QWidget* widget)
{
    widget->ensurePolished();
    int width = widget->sizeHint().width();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        width = qMax(width, button->fontMetrics().horizontalAdvance(button->text()) + 2 * kButtonTextMargin);
    return width;
}

void FitWidthToText(QWidget* widget)
{
    const int needed = TextFitWidth(widget);
    if (widget->minimumWidth() == widget->maximumWidth()) {
        if (needed > widget->maximumWidth())
            widget->setFixedWidth(needed);
    } else if (needed > widget->minimumWidth()) {
        widget->setMinimumWidth(needed);
    }
    if (widget->width() < needed)
        widget->resize(needed, widget->height());
}

void FitHeightToText(QLabel* label)
{
    const int needed = label->heightForWidth(label->width());
    if (needed <= label->height())
        return;
    if (label->minimumHeight() == label->maximumHeight())
        label->setFixedHeight(needed);
    else
        label->setMinimumHeight(needed);
    label->resize(label->width(), needed);
}

namespace {

constexpr QChar kBreakHere(0x200B);

QString BreakableWord(const QString& word, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(word) <= width)
        return word;
    QString broken;
    QString run; // since the last place to break
    // Whole characters only: a break never parts a surrogate pair or a
    // letter from its accents.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    int from = 0;
    for (int to = characters.toNextBoundary(); to > 0; to = characters.toNextBoundary()) {
        const QString character = word.mid(from, to - from);
        from = to;
        if (!run.isEmpty() && metrics.horizontalAdvance(run + character) > width) {
            broken += kBreakHere;
            run.clear();
        }
        broken += character;
        run += character;
        if (character == QLatin1String("_") || character == QLatin1String("-") || character == QLatin1String(".")) {
            broken += kBreakHere;
            run.clear();
        }
    }
    if (broken.endsWith(kBreakHere))
        broken.chop(1);
    return broken;
}

} // namespace

QString BreakableText(const QString& text, const QFontMetrics& metrics, int width)
{
    QString result;
    QString word;
    for (const QChar c : text) {
        if (c.isSpace()) {
            result += BreakableWord(word, metrics, width) + c;
            word.clear();
        } else {
            word += c;
        }
    }
    return result + BreakableWord(word, metrics, width);
}

namespace {

// The item delegate keeps a focus-frame margin and one pixel on each side of the text.
int CellMargin(const QTreeView* tree)
{
    return 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
}

// Widens the column to a text `textWidth` wide, within `limit`.
void WidenColumn(QTreeView* tree, int column, int textWidth, int limit)
{
    const int needed = qMin(limit, qMax(textWidth + CellMargin(tree), tree->header()->sectionSizeHint(column)));
    if (tree->columnWidth(column) < needed)
        tree->setColumnWidth(column, needed);
}

// A text's width in whole pixels. The view cuts a text whose laid-out width
// exceeds its room by a fraction of a pixel, so the fraction counts.
int TextWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// The widest text the top-level rows hold in `column`, their icons and check
// boxes included.
int WidestRowText(const QTreeWidget* tree, int column)
{
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int checkBox = tree->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, tree) + 2 * margin;
    int widest = 0;
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = tree->topLevelItem(row);
        const QVariant own = item->data(column, Qt::FontRole);
        int width = TextWidth(own.isValid() ? own.value<QFont>() : tree->font(), item->text(column));
        if (!item->icon(column).isNull())
            width += tree->iconSize().width() + 4;
        if (item->data(column, Qt::CheckStateRole).isValid())
            width += checkBox;
        widest = qMax(widest, width);
    }
    return widest;
}

} // namespace

void FitColumnToTexts(QTreeView* tree, int column, const QStringList& texts, const QFont& font)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = qMax(widest, TextWidth(font, text));
    WidenColumn(tree, column, widest, INT_MAX);
}

void FitColumnToRows(QTreeWidget* tree, int column, ColumnRoom room)
{
    int limit = INT_MAX;
    if (room == ColumnRoom::TreeWidth) {
        // A stretching last column is counted at what its own texts need, not at the room it fills.
        const QHeaderView* header = tree->header();
        int last = -1;
        for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual) {
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                last = header->logicalIndex(visual);
        }
        limit = tree->width() - 2 * tree->frameWidth();
        for (int other = 0; other < tree->columnCount(); ++other) {
            if (other == column || tree->isColumnHidden(other))
                continue;
            limit -= other == last && header->stretchLastSection()
                         ? qMax(WidestRowText(tree, other) + CellMargin(tree), header->sectionSizeHint(other))
                         : tree->columnWidth(other);
        }
    }
    if (room == ColumnRoom::TreeWidth) {
        // The room left is the column's whole width, narrower than it was if
        // the other columns grew (dates of two-digit hours): no column is
        // pushed past the list's edge.
        const int needed = qMin(limit, qMax(WidestRowText(tree, column) + CellMargin(tree),
                                            tree->header()->sectionSizeHint(column)));
        tree->setColumnWidth(column, qMax(needed, tree->header()->minimumSectionSize()));
        return;
    }
    WidenColumn(tree, column, WidestRowText(tree, column), limit);
}
