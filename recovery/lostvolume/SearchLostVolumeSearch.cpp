// The search for lost volumes: its progress, its end, its stop and the
// clearing of what it found.

#include "recovery/lostvolume/SearchLostVolume.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/WipeText.h"
#include "recovery/lostvolume/SearchLostVolumeRows.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/ScanAnimation.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <cstdlib>

using namespace SearchLostVolumeRows;

namespace {

const char* const kQuestionButtonStyle =
    "QPushButton{border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:hover { border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:pressed { border-image: url(:/images/Resources/img_NotActiveSmall.png);}";

// The test of the parent against zero keeps a diskId of 0 from matching records that have no
// parent. With diskId 4, a record of kind 1 under parent 4 matches, while one of kind 2 under the
// same parent does not.
bool IsLostRecordOf(const tagDriveInfo* record, uint32_t diskId)
{
    return record->dwParentId != 0 && record->dwVolumeKind == 1 && record->dwParentId == diskId;
}

}  // namespace

// Starts a search on the current drive, which must be a record without a parent; while the drive
// list refreshes or a thread is busy the call does nothing. Records of an earlier search are
// either cleared or kept before the page takes on its searching look.
void SearchLostVolume::OnSearchLostVolume()
{
    if (pApp.m_bDriveListRefreshing || pApp.m_bThreadBusy)
        return;
    tagDriveInfo* disk = pApp.m_pCurrentDrive;
    if (!disk || disk->dwParentId != 0)
        return;
    // The list and its cursor are reset together: RemoveLostItemFromTreeWidget starts at the
    // cursor, and an old value would make it pass over the first ids of this clearing.
    m_removedIds.clear();
    m_nNextRemoved = 0;
    if (disk->dwDiskType == 1) {
        const PermissionFacts facts = MachineFacts(disk->bSIPRestricted, disk->bHardwareEncryption, false);
        if (!RunWholeDiskScanGate(this, facts))
            return;
    }
    bool listed = false;
    for (const tagDriveInfo* record = pDriveListStart; record && !listed; record = record->pNext)
        listed = IsLostRecordOf(record, disk->dwId);
    if (listed) {
        ExtendedMessageDlg dialog(1, this);
        WriteHeadedMessage(dialog.textEdit,
                           QLatin1Char('\'') + Utf16Text(disk->wszDisplayName, disk->dwNameLength, 128)
                               + QStringLiteral("' ") + tr("already contains lost/deleted volume(s) list?"),
                           tr("Click 'Fresh Search' to start fresh search lost/deleted volumes."));
        ShowOnlyButtons(dialog, {dialog.ProceedButton, dialog.CancelButton});
        dialog.ProceedButton->setText(tr("Fresh Search"));
        for (QPushButton* button : {dialog.YesButton, dialog.CancelButton, dialog.ProceedButton})
            button->setStyleSheet(QLatin1String(kQuestionButtonStyle));
        const int result = dialog.exec();
        // Cancel is the one answer that ends the call. Fresh Search clears the old records, and
        // any other way out of the dialog passes both tests, so the search runs with the old
        // records kept.
        if (result == QDialog::Accepted && dialog.CancelButton->isChecked())
            return;
        if (result == QDialog::Accepted && dialog.ProceedButton->isChecked()) {
            // The list goes first because it fills m_removedIds, from which the next call finds
            // the tree rows to delete.
            ClearLostVolumeList();
            RemoveLostItemFromTreeWidget();
        }
    }
    // The page is prepared first: the kept records have to be counted before this search adds
    // records of its own.
    ShowSearchDisplay();
    m_SearchThread.SetInitialSettings();
}

void SearchLostVolume::SetProgressVisible(bool visible)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_pScanningCaption), static_cast<QWidget*>(m_pSectorCaption),
                            static_cast<QWidget*>(m_pProgressCaption), static_cast<QWidget*>(m_pFoundCaption),
                            static_cast<QWidget*>(m_pDiskLabel), static_cast<QWidget*>(m_pSectorLabel),
                            static_cast<QWidget*>(m_pFoundLabel), static_cast<QWidget*>(m_pProgressBar),
                            static_cast<QWidget*>(m_pPercentLabel)})
        widget->setVisible(visible);
}

// Expects a current drive, as it reads the record without a test; OnSearchLostVolume has checked
// that before calling.
void SearchLostVolume::ShowSearchDisplay()
{
    const tagDriveInfo* disk = pApp.m_pCurrentDrive;
    SetProgressVisible(true);
    m_pLabServiceButton->setEnabled(true);
    m_pHelpButton->setEnabled(true);
    for (QPushButton* button : {m_pSettingsButton, m_pResumeButton, m_pBackButton, m_pForwardButton})
        button->setEnabled(false);
    m_pSearchButton->hide();
    m_pStopButton->show();
    m_pStopButton->setEnabled(true);
    m_pScanButton->hide();
    m_pScanButton->setEnabled(false);
    // A fresh search has taken the old volumes away; a search that keeps the
    // old list adds its finds after them, and what is listed is what Save
    // Scan writes once the search ends.
    m_startSectors.clear();
    m_nKeptLost = 0;
    // Three lost volumes left from before give m_nKeptLost 3 and three start sectors, so Save Scan
    // has something to write even if this search finds nothing.
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (IsLostRecordOf(record, disk->dwId)) {
            ++m_nKeptLost;
            m_startSectors << record->llStartSector;
        }
    }
    m_pSaveScanAction->setEnabled(false);
    m_pDiskLabel->setText(Utf16Text(disk->wszDisplayName, disk->dwNameLength, 128));
    m_pHiddenLabel->clear();
    m_pHiddenLabel->hide();
    m_pSectorLabel->clear();
    m_pFoundLabel->setText(QStringLiteral("0"));
    m_pPercentLabel->setText(QStringLiteral("0%"));
    m_pProgressBar->reset();
    m_pProgressBar->setRange(0, 100);
    if (disk->dwDiskType == 1)
        m_pScanningCaption->setText(tr("Scanning Selected Disk:"));
    else if (disk->dwDiskType == 5 || disk->dwDiskType == 8)
        m_pScanningCaption->setText(tr("Scanning Selected Disk Image:"));
    m_nPageState = 7;
    m_pHeadingLabel->setText(tr("Searching Lost Volume"));
    m_pHeadingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 30));
}

// Adds the tree row for the find numbered n, counted from 1 within this search. The number is
// turned into a record by walking the drive list, and the row goes under the disk's top-level row;
// if the disk row or the record is not found, nothing is shown.
void SearchLostVolume::ShowSearchVolumeList(unsigned int n)
{
    if (pApp.m_bDriveListRefreshing || !pApp.m_pCurrentDrive)
        return;
    m_pDriveTree->setIconSize(QSize(40, 40));
    // The id is taken from the current drive at the first report, or when the last lookup left no
    // disk row. Other reports keep the stored id, so a change of current drive in between does not
    // move the rows to another disk.
    if (n == 1 || !m_pDiskItem) {
        // The rows of this search go under the searched disk's row, found
        // again for every report so that no row that is gone is used.
        pApp.m_nSearchedDiskId = pApp.m_pCurrentDrive->dwId;
        m_pDiskItem = nullptr;
    }
    m_pDiskItem = nullptr;
    for (int i = 0; i < m_pDriveTree->topLevelItemCount() && !m_pDiskItem; ++i) {
        QTreeWidgetItem* row = m_pDriveTree->topLevelItem(i);
        if (row->text(IdColumn).toUInt() == pApp.m_nSearchedDiskId)
            m_pDiskItem = row;
    }
    if (!m_pDiskItem)
        return;
    // The search counts only its own finds, and they come after the volumes
    // kept from an earlier search.
    unsigned int count = 0;
    const tagDriveInfo* found = nullptr;
    for (const tagDriveInfo* record = pDriveListStart; record && !found; record = record->pNext) {
        // The count rises for matching records alone, since the second operand is not evaluated
        // for the others. With 3 kept volumes, report n = 2 picks the fifth match.
        if (IsLostRecordOf(record, pApp.m_nSearchedDiskId) && ++count == m_nKeptLost + n)
            found = record;
    }
    if (!found)
        return;
    const QString foundId = QString::number(found->dwId);
    // A find reported twice gets no second row, and its start sector is not listed again.
    for (int i = 0; i < m_pDiskItem->childCount(); ++i) {
        if (m_pDiskItem->child(i)->text(IdColumn) == foundId)
            return;
    }
    const QString start = found->bFileSystem == 7 ? QStringLiteral("--     ")
                                                  : QString::number(found->llStartSector) + QStringLiteral("     ");
    QTreeWidgetItem* row = AddRow(m_pDiskItem, found, LostVolume, tr("Lost Volume"),
                                  Latin1Text(found->szFileSystemName, sizeof found->szFileSystemName), start,
                                  QLatin1String(kLostIcon));
    m_pDiskItem->setExpanded(true);
    m_startSectors << found->llStartSector;
    m_pDriveTree->scrollToItem(row);
}

void SearchLostVolume::SetSectorRead(const QString& text, unsigned long percent)
{
    m_pSectorLabel->setText(text);
    m_pProgressBar->setValue(static_cast<int>(percent));
    m_pPercentLabel->setText(QString::number(percent) + QLatin1Char('%'));
}

void SearchLostVolume::ShowVolumeCount(unsigned int count)
{
    m_pFoundLabel->setText(QString::number(count));
}

void SearchLostVolume::ShowLostVolumeFoundAborted(unsigned int count)
{
    EndOfSearch(true, count);
}

void SearchLostVolume::ShowLostVolumeFoundCompleted(unsigned int count)
{
    EndOfSearch(false, count);
}

// Common end of an aborted and a completed search. The rows, buttons and labels are brought to
// their final state before the result dialog opens, because exec holds this method until the user
// closes it.
void SearchLostVolume::EndOfSearch(bool aborted, unsigned int count)
{
    m_pDriveTree->clearSelection();
    // The search ends each volume where the next one found begins, after its row was shown.
    ForEachRow(m_pDriveTree, [](QTreeWidgetItem* row) {
        if (row->text(IdTypeColumn).toInt() != LostVolume)
            return;
        for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
            if (record->dwId == row->text(IdColumn).toUInt())
                row->setText(SizeColumn, Latin1Text(record->szSizeText, 32).simplified() + QLatin1Char(' '));
        }
    });
    m_nPageState = aborted ? 1 : 2;
    m_pHeadingLabel->setText(tr("Select Lost Volume to Recover Data"));
    m_pHeadingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), pApp.m_bSpanish ? 26 : 30));
    SetProgressVisible(false);
    for (QPushButton* button : {m_pLabServiceButton, m_pSettingsButton, m_pResumeButton, m_pHelpButton, m_pBackButton})
        button->setEnabled(true);
    m_pSearchButton->hide();
    m_pStopButton->hide();
    m_pScanButton->show();
    m_pScanButton->setEnabled(false);
    // Forward is enabled after a completed search only; Scan stays off in both cases, the
    // selection having been cleared above.
    m_pForwardButton->setEnabled(!aborted);
    m_pSaveScanAction->setEnabled(!m_startSectors.isEmpty());
    pApp.m_bLostVolumeSaving = 0;
    m_pDiskLabel->clear();
    m_pSectorLabel->clear();
    m_pFoundLabel->clear();
    m_pPercentLabel->clear();
    m_pProgressBar->reset();

    QString selected;
    int breaks = 0;
    if (const tagDriveInfo* disk = pApp.m_pCurrentDrive) {
        const QString name = Utf16Text(disk->wszDisplayName, disk->dwNameLength, 128);
        if (disk->dwDiskType == 1) {
            selected = tr("Selected Disk: ") + name;
            breaks = 2;
        } else if (disk->dwDiskType == 5 || disk->dwDiskType == 8) {
            selected = tr("Selected Disk Image: ") + QFileInfo(name).fileName();
            breaks = 1;
        }
    }
    // Finds the small-volume preference left out are told, with the way to list them.
    const unsigned int hidden = m_SearchThread.HiddenCount();
    QString hiddenText;
    if (hidden != 0) {
        // 2048 sectors of 512 bytes make a megabyte. A threshold of 204800 gives 100 MB, 2097152
        // gives 1024 and is shown as 1 GB, and 3145728 stays 1536 MB because it is no whole number
        // of gigabytes.
        const long long megabytes = m_SearchThread.SmallThreshold() / 2048;
        const QString limit = megabytes >= 1024 && megabytes % 1024 == 0
                                  ? QString::number(megabytes / 1024) + QStringLiteral(" GB")
                                  : QString::number(megabytes) + QStringLiteral(" MB");
        hiddenText = tr("Volumes of %1 or less hidden by the preferences: %2").arg(limit).arg(hidden) + QLatin1Char('\n')
                     + tr("To list them, untick \"Hide partitions with size less than or equal to\" in Preferences "
                          "and search again.");
    }
    m_pHiddenLabel->setText(hiddenText);
    m_pHiddenLabel->setVisible(hidden != 0);
    const auto write = [&](MessageDlgBase& dialog) {
        QTextEdit* text = dialog.textEdit;
        text->clear();
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QTextCursor cursor(text->document());
        QTextCharFormat heading;
        heading.setFont(QFont(QStringLiteral("Helvetica Neue"), 13, 75));
        QTextCharFormat body;
        body.setFont(QFont(QStringLiteral("Helvetica Neue"), 12, QFont::Normal));
        cursor.insertBlock();
        cursor.insertText(aborted ? tr("Process Aborted.") : tr("Process Completed."), heading);
        // Two breaks leave an empty line between the heading and the disk name, one puts an image
        // name directly below it. With no drive, or one of another type, breaks is 0 and the count
        // follows on the next line.
        for (int i = 0; i < breaks; ++i)
            cursor.insertBlock();
        if (!selected.isEmpty())
            cursor.insertText(selected, body);
        cursor.insertBlock();
        cursor.insertText(tr("Total Lost/Deleted Volumes Found: ") + QString::number(count), body);
        for (const QString& line : hiddenText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            cursor.insertBlock();
            cursor.insertText(line, body);
        }
    };
    if (aborted) {
        ExtendedMediumMessageDlg dialog(2, nullptr);
        write(dialog);
        dialog.exec();
    } else {
        ExtendedSmallMessageDlg dialog(2, nullptr);
        write(dialog);
        dialog.exec();
    }
}

// Stops nothing by itself. It asks for a pause with this window as the asker, the same value
// AskStop compares before it puts the question.
void SearchLostVolume::OnStop()
{
    if (!m_SearchThread.isRunning())
        return;
    // The question waits for the search to stand still: the search must
    // neither go on nor end behind it.
    JobPause::Instance().RequestOfRunningJob(this);
}

// Puts the abort question while the search is paused. A request made by another object is left
// alone, its pause included.
void SearchLostVolume::AskStop(QObject* asker)
{
    if (asker != this)
        return;
    ExtendedMessageDlg dialog(1, this);
    WriteHeadedMessage(dialog.textEdit, tr("Scanning process cannot be resumed from the current stage."),
                       tr("Do you wish to abort the scanning process?"));
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    for (QPushButton* button : {dialog.YesButton, dialog.NoButton})
        button->setStyleSheet(QLatin1String(kQuestionButtonStyle));
    // The flag is set before the pause is released, so that the search can find it as soon as it
    // goes on. No, or closing the dialog, leaves the flag as it was.
    if (dialog.exec() == QDialog::Accepted && dialog.YesButton->isChecked())
        pApp.m_bStopProcess = 1;
    // Both answers come through here; without the release the search would stay paused.
    JobPause::Instance().Release();
}

// Unlinks and frees the lost volumes of the current drive and notes their ids, which
// RemoveLostItemFromTreeWidget needs afterwards. Without a current drive the list is left as it
// is.
void SearchLostVolume::ClearLostVolumeList()
{
    const tagDriveInfo* disk = pApp.m_pCurrentDrive;
    if (!disk)
        return;
    const uint32_t diskId = disk->dwId;
    tagDriveInfo* previous = nullptr;
    tagDriveInfo* record = pDriveListStart;
    while (record) {
        tagDriveInfo* next = record->pNext;
        if (!IsLostRecordOf(record, diskId)) {
            // previous moves past kept records alone, so neighbours can be removed in a row: from
            // A, L1, L2, B, A is linked first to L2 and then to B.
            previous = record;
            record = next;
            continue;
        }
        m_removedIds << record->dwId;
        if (previous)
            previous->pNext = next;
        else
            pDriveListStart = next;
        // Removing the last record moves the end back to the last kept one, or to null when none
        // is left.
        if (pDriveListEnd == record)
            pDriveListEnd = previous;
        // Comes while the record is still valid, and the attached data goes before the record that
        // holds the pointer to it.
        ForgetVolumeRecord(record);
        std::free(record->pAttachedData);
        std::free(record);
        record = next;
    }
}

void SearchLostVolume::RemoveLostItemFromTreeWidget()
{
    for (; m_nNextRemoved < m_removedIds.size(); ++m_nNextRemoved) {
        const QString id = QString::number(m_removedIds.at(m_nNextRemoved));
        // Rows are gathered first and deleted after the walk, which would otherwise step through
        // items that are gone.
        QList<QTreeWidgetItem*> rows;
        ForEachRow(m_pDriveTree, [&](QTreeWidgetItem* row) {
            if (row->text(IdColumn) == id)
                rows << row;
        });
        for (QTreeWidgetItem* row : rows) {
            if (row == m_pDiskItem)
                m_pDiskItem = nullptr;
            delete row;
        }
    }
}

// Every lost volume of every disk leaves the drive list with the window.
void SearchLostVolume::ClearLostVolumes()
{
    // The current drive would point at freed memory if it were one of the records removed below.
    if (pApp.m_pCurrentDrive && pApp.m_pCurrentDrive->dwVolumeKind == 1)
        pApp.m_pCurrentDrive = nullptr;
    tagDriveInfo* previous = nullptr;
    tagDriveInfo* record = pDriveListStart;
    while (record) {
        tagDriveInfo* next = record->pNext;
        // Same unlinking as in ClearLostVolumeList, but for any parent disk and without noting
        // ids, so the tree rows are not touched.
        if (record->dwParentId != 0 && record->dwVolumeKind == 1) {
            if (previous)
                previous->pNext = next;
            else
                pDriveListStart = next;
            if (pDriveListEnd == record)
                pDriveListEnd = previous;
            ForgetVolumeRecord(record);
            std::free(record->pAttachedData);
            std::free(record);
        } else {
            previous = record;
        }
        record = next;
    }
}
