// Stop during the scans of each engine, as a person presses it in the
// results window: while "Do you wish to abort the scan?" is open the scan
// stands still (its progress, its status line and what it found stay as they
// are), No lets it go on, and Yes, asked later in the same scan, ends it as
// aborted.
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/pages/SharedWindows.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/ScanningGraph.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/pages/ResultsClicks.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestTree.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QSemaphore>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

QString StopDisks()
{
    static TestTree tree;
    static const QString folder = [] {
        const QString path = tree.MakeDir(QStringLiteral("stop-disks"));
        EXPECT_EQ(QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_stop_question_disks.sh"), {path}),
                  0);
        return path;
    }();
    return folder;
}

// The listed record served from `image`: its volume, or the whole disk.
tagDriveInfo* StopDiskRecord(const QString& image, bool disk)
{
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if ((record->dwParentId == 0) == disk
            && QFileInfo(DeviceNames::Resolve(DevicePathOf(record))) == QFileInfo(QDir(StopDisks()).filePath(image)))
            return record;
    }
    return nullptr;
}

enum class Start { Quick, Deep, WholeDisk };

struct StopCase
{
    const char* name;
    const char* image;
    Start start;
    unsigned char edition;
};

// What to recover, as the first page of the edition leaves it.
void ChooseWhatToRecover(unsigned char edition)
{
    // The photo edition seeks neither documents nor the other kinds.
    const unsigned char all = edition == 16 ? 1 : 0;
    const unsigned char switches[6] = {all, 1, 1, 1, 1, 1};
    const unsigned char types[7] = {all, all, 0, all, 1, 1, 1};
    memcpy(pApp.m_bRecoverSwitch, switches, 6);
    memcpy(pApp.m_bRecoverType, types, 7);
}

// What the window shows of a scan's progress.
QString ShownProgress(ScanResults* window)
{
    return QString::number(window->m_graphScan->value()) + QLatin1Char('|') + window->m_lblScanStatus->text()
           + QLatin1Char('|') + window->m_lblFilesFound->text();
}

class ScanStopQuestion : public ::testing::TestWithParam<StopCase>
{
protected:
    void SetUp() override
    {
        pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
        WritePageKeys(pApp.m_strAppPlistPath, true, true);
        pApp.m_strHeaderFilePath = QStringLiteral(SUITE_HEADER_FILE);
        DiskFacts::SetImageFolder(StopDisks());
        BuildDriveList();
    }
    void TearDown() override
    {
        while (MsgInfoDlg* notice = CompletionDialog())
            notice->close();
        if (pApp.m_pResultsWindow)
            pApp.m_pResultsWindow->hide();
        pApp.m_pCurrentDrive = nullptr;
        ListNoDisk();
    }

    // The engines and what to recover, as the first page of `edition` leaves
    // them, with the listed record served from `image` chosen: its volume, or
    // the whole disk.
    void ChooseStopDisk(unsigned char edition, const char* image, bool disk)
    {
        pApp.m_nEdition = edition;
        AllocSharedWindows(false);
        ChooseWhatToRecover(edition);
        pApp.m_bCDMode = 0;
        pApp.m_bImageSource = 0;
        pApp.m_pCurrentDrive = StopDiskRecord(QLatin1String(image), disk);
        ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    }

    WidgetTestState m_state;
};

// Answers every Stop question with one of its buttons as soon as it is up,
// counting them, and closes every other dialog but the completion notice,
// keeping its text.
class StopAnswers
{
public:
    explicit StopAnswers(QPushButton* ExtendedMessageDlg::*button)
    {
        QObject::connect(&m_looks, &QTimer::timeout, [this, button] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || qobject_cast<MsgInfoDlg*>(dialog))
                return;
            auto* question = qobject_cast<ExtendedMessageDlg*>(dialog);
            if (question && question->YesButton->isVisible() && question->NoButton->isVisible()) {
                ++questions;
                QTest::mouseClick(question->*button, Qt::LeftButton);
                answered = true;
                return;
            }
            for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                notices << edit->toPlainText();
            dialog->done(QDialog::Rejected);
        });
        m_looks.start(20);
    }
    void Stop() { m_looks.stop(); }
    bool Aborted() const { return notices.join(QLatin1Char('\n')).contains(QStringLiteral("Scan aborted.")); }

    int questions = 0;
    std::atomic<bool> answered{false};
    QStringList notices;

private:
    QTimer m_looks;
};

} // namespace

TEST_P(ScanStopQuestion, TheScanStandsStillWhileAskedNoGoesOnYesEndsIt)
{
    const StopCase c = GetParam();
    ChooseStopDisk(c.edition, c.image, c.start == Start::WholeDisk);
    ScanResults* window = ReplaceResultsWindow();
    window->show();

    // Stop is pressed from the scan's own progress: at its third report, and
    // again three reports after the first question was answered.
    // The scan goes on only once the window has had the report's moment to
    // press Stop, wherever the scan then stops.
    std::atomic<int> reports{0};
    std::atomic<int> stopAt{3};
    std::atomic<bool> clickDue{false};
    const auto report = [&reports, &stopAt, &clickDue, window] {
        if (++reports < stopAt || clickDue.exchange(true))
            return;
        QSemaphore looked;
        QMetaObject::invokeMethod(
            window,
            [window, &clickDue, &stopAt, &reports, &looked] {
                if (window->m_btnStop->isEnabled() && window->m_btnStop->isVisible()) {
                    QTest::mouseClick(window->m_btnStop, Qt::LeftButton);
                    stopAt = 1 << 30;
                } else {
                    stopAt = reports + 1;
                }
                clickDue = false;
                looked.release();
            },
            Qt::QueuedConnection);
        looked.tryAcquire(1, 10000);
    };
    QList<QMetaObject::Connection> counting;
    for (RangeScanThread* thread : {static_cast<RangeScanThread*>(&window->m_threadFileSys),
                                    static_cast<RangeScanThread*>(&window->m_threadNTFS),
                                    static_cast<RangeScanThread*>(&window->m_threadExFat)}) {
        counting << QObject::connect(thread, &RangeScanThread::SetProgressValueForSearching, thread, report,
                                     Qt::DirectConnection);
        counting << QObject::connect(thread, &RangeScanThread::ShowProcessInfo, thread, report, Qt::DirectConnection);
    }
    counting << QObject::connect(&window->m_threadMacFileSys, &ThreadMacFileSys::SetProgress,
                                 &window->m_threadMacFileSys, report, Qt::DirectConnection);
    counting << QObject::connect(&window->m_threadMacFileSys, &ThreadMacFileSys::ProcessInfo,
                                 &window->m_threadMacFileSys, report, Qt::DirectConnection);

    struct Asked
    {
        QString atQuestion;
        QString aWhileLater;
        bool busyMeanwhile = false;
    };
    QList<Asked> asked;
    QStringList notices;
    bool answering = false;
    QTimer looks;
    QObject::connect(&looks, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<MsgInfoDlg*>(dialog) || answering)
            return;
        auto* question = qobject_cast<ExtendedMessageDlg*>(dialog);
        if (question && question->YesButton->isVisible() && question->NoButton->isVisible()) {
            answering = true;
            Asked seen;
            seen.atQuestion = ShownProgress(window);
            if (asked.isEmpty())
                Shot(QStringLiteral("scan-stop-question-%1").arg(QLatin1String(c.name)));
            // Answered a while later, from the question's own loop.
            QPointer<ExtendedMessageDlg> open = question;
            QTimer::singleShot(400, [&, seen, open]() mutable {
                seen.aWhileLater = ShownProgress(window);
                seen.busyMeanwhile = pApp.m_bThreadBusy != 0;
                const bool first = asked.isEmpty();
                asked << seen;
                if (first)
                    stopAt = reports + 3;
                answering = false;
                if (open)
                    QTest::mouseClick(first ? open->NoButton : open->YesButton, Qt::LeftButton);
            });
            return;
        }
        QString text;
        for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
            text += edit->toPlainText();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            text += label->text();
        notices << text;
        dialog->done(QDialog::Rejected);
    });
    looks.start(20);

    const bool started = c.start == Start::WholeDisk ? window->OnHardDriveScanFromDriveWindow()
                         : c.start == Start::Deep    ? window->OnDeepScanFromDriveWindow()
                                                     : window->OnStartScanningProcess();
    ASSERT_TRUE(started);
    const bool ended = WaitFor(
        [&] {
            return !pApp.m_bThreadBusy && !answering
                   && (CompletionDialog() || notices.join(QLatin1Char('\n')).contains(QStringLiteral("Scan aborted.")));
        },
        120000);
    looks.stop();
    for (const QMetaObject::Connection& connection : counting)
        QObject::disconnect(connection);
    std::printf("[ figure ] %s: %d progress reports, %d questions\n", c.name, int(reports), int(asked.size()));
    ASSERT_TRUE(ended) << notices.join(QLatin1Char('|')).toStdString();
    ASSERT_GE(asked.size(), 1) << "Stop was not asked about";
    for (const Asked& seen : asked) {
        EXPECT_EQ(seen.aWhileLater, seen.atQuestion) << "the scan went on behind its question";
        EXPECT_TRUE(seen.busyMeanwhile) << "the scan ended behind its question";
    }
    ASSERT_EQ(asked.size(), 2) << "the scan ended before the second Stop";
    EXPECT_TRUE(notices.join(QLatin1Char('\n')).contains(QStringLiteral("Scan aborted.")))
        << notices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(CompletionDialog(), nullptr);
    EXPECT_EQ(pApp.m_bStopProcess, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, ScanStopQuestion,
    ::testing::Values(StopCase{"fat-deep", "fat32.img", Start::Deep, 16},
                      StopCase{"ntfs-deep", "ntfs.img", Start::Deep, 16},
                      StopCase{"exfat-deep", "exfat.img", Start::Deep, 16},
                      StopCase{"quick-turned-deep-hfs-engine", "three-volumes.img", Start::Quick, 16},
                      StopCase{"hfs-engine-deep", "three-volumes.img", Start::Deep, 16},
                      StopCase{"whole-disk-signatures", "three-volumes.img", Start::WholeDisk, 32}),
    [](const ::testing::TestParamInfo<StopCase>& info) {
        QString name = QLatin1String(info.param.name);
        return name.replace(QLatin1Char('-'), QLatin1Char('_')).toStdString();
    });

// Stop pressed while the busy flag is up but no job can stand still (the
// instant a job has ended, a saved scan being read back): nothing is held, and
// the next scan runs to its end unasked.
using ScanStopWithoutAJob = ScanStopQuestion;

TEST_F(ScanStopWithoutAJob, HoldsNothingForTheNextScan)
{
    ChooseStopDisk(16, "fat32.img", false);
    StopAnswers answers(&ExtendedMessageDlg::NoButton);
    ScanResults* window = ReplaceResultsWindow();
    window->show();
    ASSERT_TRUE(window->m_btnStop->isVisible());
    pApp.m_bThreadBusy = 1;
    QTest::mouseClick(window->m_btnStop, Qt::LeftButton);
    pApp.m_bThreadBusy = 0;
    ASSERT_TRUE(window->OnDeepScanFromDriveWindow());
    EXPECT_TRUE(
        WaitFor([&answers] { return !pApp.m_bThreadBusy && (CompletionDialog() || !answers.notices.isEmpty()); }, 60000))
        << "the scan did not end";
    EXPECT_TRUE(answers.notices.isEmpty()) << answers.notices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(answers.questions, 0) << "a Stop question was asked of a scan no one stopped";
    JobPause::Instance().Release();
}

// Stop is offered all through a deep scan, while the scan searches the
// volume's critical information too: pressed there and answered
// Yes, the scan ends as aborted, and until it has ended Stop says that the
// stop is coming. The deep scan is the one the quick results' Deep Scan link
// starts, in the window of the quick scan, whose Stop is offered afresh.
using ScanStopAtTheStart = ScanStopQuestion;

TEST_P(ScanStopAtTheStart, StopWhileTheCriticalInformationIsSearchedIsTakenAndShownComing)
{
    const StopCase c = GetParam();
    ChooseStopDisk(c.edition, c.image, false);
    ScanResults* window = ReplaceResultsWindow();
    window->show();
    StopAnswers answers(&ExtendedMessageDlg::YesButton);
    ASSERT_TRUE(window->OnStartScanningProcess());
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bThreadBusy && CompletionDialog(); }, 120000)) << "the quick scan did not end";
    CompletionDialog()->close();
    ASSERT_TRUE(window->DeepScanButton->isVisible());

    // The deep scan's thread waits at its first report until the window has
    // looked at Stop and pressed it; at its end until the window has looked
    // at Stop again.
    const auto look = [window](const std::function<void()>& what) {
        QSemaphore looked;
        QMetaObject::invokeMethod(
            window,
            [&what, &looked] {
                what();
                looked.release();
            },
            Qt::QueuedConnection);
        looked.tryAcquire(1, 10000);
    };
    // Pressed at the first report after the engine began a search it once
    // greyed Stop for (its OnStopProcess(0)).
    std::atomic<bool> unstoppable{false};
    std::atomic<bool> pressed{false};
    bool offered = false;
    QString phase;
    // What Stop shows once Yes was answered: at the scan's next report,
    // and at its end.
    bool coming = false;
    QString comingText;
    std::atomic<bool> lookedAfterYes{false};
    const auto lookAtStop = [&](bool shot) {
        look([&, shot] {
            coming = window->m_btnStop->isVisible() && !window->m_btnStop->isEnabled();
            comingText = window->m_btnStop->text();
            if (shot)
                Shot(QStringLiteral("scan-stop-coming-%1").arg(QLatin1String(GetParam().name)));
        });
    };
    const auto first = [&] {
        if (answers.answered && !lookedAfterYes.exchange(true))
            lookAtStop(true);
        if (!unstoppable || pressed.exchange(true))
            return;
        look([&] {
            offered = window->m_btnStop->isVisible() && window->m_btnStop->isEnabled();
            phase = pApp.m_strPhaseText;
            if (offered)
                QTest::mouseClick(window->m_btnStop, Qt::LeftButton);
        });
    };
    QList<QMetaObject::Connection> held;
    for (RangeScanThread* thread : {static_cast<RangeScanThread*>(&window->m_threadFileSys),
                                    static_cast<RangeScanThread*>(&window->m_threadNTFS),
                                    static_cast<RangeScanThread*>(&window->m_threadExFat)}) {
        held << QObject::connect(thread, &RangeScanThread::SetProgressValueForSearching, thread, first,
                                 Qt::DirectConnection);
        held << QObject::connect(thread, &RangeScanThread::ShowProcessInfo, thread, first, Qt::DirectConnection);
        held << QObject::connect(
            thread, &ScanThread::OnStopProcess, thread,
            [&unstoppable](int enable) {
                if (enable == 0)
                    unstoppable = true;
            },
            Qt::DirectConnection);
        held << QObject::connect(
            thread, &ScanThread::HideMacFileSysWidget, thread,
            [&](const QString&) {
                if (!lookedAfterYes.exchange(true))
                    lookAtStop(false);
            },
            Qt::DirectConnection);
    }
    QTest::mouseClick(window->DeepScanButton, Qt::LeftButton);
    const bool ended = WaitFor([&] { return !pApp.m_bThreadBusy && (answers.Aborted() || CompletionDialog()); }, 120000);
    answers.Stop();
    for (const QMetaObject::Connection& connection : held)
        QObject::disconnect(connection);
    ASSERT_TRUE(ended) << answers.notices.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(answers.Aborted()) << answers.notices.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(offered) << "Stop was grey at the report, in " << phase.toStdString();
    EXPECT_EQ(answers.questions, 1);
    EXPECT_TRUE(coming);
    EXPECT_EQ(comingText, QStringLiteral("Stopping..."));
    EXPECT_EQ(CompletionDialog(), nullptr);
    EXPECT_EQ(pApp.m_bStopProcess, 0);
}

INSTANTIATE_TEST_SUITE_P(
    DeepScans, ScanStopAtTheStart,
    // The engines whose deep scan of a sound volume begins with such a search.
    ::testing::Values(StopCase{"fat", "fat32.img", Start::Deep, 16}, StopCase{"exfat", "exfat.img", Start::Deep, 16}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });
