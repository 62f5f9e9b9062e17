// Scans of a FAT32 volume made by mkfs.fat and mtools, driven through the
// results window as a person does: quick scan, the deep scan from the window,
// Stop during the deep scan, and sources that cannot be scanned.
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/VolumeRecord.h"
#include "tests/recovery/scan/ScanWindowSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

namespace {

QString ScanImage()
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/scan/scan-fat32.img");
}

QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

class ScanWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_bImageSource = 1;
        std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
        pApp.m_bRecoverType[0] = 1;
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
        std::memset(&m_drive, 0, sizeof m_drive);
        m_drive.bFileSystem = 2;
        m_drive.dwParentId = 3;
        m_drive.dwDiskType = 1;
        m_drive.dwSectorMultiplier = 1;
        m_drive.llSectorCount = QFileInfo(ScanImage()).size() / 512;
        Put(m_drive.wszDisplayName, m_drive.dwNameLength, QStringLiteral("SCANVOL"));
        PutRecordPath(m_drive, ScanImage());
        pApp.m_pCurrentDrive = &m_drive;
        m_window = std::make_unique<ScanResults>();
        m_window->OnInitializeScan();
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
    }

    static void Put(char16_t* field, uint32_t& length, const QString& text)
    {
        std::memcpy(field, text.utf16(), static_cast<size_t>(text.size()) * 2);
        length = static_cast<uint32_t>(text.size() * 2);
    }

    // Waits for the end of the running job: the window has shown the outcome.
    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadFileSys.isRunning() && !pApp.m_bThreadBusy
                   && m_window->m_btnStop->isHidden() && (CompletionDialog() || !m_outcome.isEmpty());
        });
    }

    // A quick scan to its end, then the deep scan from the window with the
    // Stop question left to the case; the search's progress reports counted
    // in the scan thread, each slowed so that a click lands in the scan.
    QMetaObject::Connection DeepScanCounted(std::atomic<int>& reports)
    {
        EXPECT_TRUE(m_window->OnStartScanningProcess());
        EXPECT_TRUE(WaitForEnd());
        CloseCompletionDialogs();
        m_outcome.clear();
        QMetaObject::Connection counter = QObject::connect(
            &m_window->m_threadFileSys, &RangeScanThread::SetProgressValueForSearching, &m_window->m_threadFileSys,
            [&reports](unsigned long) {
                ++reports;
                QThread::msleep(5);
            },
            Qt::DirectConnection);
        m_person.answersStop = false;
        m_window->OnDeepScan();
        return counter;
    }

    // The Stop question, when it comes, is answered by `reply` from the event
    // loop it runs in.
    void WhenAsked(std::function<void(ExtendedMessageDlg*)> reply)
    {
        m_answer = [this, reply] {
            auto* question = qobject_cast<ExtendedMessageDlg*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible()) {
                QTimer::singleShot(10, m_answer);
                return;
            }
            reply(question);
        };
        QTimer::singleShot(10, m_answer);
    }

    QMap<QString, FoundItem> Found() const
    {
        QMap<QString, FoundItem> found;
        for (const FoundItem& item : FoundItems())
            found.insert(Comparable(item.path, item.deleted), item);
        return found;
    }

    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
    QString& m_outcome = m_person.outcome;
    std::function<void()> m_answer;
};

// A folder whose directory sector cannot be read, on a source that fails any
// read touching it: the scan goes on with the other folders, and its end
// notice names the folder.
TEST_F(ScanWindow, FolderThatCannotBeReadIsNamedAtTheEnd)
{
    QString letters;
    for (const ListedItem& item : ListWithFls(ScanImage()))
        if (item.path == QLatin1String("Letters"))
            letters = item.inode;
    const long long sector = FirstSectorWithIstat(ScanImage(), letters);
    ASSERT_GT(sector, 0);
    SetUnreadableSectors(ScanImage(), {sector}, UnreadableRead::FailsWhole);
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    const bool ended = WaitForEnd();
    SetUnreadableSectors(QString(), {});
    ASSERT_TRUE(ended);
    const QMap<QString, FoundItem> found = Found();
    EXPECT_TRUE(found.contains(QStringLiteral("Projects/Garden Plans 2025/Spring Beds/bed-layout.svg")));
    EXPECT_TRUE(found.contains(QStringLiteral("Read me first.txt")));
    EXPECT_FALSE(found.contains(QStringLiteral("Letters/To the neighbours about the fence.txt")));
    MsgInfoDlg* dialog = CompletionDialog();
    ASSERT_TRUE(dialog);
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        dialog->grab().save(shots + QStringLiteral("/scan-end-unreadable-folder.png"));
    const QString text = dialog->DataFoundLabel->text();
    EXPECT_TRUE(text.endsWith(QStringLiteral(
        "\n\nSome sectors of these folders could not be read; files in them may be missing:\n/Letters")))
        << text.toStdString();
}

// The quick scan through the window finds what fls finds, lists the root as
// mdir does with istat's dates, and ends with the completion dialog.
TEST_F(ScanWindow, QuickScanMatchesTheOutsideReaders)
{
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    EXPECT_EQ(pApp.m_bQuickScan, 1);
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    EXPECT_EQ(m_window->m_lblLookingIn->text(), QStringLiteral("SCANVOL"));
    EXPECT_EQ(m_window->DriveRecord()->bFileSystem, 2);
    ASSERT_TRUE(WaitForEnd());

    // Found entries: names, folders and deleted flags as fls lists them.
    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(ScanImage()))
        listed.insert(Comparable(item.path, item.deleted), item);
    const QMap<QString, FoundItem> found = Found();
    EXPECT_EQ(found.keys(), listed.keys());
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        EXPECT_EQ(found.value(it.key()).folder, it->folder) << it.key().toStdString();
        EXPECT_EQ(found.value(it.key()).deleted, it->deleted) << it.key().toStdString();
    }

    // The completion dialog counts the files and the folders of the tree.
    MsgInfoDlg* dialog = CompletionDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->DataFoundLabel->text().startsWith(QString::number(pApp.m_nFilesFound)
                                                          + QStringLiteral(" files found in ")));
    EXPECT_TRUE(dialog->DeepScanInfoLabel->text().contains(QStringLiteral("'Deep Scan'")));
    EXPECT_FALSE(m_window->DeepScanButton->isHidden());
    EXPECT_TRUE(m_window->DeepScanButton->isEnabled());
    EXPECT_FALSE(m_window->m_treeLeft->isHidden());
    // The scan panel's spacer rows give their room to the result views.
    EXPECT_EQ(m_window->m_layRightPane->rowStretch(4), 0);
    EXPECT_EQ(m_window->m_layRightPane->rowStretch(7), 0);

    // The root listing: the live rows are mdir's root directory, with its
    // sizes; every row's modification date is istat's, to the minute.
    const QString mdir = RunTool(QStringLiteral("mdir"), {QStringLiteral("-/"), QStringLiteral("-i"), ScanImage(),
                                                      QStringLiteral("::")});
    const QString root = mdir.section(QStringLiteral("Directory for ::/\n"), 1).section(QStringLiteral("Directory for"), 0, 0);
    QMap<QString, QString> mdirSizes;
    const QRegularExpression line(QStringLiteral(R"(^\S+\s+(?:\S+\s+)?(<DIR>|\d+)\s+\S+\s+\S+\s+(.+)$)"));
    for (const QString& text : root.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text.trimmed());
        if (m.hasMatch())
            mdirSizes.insert(m.captured(2).trimmed(), m.captured(1));
    }
    ASSERT_FALSE(mdirSizes.isEmpty());
    QMap<QString, QString> liveRows;
    QTreeWidget* rows = m_window->m_treeRight;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = rows->topLevelItem(i);
        const QString type = row->text(1);
        if (type.startsWith(QStringLiteral("Deleted")))
            continue;
        liveRows.insert(row->text(0), type == QStringLiteral("Folder") ? QStringLiteral("<DIR>") : row->text(14));
    }
    EXPECT_EQ(liveRows, mdirSizes);

    int dated = 0;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = rows->topLevelItem(i);
        const QString name = row->text(0);
        const QString path = listed.contains(name) ? name : QString();
        if (path.isEmpty())
            continue;
        const QString istat = RunTool(QStringLiteral("istat"), {ScanImage(), listed.value(path).inode});
        const QRegularExpressionMatch written =
            QRegularExpression(QStringLiteral(R"(Written:\s+(\d{4}-\d\d-\d\d \d\d:\d\d))")).match(istat);
        ASSERT_TRUE(written.hasMatch()) << istat.toStdString();
        const QDateTime ours = row->data(13, Qt::DisplayRole).toDateTime();
        EXPECT_EQ(ours.toString(QStringLiteral("yyyy-MM-dd hh:mm")), written.captured(1)) << name.toStdString();
        ++dated;
    }
    EXPECT_GE(dated, 3);
}

// Deep Scan from the window replaces the quick results; Stop, Yes during it
// ends with "Scan aborted." and keeps what was found until then.
TEST_F(ScanWindow, DeepScanFromTheWindowAndStopKeepsWhatWasFound)
{
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    ASSERT_TRUE(WaitForEnd());
    CloseCompletionDialogs();
    const unsigned long long quickFiles = pApp.m_nFilesFound;
    ASSERT_GT(quickFiles, 0u);

    // A full deep scan of the same volume.
    m_window->DeepScanButton->click();
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_FALSE(m_window->DeepScanButton->isEnabled());
    EXPECT_EQ(m_window->m_layRightPane->rowStretch(4), 1);
    EXPECT_EQ(m_window->m_layRightPane->rowStretch(7), 1);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(m_outcome.isEmpty());
    ASSERT_TRUE(CompletionDialog());
    EXPECT_EQ(CompletionDialog()->DeepScanInfoLabel->text(),
              QStringLiteral("Deep Scan results will report all data found."));
    EXPECT_TRUE(m_window->DeepScanButton->isHidden());
    QSet<QString> deepLive;
    for (const FoundItem& item : FoundItems()) {
        if (!item.deleted && !item.folder)
            deepLive.insert(item.path.section(QLatin1Char('/'), -1));
    }
    for (const ListedItem& item : ListWithFls(ScanImage())) {
        if (!item.deleted && !item.folder) {
            EXPECT_TRUE(deepLive.contains(item.path.section(QLatin1Char('/'), -1))) << item.path.toStdString();
        }
    }
    CloseCompletionDialogs();

    // A second window: quick scan, then a deep scan stopped at a progress
    // report once it has found entries.
    m_window->CleanList();
    m_window = std::make_unique<ScanResults>();
    m_window->OnInitializeScan();
    pApp.m_pCurrentDrive = &m_drive;   // the page's selection
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    ASSERT_TRUE(WaitForEnd());
    CloseCompletionDialogs();

    bool asked = false;
    QMetaObject::Connection stopper = QObject::connect(
        &m_window->m_threadFileSys, &RangeScanThread::SetProgressValueForSearching, m_window.get(),
        [this, &asked](unsigned long value) {
            // Late enough that the search has found entries.
            if (asked || value == 0 || pApp.m_nEntriesFound == 0)
                return;
            asked = true;
            m_window->OnStop();
        },
        Qt::BlockingQueuedConnection);
    m_window->OnDeepScan();
    ASSERT_TRUE(WaitForEnd());
    QObject::disconnect(stopper);
    ASSERT_TRUE(asked);
    EXPECT_EQ(m_outcome, QStringLiteral("Scan aborted."));
    EXPECT_EQ(pApp.m_bStopProcess, 0) << "the abort belongs to the job it stopped";
    EXPECT_FALSE(CompletionDialog());
    EXPECT_FALSE(FoundItems().isEmpty());
    EXPECT_GT(m_window->m_treeLeft->topLevelItemCount(), 0);
}

// Deep Scan from the window after the quick results were shown as
// thumbnails or as the cover flow: the scan panel takes the pane, no view of
// the quick results stays on screen or keeps their rows.
TEST_F(ScanWindow, DeepScanLeavesNoViewOfTheQuickResults)
{
    const struct { const char* name; QPushButton* ScanResults::*button; } views[] = {
        {"icon view", &ScanResults::m_btnIconView}, {"cover flow", &ScanResults::m_btnCoverFlowView}};
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        if (pApp.m_bDeepScan) {
            m_window->CleanList();
            m_window = std::make_unique<ScanResults>();
            m_window->OnInitializeScan();
            pApp.m_pCurrentDrive = &m_drive;   // the page's selection
        }
        m_window->show();
        ASSERT_TRUE(m_window->OnStartScanningProcess());
        ASSERT_TRUE(WaitForEnd());
        CloseCompletionDialogs();
        QTest::mouseClick((*m_window).*view.button, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] {
            return m_window->m_listThumbs->isVisible() || m_window->m_coverFlow->isVisible();
        }));
        Shoot(QStringLiteral("quick-%1").arg(QLatin1String(view.name)));

        QTest::mouseClick(m_window->DeepScanButton, Qt::LeftButton);
        EXPECT_EQ(pApp.m_bDeepScan, 1);
        EXPECT_FALSE(m_window->m_listThumbs->isVisible());
        EXPECT_EQ(m_window->m_listThumbs->count(), 0);
        EXPECT_FALSE(m_window->m_coverFlow->isVisible());
        EXPECT_EQ(m_window->m_coverFlow->slideCount(), 0);
        EXPECT_FALSE(m_window->m_lblCoverFlowCaption->isVisible());
        EXPECT_FALSE(m_window->m_sldThumbSize->isVisible());
        EXPECT_TRUE(m_window->m_frmScanProgress->isVisible());
        Shoot(QStringLiteral("deep-after-%1").arg(QLatin1String(view.name)));
        ASSERT_TRUE(WaitForEnd());
        CloseCompletionDialogs();
    }
}

// A Yes given after the job has ended does not stop the next scan.
TEST_F(ScanWindow, LateYesDoesNotStopTheNextScan)
{
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    ASSERT_TRUE(WaitForEnd());
    CloseCompletionDialogs();
    m_window->OnStop();
    EXPECT_EQ(pApp.m_bStopProcess, 0);
}

// Stop clicked during a deep scan: the scan stands still while the question
// is open (it reports no progress, it cannot end behind the question), and
// Yes then ends it as aborted.
TEST_F(ScanWindow, StopHoldsTheScanWhileAsked)
{
    std::atomic<int> reports{0};
    QMetaObject::Connection counter = DeepScanCounted(reports);
    ASSERT_TRUE(WaitFor([&] { return reports >= 3; }, 30000));
    // The question is looked at before it is answered Yes.
    bool asked = false;
    int atQuestion = -1;
    int afterAWhile = -2;
    bool busyMeanwhile = false;
    WhenAsked([&](ExtendedMessageDlg* question) {
        asked = true;
        atQuestion = reports;
        WaitFor([] { return false; }, 300);
        afterAWhile = reports;
        busyMeanwhile = pApp.m_bThreadBusy != 0;
        question->YesButton->click();
    });
    m_window->OnStop();   // what the Stop button runs
    ASSERT_TRUE(WaitFor([&] { return asked; }, 30000)) << "the first Stop was not asked about";
    EXPECT_EQ(afterAWhile, atQuestion) << "the scan went on behind the question";
    EXPECT_TRUE(busyMeanwhile) << "the scan ended behind the question";
    m_person.answersStop = true;
    ASSERT_TRUE(WaitForEnd());
    QObject::disconnect(counter);
    EXPECT_EQ(m_outcome, QStringLiteral("Scan aborted."));
    EXPECT_EQ(pApp.m_bStopProcess, 0);
}

// No to the Stop question: the scan goes on to its normal end, nothing of
// the abort is left behind.
TEST_F(ScanWindow, StopAnsweredNoLetsTheScanFinish)
{
    m_window->show();
    std::atomic<int> reports{0};
    QMetaObject::Connection counter = DeepScanCounted(reports);
    // Stop is pressed from the scan's third report on.
    ASSERT_TRUE(WaitFor([&] { return reports >= 3 && m_window->m_btnStop->isEnabled(); }, 30000));
    bool asked = false;
    WhenAsked([&](ExtendedMessageDlg* question) {
        asked = true;
        question->NoButton->click();
    });
    QTest::mouseClick(m_window->m_btnStop, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return asked; }, 30000)) << "Stop was not asked about";
    EXPECT_EQ(pApp.m_bStopProcess, 0);
    m_person.answersStop = true;
    ASSERT_TRUE(WaitForEnd());
    QObject::disconnect(counter);
    EXPECT_TRUE(m_outcome.isEmpty()) << m_outcome.toStdString();
    ASSERT_TRUE(CompletionDialog()) << "the scan did not end as a whole scan";
    EXPECT_EQ(CompletionDialog()->DeepScanInfoLabel->text(),
              QStringLiteral("Deep Scan results will report all data found."));
    EXPECT_EQ(pApp.m_bStopProcess, 0);
}

// Sources without a wired engine are refused with a message; the quick
// results, the flags and the window stay as they were.
TEST_F(ScanWindow, SourcesThatCannotBeScannedChangeNothing)
{
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    ASSERT_TRUE(WaitForEnd());
    CloseCompletionDialogs();
    const int foundBefore = FoundItems().size();
    const int rowsBefore = m_window->m_treeRight->topLevelItemCount();

    for (uint8_t code : {5, 200}) {   // codes no engine reads
        tagDriveInfo other = m_drive;
        other.bFileSystem = code;
        pApp.m_pCurrentDrive = &other;
        m_outcome.clear();
        EXPECT_FALSE(m_window->OnStartScanningProcess()) << int(code);
        EXPECT_EQ(m_outcome, QStringLiteral("This file system cannot be scanned yet.")) << int(code);
        EXPECT_EQ(pApp.m_bQuickScan, 1);
        EXPECT_EQ(m_window->DriveRecord()->bFileSystem, 2) << "the window keeps its own record";
    }
    pApp.m_pCurrentDrive = &m_drive;
    EXPECT_EQ(FoundItems().size(), foundBefore);
    EXPECT_EQ(m_window->m_treeRight->topLevelItemCount(), rowsBefore);
}

// The window scans its own copy of the record: the drive list may free the
// record it was started from.
TEST_F(ScanWindow, ScanOutlivesTheDriveListRecord)
{
    auto* listed = static_cast<tagDriveInfo*>(std::malloc(sizeof(tagDriveInfo)));
    std::memcpy(listed, &m_drive, sizeof m_drive);
    pApp.m_pCurrentDrive = listed;
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    std::memset(listed, 0xEE, sizeof *listed);
    std::free(listed);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(FoundItems().isEmpty());
    EXPECT_EQ(m_window->DriveRecord()->bFileSystem, 2);
}

}  // namespace
