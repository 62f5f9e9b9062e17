/*
 * Checks how long a previewed file is kept and that it is gone in the end. SetWindowLevel opens a
 * modal panel for the file named in pApp and returns once the panel is closed, so timers that look
 * at or close the panel are set before the call. The last test covers window flags alone.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "tests/support/TestTree.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(QuickLook, RemovalDelayGrowsWithTheFileSize)
{
    // Each limit belongs to the lower step: 102400 bytes give 0.2 s, one byte more gives 0.5 s.
    // Above 41943040 bytes the delay stays at 25 s.
    const struct
    {
        qint64 size;
        double seconds;
    } cases[] = {
        {0, 0.2},         {102400, 0.2},     {102401, 0.5},     {512000, 0.5},
        {512001, 1.0},    {1048576, 1.0},    {5242880, 5.0},    {5242881, 10.0},
        {20971520, 10.0}, {41943040, 20.0},  {41943041, 25.0},  {1LL << 40, 25.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(QuickLookRemoveDelay(c.size), c.seconds) << c.size;
}

TEST(QuickLook, PreviewShowsTheFileAndRemovesItAfterTheDelay)
{
    TestTree tree;
    pApp.m_strQuickLookFilePath = tree.Write(QStringLiteral("preview.txt"), "hello preview");
    bool existedWhileShown = false;
    bool removedBeforeClose = false;
    // The panel stays open longer than the 0.2 s delay of a small file.
    QTimer::singleShot(50, [&] { existedWhileShown = QFile::exists(pApp.m_strQuickLookFilePath); });
    // Polled rather than timed, so a busy machine cannot close the panel first.
    QTimer poll;
    QElapsedTimer shown;
    shown.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Noted while the panel is still open, so a removal caused by closing it does not count.
        removedBeforeClose = !QFile::exists(pApp.m_strQuickLookFilePath);
        // After 20 s the panel is closed anyway, so a file that stays makes the test fail and not
        // hang.
        if (removedBeforeClose || shown.elapsed() > 20000) {
            poll.stop();
            if (QWidget* panel = QApplication::activeModalWidget())
                panel->close();
        }
    });
    poll.start(100);
    // Both timers fire inside this call.
    EXPECT_EQ(SetWindowLevel(nullptr, 0, nullptr), 0);
    EXPECT_TRUE(existedWhileShown);
    EXPECT_TRUE(removedBeforeClose);
}

TEST(QuickLook, ClosingEarlyStillRemovesTheFile)
{
    TestTree tree;
    // 600000 bytes fall in the 1 s step, so closing after 50 ms comes well before the delay is
    // over.
    pApp.m_strQuickLookFilePath = tree.Write(QStringLiteral("big.bin"), QByteArray(600000, 'x'));
    QTimer::singleShot(50, [] {
        if (QWidget* panel = QApplication::activeModalWidget())
            panel->close();
    });
    SetWindowLevel(nullptr, 0, nullptr);
    // No event loop runs between the return and this check, so the file must be gone by the time
    // the call returns.
    EXPECT_FALSE(QFile::exists(pApp.m_strQuickLookFilePath));
}

TEST(QuickLook, FramelessWindowsKeepTheirMinimiseButton)
{
    QWidget window;
    AllowMinimizeForFramelessWindow(&window);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
}
