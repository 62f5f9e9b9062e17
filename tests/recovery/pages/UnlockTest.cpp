#include "platform/tools/ToolRunner.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/support/TestDiskNames.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Each of the two texts has to come once, on top of status 0. In the row with the unlocked line
// twice and the attached line once, three lines match instead of two and the answer counts as a
// failure. The mounted line of the full output begins alike but does not upset the result.
TEST(CoreStorageUnlock, SuccessNeedsStatusZeroAndBothSuccessLines)
{
    const QString unlocked = QStringLiteral("Started CoreStorage operation\n"
                                            "Logical Volume successfully unlocked\n"
                                            "Logical Volume successfully attached as disk3\n"
                                            "Logical Volume successfully mounted as /Volumes/Secret\n"
                                            "Core Storage disk: disk3\n"
                                            "Finished CoreStorage operation\n");
    const struct
    {
        const char* what;
        // ToolOutput{} stands for a tool that never ran, Printed(QString()) for one that ran and
        // said nothing. Printed means status 0 unless a second argument gives another.
        ToolOutput output;
        bool success;
    } cases[] = {
        {"both lines, status 0", ToolOutput::Printed(unlocked), true},
        {"both lines, status 1", ToolOutput::Printed(unlocked, 1), false},
        {"no output at all", ToolOutput::Printed(QString()), false},
        {"tool not run", ToolOutput{}, false},
        {"wrong passphrase",
         ToolOutput::Printed(QStringLiteral("Started CoreStorage operation\nError: -69749: Unable to unlock\n"), 1),
         false},
        {"only unlocked",
         ToolOutput::Printed(QStringLiteral("Logical Volume successfully unlocked\nFinished CoreStorage operation\n")),
         false},
        {"a line twice",
         ToolOutput::Printed(QStringLiteral("Logical Volume successfully unlocked\nLogical Volume successfully unlocked\n"
                                            "Logical Volume successfully attached as disk3\n")),
         false},
        {"the stand-in's answer", ToolRunner::Run(QStringLiteral("diskutil"),
                                                  {QStringLiteral("corestorage"), QStringLiteral("unlockVolume"),
                                                   QStringLiteral("X"), QStringLiteral("-stdinpassphrase")},
                                                  "secret\n"),
         false},
    };
    // A failing row does not stop the loop, and its name is printed with the failure.
    for (const auto& c : cases)
        EXPECT_EQ(CoreStorageUnlockSucceeded(c.output), c.success) << c.what;
}

// A system without Core Storage is told apart from a wrong passphrase.
TEST(CoreStorageUnlock, UnavailableOnlyWhenTheSystemCannotUnlock)
{
    const struct
    {
        const char* what;
        ToolOutput output;
        // Asks only whether the system is able to unlock, not whether it did: a wrong passphrase
        // gives false just as a success does, since in both the tool did its work.
        bool unavailable;
    } cases[] = {
        {"this system's stand-in", ToolRunner::Run(QStringLiteral("diskutil"),
                                                   {QStringLiteral("corestorage"), QStringLiteral("unlockVolume"),
                                                    QStringLiteral("X"), QStringLiteral("-stdinpassphrase")},
                                                   "secret\n"),
         true},
        {"tool not run", ToolOutput{}, true},
        {"wrong passphrase",
         ToolOutput::Printed(QStringLiteral("Started CoreStorage operation\nError: -69749: Unable to unlock\n"), 1),
         false},
        {"unlocked",
         ToolOutput::Printed(QStringLiteral("Logical Volume successfully unlocked\n"
                                            "Logical Volume successfully attached as disk3\n")),
         false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoreStorageUnlockUnavailable(c.output), c.unavailable) << c.what;
}

// The passphrase belongs on standard input because the arguments of a running process can be read
// in a process list.
TEST(CoreStorageUnlock, ThePassphraseGoesOnStandardInputAndFailureClearsTheSelection)
{
    // Declared before the page, so it is destroyed after it.
    WidgetTestState state;
    UsePageKeys(state, true, false);
    pApp.m_nEdition = 16;
    DriveListWindow page;

    QStringList seenArgs;
    QByteArray seenInput;
    ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), [&](const QStringList& args, const QByteArray& input) {
        seenArgs = args;
        seenInput = input;
        // Status 0 with only one of the two success lines: the page has to treat this as a failure
        // although the status reports none.
        return ToolOutput::Printed(QStringLiteral("Logical Volume successfully unlocked\n"), 0);
    });
    const QString volume = QStringLiteral("5A4E3C2B-0000-1111-2222-333344445555");
    QString message;
    AnswerNextModal([&message](QDialog* dialog) {
        auto* ask = qobject_cast<EFSPasswordDlg*>(dialog);
        ASSERT_NE(ask, nullptr);
        // The quote, semicolon, spaces and tilde would be changed or acted on if a shell parsed
        // the text, so they show that it arrives exactly as typed.
        QTest::keyClicks(ask->PasswordLineEdit, QStringLiteral("p'; rm -rf ~"));
        ask->UnlockButton->click();
        // The failure box comes once the password dialog has closed.
        CatchNextMessage(&message);
    });
    // Something must be selected beforehand, or the check that a failure clears the selection
    // would pass by itself.
    page.m_strSelectedDriveId = QStringLiteral("7");
    page.UnlockEFSDrive(volume);
    ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), {});

    EXPECT_EQ(seenArgs, (QStringList{QStringLiteral("corestorage"), QStringLiteral("unlockVolume"), volume,
                                     QStringLiteral("-stdinpassphrase")}));
    // The newline is added by the page; the typed text has none.
    EXPECT_EQ(seenInput, QByteArray("p'; rm -rf ~\n"));
    EXPECT_TRUE(message.contains(QStringLiteral("Logical Volume failed to unlock.")));
    EXPECT_TRUE(page.m_strSelectedDriveId.isEmpty());

    // A dialog closed without Unlock runs nothing.
    seenArgs.clear();
    ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), [&](const QStringList& args, const QByteArray&) {
        seenArgs = args;
        return ToolOutput::Printed(QString());
    });
    AnswerNextModal([](QDialog* dialog) { dialog->reject(); });
    page.UnlockEFSDrive(volume);
    ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), {});
    // The list was emptied before the second call and the page passes four arguments, so it stays
    // empty only if the tool was not started.
    EXPECT_TRUE(seenArgs.isEmpty());
}

// When nothing is printed, the status decides: 0 means the volume was open already, 1 or -1 means
// failure, and a tool that did not run gives no answer at all. When something is printed, both
// success texts must stand on lines of their own.
TEST(CoreStorageUnlock, AnswersTellUnlockedFailedAndAlreadyUnlockedApart)
{
    const struct
    {
        const char* what;
        ToolOutput output;
        CoreStorageAnswer answer;
    } cases[] = {
        {"both success lines",
         ToolOutput::Printed(QStringLiteral("Started CoreStorage operation\nLogical Volume successfully unlocked\n"
                                            "Logical Volume successfully attached as disk4\n"
                                            "Finished CoreStorage operation\n")),
         CoreStorageAnswer::Unlocked},
        {"only attached",
         ToolOutput::Printed(QStringLiteral("Logical Volume successfully attached as disk4\n")),
         CoreStorageAnswer::Failed},
        {"one line holding both texts counts once",
         ToolOutput::Printed(QStringLiteral("Logical Volume successfully unlocked; Logical Volume successfully "
                                            "attached as disk4\n")),
         CoreStorageAnswer::Failed},
        {"error text", ToolOutput::Printed(QStringLiteral("Error: -69749: Unable to unlock\n"), 1),
         CoreStorageAnswer::Failed},
        {"printed nothing", ToolOutput::Printed(QString()), CoreStorageAnswer::AlreadyUnlocked},
        {"printed nothing and failed", ToolOutput::Printed(QString(), 1), CoreStorageAnswer::Failed},
        {"crashed without a word", ToolOutput::Printed(QString(), -1), CoreStorageAnswer::Failed},
        {"not run", ToolOutput{}, CoreStorageAnswer::NoAnswer},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadCoreStorageAnswer(c.output), c.answer) << c.what;
}

// The tool prints nothing for a volume that is open already: the person is
// told so and the page reloads its drive list, keeping what was chosen. A
// question closed without a button changes nothing either.
TEST(CoreStorageUnlock, AnEmptyAnswerSaysAlreadyUnlockedAndReloadsTheDriveList)
{
    // Comes before the page, so it lasts until the page and its refresh thread are gone.
    NoMachineDisks noDisks;
    WidgetTestState state;
    UsePageKeys(state, true, false);
    pApp.m_nEdition = 16;
    DriveListWindow page;
    // A refresh still running from the page's construction would blur the count of reloads below,
    // so the page has to be idle first.
    ASSERT_TRUE(WaitFor([&page] { return !page.m_DriveRefreshThread.isRunning(); }, 10000));
    bool asked = false;
    ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), [&asked](const QStringList&, const QByteArray&) {
        asked = true;
        return ToolOutput::Printed(QString());
    });
    QString message;
    AnswerNextModal([&message](QDialog* dialog) {
        auto* ask = qobject_cast<EFSPasswordDlg*>(dialog);
        ASSERT_NE(ask, nullptr);
        QTest::keyClicks(ask->PasswordLineEdit, QStringLiteral("secret"));
        ask->UnlockButton->click();
        CatchNextMessage(&message);
    });
    QSignalSpy reloads(&page.m_DriveRefreshThread, &QThread::started);
    page.m_strSelectedDriveId = QStringLiteral("7");
    page.UnlockEFSDrive(QStringLiteral("5A4E3C2B-0000-1111-2222-333344445555"));
    // Unlike after a failed unlock, the selection stays.
    EXPECT_EQ(page.m_strSelectedDriveId, QStringLiteral("7"));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(message.contains(QStringLiteral("Logical Volume already unlocked."))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("failed"))) << message.toStdString();
    // The reload starts in its own thread, so its start is waited for rather than expected at
    // once.
    EXPECT_TRUE(WaitFor([&reloads] { return reloads.count() == 1; }, 10000));
    // The refresh must have ended before the page is used again and, at the end of the test,
    // destroyed.
    ASSERT_TRUE(WaitFor([&page] { return !page.m_DriveRefreshThread.isRunning(); }, 10000));

    // Reset, so that the flag speaks only for the second question, which is dismissed.
    asked = false;
    page.m_strSelectedDriveId = QStringLiteral("7");
    AnswerNextModal([](QDialog* dialog) { dialog->reject(); });
    page.UnlockEFSDrive(QStringLiteral("5A4E3C2B-0000-1111-2222-333344445555"));
    ToolRunner::SetInputStandIn(QStringLiteral("diskutil"), {});
    EXPECT_FALSE(asked);
    EXPECT_EQ(page.m_strSelectedDriveId, QStringLiteral("7"));
    // Events still queued are delivered while the page exists.
    QCoreApplication::processEvents();
}
