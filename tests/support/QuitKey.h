#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// Presses the Quit key (Ctrl+Q) on a window as a person does: the
// window shown and active, the key sent to whatever has the focus in it.
inline void PressQuitKey(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window, 2000)) << "the window did not become active";
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == window
                          ? QApplication::focusWidget()
                          : window;
    QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
}
