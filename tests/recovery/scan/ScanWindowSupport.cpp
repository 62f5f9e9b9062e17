/*
 * Lets a test run the results window from disk record to saved files with nobody at the screen. An
 * image or loop device is turned into volume records, one of them becomes the current drive in the
 * shared pApp, and a scan is started on it. Meanwhile WindowPerson, polling on a timer, answers
 * the modal dialogs and notes what they said; the recovery helpers read those notes to learn when
 * saving ended. Completion dialogs are left open by it, as the tests wait for them and close them
 * themselves. The pApp state has to be prepared before a window is opened, and the window closed
 * before its drive record goes away.
 */
#include "tests/recovery/scan/ScanWindowSupport.h"

#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QFileExistDlg.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/saving/ViewClicks.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

tagDriveInfo ImageDiskRecord(const QString& image, int diskNumber, unsigned int multiplier, long long size)
{
    const QString name = QStringLiteral("disk%1").arg(diskNumber);
    // The name is registered before the record is returned, since the record carries just "/dev/r"
    // plus that name and not the path of the image.
    RegisterTestDisk(name, image);
    tagDriveInfo disk;
    std::memset(&disk, 0, sizeof disk);
    const QString devicePath = QStringLiteral("/dev/r") + name;
    std::memcpy(disk.wszDevicePath, devicePath.utf16(), static_cast<size_t>(devicePath.size()) * 2);
    disk.dwDevicePathLength = static_cast<uint32_t>(devicePath.size() * 2);
    // A negative size means the size of the file. A loop device needs its size passed in, because
    // the file size of a block device node reads as 0.
    disk.llDiskSize = size < 0 ? QFileInfo(image).size() : size;
    disk.dwSectorMultiplier = multiplier;
    disk.dwDiskType = 1;
    disk.dwId = 1;
    const QByteArray serial = QStringLiteral("SERIAL-%1").arg(diskNumber).toLatin1();
    // One byte less than the field is copied, so the zero from the memset stays as terminator even
    // if the text is cut.
    std::strncpy(disk.szSerialNumber, serial.constData(), sizeof disk.szSerialNumber - 1);
    return disk;
}

// The volumes come back as copies and the list that GetVol built is freed here. The pNext of a
// copy still holds an address from that list, so a caller must clear it before the record is used,
// as DeepScanEndNotice does.
QList<tagDriveInfo> ListImageVolumes(const QString& image, int diskNumber, unsigned int multiplier, long long size)
{
    tagDriveInfo disk = ImageDiskRecord(image, diskNumber, multiplier, size);
    GetVol vol;
    vol.SearchVolumeStandard(&disk);
    QList<tagDriveInfo> volumes;
    for (tagDriveInfo* record = vol.pVolumeListStart; record;) {
        // Taken before the free, as the record cannot be read afterwards. System areas and hidden
        // volumes are freed too, though not returned.
        tagDriveInfo* next = record->pNext;
        if (!record->bSystemArea && !record->bHidden)
            volumes << *record;
        std::free(record);
        record = next;
    }
    return volumes;
}

QList<tagDriveInfo> LoopDeviceVolumes(const QString& device)
{
    // The device has to be named as a system disk before the rescan whose facts are searched. From
    // a name such as "disk12" mid(4) leaves 12, the disk number; without a matching whole disk the
    // list is empty.
    DiskFacts::SetSystemDisks({QFileInfo(device).fileName()});
    for (const DiskFact& fact : DiskFacts::Rescan())
        if (fact.whole && fact.node == device && !fact.bsdName.isEmpty())
            return ListImageVolumes(device, fact.bsdName.mid(4).toInt(), 1, fact.size);
    return {};
}

// pApp is shared by the tests of one process, so flags an earlier test left set are put back here
// before a scan.
void PrepareDiskScanState()
{
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    pApp.m_bImageSource = 0;
    pApp.m_bThreadBusy = 0;
    pApp.m_bFileFilterMode = 0;
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
}

QMap<QString, QString> RecoverEverything(ScanResults& window, WindowPerson& person, const QString& destination,
                                         int* savedCount)
{
    *savedCount = -1;
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    for (int i = 0; i < window.m_treeLeft->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = window.m_treeLeft->topLevelItem(i);
        // A click toggles the box, so one that is already checked must be left alone or its files
        // would be unmarked.
        if (top->checkState(0) != Qt::Checked)
            ClickCheckBox(window.m_treeLeft, top);
    }
    return RecoverMarked(window, person, destination, savedCount);
}

// The map goes from the path relative to the destination to the full path. The count is the one
// the last notice states, for example 12 from "12 file(s) saved."; it stays -1 when the wait runs
// out or the notice has no such text.
QMap<QString, QString> RecoverMarked(ScanResults& window, WindowPerson& person, const QString& destination,
                                     int* savedCount)
{
    QMap<QString, QString> saved;
    *savedCount = -1;
    // Both steps must precede the click: the destination is read when the saving window appears,
    // and an old notice would end the wait at once.
    person.destination = destination;
    person.notices.clear();
    QTest::mouseClick(window.RecoverButton, Qt::LeftButton);
    if (!WaitFor([&] { return !person.notices.isEmpty() && !window.m_threadSaving.isRunning(); }, 300000))
        return saved;
    const QRegularExpression count(QStringLiteral("(\\d+) file\\(s\\) saved\\."));
    const QRegularExpressionMatch match = count.match(person.notices.last());
    *savedCount = match.hasMatch() ? match.captured(1).toInt() : -1;
    QDirIterator walk(destination, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        saved.insert(QDir(destination).relativeFilePath(path), path);
    }
    return saved;
}

// The ASSERT checks end this function but not its caller, which has to check for a fatal failure
// itself before it uses the marked count.
void ExpectFoundAndMarkAll(ScanResults& window, const QString& outcome, unsigned long long* marked)
{
    ASSERT_TRUE(CompletionDialog()) << outcome.toStdString();
    EXPECT_TRUE(CompletionDialog()->DataFoundLabel->text().contains(QStringLiteral(" files found in ")))
        << CompletionDialog()->DataFoundLabel->text().toStdString();
    CloseCompletionDialogs();
    ASSERT_GT(window.m_treeLeft->topLevelItemCount(), 0);
    QTreeWidgetItem* top = window.m_treeLeft->topLevelItem(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first click must bring the count of marked files to 0 and the second must raise it
    // again, so the count comes from a fresh marking of the first tree entry.
    ClickCheckBox(window.m_treeLeft, top);
    ASSERT_EQ(pApp.m_nMarkedFiles, 0u);
    ClickCheckBox(window.m_treeLeft, top);
    *marked = pApp.m_nMarkedFiles;
    ASSERT_GT(*marked, 0u);
}

void CloseCompletionDialogs()
{
    while (MsgInfoDlg* dialog = CompletionDialog())
        dialog->close();
    QApplication::processEvents();
}

// The drive is kept by pointer, so it must outlive the window. On false the window exists but is
// not shown, and the caller still owns it.
bool OpenScanWindow(std::unique_ptr<ScanResults>& window, tagDriveInfo* drive, bool deep,
                    const std::function<void(ScanResults&)>& beforeScan)
{
    pApp.m_pCurrentDrive = drive;
    window = std::make_unique<ScanResults>();
    window->OnInitializeScan();
    if (beforeScan)
        beforeScan(*window);
    // Set again so that the scan starts on this drive even if the initialization or the hook
    // changed it.
    pApp.m_pCurrentDrive = drive;
    if (!(deep ? window->OnDeepScanFromDriveWindow() : window->OnStartScanningProcess()))
        return false;
    window->show();
    return true;
}

// Also works when no window was opened. The list is cleaned while the window still exists, and the
// drive pointer is dropped last.
void CloseScanWindow(std::unique_ptr<ScanResults>& window)
{
    CloseCompletionDialogs();
    if (window)
        window->CleanList();
    window.reset();
    pApp.m_pCurrentDrive = nullptr;
}

QString DeepScanEndNotice(tagDriveInfo& drive)
{
    drive.pNext = nullptr;
    std::unique_ptr<ScanResults> window;
    if (!OpenScanWindow(window, &drive, true))
        return QString();
    const bool ended = WaitFor([&window] {
        return !window->m_threadFileSys.isRunning() && !window->m_threadExFat.isRunning() && !pApp.m_bThreadBusy
               && CompletionDialog();
    }, 120000);
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    // The text is copied before the window is closed, because closing takes the dialog with it. An
    // empty result means the scan did not start or did not end within two minutes.
    const QString notice = ended ? CompletionDialog()->DataFoundLabel->text() : QString();
    CloseScanWindow(window);
    return notice;
}

// The folder must fill a whole line right after the heading, so "Docs" is not satisfied by
// "Docs2". An empty folder means that the heading must be absent.
void ExpectFolderNamed(const QString& notice, const QString& folder)
{
    const QString heading = QStringLiteral("files in them may be missing:");
    if (folder.isEmpty())
        EXPECT_FALSE(notice.contains(heading)) << notice.toStdString();
    else
        EXPECT_TRUE(notice.contains(heading + QLatin1Char('\n') + folder + QLatin1Char('\n'))) << notice.toStdString();
}

void Shoot(const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("SCAN_SHOTS"));
    if (folder.isEmpty())
        return;
    const QStringList arguments{QStringLiteral("-window"), QStringLiteral("root"),
                                folder + QLatin1Char('/') + name + QStringLiteral(".png")};
    // The condition is never true, so this just lets 300 ms pass before the picture is taken.
    WaitFor([] { return false; }, 300);
    QProcess::execute(QStringLiteral("import"), arguments);
}

// The timer also fires inside the event loop of a modal dialog, so a dialog gets its answer while
// the click that opened it has not yet returned.
WindowPerson::WindowPerson()
{
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
    m_timer.start(10);
}

WindowPerson::~WindowPerson()
{
    // The chooser is static and would otherwise stay in force for the next test.
    QSavingMainWindow::SetChooser(nullptr);
}

// Handles the active modal dialog, one per tick. A stop question stays open while answersStop is
// false, and an abort dialog without abortsImmediately falls through to the last branch and is
// accepted.
void WindowPerson::Look()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || qobject_cast<MsgInfoDlg*>(dialog))
        return;
    if (auto* question = qobject_cast<ExtendedMessageDlg*>(dialog)) {
        if (answersStop)
            question->YesButton->click();
    } else if (auto* notice = qobject_cast<MessageDlgBase*>(dialog)) {
        outcome = notice->textEdit->toPlainText().trimmed();
        notices << outcome;
        if (auto* small = qobject_cast<ExtendedSmallMessageDlg*>(dialog))
            small->OkButton->click();
        else
            dialog->accept();
    } else if (auto* clash = qobject_cast<QFileExistDlg*>(dialog)) {
        // Two files of one name in one folder: both are kept.
        ++clashes;
        (skipsClashes ? clash->SkipBtn : clash->RenAllBtn)->click();
    } else if (auto* abort = qobject_cast<QAbortSaving*>(dialog); abort && abortsImmediately) {
        abort->AbortNowBtn->click();
    } else if (auto* saving = qobject_cast<QSavingMainWindow*>(dialog)) {
        // Copied by value, since the chooser stays set after this call returns; it has to be set
        // before the Browse click that asks it for a folder.
        const QString folder = destination;
        QSavingMainWindow::SetChooser([folder](QWidget*, const QString&) { return folder; });
        saving->BrowseButton->click();
        saving->StartRecoveryButton->click();
    } else {
        dialog->accept();
    }
}
