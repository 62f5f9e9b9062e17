// "Save Scan Information?" is asked only of results that are neither stored
// nor empty: after Save Scan, or after a recovery that followed it, no way
// out of the results window asks again; a recovery alone stores nothing, so
// the offer stays. Under an X server the same way through the window prints
// no error of the X connection.
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "tests/support/WaitFor.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/FoundEntryMarks.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/PrintedMessages.h"
#include "tests/support/QuitKey.h"
#include "tests/support/TestTree.h"

#include "platform/desktop/WhenExposed.h"
#include "platform/disk/DiskFacts.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Answers every question the results window asks while it is alive, the
// closing question with No; the save offer with Cancel where the window is
// to stay, else with No. Each question's text is kept.
class Questions
{
public:
    explicit Questions(bool stay)
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this, stay] {
            auto* question = qobject_cast<ExtendedMessageDlg*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible())
                return;
            const QString text = question->textEdit->toPlainText();
            asked << text;
            if (text.contains(QStringLiteral("Save Scan Information?")))
                (stay ? question->CancelButton : question->NoButton)->click();
            else
                question->NoButton->click();
        });
        m_timer.start();
    }
    QStringList asked;

private:
    QTimer m_timer;
};

// Reads and closes the next modal dialog that shows a text holding `part`.
void CloseMessageWith(const QString& part, QString* text)
{
    QTimer::singleShot(20, [part, text] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const QTextEdit* edit = dialog && dialog->isVisible() ? dialog->findChild<QTextEdit*>() : nullptr;
        if (!edit || !edit->toPlainText().contains(part))
            return CloseMessageWith(part, text);
        *text = edit->toPlainText();
        dialog->done(QDialog::Rejected);
    });
}

// Save Scan as a person does: the file dialog chooses `path`, and the
// message that the save ends with is read and closed.
void SaveScanTo(ScanResults* results, const QString& path)
{
    QString message;
    AnswerNextModal([path, &message](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        // Titled after the command, not after the code behind it.
        EXPECT_EQ(files->windowTitle(), QStringLiteral("Save Scan"));
        files->selectFile(path);
        CloseMessageWith(QStringLiteral("Scan information"), &message);
        QMetaObject::invokeMethod(files, "accept");
    });
    results->m_actSaveScan->trigger();
    ASSERT_TRUE(WaitFor([&message] { return !message.isEmpty(); }, 30000)) << "the save did not end";
    EXPECT_TRUE(message.contains(QStringLiteral("Scan information is saved successfully."))) << message.toStdString();
    results->m_threadScanInfo.wait();
    QCoreApplication::processEvents();
}

// Recover with every found entry marked, the destination answered as a
// person does.
void RecoverEverything(ScanResults* results, const QString& destination)
{
    MarkEveryFoundEntry(results);
    Person person;
    person.destination = destination;
    person.Watch();
    results->RecoverButton->click();
    ASSERT_TRUE(WaitFor([&person] { return person.finished; }, 60000)) << "the recovery did not end";
    EXPECT_TRUE(WaitForThread(results->m_threadSaving));
    ASSERT_FALSE(person.messages.isEmpty());
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("file(s) saved"))) << person.messages.last().toStdString();
}

enum class Before { SaveScan, SaveScanThenRecover, RecoverOnly };
enum class Leave { Back, Close, QuitKey, DeepScan };

// The drive page's tile of the test disk's FILES volume; null when missing.
CustomDriveWidget* FilesVolumeTile(const DriveListWindow& page)
{
    const tagDriveInfo* files = VolumeNamed(QStringLiteral("FILES"));
    if (!files)
        return nullptr;
    for (CustomDriveWidget* tile : qAsConst(page.m_listDriveTiles))
        if (tile->GetCustomDriveID() == QString::number(files->dwId))
            return tile;
    return nullptr;
}

// Back to the drive page, the save offer answered No; Back is refused while
// the views are still being filled.
bool BackToThePage(DriveListWindow& page, ScanResults* results)
{
    Questions leaving(false);
    return WaitFor(
        [&page, results] {
            if (!page.isVisible() && !QApplication::activeModalWidget())
                results->m_btnBack->click();
            return page.isVisible();
        },
        20000);
}

} // namespace

// The data edition's drive page over the test disks, opened from the first
// page as a person does, with the FILES volume's tile to scan.
class SaveQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
        pApp.m_nEdition = 16;
        UseDiskFolder();
        // Made once the keys and the edition it starts from are in place.
        m_first = std::make_unique<MainWindow>();
        m_first->show();
        m_first->m_pNextButton->click();
        ASSERT_NE(pApp.m_pDriveListWindow, nullptr);
        m_page = pApp.m_pDriveListWindow;
        m_tile = FilesVolumeTile(*m_page);
        ASSERT_NE(m_tile, nullptr);
    }
    void TearDown() override
    {
        if (m_first)
            m_first->hide();
        if (m_page)
            m_page->hide();
        // The drive page lives as long as the process; a test that follows gets its own.
        delete pApp.m_pDriveListWindow;
        DiskFacts::SetImageFolder(QString());
    }

    WidgetTestState m_state;
    TestTree m_tree;
    std::unique_ptr<MainWindow> m_first;
    DriveListWindow* m_page = nullptr;
    CustomDriveWidget* m_tile = nullptr;
};

TEST_F(SaveQuestion, NoWayOutAsksToSaveAStoredScan)
{
    TestTree& tree = m_tree;
    DriveListWindow& page = *m_page;
    CustomDriveWidget* tile = m_tile;

    const struct
    {
        const char* what;
        Before before;
        Leave leave;
    } cases[] = {
        {"Save Scan, Back", Before::SaveScan, Leave::Back},
        {"Save Scan, close", Before::SaveScan, Leave::Close},
        {"Save Scan, Ctrl+Q", Before::SaveScan, Leave::QuitKey},
        {"Save Scan, Deep Scan", Before::SaveScan, Leave::DeepScan},
        {"Save Scan, Recover, Back", Before::SaveScanThenRecover, Leave::Back},
        {"Save Scan, Recover, close", Before::SaveScanThenRecover, Leave::Close},
        {"Save Scan, Recover, Ctrl+Q", Before::SaveScanThenRecover, Leave::QuitKey},
        // A recovery does not store the scan: the offer stays.
        {"Recover, Back", Before::RecoverOnly, Leave::Back},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        tile->m_pDriveButton->click();
        page.m_pScanButton->click();
        ScanResults* results = pApp.m_pResultsWindow;
        ASSERT_TRUE(results && results->isVisible());
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000));
        CompletionDialog()->close();

        if (c.before != Before::RecoverOnly)
            SaveScanTo(results, tree.Path(QStringLiteral("scan-%1.info").arg(round)));
        if (c.before != Before::SaveScan) {
            QTemporaryDir destination;
            RecoverEverything(results, destination.path());
        }

        QStringList asked;
        {
            Questions questions(true);
            switch (c.leave) {
            case Leave::Back: QTest::mouseClick(results->m_btnBack, Qt::LeftButton); break;
            case Leave::Close: results->close(); break;
            case Leave::QuitKey: PressQuitKey(results); break;
            case Leave::DeepScan:
                results->DeepScanButton->click();
                EXPECT_TRUE(WaitFor([] { return pApp.m_bThreadBusy != 0; }, 10000));
                EXPECT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000));
                if (CompletionDialog())
                    CompletionDialog()->close();
                break;
            }
            QTest::qWait(300);
            asked = questions.asked;
        }
        if (&c == cases)
            Shot(QStringLiteral("hW-back-after-save-scan"));
        const bool offered = std::any_of(asked.cbegin(), asked.cend(), [](const QString& text) {
            return text.contains(QStringLiteral("Save Scan Information?"));
        });
        EXPECT_EQ(offered, c.before == Before::RecoverOnly) << asked.join(" | ").toStdString();
        if (c.leave == Leave::Back && !offered) {
            EXPECT_TRUE(page.isVisible());
        } else {
            // Closing asks only whether to end the program; No keeps the window.
            if (c.leave == Leave::Close || c.leave == Leave::QuitKey)
                EXPECT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
            // Back to the drive page for the next round.
            ASSERT_TRUE(BackToThePage(page, results));
        }
    }
}

// The busy dialogs of Save Scan and of the clean-up after Back may be done
// with before the X server has mapped them: the session prints no "XCB
// error" all the same. The person answers only what is on the screen, as
// a dialog closed before it was mapped draws the same error from Qt itself.
// Run by ctest under xvfb-run with the xcb platform.
TEST(XcbSession, ScanSaveScanAndBackPrintNoXcbError)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
    WidgetTestState state;
    TestTree tree;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, true);
    pApp.m_nEdition = 16;
    UseDiskFolder();
    PrintedMessages printed;
    MainWindow first;
    first.show();
    ASSERT_TRUE(WaitFor([&first] { return OnScreen(&first); }, 10000));
    first.m_pNextButton->click();
    ASSERT_NE(pApp.m_pDriveListWindow, nullptr);
    DriveListWindow& page = *pApp.m_pDriveListWindow;
    CustomDriveWidget* tile = FilesVolumeTile(page);
    ASSERT_NE(tile, nullptr);
    // The dialogs come and go in a few milliseconds: a few rounds give the
    // X server's late answers their chance.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(WaitFor([&page] { return OnScreen(&page); }, 10000));
        tile->m_pDriveButton->click();
        page.m_pScanButton->click();
        ScanResults* results = pApp.m_pResultsWindow;
        ASSERT_TRUE(results && results->isVisible());
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && OnScreen(CompletionDialog()); }, 60000));
        CompletionDialog()->close();

        // Save Scan from where its file dialog hands over the path: the busy
        // dialog and the closing message are the window's own.
        const QString path = tree.Path(QStringLiteral("scan-%1.info").arg(round));
        QString message;
        QTimer person;
        person.setInterval(20);
        QObject::connect(&person, &QTimer::timeout, [&message] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!OnScreen(dialog))
                return;
            if (const auto* edit = dialog->findChild<QTextEdit*>(); edit && message.isEmpty()) {
                message = edit->toPlainText();
                dialog->done(QDialog::Rejected);
            }
        });
        person.start();
        ASSERT_TRUE(WaitFor([results] { return OnScreen(results) && !QApplication::activeModalWidget(); }, 10000));
        ASSERT_TRUE(results->m_threadScanInfo.SetInitialSettings(reinterpret_cast<const QChar*>(path.utf16()), true, 3));
        ASSERT_TRUE(WaitFor([&message] { return !message.isEmpty(); }, 30000)) << "the save did not end";
        person.stop();
        EXPECT_TRUE(message.contains(QStringLiteral("Scan information is saved successfully."))) << message.toStdString();

        ASSERT_TRUE(WaitFor(
            [&page, results] {
                if (!page.isVisible() && !QApplication::activeModalWidget() && OnScreen(results))
                    QTest::mouseClick(results->m_btnBack, Qt::LeftButton);
                return page.isVisible();
            },
            20000));
    }
    // The X server's answers to the last requests arrive meanwhile.
    QTest::qWait(300);
    const QStringList errors = PrintedMessages::texts.filter(QStringLiteral("XCB error"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    first.hide();
    page.hide();
    delete pApp.m_pDriveListWindow;
    DiskFacts::SetImageFolder(QString());
}

// A save asked for on the way out that fails (its destination is full) keeps
// the results window and every found entry, for Back and for close alike:
// the person may save elsewhere, or leave again and answer No.
TEST_F(SaveQuestion, AFailedSaveOnTheWayOutKeepsTheResults)
{
    QTemporaryDir full;
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=4k"), QStringLiteral("tmpfs"), full.path()})
        != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    DriveListWindow& page = *m_page;
    m_tile->m_pDriveButton->click();
    page.m_pScanButton->click();
    ScanResults* results = pApp.m_pResultsWindow;
    ASSERT_TRUE(results && results->isVisible());
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000));
    CompletionDialog()->close();
    const int found = pApp.m_hashFoundByExt.size();
    ASSERT_GT(found, 0);

    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "Back" : "close");
        QString failure;
        const QString target = full.path() + (back ? QStringLiteral("/back.info") : QStringLiteral("/close.info"));
        AnswerNextModal([&failure, target](QDialog* dialog) {
            auto* question = qobject_cast<ExtendedMessageDlg*>(dialog);
            ASSERT_NE(question, nullptr);
            EXPECT_TRUE(question->textEdit->toPlainText().contains(QStringLiteral("Save Scan Information?")));
            AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<QFileDialog*>(dialog) != nullptr; },
                                 [&failure, target](QDialog* files) {
                static_cast<QFileDialog*>(files)->selectFile(target);
                CloseMessageWith(QStringLiteral("Scan information"), &failure);
                QMetaObject::invokeMethod(files, "accept");
            });
            question->YesButton->setChecked(true);
            question->accept();
        });
        if (back)
            QTest::mouseClick(results->m_btnBack, Qt::LeftButton);
        else
            results->close();
        ASSERT_TRUE(WaitFor([&failure] { return !failure.isEmpty(); }, 30000)) << "the save did not end";
        results->m_threadScanInfo.wait();
        QTest::qWait(100);
        EXPECT_TRUE(failure.contains(QStringLiteral("Scan information could not be saved."))) << failure.toStdString();
        EXPECT_TRUE(results->isVisible());
        EXPECT_FALSE(page.isVisible());
        EXPECT_EQ(pApp.m_hashFoundByExt.size(), found);
        EXPECT_TRUE(results->m_actSaveScan->isEnabled());
    }

    // Leaving again and answering No gives the results up.
    ASSERT_TRUE(BackToThePage(page, results));
    QProcess::execute(QStringLiteral("umount"), {full.path()});
}
