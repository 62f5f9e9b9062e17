/*
 * Exercises small widgets one at a time: the sort order of result rows, the offset of popup menus,
 * the painting and width of splitter handles, the signals of title-bar buttons, and a list view
 * that ignores keys during work. Each test builds its own widgets, drives them by direct calls or
 * synthetic events, and reads back positions, pixels, signal counts or properties. WidgetTestState
 * restores pApp's edition and language bytes; another pApp field that a test changes has to be
 * reset in the test itself.
 */
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Returns the texts of column 0 from top to bottom, whichever column was sorted. The sort reorders
// the view itself.
QStringList SortedNames(QTreeWidget& view, int column, Qt::SortOrder order = Qt::AscendingOrder)
{
    view.sortItems(column, order);
    QStringList names;
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        names << view.topLevelItem(i)->text(0);
    return names;
}

// Columns 4 and 7 hold the same text in every row, so an order by either can only come from the
// values in columns 14 and 12.
void AddRow(QTreeWidget& view, const QString& name, const QString& bytes, const QString& created = QString())
{
    auto* row = new MyRightTreeWidgetItem(&view);
    row->setText(0, name);
    row->setText(4, QStringLiteral("shown size"));
    row->setText(7, QStringLiteral("31/12/2019"));
    row->setText(12, created);
    row->setText(14, bytes);
}

} // namespace

TEST(ResultRows, SortBySizeDateAndNameTheProgramsWay)
{
    QTreeWidget view;
    view.setColumnCount(16);
    AddRow(view, QStringLiteral("b.jpg"), QStringLiteral("100"), QStringLiteral("2020-01-01 10:00:00"));
    AddRow(view, QStringLiteral("Apple.JPG"), QStringLiteral("9"), QStringLiteral("2019-12-31 23:59:59"));
    AddRow(view, QStringLiteral("folder"), QStringLiteral("0"), QStringLiteral("2021-05-05 00:00:00"));
    AddRow(view, QStringLiteral("a.jpg"), QStringLiteral("1099511627776"), QStringLiteral("2018-01-01 00:00:00"));
    AddRow(view, QStringLiteral("c.jpg"), QStringLiteral("10"), QStringLiteral("2019-12-31 23:59:58"));
    // Sizes compare as numbers: 0, 9, 10, 100, 1099511627776. As text, 9 would come last, and the
    // largest value needs more than 32 bits.
    EXPECT_EQ(SortedNames(view, 4), (QStringList{"folder", "Apple.JPG", "c.jpg", "b.jpg", "a.jpg"}));
    // c.jpg and Apple.JPG lie one second apart, so the time of day has to count too.
    EXPECT_EQ(SortedNames(view, 7), (QStringList{"a.jpg", "c.jpg", "Apple.JPG", "b.jpg", "folder"}));
    // Names compare without regard to case; by character code, Apple.JPG would come before a.jpg.
    EXPECT_EQ(SortedNames(view, 0), (QStringList{"a.jpg", "Apple.JPG", "b.jpg", "c.jpg", "folder"}));
    EXPECT_EQ(SortedNames(view, 4, Qt::DescendingOrder), (QStringList{"a.jpg", "b.jpg", "c.jpg", "Apple.JPG", "folder"}));

    MyRightTreeWidgetItem lower(nullptr), upper(nullptr);
    lower.setText(0, QStringLiteral("apple.jpg"));
    upper.setText(0, QStringLiteral("Apple.JPG"));
    // Names that differ only in case are equal: neither may be less than the other, or the sort
    // has no consistent order.
    EXPECT_FALSE(lower < upper);
    EXPECT_FALSE(upper < lower);
}

TEST(PopupMenus, ShowFiveLeftAndTenBelow)
{
    WidgetTestState state;
    QPushButton button;
    PopupMenu menu(&button, nullptr);
    menu.addAction(QStringLiteral("Entry"));
    menu.popup(QPoint(100, 40));
    // 100 - 5 = 95 and 40 + 10 = 50.
    EXPECT_EQ(menu.pos(), QPoint(95, 50));
    menu.hide();
}

TEST(SplitterHandles, VerticalHandleIsShadedHorizontalOnePixelWide)
{
    MacSplitter vertical(Qt::Vertical);
    vertical.addWidget(new QWidget);
    vertical.addWidget(new QWidget);
    // Index 1 is the handle between the two widgets; a splitter keeps the one at index 0 hidden.
    ASSERT_NE(qobject_cast<MacSplitterHandle*>(vertical.handle(1)), nullptr);
    MacSplitterHandle handle(Qt::Vertical, &vertical);
    handle.setFixedSize(7, 5);
    QImage image(handle.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Without DrawWindowBackground the black fill stays wherever the handle paints nothing, so a
    // missing line would show up in the pixels below.
    handle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(QColor(image.pixel(3, 0)), QColor(192, 192, 192));
    EXPECT_EQ(QColor(image.pixel(3, 4)), QColor(160, 160, 164));
    // Between the two edge rows the shading runs from light at the top to dark at the bottom.
    EXPECT_GT(qGray(image.pixel(3, 1)), qGray(image.pixel(3, 3)));

    MacSplitter horizontal(Qt::Horizontal);
    horizontal.addWidget(new QWidget);
    horizontal.addWidget(new QWidget);
    EXPECT_EQ(horizontal.handle(1)->sizeHint().width(), 1);
}

TEST(TitleBarButtons, ReportPressesAndStillClick)
{
    CloseTitleButton close;
    QSignalSpy pressed(&close, &TitleBarButton::MousePressed);
    QSignalSpy clicked(&close, &QPushButton::clicked);
    close.resize(12, 12);
    QTest::mouseClick(&close, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
    // One click must give both signals: reporting the press may not swallow the event that the
    // button needs for clicked.
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(close.isFlat());
    EXPECT_EQ(close.iconSize(), QSize(12, 12));
}

TEST(ResultViews, KeysAreIgnoredWhileBusyAndItemsKeepTheirIdentity)
{
    WidgetTestState state;
    MyListWidget list;
    auto* item = new ImageItem(6, 62, 62, QStringLiteral("photo.jpg"), QString(), 0x10, 1, true, 42, 43,
                               QIcon(), QStringLiteral("photo.jpg"), &list);
    EXPECT_EQ(item->GetAttribute(), 16);
    // The two ids differ, so swapped constructor arguments would be noticed.
    EXPECT_EQ(item->id(), 42u);
    EXPECT_EQ(item->fId(), 43u);
    EXPECT_EQ(item->GetFileSystemType(), 6u);
    EXPECT_EQ(item->font().pointSize(), 10);

    pApp.m_bThreadBusy = 1;
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&list, &space);
    // A new event starts out accepted, so it ends up ignored only if a handler refused it.
    EXPECT_FALSE(space.isAccepted());
    // WidgetTestState does not restore this flag, so it is cleared here for the tests that follow.
    pApp.m_bThreadBusy = 0;
}
