/*
 * Drives the drive page, results, lost-volume and saving windows through their own buttons and
 * actions, so that a test takes the same path as a person. The helpers share the global pApp: its
 * pointers tell which window exists, and its busy flags are polled with WaitFor to learn when
 * background work has ended. Answers to modal dialogs are armed before the click that brings them
 * up. Larger steps are built from smaller ones: ReopenedThroughLoadScan goes through ClickBack,
 * ChooseSavedScan, ResultsSettled and MarkAll in that order.
 */
#include "tests/recovery/pages/ResultsClicks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/preferences/GeneralPreference.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/saving/SavingPerson.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTextEdit>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include <QTest>

bool ResultsSettled(ScanResults* results)
{
    // An enabled Recover button is not enough: items, thumbnails and child marks have flags of
    // their own, and a click while one is set would meet a half-filled view.
    return WaitFor([results] {
        return results->RecoverButton->isEnabled() && !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading
               && !pApp.m_bMarkingChildren && !pApp.m_bThreadBusy;
    }, 30000);
}

bool MarkAll(ScanResults* results)
{
    QTreeWidgetItem* root = results->m_treeLeft->topLevelItem(0);
    if (!root)
        return false;
    // A click on a box already checked would clear it, so the root is clicked only when unchecked
    // or partly checked. The marks spread to the children afterwards, hence the wait before the
    // state is read again.
    if (root->checkState(0) != Qt::Checked) {
        ClickCheckBox(results->m_treeLeft, root);
        if (!ResultsSettled(results))
            return false;
    }
    return root->checkState(0) == Qt::Checked;
}

void PutAwayPages()
{
    // Each pass asks for the dialog anew, so several notices are closed in turn; the loop relies
    // on a closed notice no longer being reported.
    while (MsgInfoDlg* notice = CompletionDialog())
        notice->close();
    if (pApp.m_pResultsWindow)
        pApp.m_pResultsWindow->hide();
    if (pApp.m_pScanPhysicalDisk)
        pApp.m_pScanPhysicalDisk->hide();
    delete pApp.m_pDriveListWindow;
    // Other helpers find the page through this pointer, and delete would leave it dangling.
    pApp.m_pDriveListWindow = nullptr;
    pApp.m_pCurrentDrive = nullptr;
    ListNoDisk();
}

DriveListWindow* DrivePageThroughNext(std::unique_ptr<MainWindow>& first)
{
    // The new window is built before the assignment destroys one that `first` already held. The
    // caller owns the result.
    first = std::make_unique<MainWindow>();
    first->show();
    first->m_pNextButton->click();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    if (!page || !page->isVisible())
        return nullptr;
    // The page reads the drive list again as it opens; the list a person
    // meets is the one after.
    return WaitFor([page] { return !page->m_DriveRefreshThread.isRunning() && !pApp.m_bDriveListRefreshing; }, 30000)
               ? page
               : nullptr;
}

bool ScanEnded(QString* notice)
{
    // `notice` must come in empty: text left from an earlier call would end the wait at once and
    // count as a failure. The timer is local, so its polling stops on return.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [notice] {
        if (auto* message = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            message && !qobject_cast<MsgInfoDlg*>(message)) {
            // A dialog without a text field is still rejected below but adds nothing to `notice`,
            // so the wait goes on.
            for (const QTextEdit* edit : message->findChildren<QTextEdit*>())
                *notice += edit->toPlainText();
            message->done(QDialog::Rejected);
        }
    });
    watch.start(50);
    // The completion dialog counts only once the thread is idle. A timeout fills `notice` as well,
    // so the one check below covers both kinds of failure.
    if (!WaitFor([notice] { return !notice->isEmpty() || (!pApp.m_bThreadBusy && CompletionDialog()); }, 180000))
        *notice = QStringLiteral("the scan did not end");
    if (!notice->isEmpty())
        return false;
    CompletionDialog()->close();
    return true;
}

void RecoverInto(ScanResults* results, const QString& into, Person& person)
{
    QDir().mkpath(into);
    person.destination = into;
    // Watching starts before the click, since the save may ask its first question while the click
    // is still being handled.
    person.Watch();
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&person] { return person.finished; }, 180000)) << "the save did not end";
    // The end notice can be answered before the thread has fully returned, so both are waited for.
    // The short wait after it lets events still queued be delivered.
    EXPECT_TRUE(WaitForThread(results->m_threadSaving));
    QTest::qWait(50);
}

void ClickBack(ScanResults* results, bool yes)
{
    // Other modal dialogs do not pass this test, which also makes the static_cast in the answer
    // valid.
    AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<ExtendedMessageDlg*>(dialog) != nullptr; },
                         [yes](QDialog* dialog) {
                             auto* question = static_cast<ExtendedMessageDlg*>(dialog);
                             (yes ? question->YesButton : question->NoButton)->click();
                         });
    results->m_btnBack->click();
}

bool SaveScanInto(ScanResults* results, const QString& scanFile)
{
    AnswerNextModal([scanFile](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        // A failed assertion leaves just this lambda; the function itself goes on to its wait.
        ASSERT_NE(files, nullptr);
        files->selectFile(scanFile);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(files, "accept");
    });
    QString notice;
    AnswerNextModal([&notice](QDialog* dialog) {
        if (auto* edit = dialog->findChild<QTextEdit*>())
            notice = edit->toPlainText();
        dialog->done(0);
    });
    results->m_actSaveScan->trigger();
    // A dialog with no text leaves `notice` empty and the wait runs out; any other wording ends
    // the wait but gives false.
    return WaitFor([&notice] { return !notice.isEmpty() && !pApp.m_bThreadBusy; }, 60000)
           && notice.contains(QStringLiteral("saved successfully"));
}

LoadScanWindow* ChooseSavedScan(DriveListWindow* page, const QString& scanFile)
{
    page->m_pLoadScanAction->trigger();
    LoadScanWindow* load = nullptr;
    // Hidden windows of the same class may still exist, so visibility decides; with several
    // visible, the last one found is taken.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<LoadScanWindow*>(widget); window && window->isVisible())
            load = window;
    if (!load)
        return nullptr;
    QTreeWidget* list = load->m_pSavedScanList;
    QTreeWidgetItem* listed = nullptr;
    // The list may still be filling, so it is searched again on each poll until the first match.
    // The path is compared exactly and must be spelled as the list shows it.
    WaitFor([&] {
        for (int i = 0; i < list->topLevelItemCount() && !listed; ++i)
            if (list->topLevelItem(i)->text(LoadScanWindow::PathColumn) == scanFile)
                listed = list->topLevelItem(i);
        return listed != nullptr;
    }, 30000);
    if (!listed)
        return nullptr;
    list->scrollToItem(listed);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(listed).center());
    // Confirms that the click took effect: the window holds the path and Recover is open.
    return load->m_strSelectedPath == scanFile && load->m_pRecoverButton->isEnabled() ? load : nullptr;
}

ScanResults* ReopenedThroughLoadScan(ScanResults* results, DriveListWindow* page, const QString& scanFile)
{
    // Answering No gives up the results in memory, so `scanFile` must have been saved before this
    // call.
    ClickBack(results, false);
    if (!WaitFor([page] { return page->isVisible() && !pApp.m_bThreadBusy; }, 30000))
        return nullptr;
    LoadScanWindow* load = ChooseSavedScan(page, scanFile);
    if (!load)
        return nullptr;
    QTest::mouseClick(load->m_pRecoverButton, Qt::LeftButton);
    if (!WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 60000))
        return nullptr;
    CompletionDialog()->close();
    // Read anew from pApp: the `results` passed in is not used again after Back.
    ScanResults* reopened = pApp.m_pResultsWindow;
    return reopened && ResultsSettled(reopened) && MarkAll(reopened) ? reopened : nullptr;
}

void ClickTreeRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    // visualItemRect is relative to the viewport, so a row scrolled out of sight would put the
    // click outside it.
    tree->scrollToItem(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
}

void PutAwaySearch(SearchLostVolume*& search)
{
    if (!search)
        return;
    // The flag stays set until the thread has ended, then is cleared so that the next job does not
    // stop at once. The window is deleted last because the thread is its member.
    pApp.m_bStopProcess = 1;
    search->m_SearchThread.wait();
    pApp.m_bStopProcess = 0;
    delete search;
    search = nullptr;
    pApp.m_pCurrentDrive = nullptr;
}

void FirstStartPreferences()
{
    // The window's end lets go of the program's pointer to it.
    delete pApp.m_pPreferencesWindow;
    // This has to fill m_pPreferencesWindow again, as the next line uses it unchecked.
    MainWindowFrame::AllocMemory();
    pApp.m_pPreferencesWindow->hide();
}

namespace {

// The end notice of a search into `end`. A disk searched before asks first
// whether to search it afresh: Fresh Search.
void CatchSearchEnd(QString* end)
{
    AnswerNextModal([end](QDialog* dialog) {
        auto* question = dynamic_cast<ExtendedMessageDlg*>(dialog);
        if (question && question->ProceedButton->text() == QLatin1String("Fresh Search")) {
            // Armed again before the click, so that the notice of the search it starts finds an
            // answer waiting.
            CatchSearchEnd(end);
            QTest::mouseClick(question->ProceedButton, Qt::LeftButton);
        } else {
            CatchNextMessage(end);
        }
    });
}

// Search on the disk row: its end notice, empty when it did not end.
QString Searched(SearchLostVolume* search, QTreeWidgetItem* disk)
{
    ClickTreeRow(search->m_pDriveTree, disk);
    if (!search->m_pSearchButton->isEnabled()) {
        ADD_FAILURE() << "the disk cannot be searched";
        return QString();
    }
    QString end;
    CatchSearchEnd(&end);
    QTest::mouseClick(search->m_pSearchButton, Qt::LeftButton);
    // The notice alone is not the end: the page state and the busy flag must follow before another
    // search can be started.
    if (!WaitFor([search, &end] { return !end.isEmpty() && search->PageState() == 2 && !pApp.m_bThreadBusy; },
                 120000)) {
        ADD_FAILURE() << "the search did not end: " << end.toStdString();
        return QString();
    }
    return end;
}

}  // namespace

QString SearchListingSmallVolumes(SearchLostVolume* search, QTreeWidgetItem* disk)
{
    const QString end = Searched(search, disk);
    // An empty string from a failed search also returns here, so no second search follows a
    // failure.
    if (!end.contains(QStringLiteral("hidden by the preferences")))
        return end;
    EXPECT_TRUE(search->m_pSettingsButton->isEnabled());
    search->m_pSettingsAction->trigger();
    QPreferencesMainWindow* preferences = pApp.m_pPreferencesWindow;
    if (!preferences || !preferences->isVisible()) {
        ADD_FAILURE() << "Settings... shows no preferences";
        return QString();
    }
    QCheckBox* hide = preferences->m_pGeneralPreference->HidePartitionCheckBox;
    // The click below toggles the box, so it must start checked to end up cleared.
    EXPECT_TRUE(hide->isChecked());
    // On the box itself, which stands at the left of its text.
    QTest::mouseClick(hide, Qt::LeftButton, Qt::NoModifier, QPoint(6, hide->height() / 2));
    EXPECT_FALSE(hide->isChecked());
    QTest::mouseClick(preferences->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(preferences->isVisible());
    // The second notice is returned as it is, even if it again speaks of hidden volumes.
    return Searched(search, disk);
}

int SavedCountIn(const QStringList& messages)
{
    static const QRegularExpression savedLine(QStringLiteral("(\\d+) file\\(s\\) saved\\."));
    // The first match wins: "3 file(s) saved." followed by "5 file(s) saved." gives 3.
    const QRegularExpressionMatch match = savedLine.match(messages.join(QLatin1Char('\n')));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QStringList NamedBelow(const QStringList& messages, const QString& heading)
{
    QStringList named;
    for (const QString& message : messages) {
        // Reset for each message, so a heading does not reach into the next one. With the heading
        // "Failed:", the lines "Failed:", "  /a", "Done", "  /b" name just "/a", because "Done"
        // closes the block.
        bool below = false;
        for (const QString& line : message.split(QLatin1Char('\n'))) {
            if (line.contains(heading))
                below = true;
            else if (below && line.startsWith(QLatin1String("  ")))
                named << line.trimmed();
            else
                below = false;
        }
    }
    return named;
}

std::string Joined(const QStringList& list)
{
    return list.join(QStringLiteral(" | ")).toStdString();
}

bool RecoverStopped(ScanResults* results, const QString& into, Person& stopping,
                    const std::function<bool(const QString& current)>& isCut, int heldAt, bool byOverallBar,
                    const std::function<void(QAbortSaving*)>& abortWith)
{
    // Shared by the saving thread and the window's thread, and held by shared_ptr because the
    // callbacks stored in `stopping` and in the connection keep their own copies.
    struct Hold
    {
        std::atomic<int> pieces{0};
        std::atomic<bool> halfway{false};
        QSemaphore pressed;
    };
    auto hold = std::make_shared<Hold>();
    QSavingFilesThread* thread = &results->m_threadSaving;
    const auto piece = [hold, thread, isCut, heldAt] {
        // Pieces of other files are not counted. With heldAt 3 the first two matching pieces pass,
        // the third blocks, and the fourth passes since 4 is not 3, so the save is held once.
        if (!isCut(thread->m_strCurrentFile) || ++hold->pieces != heldAt)
            return;
        // Set before blocking; otherwise onProgress would not learn of the hold and nobody would
        // press Stop.
        hold->halfway = true;
        hold->pressed.acquire();
    };
    // A direct connection runs `piece` in the thread that emits the signal, which is what makes
    // the save itself wait; a queued one would block the thread that has to click Stop.
    const QMetaObject::Connection held =
        byOverallBar ? QObject::connect(thread, &QSavingFilesThread::SavingProgress, thread, piece, Qt::DirectConnection)
                     : QObject::connect(thread, &QSavingFilesThread::StepPrgTemp, thread, piece, Qt::DirectConnection);
    QDir().mkpath(into);
    stopping.destination = into;
    stopping.onProgress = [hold](QSavingProgress* progress) {
        if (!hold->halfway)
            return false;
        // Stop is pressed before the release, so the saving thread wakes with the request already
        // made.
        QTest::mouseClick(progress->stopBtn, Qt::LeftButton);
        hold->pressed.release();
        return true;
    };
    stopping.abortAnswer = abortWith;
    stopping.Watch();
    QTest::mouseClick(results->RecoverButton, Qt::LeftButton);
    const bool ended = WaitFor([&stopping] { return stopping.finished; }, 180000);
    // Frees a thread still held when the wait ran out; after a normal stop the extra permit goes
    // unused. The disconnect keeps later saves on the same thread object from being counted.
    hold->pressed.release();
    QObject::disconnect(held);
    return ended && WaitForThread(*thread);
}
