// Widgets and columns widened to their texts at the font they are shown in:
// nothing of the text is cut, nothing that had room is narrowed.
#include "platform/desktop/TextFit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// Far wider than the 60 and 40 pixels the widgets below start with.
const QString kLong = QStringLiteral("Nach Updates automatisch suchen lassen");

// Shows `widget` and reports whether its text is drawn whole.
bool ShowsWholeText(QWidget* widget, const QString& text)
{
    // Shown first, so that the style and its font are applied before the text is measured.
    widget->show();
    QApplication::processEvents();
    return widget->width() >= widget->fontMetrics().horizontalAdvance(text);
}

} // namespace

TEST(TextFit, WidgetsGrowToTheirText)
{
    const auto pictureButton = [] {
        auto* button = new QPushButton;
        button->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/none.png); color: white;}"));
        return button;
    };
    const struct
    {
        const char* kind;
        std::function<QWidget*()> make;
        // The cast in setText is unchecked: it must name the class that make returns in the same
        // entry.
        std::function<void(QWidget*, const QString&)> setText;
    } cases[] = {
        {"label", [] { return new QLabel; }, [](QWidget* w, const QString& t) { static_cast<QLabel*>(w)->setText(t); }},
        {"button", pictureButton, [](QWidget* w, const QString& t) { static_cast<QPushButton*>(w)->setText(t); }},
        {"check box", [] { return new QCheckBox; },
         [](QWidget* w, const QString& t) { static_cast<QCheckBox*>(w)->setText(t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Placed at a fixed width that cuts the text.
        std::unique_ptr<QWidget> fixed(c.make());
        c.setText(fixed.get(), kLong);
        // The font is set before the fit, which has to measure the text in it.
        fixed->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
        // A fixed size pins minimum and maximum alike, so the fit must raise both. The checks
        // below want them still equal, at the new width, and the height still 20.
        fixed->setFixedSize(60, 20);
        FitWidthToText(fixed.get());
        EXPECT_TRUE(ShowsWholeText(fixed.get(), kLong));
        EXPECT_EQ(fixed->height(), 20);
        EXPECT_EQ(fixed->minimumWidth(), fixed->maximumWidth());

        // In a layout: the minimum grows, the layout gives the room.
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        // Adding it to the layout makes row its parent, which deletes it; hence the plain pointer.
        QWidget* laid = c.make();
        c.setText(laid, kLong);
        laid->setMaximumWidth(500);
        laid->setMinimumWidth(40);
        layout->addWidget(laid);
        // The stretch takes the spare part of the 600 pixels, so the widget is not simply spread
        // over the whole row.
        layout->addStretch(1);
        row.resize(600, 40);
        // Fitted before the row is first shown: the layout then places the widget by its raised
        // minimum.
        FitWidthToText(laid);
        row.show();
        QApplication::processEvents();
        EXPECT_GE(laid->width(), laid->fontMetrics().horizontalAdvance(kLong));

        // Wider than needed already: left as it was.
        std::unique_ptr<QWidget> wide(c.make());
        c.setText(wide.get(), QStringLiteral("OK"));
        // Fixed at 300, far more than "OK" needs: a fit that set the exact text width would shrink
        // it.
        wide->setFixedWidth(300);
        FitWidthToText(wide.get());
        EXPECT_EQ(wide->width(), 300);
    }
}

TEST(TextFit, ColumnsGrowToTheWidestText)
{
    QTreeWidget tree;
    tree.setColumnCount(3);
    // Column 1 has a long header as well as dates, since the fit must leave room for both; the
    // section size hint is checked at the end.
    tree.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Änderungsdatum der Datei"), QStringLiteral("X")});
    const QFont font(QStringLiteral("Helvetica Neue"), 12);
    const QStringList dates = {QStringLiteral("Sep 28, 2026 12:59 PM"), QStringLiteral("May 01, 2026 01:00 AM")};
    for (const QString& date : dates) {
        auto* row = new QTreeWidgetItem(&tree);
        row->setText(1, date);
        row->setFont(1, font);
    }
    // A stretched last section would take its width from the view, and column 2 could not show
    // that its 400 is kept.
    tree.header()->setStretchLastSection(false);
    // Column 1 starts too narrow for its dates, column 2 far too wide for its "a": one must grow,
    // the other stay. The view's 900 pixels leave room for the growth.
    tree.setColumnWidth(1, 40);
    tree.setColumnWidth(2, 400);
    tree.resize(900, 200);
    tree.show();
    QApplication::processEvents();

    FitColumnToTexts(&tree, 1, dates, font);
    FitColumnToTexts(&tree, 2, {QStringLiteral("a")}, font);
    const QFontMetrics metrics(font);
    for (int row = 0; row < tree.topLevelItemCount(); ++row) {
        // Rows were added in the order of dates and are not sorted, so row 0 holds dates[0]. The
        // cell itself is measured, not just the column width.
        const QRect cell = tree.visualRect(tree.model()->index(row, 1));
        EXPECT_GE(cell.width(), metrics.horizontalAdvance(dates[row])) << row;
    }
    EXPECT_GE(tree.columnWidth(1), tree.header()->sectionSizeHint(1));
    EXPECT_EQ(tree.columnWidth(2), 400);
}
