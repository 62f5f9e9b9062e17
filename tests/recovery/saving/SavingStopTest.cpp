// Saving from a FAT16 image made by mkfs.fat and mtools with a 20 MiB file,
// a name made twice and deleted twice, and a deleted file whose clusters lie
// around a live one: the saved bytes against icat, the progress dialog
// followed through a save, and a Stop pressed while the large file is being
// written.
#include "FatScanHarness.h"
#include "SavingHarness.h"
#include "SavingPerson.h"
#include "ViewClicks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QFileExistDlg.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/saving/SavingProgressRelay.h"
#include "tests/support/WaitFor.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/SmallWidgets.h"
#include "platform/desktop/WhenExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <atomic>

namespace {

QString Image()
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/saving/saving.img");
}

// The pattern mtools_helpers.sh writes for a name and size.
QByteArray Pattern(const QByteArray& seed, int size)
{
    QByteArray unit = seed + "-" + QByteArray::number(size) + "-";
    QByteArray out;
    while (out.size() < size)
        out += unit;
    return out.left(size);
}

class SavingImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        imageHash = FileHash(Image());
        found = harness.Scan(Image(), false);
        harness.ReadyForSaving();
        for (const ListedItem& item : ListWithFls(Image()))
            inodes.insert(Comparable(item.path, item.deleted), item.inode);
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(Image()), imageHash) << "the source image was written";
        pApp.m_pDosPartition = nullptr;
    }
    const FoundItem* Found(const QString& path, bool deleted) const
    {
        for (const FoundItem& item : found)
            if (!item.folder && item.deleted == deleted && Comparable(item.path, deleted) == Comparable(path, deleted))
                return &item;
        return nullptr;
    }
    QByteArray Icat(const FoundItem& item) const
    {
        return ReadWithIcat(Image(), inodes.value(Comparable(item.path, item.deleted)));
    }

    FatScanHarness harness;
    QByteArray imageHash;
    QList<FoundItem> found;
    QMap<QString, QString> inodes;
};

}

// Everything marked and saved: the large file, the deleted file of the reused
// name and the fragmented deleted file come back as icat reads them.
TEST_F(SavingImage, LargeReusedAndFragmentedFilesSaveAsTheSleuthKitReadsThem)
{
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    const FoundItem* large = Found(QStringLiteral("Archive/large recording.bin"), false);
    const FoundItem* minutes = Found(QStringLiteral("Archive/minutes.txt"), true);
    const FoundItem* split = Found(QStringLiteral("split notes.txt"), true);
    ASSERT_TRUE(large && minutes && split);
    EXPECT_EQ(large->size, 20 * 1024 * 1024);

    QTemporaryDir destination;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    const QString root = destination.path() + QStringLiteral("/#Root/");
    const struct
    {
        const FoundItem* item;
        QByteArray known;   // what mtools wrote, where the test knows it
    } cases[] = {
        {large, {}},
        {minutes, Pattern("second minutes", 5000)},
    };
    for (const auto& c : cases) {
        const QByteArray saved = FileBytes(root + c.item->path);
        EXPECT_EQ(saved.size(), c.item->size) << c.item->path.toStdString();
        EXPECT_TRUE(saved == Icat(*c.item)) << c.item->path.toStdString();
        if (!c.known.isEmpty()) {
            EXPECT_TRUE(saved == c.known) << c.item->path.toStdString();
        }
        EXPECT_EQ(c.item->record->bTreeCheck, 1) << "a saved file loses its mark";
    }

    // A deleted file has no cluster chain left: it is read as one run from
    // its first cluster, as blkcat reads the sectors there. Up to the live
    // file in its way that is what mtools wrote, and what icat reads.
    const QByteArray saved = FileBytes(root + split->path);
    ASSERT_EQ(saved.size(), split->size);
    const long long sectorBytes = harness.engine.SectorBytes();
    const long long first = harness.engine.GetSectorNoForClusterNo(static_cast<long long>(split->record->qwStartLocation));
    QProcess blkcat;
    blkcat.start(QStringLiteral("blkcat"), {Image(), QString::number(first),
                                            QString::number((split->size + sectorBytes - 1) / sectorBytes)});
    ASSERT_TRUE(blkcat.waitForFinished(60000));
    EXPECT_TRUE(saved == blkcat.readAllStandardOutput().left(split->size));
    const int beforeLive = 4096;   // the two clusters of the deleted gap file
    EXPECT_TRUE(saved.left(beforeLive) == Pattern("split notes.txt", 12000).left(beforeLive));
    EXPECT_TRUE(saved.left(beforeLive) == Icat(*split).left(beforeLive));
    EXPECT_EQ(split->record->bTreeCheck, 1);
}

// What the saving dialog shows when it is closed.
struct ClosingLook : QObject
{
    bool seen = false;
    int mainValue = -2, mainMaximum = -2, tempValue = -2, tempMaximum = -2;
    QString fileLine, firstLine;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QSavingProgress*>(watched);
        if (dialog && event->type() == QEvent::Close && !seen) {
            seen = true;
            mainValue = dialog->prgBarMain->value();
            mainMaximum = dialog->prgBarMain->maximum();
            tempValue = dialog->prgBarTemp->value();
            tempMaximum = dialog->prgBarTemp->maximum();
            fileLine = dialog->prgMsg3->text();
            firstLine = dialog->prgMsg1->text();
        }
        return false;
    }
};

// Everything saved through Recover with the dialog watched. Held at the 50th
// piece of the large file, the dialog shows that file, its pieces written and
// the files begun so far; when it closes both bars are full and the file line
// reads "Updating list...": no update lost, none shown after a later one.
TEST_F(SavingImage, ProgressDialogFollowsTheSaveAndClosesOnItsTotals)
{
    ScanResults* w = harness.Window();
    w->OnHideMacFileSysWidget(QString());
    w->DisplayRootChild();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const unsigned long long files = pApp.m_nMarkedFiles;   // everything starts marked
    ASSERT_GE(files, 5u);
    const FoundItem* large = Found(QStringLiteral("Archive/large recording.bin"), false);
    const FoundItem* afterItem = Found(QStringLiteral("after.txt"), false);
    ASSERT_TRUE(large && afterItem);

    // Counted in the thread as it speaks; it waits at the 50th piece of the
    // large file until the dialog has been looked at.
    QSemaphore held;
    std::atomic<int> begun{0}, pieces{0}, piecesOfLarge{0}, begunAtHold{0};
    std::atomic<bool> halfway{false};
    QSavingFilesThread* thread = &w->m_threadSaving;
    QObject::connect(thread, &QSavingFilesThread::StepPrgValue, thread, [&] { ++begun; }, Qt::DirectConnection);
    QObject::connect(thread, &QSavingFilesThread::SetProgressTemp, thread,
                     [&](unsigned long range) { piecesOfLarge = static_cast<int>(range); }, Qt::DirectConnection);
    QObject::connect(thread, &QSavingFilesThread::StepPrgTemp, thread, [&] {
        if (thread->m_strCurrentFile != QLatin1String("large recording.bin") || ++pieces != 50)
            return;
        begunAtHold = begun.load();
        halfway = true;
        held.acquire();
    }, Qt::DirectConnection);

    QTemporaryDir destination;
    Person person;
    person.destination = destination.path();
    person.Watch();
    QTest::mouseClick(w->RecoverButton, Qt::LeftButton);
    QElapsedTimer timer;
    timer.start();
    while (!halfway && timer.elapsed() < 60000)
        QTest::qWait(10);
    ASSERT_TRUE(halfway);
    // The thread tells the window of its start by a queued signal: a small
    // volume can reach the hold before the window has read it.
    struct Release
    {
        QSemaphore& held;
        bool done = false;
        ~Release()
        {
            if (!done)
                held.release();
        }
    } release{held};
    timer.restart();
    while (!w->m_dlgSavingProgress && timer.elapsed() < 5000)
        QTest::qWait(10);
    QSavingProgress* progress = w->m_dlgSavingProgress;
    ASSERT_TRUE(progress);
    ClosingLook closing;
    progress->installEventFilter(&closing);
    const QString largeLine = QStringLiteral("File: large recording.bin");
    // The overall bar: the files done before the large one, and its part written.
    const int steps = SavingProgressRelay::MainSteps(static_cast<unsigned long>(files));
    const int mainAtHold = (begunAtHold.load() - 1) * steps + 50 * steps / piecesOfLarge.load();
    auto showsHeldState = [&] {
        return progress->prgMsg3->text() == largeLine && progress->prgBarTemp->maximum() == piecesOfLarge
               && progress->prgBarTemp->value() == 50 && progress->prgBarMain->value() == mainAtHold;
    };
    timer.restart();
    while (!showsHeldState() && timer.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_EQ(progress->prgMsg3->text(), largeLine);
    EXPECT_EQ(progress->prgBarTemp->maximum(), piecesOfLarge.load());
    EXPECT_EQ(progress->prgBarTemp->value(), 50);
    EXPECT_TRUE(progress->prgBarTemp->isVisible());
    EXPECT_EQ(progress->prgBarMain->value(), mainAtHold);
    EXPECT_EQ(progress->prgBarMain->maximum(), static_cast<int>(files) * steps);
    release.done = true;
    held.release();

    timer.restart();
    while (!person.finished && timer.elapsed() < 120000)
        QTest::qWait(20);
    ASSERT_TRUE(person.finished);
    EXPECT_TRUE(WaitForThread(w->m_threadSaving));
    QSavingMainWindow::SetChooser(nullptr);

    ASSERT_TRUE(closing.seen) << "the dialog was not closed";
    EXPECT_EQ(closing.mainValue, static_cast<int>(files) * steps);
    EXPECT_EQ(closing.mainMaximum, static_cast<int>(files) * steps);
    EXPECT_EQ(begun.load(), static_cast<int>(files));
    EXPECT_GT(closing.tempMaximum, 0);
    EXPECT_EQ(closing.tempValue, closing.tempMaximum);
    EXPECT_EQ(closing.fileLine, QStringLiteral("Updating list..."));
    EXPECT_EQ(closing.firstLine, QStringLiteral("Saving Files..."));
    ASSERT_FALSE(person.messages.isEmpty());
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("%1 file(s) saved.").arg(files)))
        << person.messages.last().toStdString();
    const QString root = destination.path() + QStringLiteral("/#Root/");
    EXPECT_TRUE(FileBytes(root + large->path) == Icat(*large));
    EXPECT_TRUE(FileBytes(root + afterItem->path) == Icat(*afterItem));
}

namespace {

// Answers the dialogs of one Recover command as a person does: the
// destination, then what the case hands it for the progress dialog, the
// Stop question, the name clash and the abort question; the end notice
// closes the run.
struct SavingClicks
{
    QString destination;
    std::function<void(QSavingProgress*)> onProgress;
    std::function<void(ExtendedMessageDlg*)> onStopQuestion;
    std::function<void(QFileExistDlg*)> onClash;
    std::function<void(QAbortSaving*)> onAbort;
    QStringList messages;
    bool finished = false;
    // A look still pending when the person goes goes with it.
    QObject looks;

    // Clicks Recover and waits for the end notice and the thread's end.
    bool Run(ScanResults* w)
    {
        Watch();
        QTest::mouseClick(w->RecoverButton, Qt::LeftButton);
        QElapsedTimer timer;
        timer.start();
        while (!finished && timer.elapsed() < 180000)
            QTest::qWait(20);
        EXPECT_TRUE(WaitForThread(w->m_threadSaving));
        QSavingMainWindow::SetChooser(nullptr);
        return finished;
    }
    void Watch()
    {
        QTimer::singleShot(20, &looks, [this] { Look(); });
    }
    void Look()
    {
        // Only what the window system has put on the screen is answered
        // (under X, a dialog answered before its map draws Qt's errors).
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !OnScreen(modal)) {
            Watch();
            return;
        }
        if (auto* dialog = qobject_cast<QSavingMainWindow*>(modal)) {
            QSavingMainWindow::SetChooser([this](QWidget*, const QString&) { return destination; });
            QTest::mouseClick(dialog->BrowseButton, Qt::LeftButton);
            QTest::mouseClick(dialog->StartRecoveryButton, Qt::LeftButton);
        } else if (auto* progress = qobject_cast<QSavingProgress*>(modal)) {
            if (onProgress)
                onProgress(progress);
        } else if (auto* question = qobject_cast<ExtendedMessageDlg*>(modal)) {
            if (onStopQuestion)
                onStopQuestion(question);
        } else if (auto* clash = qobject_cast<QFileExistDlg*>(modal)) {
            if (onClash)
                onClash(clash);
        } else if (auto* abort = qobject_cast<QAbortSaving*>(modal)) {
            if (onAbort)
                onAbort(abort);
        } else if (auto* message = qobject_cast<MessageDlgBase*>(modal)) {
            messages << message->textEdit->toPlainText().trimmed();
            Shoot(QStringLiteral("end-notice-%1").arg(messages.size()));
            message->accept();
            finished = true;
            return;
        }
        Watch();
    }
};

// Clears every mark through the volume's box, then marks the named files of
// the details view by their boxes, folder by folder.
void MarkOnly(ScanResults* w, const QList<QPair<QString, QString>>& files)
{
    QTreeWidgetItem* volume = w->m_treeLeft->topLevelItem(0);
    ASSERT_TRUE(volume);
    ClickCheckBox(w->m_treeLeft, volume);
    ASSERT_EQ(pApp.m_nMarkedFiles, 0u);
    for (const auto& [folder, name] : files) {
        QTreeWidgetItem* folderRow = folder.isEmpty() ? volume : Row(w->m_treeLeft, LeftColumn::Name, folder);
        ASSERT_TRUE(folderRow);
        ClickText(w->m_treeLeft, folderRow);
        QTreeWidgetItem* row = Row(w->m_treeRight, RightColumn::Name, name);
        ASSERT_TRUE(row);
        ClickCheckBox(w->m_treeRight, row);
        ASSERT_EQ(row->checkState(0), Qt::Checked);
    }
}

}

// Marks set by clicks on the check boxes of the details view; Stop pressed
// and confirmed while the large file is half written, then "Abort
// Immediately": the part written stays, is the start of the file, is counted
// as not saved completely and keeps its mark; the file saved before it is
// counted as saved.
TEST_F(SavingImage, StopWhileALargeFileIsWrittenKeepsThePartAndCountsIt)
{
    ScanResults* w = harness.Window();
    w->OnHideMacFileSysWidget(QString());
    w->DisplayRootChild();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // Everything starts marked: clear the volume's box, then mark two files.
    QTreeWidgetItem* volume = w->m_treeLeft->topLevelItem(0);
    ASSERT_TRUE(volume);
    ClickCheckBox(w->m_treeLeft, volume);
    ASSERT_EQ(volume->checkState(0), Qt::Unchecked);
    ASSERT_EQ(pApp.m_nMarkedFiles, 0u);
    ClickText(w->m_treeLeft, volume);
    QTreeWidgetItem* after = Row(w->m_treeRight, RightColumn::Name, QStringLiteral("after.txt"));
    ASSERT_TRUE(after);
    ClickCheckBox(w->m_treeRight, after);
    EXPECT_EQ(after->checkState(0), Qt::Checked);
    QTreeWidgetItem* archive = Row(w->m_treeLeft, LeftColumn::Name, QStringLiteral("Archive"));
    ASSERT_TRUE(archive);
    ClickText(w->m_treeLeft, archive);
    QTreeWidgetItem* largeRow = Row(w->m_treeRight, RightColumn::Name, QStringLiteral("large recording.bin"));
    if (!largeRow) {
        for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it)
            ADD_FAILURE() << "row " << (*it)->text(0).toStdString();
    }
    ASSERT_TRUE(largeRow);
    ClickCheckBox(w->m_treeRight, largeRow);
    EXPECT_EQ(largeRow->checkState(0), Qt::Checked);
    EXPECT_EQ(pApp.m_nMarkedFiles, 2u);
    EXPECT_EQ(pApp.m_nMarkedBytes, 900u + 20u * 1024 * 1024);

    const FoundItem* large = Found(QStringLiteral("Archive/large recording.bin"), false);
    const FoundItem* afterItem = Found(QStringLiteral("after.txt"), false);
    ASSERT_TRUE(large && afterItem);

    // The saving thread waits at the 50th piece of the large file until the
    // person has pressed Stop and answered the question.
    QSemaphore stopped;
    std::atomic<int> pieces{0};
    std::atomic<bool> halfway{false};
    QObject::connect(&w->m_threadSaving, &QSavingFilesThread::StepPrgTemp, &w->m_threadSaving, [&] {
        if (w->m_threadSaving.m_strCurrentFile != QLatin1String("large recording.bin") || ++pieces != 50)
            return;
        halfway = true;
        stopped.acquire();
    }, Qt::DirectConnection);

    QTemporaryDir destination;
    bool stopAsked = false;
    bool abortAsked = false;
    SavingClicks person;
    person.destination = destination.path();
    person.onProgress = [&](QSavingProgress* progress) {
        if (halfway && !stopAsked) {
            stopAsked = true;
            QTest::mouseClick(progress->stopBtn, Qt::LeftButton);
            stopped.release();
        }
    };
    person.onStopQuestion = [](ExtendedMessageDlg* question) {
        QTest::mouseClick(question->YesButton, Qt::LeftButton);
    };
    person.onAbort = [&](QAbortSaving* abort) {
        abortAsked = true;
        QTest::mouseClick(abort->AbortNowBtn, Qt::LeftButton);
    };
    const QDateTime begun = QDateTime::currentDateTime();
    ASSERT_TRUE(person.Run(w));
    const QStringList& messages = person.messages;
    EXPECT_TRUE(stopAsked);
    EXPECT_TRUE(abortAsked);

    const QString root = destination.path() + QStringLiteral("/#Root/");
    EXPECT_TRUE(FileBytes(root + QStringLiteral("after.txt")) == Icat(*afterItem));
    const QByteArray part = FileBytes(root + large->path);
    EXPECT_GT(part.size(), 0);
    EXPECT_LT(part.size(), large->size) << "the abort came after the whole file";
    EXPECT_TRUE(Icat(*large).startsWith(part)) << "the part written is not the start of the file";

    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("1 file(s) saved."))) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("1 file(s) could not be saved completely.")))
        << messages.last().toStdString();
    // The cut file is named, and its time is the time it was written: with
    // the source's time it would pass for the whole file, as the whole file
    // saved beside it does.
    EXPECT_TRUE(messages.last().contains(QStringLiteral("\n  #Root/") + large->path)) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(afterItem->path)) << messages.last().toStdString();
    EXPECT_GE(QFileInfo(root + large->path).lastModified(), begun);
    EXPECT_LT(QFileInfo(root + QStringLiteral("after.txt")).lastModified(), begun);
    EXPECT_EQ(afterItem->record->bTreeCheck, 1);
    EXPECT_EQ(large->record->bTreeCheck, 2) << "the cut file lost its mark";
    EXPECT_EQ(pApp.m_nMarkedFiles, 1u);
}


// The list given up while a save still runs (a new scan, the window closed):
// the save is stopped and has ended before the found entries are freed, its
// questions answered meanwhile.
TEST_F(SavingImage, ListGivenUpDuringASaveEndsTheSaveBeforeTheEntriesGo)
{
    ScanResults* w = harness.Window();
    w->OnHideMacFileSysWidget(QString());
    w->DisplayRootChild();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;

    // The saving thread waits in the middle of the large file until the
    // list is given up.
    QSemaphore held;
    std::atomic<int> pieces{0};
    std::atomic<bool> halfway{false};
    QObject::connect(&w->m_threadSaving, &QSavingFilesThread::StepPrgTemp, &w->m_threadSaving, [&] {
        if (w->m_threadSaving.m_strCurrentFile != QLatin1String("large recording.bin") || ++pieces != 50)
            return;
        halfway = true;
        held.acquire();
    }, Qt::DirectConnection);

    QTemporaryDir destination;
    bool released = false;
    bool savingAfterRelease = true;
    bool done = false;
    std::function<void()> look;
    auto watch = [&] { QTimer::singleShot(20, look); };
    look = [&] {
        if (done)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QSavingMainWindow*>(modal)) {
            QSavingMainWindow::SetChooser([&](QWidget*, const QString&) { return destination.path(); });
            QTest::mouseClick(dialog->BrowseButton, Qt::LeftButton);
            QTest::mouseClick(dialog->StartRecoveryButton, Qt::LeftButton);
        } else if (halfway && !released) {
            released = true;
            watch();   // answers what the stopped save asks inside the release
            held.release();
            w->CleanList();
            savingAfterRelease = w->m_threadSaving.isRunning();
            return;
        } else if (auto* abort = qobject_cast<QAbortSaving*>(modal)) {
            QTest::mouseClick(abort->AbortNowBtn, Qt::LeftButton);
        } else if (auto* question = qobject_cast<ExtendedMessageDlg*>(modal)) {
            QTest::mouseClick(question->YesButton, Qt::LeftButton);
        } else if (auto* message = qobject_cast<MessageDlgBase*>(modal)) {
            message->accept();
        }
        if (!released || w->m_threadSaving.isRunning() || modal)
            watch();
    };
    watch();
    QTest::mouseClick(w->RecoverButton, Qt::LeftButton);
    QElapsedTimer timer;
    timer.start();
    while (!(released && !w->m_threadSaving.isRunning()) && timer.elapsed() < 120000)
        QTest::qWait(20);
    QTest::qWait(300);   // the end notice, answered
    done = true;
    QTest::qWait(100);   // no answer is pending once the locals go
    QSavingMainWindow::SetChooser(nullptr);
    ASSERT_TRUE(released);
    EXPECT_FALSE(savingAfterRelease) << "the entries went while the save still read them";
    EXPECT_EQ(pApp.m_pNTDirHead, nullptr);
}

// The only file marked is the large one. Stop is clicked while it is being
// written; the save stands still while the question is open (no piece is
// written, the save cannot end behind it), and the overall bar shows the
// part of the file written, not a full bar. No lets the save finish; Yes
// then "Abort Immediately" stops it and the end notice says so; Yes, then
// the abort question closed by the window manager, takes the stop back as
// "Continue Saving" does, and the question is not asked again at the next
// piece.
TEST_F(SavingImage, StopHoldsTheSaveWhileAskedAndTheNoticeTellsTheOutcome)
{
    enum class Answer { No, YesThenAbort, YesThenClosed };
    for (const Answer answer : {Answer::No, Answer::YesThenAbort, Answer::YesThenClosed}) {
        SCOPED_TRACE(static_cast<int>(answer));
        const bool yes = answer != Answer::No;
        const bool stops = answer == Answer::YesThenAbort;
        ScanResults* w = harness.Window();
        w->OnHideMacFileSysWidget(QString());
        w->DisplayRootChild();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
        w->UpdateWidgetAfterSaving();
        MarkOnly(w, {{QStringLiteral("Archive"), QStringLiteral("large recording.bin")}});
        ASSERT_EQ(pApp.m_nMarkedFiles, 1u);
        const QString statusBefore = w->m_lblStatus->text();
        const FoundItem* large = Found(QStringLiteral("Archive/large recording.bin"), false);
        ASSERT_TRUE(large);

        // The save is slowed down so that a person's click lands in the
        // middle of the file.
        std::atomic<int> pieces{0};
        QMetaObject::Connection slow = QObject::connect(
            &w->m_threadSaving, &QSavingFilesThread::StepPrgTemp, &w->m_threadSaving,
            [&] {
                ++pieces;
                QThread::usleep(300);
            },
            Qt::DirectConnection);

        QTemporaryDir destination;
        bool stopClicked = false, asked = false;
        bool progressShownWithQuestion = true;
        int piecesAtQuestion = -1, piecesAfterAWhile = -2;
        int mainValue = -1, mainMaximum = -1, tempValue = -1, tempMaximum = -1;
        SavingClicks person;
        person.destination = destination.path();
        person.onProgress = [&](QSavingProgress* progress) {
            if (pieces >= 200 && !stopClicked) {
                stopClicked = true;
                QTest::mouseClick(progress->stopBtn, Qt::LeftButton);
            }
        };
        person.onStopQuestion = [&](ExtendedMessageDlg* question) {
            asked = true;
            progressShownWithQuestion = w->m_dlgSavingProgress && w->m_dlgSavingProgress->isVisible();
            piecesAtQuestion = pieces;
            QTest::qWait(300);
            piecesAfterAWhile = pieces;
            if (QSavingProgress* progress = w->m_dlgSavingProgress) {
                mainValue = progress->prgBarMain->value();
                mainMaximum = progress->prgBarMain->maximum();
                tempValue = progress->prgBarTemp->value();
                tempMaximum = progress->prgBarTemp->maximum();
            }
            Shoot(QStringLiteral("stop-question"));
            QTest::mouseClick(yes ? question->YesButton : question->NoButton, Qt::LeftButton);
        };
        int abortQuestions = 0;
        person.onAbort = [&](QAbortSaving* abort) {
            ++abortQuestions;
            if (stops)
                QTest::mouseClick(abort->AbortNowBtn, Qt::LeftButton);
            else
                WindowManagerClose(abort);
        };
        ASSERT_TRUE(person.Run(w));
        QObject::disconnect(slow);
        const QStringList& messages = person.messages;

        EXPECT_TRUE(stopClicked);
        EXPECT_TRUE(asked) << "the first Stop was not asked about";
        EXPECT_FALSE(progressShownWithQuestion) << "the progress dialog stayed up with the Stop question";
        EXPECT_EQ(piecesAtQuestion, piecesAfterAWhile) << "the save went on behind the question";
        EXPECT_GT(tempMaximum, 0);
        EXPECT_LT(tempValue, tempMaximum);
        EXPECT_LT(mainValue, mainMaximum) << "the overall bar was full while the only file was in hand";
        EXPECT_EQ(mainValue, tempValue * SavingProgressRelay::MainSteps(1) / tempMaximum);
        EXPECT_EQ(abortQuestions, yes ? 1 : 0);
        ASSERT_FALSE(messages.isEmpty());
        const QString notice = messages.last();
        const QString saved = destination.path() + QStringLiteral("/#Root/") + large->path;
        if (stops) {
            EXPECT_TRUE(notice.startsWith(QStringLiteral("Saving stopped."))) << notice.toStdString();
            EXPECT_TRUE(notice.contains(QStringLiteral("0 file(s) saved."))) << notice.toStdString();
            EXPECT_TRUE(notice.contains(QStringLiteral("1 file(s) could not be saved completely.")))
                << notice.toStdString();
            EXPECT_EQ(large->record->bTreeCheck, 2);
            // The marks are as they were: so is the count of marked folders.
            EXPECT_EQ(w->m_lblStatus->text().toStdString(), statusBefore.toStdString());
        } else {
            EXPECT_TRUE(notice.startsWith(QStringLiteral("Saving finished."))) << notice.toStdString();
            EXPECT_TRUE(notice.contains(QStringLiteral("1 file(s) saved."))) << notice.toStdString();
            EXPECT_TRUE(FileBytes(saved) == Icat(*large));
            EXPECT_EQ(large->record->bTreeCheck, 1);
        }
    }
}

// A name clash while saving: the rename question is the only dialog on the
// screen, the progress dialog stepping aside until it is answered.
TEST_F(SavingImage, RenameQuestionIsTheOnlyDialogShown)
{
    ScanResults* w = harness.Window();
    w->OnHideMacFileSysWidget(QString());
    w->DisplayRootChild();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    MarkOnly(w, {{QString(), QStringLiteral("after.txt")}});
    const FoundItem* after = Found(QStringLiteral("after.txt"), false);
    ASSERT_TRUE(after);
    QTemporaryDir destination;
    ASSERT_TRUE(QDir(destination.path()).mkpath(QStringLiteral("#Root")));
    QFile taken(destination.path() + QStringLiteral("/#Root/after.txt"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    bool asked = false, progressShownWithQuestion = true;
    // Notes the progress dialog shown again once the question is answered.
    struct ShowWatch : QObject
    {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen |= event->type() == QEvent::Show;
            return false;
        }
    } shown;
    SavingClicks person;
    person.destination = destination.path();
    person.onClash = [&](QFileExistDlg* clash) {
        asked = true;
        progressShownWithQuestion = w->m_dlgSavingProgress && w->m_dlgSavingProgress->isVisible();
        if (w->m_dlgSavingProgress)
            w->m_dlgSavingProgress->installEventFilter(&shown);
        Shoot(QStringLiteral("rename-question"));
        QTest::mouseClick(clash->RenameBtn, Qt::LeftButton);
    };
    ASSERT_TRUE(person.Run(w));
    const QStringList& messages = person.messages;
    EXPECT_TRUE(asked);
    EXPECT_FALSE(progressShownWithQuestion) << "the progress dialog stayed up with the rename question";
    EXPECT_TRUE(shown.seen) << "the progress dialog did not come back after the answer";
    EXPECT_TRUE(FileBytes(destination.path() + QStringLiteral("/#Root/Copy1_after.txt")) == Icat(*after));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("1 file(s) saved."))) << messages.last().toStdString();
}

// Two sectors of after.txt cannot be read: the person saving it through the
// window is told which file holds zeros, and it keeps its mark.
TEST_F(SavingImage, EndNoticeNamesTheFileWithUnreadableSectors)
{
    ScanResults* w = harness.Window();
    w->OnHideMacFileSysWidget(QString());
    w->DisplayRootChild();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    MarkOnly(w, {{QString(), QStringLiteral("after.txt")}, {QString(), QStringLiteral("first.bin")}});
    const FoundItem* after = Found(QStringLiteral("after.txt"), false);
    ASSERT_TRUE(after);
    const long long first = harness.engine.GetSectorNoForClusterNo(static_cast<long long>(after->start));
    SetUnreadableSectors(Image(), {first, first + 1});
    QTemporaryDir destination;
    SavingClicks person;
    person.destination = destination.path();
    const bool finished = person.Run(w);
    SetUnreadableSectors(Image(), {});
    ASSERT_TRUE(finished);
    ASSERT_FALSE(person.messages.isEmpty());
    const QString notice = person.messages.last();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Saving finished."))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("1 file(s) saved."))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("1 file(s) hold zeros where sectors could not be read:\n  #Root/after.txt")))
        << notice.toStdString();
    EXPECT_EQ(after->record->bTreeCheck, 2);
    EXPECT_EQ(pApp.m_nMarkedFiles, 1u);
}

// The box in the file list's header shows what the list's rows are: a click
// marks every row, or unmarks them all when all were marked, as the rows'
// own boxes would; after a save that unmarked the one marked row it shows
// the list unmarked, and the volume's box in the tree shows the same.
TEST_F(SavingImage, FileListHeaderBoxShowsWhatItsRowsAre)
{
    ScanResults* w = harness.Window();
    w->OnHideMacFileSysWidget(QString());
    w->DisplayRootChild();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTreeWidgetItem* volume = w->m_treeLeft->topLevelItem(0);
    ASSERT_TRUE(volume);
    ClickText(w->m_treeLeft, volume);
    ASSERT_GT(w->m_treeRight->topLevelItemCount(), 1);
    QCheckBox* header = w->m_header->m_pCheckBox;
    const auto rows = [w](Qt::CheckState state) {
        int n = 0;
        for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it)
            n += (*it)->checkState(RightColumn::Name) == state;
        return n;
    };
    const int all = w->m_treeRight->topLevelItemCount();
    ASSERT_EQ(rows(Qt::Checked), all) << "everything starts marked";
    EXPECT_EQ(header->checkState(), Qt::Checked);

    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(rows(Qt::Unchecked), all);
    EXPECT_EQ(header->checkState(), Qt::Unchecked);
    EXPECT_EQ(volume->checkState(0), Qt::Unchecked);
    EXPECT_EQ(pApp.m_nMarkedFiles, 0u);
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(rows(Qt::Checked), all);
    EXPECT_EQ(header->checkState(), Qt::Checked);
    EXPECT_GT(pApp.m_nMarkedFiles, 0u);

    // One row unmarked: the header shows the list partly marked, and a click
    // marks them all again.
    QTreeWidgetItem* after = Row(w->m_treeRight, RightColumn::Name, QStringLiteral("after.txt"));
    ASSERT_TRUE(after);
    ClickCheckBox(w->m_treeRight, after);
    EXPECT_EQ(header->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(header, Qt::LeftButton);
    EXPECT_EQ(rows(Qt::Checked), all);

    // Only after.txt marked, then saved: the list is all unmarked after it.
    QTest::mouseClick(header, Qt::LeftButton);
    ASSERT_EQ(rows(Qt::Unchecked), all);
    ClickCheckBox(w->m_treeRight, after);
    ASSERT_EQ(after->checkState(0), Qt::Checked);
    ASSERT_EQ(pApp.m_nMarkedFiles, 1u);
    QTemporaryDir destination;
    SavingClicks person;
    person.destination = destination.path();
    ASSERT_TRUE(person.Run(w));
    EXPECT_TRUE(QFileInfo::exists(destination.path() + QStringLiteral("/#Root/after.txt")));
    EXPECT_EQ(rows(Qt::Unchecked), all);
    EXPECT_EQ(header->checkState(), Qt::Unchecked) << "the header still shows rows marked";
    EXPECT_EQ(volume->checkState(0), Qt::Unchecked);
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/header-box-after-save.png"));
}
