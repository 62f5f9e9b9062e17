/*
 * Exercises switches that glide between two rest positions: a left click starts the movement,
 * timer ticks carry it on, and on arrival the switch stores its state in pApp and emits a signal.
 * The tests call the tick methods themselves and run no event loop, so the number of ticks to an
 * end is exact. Range, value and pApp flag are set by hand before each glide so that they agree.
 */
#include "recovery/widgets/Switches.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
{
    PressAt(widget, {5, 5}, button);
    ReleaseAt(widget, {5, 5}, button);
}

// Runs timer ticks until the signal came or `limit` ticks passed; the number of ticks.
template <typename Tick>
int TicksUntil(QSignalSpy& spy, Tick tick, int limit = 50)
{
    // The limit stops the loop when no signal comes. A spy that already holds a signal gives 0 at
    // once, so it must be cleared between glides.
    int ticks = 0;
    while (spy.isEmpty() && ticks < limit) {
        tick();
        ++ticks;
    }
    return ticks;
}

} // namespace

TEST(Switches, AClickGlidesToTheOtherEndWithOneToggle)
{
    WidgetTestState state;
    DeepScanSwitch deepScan;
    deepScan.setRange(0, 100);
    deepScan.setValue(0);
    pApp.m_bDeepScanDrivePage = 0;
    QSignalSpy toggled(&deepScan, &GlidingSwitch::toggled);
    Click(&deepScan);
    // 100 units in 20 ticks, 5 a tick on average.
    EXPECT_EQ(TicksUntil(toggled, [&] { deepScan.timercall(); }), 20);
    EXPECT_EQ(deepScan.value(), 100);
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 1);
    EXPECT_EQ(toggled.count(), 1);

    toggled.clear();
    Click(&deepScan);
    EXPECT_EQ(TicksUntil(toggled, [&] { deepScan.timercall(); }), 20);
    EXPECT_EQ(deepScan.value(), 0);
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 0);

    // A second click while it moves up reverses it.
    toggled.clear();
    Click(&deepScan);
    // Four ticks of the 20 leave the switch on its way, so the one toggle counted below belongs to
    // its return to 0.
    for (int i = 0; i < 4; ++i)
        deepScan.timercall();
    Click(&deepScan);
    TicksUntil(toggled, [&] { deepScan.timercall(); });
    EXPECT_EQ(deepScan.value(), 0);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(pApp.m_bDeepScanDrivePage, 0);
}

TEST(Switches, OtherButtonsAndTheWheelMoveNothing)
{
    WidgetTestState state;
    PreviewSwitch preview;
    preview.setRange(0, 100);
    preview.setValue(0);
    Click(&preview, Qt::RightButton);
    PressAt(&preview, {5, 5});
    // The button is still held here, so this is a drag, and it must not move the handle.
    MoveTo(&preview, {60, 5}, Qt::LeftButton);
    EXPECT_EQ(preview.value(), 0);

    RecoverDocumentsSwitch documents;
    documents.setRange(0, 100);
    documents.setValue(85);
    // One wheel notch down. The value starts at 85, inside the range, so a step in either
    // direction would show.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&documents, &wheel);
    EXPECT_EQ(documents.value(), 85);
}

TEST(Switches, RecoverSwitchesRestAtFifteenAndEightyFive)
{
    WidgetTestState state;
    RecoverEverythingSwitch everything;
    everything.setRange(0, 100);
    everything.setValue(85);
    pApp.m_bRecoverSwitch[0] = 1;
    QSignalSpy toggled(&everything, &GlidingSwitch::toggled);
    Click(&everything);
    // From 85 to 15 is 70 units, again 5 a tick on average.
    EXPECT_EQ(TicksUntil(toggled, [&] { everything.timercall(); }), 14);
    EXPECT_EQ(everything.value(), 15);
    EXPECT_EQ(pApp.m_bRecoverSwitch[0], 0);

    RecoverDocumentsSwitch documents;
    documents.setRange(0, 100);
    documents.setValue(15);
    pApp.m_bRecoverSwitch[1] = 0;
    QSignalSpy autotoggled(&documents, &RecoverSwitch::autotoggled);
    documents.SetDocumentSwitchTimer();
    // Started by a call instead of a click, the same 70 units take 7 ticks, 10 each on average,
    // and the end is reported by autotoggled.
    EXPECT_EQ(TicksUntil(autotoggled, [&] { documents.autotimercall(); }), 7);
    EXPECT_EQ(documents.value(), 85);
    EXPECT_EQ(pApp.m_bRecoverSwitch[1], 1);
}
