/*
 * Checks four widgets by driving them directly and reading back their state: a gauge, a drive
 * tile, a sliding page stack and a search box. The gauge is tested both through its getters and by
 * painting it into an image and probing one pixel. The other three are driven by clicks and method
 * calls, with their signals recorded or emitted by hand. Phase flags and the find counter live in
 * the shared pApp object, so a test that changes them affects what the widgets do next.
 */
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/ScanningGraph.h"
#include "recovery/widgets/SlidingPages.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(ScanningGraph, RangeAndValueRules)
{
    WidgetTestState state;
    QScanningGraph graph;
    // 40 is given before the maximum is raised to 100 and does not come back afterwards: set the
    // range first, then the value.
    graph.setValue(40.0);
    graph.setMaximum(100);
    EXPECT_EQ(graph.value(), 0);
    graph.setValue(150.0);
    EXPECT_EQ(graph.value(), 100);
    graph.setValue(-5.0);
    EXPECT_EQ(graph.value(), 0);
    // Reversed bounds are put in order, so (100, 0) becomes 0 to 100.
    graph.setRange(100, 0);
    EXPECT_EQ(graph.minimum(), 0);
    EXPECT_EQ(graph.maximum(), 100);
    graph.setDecimals(0);
    // With no decimals the text is rounded, not cut: 42.6 reads 43.
    EXPECT_EQ(graph.valueToText(42.6), QStringLiteral("43%\nScanned"));
    pApp.m_bDeepScan = 1;
    pApp.m_bCreatingTreePhase = 1;
    EXPECT_EQ(graph.valueToText(50), QStringLiteral("50%\nCompleted"));
    pApp.m_bDeepScan = 0;
    pApp.m_bCreatingTreePhase = 0;
    EXPECT_EQ(graph.heightForWidth(120), 120);
    EXPECT_EQ(graph.minimumSizeHint(), QSize(32, 32));

    // A painted gauge at 99.5 % carries its end cap in the phase colour.
    QScanningGraph large;
    // 995 of 1000 is 99.5 %. The probed pixel (175, 174) lies 70 right of and 69 below the centre
    // (105, 105), about 98 pixels out and so close to the rim.
    large.resize(210, 210);
    large.setNullPosition(-135);
    large.setDecimals(0);
    large.setMaximum(1000);
    large.setValue(995.0);
    pApp.m_nPhaseCode = 2;
    QImage image(210, 210, QImage::Format_ARGB32);
    large.render(&image);
    // Each channel may be off by up to 29, which leaves room for smoothed edges.
    auto isPhaseGreen = [](QRgb pixel) {
        const QColor c(pixel);
        return qAbs(c.red() - 41) < 30 && qAbs(c.green() - 203) < 30 && qAbs(c.blue() - 65) < 30;
    };
    EXPECT_TRUE(isPhaseGreen(image.pixel(175, 174)));
    large.setValue(990.0);
    // Wipes the first drawing, so that green left over from 99.5 % cannot be mistaken for the 99.0
    // % result.
    image.fill(Qt::black);
    large.render(&image);
    EXPECT_FALSE(isPhaseGreen(image.pixel(175, 174)));
    pApp.m_nPhaseCode = 0;
}

TEST(DriveTile, ReportsItsIdAndKeepsItsShape)
{
    CustomDriveWidget tile;
    EXPECT_EQ(tile.height(), 253);
    // The tile is never shown, so isVisible() would be false for every child; isVisibleTo() tells
    // whether the button itself is hidden.
    EXPECT_FALSE(tile.m_pInfoButton->isVisibleTo(&tile));
    EXPECT_FALSE(tile.m_pNameBox->isEnabled());
    QSignalSpy items(&tile, &CustomDriveWidget::OnItemClicked);
    QSignalSpy infos(&tile, &CustomDriveWidget::OnInfoClicked);
    tile.m_pDriveButton->click();
    ASSERT_EQ(items.count(), 1);
    EXPECT_TRUE(items.at(0).at(0).toString().isEmpty());
    tile.SetCustomDriveID(QStringLiteral("10000"));
    tile.m_pInfoButton->show();
    tile.m_pInfoButton->click();
    ASSERT_EQ(infos.count(), 1);
    EXPECT_EQ(infos.at(0).at(0).toString(), QStringLiteral("10000"));
}

TEST(SlidingPages, ArrowsAndSlides)
{
    WidgetTestState state;
    CustomSlidesWidget stack;
    stack.resize(300, 200);
    stack.setSpeed(10);
    QSignalSpy arrows(&stack, &CustomSlidesWidget::buttonHandle);
    stack.addWidget(new QWidget);
    stack.slideInNext();
    stack.slideInPrev();
    ASSERT_EQ(arrows.count(), 2);
    // The pair tells whether the page being entered has one before it and one after it. A single
    // page has neither; page 1 of pages 0 to 2 gives {true, true}, page 2 gives {true, false}.
    EXPECT_EQ(arrows.at(0), (QList<QVariant>{false, false}));
    EXPECT_EQ(arrows.at(1), (QList<QVariant>{false, false}));

    stack.addWidget(new QWidget);
    stack.addWidget(new QWidget);
    arrows.clear();
    stack.slideInPrev();     // first page, no wrap: neither report nor slide
    EXPECT_EQ(arrows.count(), 0);
    EXPECT_FALSE(stack.IsSliding());
    QSignalSpy finished(&stack, &CustomSlidesWidget::animationFinished);
    stack.slideInNext();
    EXPECT_EQ(arrows.takeFirst(), (QList<QVariant>{true, true}));
    stack.slideInNext();     // still sliding: reports, does not slide
    EXPECT_EQ(arrows.takeFirst(), (QList<QVariant>{true, true}));
    ASSERT_TRUE(finished.wait(2000));
    // One finish for two slideInNext() calls shows that the second started no animation of its
    // own.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(stack.currentIndex(), 1);
    stack.slideInNext();
    EXPECT_EQ(arrows.takeFirst(), (QList<QVariant>{true, false}));
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(stack.currentIndex(), 2);
    arrows.clear();
    stack.slideInNext();     // last page, no wrap
    EXPECT_EQ(arrows.count(), 0);
    EXPECT_EQ(stack.currentIndex(), 2);
}

TEST(FindBox, StatesFollowTheTextAndOneReturnSearchesOnce)
{
    WidgetTestState state;
    CustomSearchWidget box;
    box.resize(208, 20);
    box.show();
    EXPECT_TRUE(box.m_pHintLabel->isVisible());
    EXPECT_TRUE(box.m_pFindButton->isVisible());
    EXPECT_FALSE(box.m_pFindNextButton->isVisible());
    EXPECT_FALSE(box.m_pClearButton->isVisible());

    box.OnFindNextUsingShortcut();   // before the first search: nothing
    EXPECT_TRUE(box.m_findFile.SearchText().isEmpty());
    box.m_pLineEdit->setText(QStringLiteral("*.jpg"));
    EXPECT_FALSE(box.m_pHintLabel->isVisible());
    EXPECT_TRUE(box.m_pClearButton->isVisible());
    box.SearchNow();
    box.SearchNow();
    // The second SearchNow() with unchanged text does not count as another search.
    EXPECT_EQ(pApp.m_nFindCounter, 1);
    // The leading star is dropped before searching, while the line edit keeps "*.jpg".
    EXPECT_EQ(box.m_findFile.SearchText(), QStringLiteral(".jpg"));
    EXPECT_FALSE(box.m_pFindButton->isVisible());
    EXPECT_TRUE(box.m_pFindNextButton->isVisible());
    box.OnFindNextUsingShortcut();
    EXPECT_EQ(pApp.m_nFindCounter, 2);
    box.OnFindUsingShortcut();       // text present: nothing
    EXPECT_EQ(box.m_pLineEdit->text(), QStringLiteral("*.jpg"));

    // Nothing found: the message, then an empty box back in its idle state.
    AnswerNextModal([](QDialog* shown) { shown->findChild<QPushButton*>(QStringLiteral("OkButton"))->click(); });
    // The message is modal and blocks inside this emit, so the click on its OK button has to be
    // arranged beforehand.
    emit box.m_findFile.InfoSignal(QStringLiteral("No matching entries found."));
    emit box.m_findFile.ClearSearchBox();
    EXPECT_TRUE(box.m_pLineEdit->text().isEmpty());
    EXPECT_EQ(pApp.m_nFindCounter, 0);
    EXPECT_TRUE(box.m_pFindButton->isVisible());
    EXPECT_FALSE(box.m_pClearButton->isVisible());
}
