// The results window's side of saving: the Recover command, the destination
// checks, and the slots that show the saving thread's progress and questions
// and bring the marks and totals in line afterwards.
#include "recovery/results/ScanResults.h"

#include "platform/desktop/WhenExposed.h"
#include "platform/disk/DeviceIdentity.h"
#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/saving/DestinationCheck.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QFileExistDlg.h"
#include "recovery/saving/QInfoDlg.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/saving/SavingEntries.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/core/UnitText.h"

#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVector>

#include <cstring>
#include <memory>

using namespace SavingEntries;

namespace {

// The report of the save that just ended, shown once its dialog has closed.
SavingReport& PendingReport()
{
    static SavingReport report;
    return report;
}

void ShowElided(QLabel* label, const QString& text)
{
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideMiddle, label->width()));
}

}

void ScanResults::ConnectSavingSignals()
{
    const QSavingFilesThread* t = &m_threadSaving;
    connect(t, &QSavingFilesThread::ProcessStart, this, &ScanResults::OnSavingProcessStart);
    connect(t, &QSavingFilesThread::ProcessFinish, this, &ScanResults::OnSavingProcessFinish);
    connect(t, &QSavingFilesThread::OnUncheckAllSelectedItem, this, &ScanResults::OnUncheckAllSelectedItems);
    connect(t, &QSavingFilesThread::SetProgressRange, this, &ScanResults::onSavingSetProgressRange);
    connect(t, &QSavingFilesThread::SetProgressMsg1, this, &ScanResults::onSavingSetProgressMsg1);
    // The signals sent per file or per piece reach the dialog through the
    // relay, at the pace of its refresh: their slots run in the saving
    // thread and touch nothing but the relay.
    m_savingRelay.Listen(t);
    const auto inThread = Qt::DirectConnection;
    connect(t, &QSavingFilesThread::SavingProgress, this, &ScanResults::OnSavingProgress, inThread);
    connect(t, &QSavingFilesThread::StepPrgValue, this, &ScanResults::onSavingStepPrgValue, inThread);
    connect(t, &QSavingFilesThread::SetProgressMsg2, this, &ScanResults::onSavingSetProgressMsg2, inThread);
    connect(t, &QSavingFilesThread::SetProgressMsg3, this, &ScanResults::onSavingSetProgressMsg3, inThread);
    connect(t, &QSavingFilesThread::StepPrgTemp, this, &ScanResults::onSavingStepPrgTemp, inThread);
    connect(t, &QSavingFilesThread::SetProgressTemp, this, &ScanResults::onSavingSetProgressTemp, inThread);
    connect(t, &QSavingFilesThread::ShowHideProgressTemp, &m_savingRelay, &SavingProgressRelay::OnTempBarShown,
            inThread);
    connect(&m_savingRelay, &SavingProgressRelay::RefreshDue, this, &ScanResults::RefreshSavingBarsSoon,
            Qt::QueuedConnection);
    connect(&m_savingRelay, &SavingProgressRelay::TempBarShown, this, &ScanResults::onSavingShowHideProgressTemp,
            Qt::QueuedConnection);
    connect(t, &QSavingFilesThread::SavingFinished, this, &ScanResults::OnSavingFinished);
    // The thread waits for these: it passes pointers the slots read or write through.
    connect(t, &QSavingFilesThread::MarksAfterSave, this, &ScanResults::OnMarksAfterSave,
            Qt::BlockingQueuedConnection);
    connect(t, &QSavingFilesThread::FileExistAction, this, &ScanResults::onFileExistAction,
            Qt::BlockingQueuedConnection);
    connect(t, &QSavingFilesThread::AbortSaving, this, &ScanResults::onAbortSaving, Qt::BlockingQueuedConnection);
    connect(t, &QSavingFilesThread::ErrorInfoMsg, this, &ScanResults::onErrorInfoMsg, Qt::BlockingQueuedConnection);
}

bool ScanResults::WholeSelection(long long bytes, unsigned long files) const
{
    // The whole result is taken without looking at marks only when every
    // found byte and every found file is marked (an empty file left unmarked
    // takes no byte); codes the rule does not name go by their marks.
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (pApp.m_bCDMode || !drive || bytes != static_cast<long long>(pApp.m_nBytesFound)
        || files != pApp.m_nFilesFound)
        return false;
    const bool wholeDisk = drive->dwParentId == 0
                           && (drive->dwDiskType == 1 || drive->dwDiskType == 5 || drive->dwDiskType == 8
                               || drive->dwDiskType == 9);
    return (pApp.m_nEdition == 32 && wholeDisk) || drive->bFileSystem <= 4 || drive->bFileSystem == 6;
}

bool ScanResults::AskDestination(QString* destination)
{
    auto* dialog = new QSavingMainWindow(this);
    const int result = dialog->exec();
    const bool confirmed = result == 1 && dialog->StartRecoveryButton->isChecked();
    *destination = dialog->DestinationLineEdit->text();
    dialog->deleteLater();
    if (!confirmed)
        return false;
    if (destination->isEmpty()) {
        pApp.ShowMessage(2, tr("Choose a valid destination to save data."), 1);
        return false;
    }
    return true;
}

bool ScanResults::ScannedSourceUnchanged() const
{
    // A reloaded scan is read where the reload found its volume; a source the
    // system could not tell apart when it was found has nothing to compare.
    if (pApp.m_pCurrentDrive == &m_threadScanInfo.LoadedDrive()) {
        const QString& identity = m_threadScanInfo.LoadedSourceIdentity();
        return identity.isEmpty() || DeviceIdentity::Of(DeviceNames::Resolve(m_threadScanInfo.LoadedSource())) == identity;
    }
    if (pApp.m_pCurrentDrive != &m_drive || m_strScannedIdentity.isEmpty())
        return true;
    return DeviceIdentity::Of(DeviceNames::Resolve(m_strScannedPath)) == m_strScannedIdentity;
}

void ScanResults::StartSaving(const QString& destination, long long bytes, unsigned long files)
{
    // Another disk now under the scanned name would be read in its place and
    // its bytes saved under the found files' names.
    if (!pApp.m_bCDMode && !ScannedSourceUnchanged()) {
        pApp.ShowMessage(2, tr("The scanned disk has changed."),
                         tr("It was removed or replaced after the scan. Nothing was saved."));
        return;
    }
    if (!pApp.m_bCDMode && !GetValidDestination(destination))
        return;
    m_nDestFreeSpace = 0;
    if (!GetFreeSpaceInSelectedDisk(destination, bytes)) {
        pApp.ShowMessage(2, tr("Insufficient space at destination."),
                         tr("Sufficient space to save data is not available at destination. Please select another "
                            "destination.")
                             + QLatin1Char('\n') + tr("Required Space: ") + GetSizeOfItem(bytes) + QStringLiteral(", ")
                             + tr("Available Space: ") + GetSizeOfItem(m_nDestFreeSpace));
        return;
    }
    pApp.m_hashListRowIds.clear();
    for (QTreeWidgetItemIterator it(m_treeRight); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Unchecked)
            continue;
        const unsigned long id = (*it)->text(2).toULong();
        pApp.m_hashListRowIds.insert(id, id);
    }
    m_threadSaving.InitialSettings(pApp.m_pCurrentDrive, destination, pApp.m_bAllFilesSelected != 0, nullptr,
                                   pApp.m_pNTDirHead, files);
}

void ScanResults::OnRecover()
{
    if (pApp.m_bShowingItems || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren)
        return;
    if (pApp.m_bThreadBusy) {
        pApp.ShowMessage(2, tr("Application Running !!\nPlease halt the current process to Exit."), 2);
        return;
    }
    const int list = pApp.m_nActiveParentHash;
    const long long bytes = static_cast<long long>(pApp.m_nMarkedBytes);
    const unsigned long files = static_cast<unsigned long>(pApp.m_nMarkedFiles);
    // Marked empty files are files to save: a mark with no bytes is one.
    if ((list != 1 && list != 2 && list != 3) || (bytes < 1 && files < 1)) {
        pApp.ShowMessage(2, tr("No files selected."),
                         tr("Select files/folders in the scan result, that you wish to recover."));
        return;
    }
    pApp.m_bAllFilesSelected = WholeSelection(bytes, files) ? 1 : 0;
    QString destination;
    if (AskDestination(&destination))
        StartSaving(destination, bytes, files);
}

void ScanResults::OnRecoverFilesOnRightClick()
{
    // The item under the menu: the first selected row of the details view,
    // or the first selected item of the icon and list views.
    QTreeWidgetItem* row = nullptr;
    QListWidgetItem* listItem = nullptr;
    const bool details = pApp.m_bDetailsView || pApp.m_bCoverFlowView;
    if (details) {
        for (QTreeWidgetItemIterator it(m_treeRight); *it && !row; ++it)
            if ((*it)->isSelected())
                row = *it;
    } else if ((pApp.m_bThumbView || pApp.m_bColumnView) && m_listThumbs->count() > 0) {
        for (int i = 0; i < m_listThumbs->count() && !listItem; ++i)
            if (m_listThumbs->item(i)->isSelected())
                listItem = m_listThumbs->item(i);
    }
    if ((!row && !listItem) || pApp.m_bShowingItems || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren)
        return;
    // A save is already under way: its progress dialog holds the window, and
    // a second request would only stop it.
    if (pApp.m_bThreadBusy) {
        pApp.ShowMessage(2, tr("Application Running !!\nPlease halt the current process to Exit."), 2);
        return;
    }
    QString destination;
    if (!AskDestination(&destination))
        return;
    // The item is marked as a click on its box would mark it; then everything
    // marked is saved, as with the Recover button.
    if (row) {
        row->setCheckState(0, Qt::Checked);
        CheckedRightTreeWidgetItem(row, 0);
    } else {
        listItem->setCheckState(Qt::Checked);
        ListItemSelectionChanged(listItem);
    }
    const int list = pApp.m_nActiveParentHash;
    const bool active = list == 1 || list == 2 || list == 3;
    const long long bytes = active ? static_cast<long long>(pApp.m_nMarkedBytes) : 0;
    const unsigned long files = active ? static_cast<unsigned long>(pApp.m_nMarkedFiles) : 0;
    pApp.m_bAllFilesSelected = WholeSelection(bytes, files) ? 1 : 0;
    StartSaving(destination, bytes, files);
}

bool ScanResults::GetValidDestination(const QString& destination, const QString& file)
{
    const QString refusal = tr("This will lead to data loss. Please select another location as destination.");
    dev_t device = 0;
    bool readOnly = false;
    if (!DestinationDevice(destination, &device, &readOnly)) {
        pApp.ShowMessage(2, tr("Choose a valid destination to save data."), 1);
        return false;
    }
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    SourceIdentity source;
    QString node;
    if (drive) {
        DiskFact fact;
        const QString path = UnitText(drive->wszDevicePath);
        if (!path.isEmpty() && DiskFacts::Find(path, &fact))
            node = fact.node;
        source.wholeDisk = drive->dwParentId == 0;
        source.lostVolume = drive->dwVolumeKind == 1;
    }
    // The path the scan read ("/dev/rdiskN" leads to its node or image file).
    if (node.isEmpty())
        node = DeviceNames::Resolve(pApp.m_strSourcePath);
    // A source the system cannot tell (gone meanwhile) leaves only the
    // read-only test.
    const bool known = IdentifySource(node, &source);
    if (!known)
        source.image = true;
    const BlockTopology system = BlockTopology::System();
    switch (JudgeDestination(StorageOfFolder(destination, system, file), readOnly, source, system)) {
    case DestinationVerdict::SameVolume:
        pApp.ShowMessage(2, tr("Source and destination volume are same."), refusal);
        return false;
    case DestinationVerdict::SameDrive:
        pApp.ShowMessage(2, tr("Source and destination drives are same."), refusal);
        return false;
    case DestinationVerdict::ReadOnly:
        pApp.ShowMessage(2, tr("Selected destination path is read-only (restricted by the operating system)."),
                         tr("Select a different location to proceed."));
        return false;
    default:
        return true;
    }
}

bool ScanResults::GetFreeSpaceInSelectedDisk(const QString& destination, long long required)
{
    if (!destination.startsWith(QLatin1Char('/')))
        return true;
    const long long free = GetFreeSpace(destination);
    if (free < 0)
        return true;
    m_nDestFreeSpace = free;
    return required <= free;
}

long long ScanResults::GetFreeSpace(QString volume)
{
    return FreeBytes(volume);
}

void ScanResults::OnSavingProcessStart()
{
    m_dlgSavingProgress = new QSavingProgress(this);
    m_dlgSavingProgress->prgMsg1->clear();
    m_dlgSavingProgress->prgMsg2->clear();
    m_dlgSavingProgress->prgMsg3->clear();
    m_dlgSavingProgress->prgBarMain->reset();
    m_dlgSavingProgress->prgBarTemp->reset();
    m_dlgSavingProgress->stopBtn->setEnabled(true);
    m_dlgSavingProgress->prgBarTemp->hide();
    m_dlgSavingProgress->show();
}

void ScanResults::OnSavingProcessFinish()
{
    m_btnForward->setEnabled(true);
    RecoverButton->setEnabled(true);
    if (m_dlgSavingProgress) {
        // The thread has said everything: the dialog closes on its last word,
        // once it is on the screen (a save of a few files ends sooner).
        ShowSavingProgress();
        QSavingProgress* done = m_dlgSavingProgress;
        m_dlgSavingProgress = nullptr;
        done->stopBtn->setEnabled(false);
        WhenExposed(done, [done] {
            done->close();
            done->deleteLater();
        });
    }
    UpdateWidgetAfterSaving();

    const SavingReport report = PendingReport();
    pApp.ShowMessage(2, report.stop == SavingReport::Stop::None ? tr("Saving finished.") : tr("Saving stopped."),
                     SavingSummary(report));
}

QString ScanResults::SavingSummary(const SavingReport& report)
{
    if (!report.rootMade)
        return tr("The destination folder could not be written.") + QLatin1Char('\n')
               + tr("Files that were not saved keep their marks.");
    QStringList lines;
    if (report.stop == SavingReport::Stop::SourceLost)
        lines << tr("The source can no longer be read.");
    else if (report.stop == SavingReport::Stop::DestinationFull)
        lines << tr("The destination is full.");
    else if (report.stop == SavingReport::Stop::DestinationFailed)
        lines << tr("The destination failed: %1.").arg(QString::fromLocal8Bit(std::strerror(report.destinationError)));
    const auto count = [](unsigned long long n) { return static_cast<int>(qMin<unsigned long long>(n, INT_MAX)); };
    lines << tr("%n file(s) saved.", nullptr, count(report.saved));
    constexpr int kNamed = 10;
    // Named, so that the person knows which saved files are not whole.
    const auto name = [&lines](const QStringList& paths) {
        for (const QString& path : paths.mid(0, kNamed))
            lines << QStringLiteral("  ") + path;
        if (paths.size() > kNamed)
            lines << tr("and %n more.", nullptr, paths.size() - kNamed);
    };
    if (report.failed)
        lines << tr("%n file(s) could not be saved completely.", nullptr, count(report.failed));
    name(report.failedPaths);
    if (!report.cutPaths.isEmpty()) {
        lines << tr("Kept as far as they were written, dated when they were saved:");
        name(report.cutPaths);
    }
    if (report.notSaved)
        lines << tr("%n file(s) not saved.", nullptr, count(report.notSaved));
    if (report.skipped)
        lines << tr("%n file(s) skipped.", nullptr, count(report.skipped));
    if (report.notSupported)
        lines << tr("%n file(s) of a file system that cannot be saved yet.", nullptr, count(report.notSupported));
    if (report.unreadableSectors)
        lines << tr("%n unreadable sector(s) were written as zeros.", nullptr, count(report.unreadableSectors));
    if (report.withZeros) {
        lines << tr("%n file(s) hold zeros where sectors could not be read:", nullptr, count(report.withZeros));
        name(report.withZerosPaths);
    }
    if (report.streamsLeft) {
        lines << tr("%n alternate data stream(s) not saved:", nullptr, count(report.streamsLeft));
        name(report.streamPaths);
    }
    if (report.withoutKeptBeside)
        lines << tr("The scan was saved by an earlier version, which kept no resource forks or extended attributes: "
                    "the files were saved without them.");
    lines << tr("Files that were not saved keep their marks.");
    return lines.join(QLatin1Char('\n'));
}

void ScanResults::OnSavingFinished(SavingReport report)
{
    PendingReport() = report;
}

void ScanResults::OnUncheckAllSelectedItems(unsigned long count)
{
    if (!m_dlgSavingProgress)
        return;
    m_dlgSavingProgress->prgMsg3->setText(tr("Updating list..."));
    m_dlgSavingProgress->prgBarTemp->reset();
    m_dlgSavingProgress->prgBarTemp->setMaximum(static_cast<int>(qMin<unsigned long>(count, INT_MAX)));
    // The relay's value for the bar may have been shown before the reset.
    RefreshSavingBarsSoon();
}

void ScanResults::RefreshSavingBarsSoon()
{
    if (m_bSavingRefreshDue)
        return;
    m_bSavingRefreshDue = true;
    constexpr int kRefreshMs = 40;
    QTimer::singleShot(kRefreshMs, this, [this] {
        m_bSavingRefreshDue = false;
        ShowSavingProgress();
    });
}

void ScanResults::ShowSavingProgress()
{
    if (!m_dlgSavingProgress)
        return;
    const SavingProgressState state = m_savingRelay.Take();
    if (state.folderDue)
        ShowElided(m_dlgSavingProgress->prgMsg2, state.folder);
    if (state.fileDue)
        ShowElided(m_dlgSavingProgress->prgMsg3, state.file);
    if (state.tempRangeDue)
        m_dlgSavingProgress->prgBarTemp->setRange(0, state.tempRange);
    m_dlgSavingProgress->prgBarMain->setValue(state.mainValue);
    m_dlgSavingProgress->prgBarTemp->setValue(state.tempValue);
}

void ScanResults::onSavingSetProgressRange(unsigned long range)
{
    if (!m_dlgSavingProgress)
        return;
    m_dlgSavingProgress->prgBarMain->reset();
    const unsigned long files = qMin<unsigned long>(range, INT_MAX);
    m_dlgSavingProgress->prgBarMain->setRange(0, static_cast<int>(files) * SavingProgressRelay::MainSteps(files));
}

void ScanResults::OnSavingProgress(unsigned long value)
{
    m_savingRelay.OnTempValue(value);
}

void ScanResults::onSavingStepPrgValue()
{
    m_savingRelay.OnStepMain();
}

void ScanResults::onSavingSetProgressMsg1(QString text)
{
    if (m_dlgSavingProgress)
        m_dlgSavingProgress->prgMsg1->setText(text);
}

void ScanResults::onSavingSetProgressMsg2(QString text)
{
    m_savingRelay.OnFolder(text);
}

void ScanResults::onSavingSetProgressMsg3(QString text)
{
    m_savingRelay.OnFile(text);
}

void ScanResults::onSavingStepPrgTemp()
{
    m_savingRelay.OnStepTemp();
}

void ScanResults::onSavingSetProgressTemp(unsigned long range)
{
    m_savingRelay.OnTempRange(range);
}

void ScanResults::onSavingShowHideProgressTemp(bool show)
{
    if (m_dlgSavingProgress && m_dlgSavingProgress->prgBarTemp->isVisibleTo(m_dlgSavingProgress) != show)
        m_dlgSavingProgress->prgBarTemp->setVisible(show);
}

void ScanResults::OnMarksAfterSave(const std::vector<SavedMark>* marks)
{
    // Each tree is walked once for all the marks, not once per mark; a mark
    // is an entry's by id and file system.
    FolderStates folders;
    QHash<QPair<qulonglong, unsigned int>, QVector<int>> rows;
    for (const SavedMark& mark : *marks) {
        Qt::CheckState shown = Qt::Unchecked;
        if (mark.row)
            rows[{mark.id, mark.code}].append(mark.state);
        else if (FolderMarkAfterSave(static_cast<unsigned long>(mark.id), mark.state, mark.code, &shown))
            folders.insert({mark.id, mark.code}, shown);
    }
    ShowFolderMarks(folders);
    for (QTreeWidgetItemIterator it(m_treeRight); *it && !rows.isEmpty(); ++it) {
        const auto row = rows.constFind(
            {(*it)->text(RightColumn::Id).toULongLong(), (*it)->text(RightColumn::FileSystem).toUInt()});
        if (row == rows.constEnd())
            continue;
        for (const int state : *row)
            if ((*it)->checkState(0) != Qt::Unchecked)
                (*it)->setCheckState(0, state ? Qt::PartiallyChecked : Qt::Unchecked);
        rows.erase(row);
    }
}

void ScanResults::onCheckUNCHECKEDDirAfterSave(unsigned long id, int state, BYTE code)
{
    Qt::CheckState shown = Qt::Unchecked;
    if (FolderMarkAfterSave(id, state, code, &shown))
        ShowFolderMarks({{{id, code}, shown}});
}

bool ScanResults::FolderMarkAfterSave(unsigned long id, int state, BYTE code, Qt::CheckState* shown)
{
    const int list = pApp.m_nActiveParentHash;
    // The thread lowers the marked totals as it saves; rewriting the status
    // line at every folder event would slow a long save, so only now and then.
    static unsigned long long s_nDirAfterSaveCalls = 0;
    const unsigned long long calls = s_nDirAfterSaveCalls++;
    if ((list == 1 && calls % 16 == 0) || (list == 2 && calls % 2 == 0) || (list == 3 && calls % 5 == 0))
        SetStatusMsg(false);
    bool changed = false;
    for (tagNTDIR* e : MultiValues(pApp.m_hashNTDirById, id)) {
        if (!e || e->qwEntryId != id || !(e->bAttributes & 0xD0))
            continue;
        if (list != 2 && e->bFileSystem != code)
            continue;
        if (list == 3 && !InDeletedList(*e))
            continue;
        uint8_t* mark = CheckByte(*e, list);
        if (!mark)
            continue;
        if (state == 0 && (*mark == kChecked || *mark == kPartlyChecked)) {
            *mark = kUnchecked;
            *shown = Qt::Unchecked;
        } else if (state != 0 && *mark == kChecked) {
            *mark = kPartlyChecked;
            *shown = Qt::PartiallyChecked;
        } else {
            continue;
        }
        changed = true;
    }
    return changed;
}

void ScanResults::ShowFolderMarks(const FolderStates& shown)
{
    if (shown.isEmpty())
        return;
    // The first row of each entry shows its state; the File List's rows
    // stand for their pseudo-folders whatever file system they show.
    const bool anyCode = pApp.m_nActiveParentHash == 2;
    FolderStates byRow;
    for (auto it = shown.constBegin(); it != shown.constEnd(); ++it)
        byRow.insert({it.key().first, anyCode ? 0 : it.key().second}, *it);
    QSet<QPair<qulonglong, unsigned int>> done;
    for (QTreeWidgetItemIterator it(m_treeLeft); *it && done.size() < byRow.size(); ++it) {
        const QPair<qulonglong, unsigned int> key{(*it)->text(LeftColumn::Id).toULongLong(),
                                                  anyCode ? 0 : (*it)->text(LeftColumn::FileSystem).toUInt()};
        const auto state = byRow.constFind(key);
        if (state == byRow.constEnd() || done.contains(key))
            continue;
        done.insert(key);
        (*it)->setCheckState(LeftColumn::Name, *state);
        (*it)->setText(LeftColumn::Check, *state == Qt::Unchecked ? QStringLiteral("0") : QStringLiteral("2"));
    }
}

void ScanResults::AskWithoutProgress(QDialog& question)
{
    // The thread waits for the answer, so the dialog cannot close meanwhile.
    // A question that comes right after the start finds the progress dialog
    // not yet on the screen: it steps aside once it is.
    QSavingProgress* progress = m_dlgSavingProgress;
    const auto asking = std::make_shared<bool>(true);
    if (progress)
        WhenExposed(progress, [progress, asking] {
            if (*asking)
                progress->hide();
        });
    question.exec();
    *asking = false;
    if (progress)
        progress->show();
}

void ScanResults::onFileExistAction(QString* newName, QString name, int folderDescriptor)
{
    QFileExistDlg dialog(newName, name, folderDescriptor, this);
    AskWithoutProgress(dialog);
}

void ScanResults::onAbortSaving(QString name, int* answer)
{
    QAbortSaving dialog(name, answer, this);
    AskWithoutProgress(dialog);
}

void ScanResults::onErrorInfoMsg(int* answer, int* forAll, QString text)
{
    QInfoDlg dialog(answer, forAll, text, this);
    AskWithoutProgress(dialog);
}

void ScanResults::SetStatusMsg(bool unused)
{
    Q_UNUSED(unused)
    // The same line as when marks change, stored for the list as well: a
    // list shown again after the save must not bring back the marks it had
    // before.
    SetStatusMsgForDrive();
}

void ScanResults::UpdateWidgetAfterSaving()
{
    // The thread unmarked what it saved, in every list's byte of the record;
    // what it did not save kept its marks. Each list's boxes, totals and
    // status text follow its own records.
    SettleListsAfterSave();
    UpdateMasterCheckBox();
    SetStatusMsg(false);
}
