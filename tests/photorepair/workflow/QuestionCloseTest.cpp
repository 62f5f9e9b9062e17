// The questions of the photo-repair window (Stop during a run, Back from the
// results, and Exit) run as a person meets them, in their own modal loop: only a click on
// Yes acts. Escape, the window manager's close and a close by the program
// itself answer No, also after an earlier question was answered Yes. Run
// again by ctest under xvfb-run with the xcb platform, where no question's
// way out may draw an X error.

#include "tests/photorepair/engine/RepairFixture.h"
#include "tests/photorepair/workflow/WindowFixture.h"
#include "tests/support/PrintedMessages.h"

#include "photorepair/workflow/QRepairThread.h"
#include "platform/desktop/WhenExposed.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

enum class Way { Yes, No, Escape, WindowManager, Program };

const char* NameOf(Way way)
{
    switch (way) {
    case Way::Yes: return "Yes";
    case Way::No: return "No";
    case Way::Escape: return "Escape";
    case Way::WindowManager: return "window manager";
    case Way::Program: return "program";
    }
    return "";
}

// Leaves the dialog the given way once its own modal loop runs.
void Leave(QDialog* dialog, Way way)
{
    switch (way) {
    case Way::Yes:
    case Way::No:
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String(way == Way::Yes ? "Yes" : "No"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
        break;
    case Way::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Way::WindowManager:
        // Alt+F4 or the title bar's close: the window system closes the
        // dialog's window, which sends the widget a spontaneous close event.
        dialog->windowHandle()->close();
        break;
    case Way::Program:
        dialog->close();
        break;
    }
}

// Every question runs in its own event loop; the fixture's other answers
// (the closing notice) still come from its table.
void AnswerQuestionsBy(WindowFixture& f, const Way* way)
{
    const auto scripted = f.window->m_runModal;
    f.window->m_runModal = [&f, way, scripted](QDialog* dialog) {
        const QString name = dialog->objectName();
        if (name != QLatin1String("BackDlg") && name != QLatin1String("CloseDlg") &&
            name != QLatin1String("StopDialog")) {
            scripted(dialog);
            return;
        }
        f.shown << name;
        bool left = false;
        // A person answers what the window system has put on the screen:
        // under X, a question answered before its map draws Qt's errors.
        QTimer onScreen;
        onScreen.setInterval(5);
        QObject::connect(&onScreen, &QTimer::timeout, dialog, [dialog, way, &left, &onScreen] {
            if (!OnScreen(dialog))
                return;
            onScreen.stop();
            left = true;
            Leave(dialog, *way);
        });
        onScreen.start();
        dialog->exec();
        EXPECT_TRUE(left) << qPrintable(name);
        EXPECT_FALSE(dialog->isVisible()) << qPrintable(name);
    };
}

void RepairOnce(WindowFixture& f, int runs)
{
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion(runs));
    ASSERT_TRUE(f.window->frame2->isVisible());
}

// Under X, the errors the X server answered; elsewhere none can come.
void ExpectNoXcbError()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Time for the X server's late answers.
    QTest::qWait(300);
    EXPECT_TRUE(PrintedMessages::XcbErrors().isEmpty()) << PrintedMessages::XcbErrors().join('\n').toStdString();
}

bool OnResults(WindowFixture& f)
{
    return f.window->frame2->isVisible() && f.window->m_treeRepairList->topLevelItemCount() == 1;
}

} // namespace

TEST(QuestionClose, OnlyAClickOnYesActs)
{
    const Way notYes[] = {Way::No, Way::Escape, Way::WindowManager, Way::Program};
    PrintedMessages printed;
    for (const bool earlierYes : {false, true}) {
        SCOPED_TRACE(earlierYes ? "right after a Yes to Back" : "one question after another");
        // Outlives the window, which asks once more as it goes.
        Way way = Way::Yes;
        WindowFixture f;
        f.answers.insert("CompletionMsg", "OkBtn_2");
        AnswerQuestionsBy(f, &way);
        f.AddByDialog({f.tree.Write("photos/a.jpg", DamageTables(ReadFile(JpegFixture("q75.jpg"))))});
        int runs = 0;
        for (const Way w : notYes) {
            SCOPED_TRACE(NameOf(w));
            RepairOnce(f, ++runs);
            if (earlierYes) {
                // Yes to Back, then the same screen again: the next
                // questions come right after that Yes.
                way = Way::Yes;
                f.window->BackBtn_2->click();
                ASSERT_TRUE(f.window->frame->isVisible());
                RepairOnce(f, ++runs);
            }
            way = w;
            const int asked = f.shown.count("BackDlg");
            f.window->BackBtn_2->click();
            EXPECT_EQ(f.shown.count("BackDlg"), asked + 1);
            EXPECT_TRUE(OnResults(f)) << "the results were cleared";
            EXPECT_FALSE(f.window->close()) << "the window closed";
            EXPECT_TRUE(f.window->isVisible());
            way = Way::Yes;
            f.window->BackBtn_2->click();
            ASSERT_TRUE(f.window->frame->isVisible());
        }
        RepairOnce(f, ++runs);
        way = Way::Yes;
        f.window->BackBtn_2->click();
        EXPECT_TRUE(f.window->frame->isVisible());
        EXPECT_EQ(f.window->m_treeRepairList->topLevelItemCount(), 0);
        EXPECT_TRUE(f.window->close());
        EXPECT_FALSE(f.window->isVisible());
    }
    ExpectNoXcbError();
}

// Stop asks before it ends a run: only Yes marks rows "Aborted".
TEST(QuestionClose, StopActsOnlyOnYes)
{
    PrintedMessages printed;
    Way way = Way::Yes;
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    AnswerQuestionsBy(f, &way);
    QStringList photos;
    const QByteArray bytes = ReadFile(JpegFixture("q75t.jpg"));
    for (int i = 0; i < 24; ++i)
        photos << f.tree.Write(QStringLiteral("batch/IMG_%1.jpg").arg(i, 3, 10, QLatin1Char('0')), bytes);
    f.AddByDialog(photos);
    bool asked = false;
    QObject::connect(&f.window->RepairThread(), &QRepairThread::ResultRow, f.window.get(), [&] {
        if (!asked) {
            asked = true;
            f.window->StopRepairProcessBtn_2->click();
        }
    });
    const auto aborted = [&f] {
        int rows = 0;
        for (QTreeWidgetItem* row : f.InputRows())
            rows += row->text(4) == "1" ? 1 : 0;
        return rows;
    };
    // A Yes first, then every other way out.
    const Way ways[] = {Way::Yes, Way::No, Way::Escape, Way::WindowManager, Way::Program};
    int runs = 0;
    for (const Way w : ways) {
        SCOPED_TRACE(NameOf(w));
        way = w;
        asked = false;
        if (runs > 0) {
            way = Way::Yes;
            f.window->BackBtn_2->click();
            ASSERT_TRUE(f.window->frame->isVisible());
            way = w;
        }
        f.window->StartRepairFilesBtn->click();
        ASSERT_TRUE(f.WaitForCompletion(++runs));
        EXPECT_TRUE(asked);
        if (w == Way::Yes) {
            EXPECT_GT(aborted(), 0);
        } else {
            EXPECT_EQ(aborted(), 0);
        }
    }
    ExpectNoXcbError();
}
