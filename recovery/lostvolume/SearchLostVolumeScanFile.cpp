// Saving the found lost volumes to a lost-volume scan file, reopening one,
// and the save question before the window is left.
#include "recovery/lostvolume/SearchLostVolume.h"

#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/LostVolumeScanFile.h"
#include "recovery/saving/DestinationCheck.h"
#include "recovery/scaninfo/SavedScanList.h"
#include "recovery/widgets/ExtendedMessageDlg.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {

QString DefaultFileName()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString name = QCoreApplication::translate("SearchLostVolume", "Lost Volumes Scan Information")
                   + QStringLiteral(" (") + now.date().toString(Qt::TextDate) + QLatin1Char(' ')
                   + now.time().toString(Qt::TextDate) + QLatin1Char(')');
    return name.replace(QLatin1Char(':'), QLatin1Char('-'));
}

// The disk or image a record lies on: itself for a whole disk, its parent
// for a volume.
const tagDriveInfo* SearchedDiskOf(const tagDriveInfo* record)
{
    if (!record || record->dwParentId == 0)
        return record;
    return FindParentDrive(record);
}

}  // namespace

void SearchLostVolume::OnSaveScanWindow()
{
    if (m_startSectors.isEmpty())
        return;
    if (OnLostVolumeSaveScan(true))
        m_pSaveScanAction->setEnabled(false);
}

bool SearchLostVolume::OnLostVolumeSaveScan(bool keep)
{
    const QString caption = pApp.m_nEdition == 32 ? tr("Zuderaz Photo Recovery Scan") : tr("Zuderaz Data Recovery Scan");
    QFileDialog dialog(this, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, pApp.m_nBootMode == 32);
    if (pApp.m_nBootMode == 32)
        dialog.setStyleSheet(pApp.m_strComboBoxStyle);
    dialog.selectFile(DefaultFileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    if (path.isEmpty())
        return false;
    tagDriveInfo* current = pApp.m_pCurrentDrive;
    if (!GetValidDestinationForSaveScan(path, current))
        return false;
    if (!WriteLostVolumeScanFile(path, current)) {
        pApp.ShowMessage(3, tr("Lost Volumes Scan Information could not be saved."),
                         tr("Select a different location to proceed."));
        return false;
    }
    // Only a file that is whole on disk counts as saved.
    pApp.m_bLostVolumeSaving = 1;
    SetConfigFile(path);
    if (!keep)
        ClearLostVolumes();
    ExtendedSmallMessageDlg message(2);
    message.textEdit->clear();
    message.textEdit->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    message.textEdit->setPlainText(QStringLiteral("\n\n") + tr("Lost Volumes Scan Information is saved successfully."));
    message.exec();
    return true;
}

bool SearchLostVolume::GetValidDestinationForSaveScan(const QString& path, void* sourceRecord)
{
    const QString refusal = tr("This will lead to data loss. Please select another location as destination.");
    const QString folder = QFileInfo(path).absolutePath();
    dev_t device = 0;
    bool readOnly = false;
    if (!DestinationDevice(folder, &device, &readOnly)) {
        pApp.ShowMessage(2, tr("Choose a valid destination to save data."), 1);
        return false;
    }
    // Whatever was chosen in the tree, the disk that was searched is the
    // source: nothing of the file may land on it.
    const tagDriveInfo* disk = SearchedDiskOf(static_cast<const tagDriveInfo*>(sourceRecord));
    SourceIdentity source;
    source.wholeDisk = true;
    // The disk's "/dev/rdiskN" name leads to the node or image file that its
    // reads go to.
    const bool known = disk && IdentifySource(DeviceNames::Resolve(DevicePathOf(disk)), &source);
    if (!known)
        source.image = true;
    // The file itself counts: it may be the searched image or its device.
    const BlockTopology system = BlockTopology::System();
    switch (JudgeDestination(StorageOfFolder(folder, system, path), readOnly, source, system)) {
    case DestinationVerdict::SameVolume:
    case DestinationVerdict::SameDrive:
        // On the searched disk: refused outright, the disk may be damaged.
        pApp.ShowMessage(2, tr("Source and destination volume are same."), refusal);
        return false;
    case DestinationVerdict::ReadOnly:
        pApp.ShowMessage(2, tr("Selected destination path is read-only (restricted by the operating system)."),
                         tr("Select a different location to proceed."));
        return false;
    default:
        return true;
    }
}

void SearchLostVolume::SetConfigFile(QString path)
{
    RecordLostVolumeScan(path);
}

LostVolumeFileRead SearchLostVolume::OnOpenScan(QString path, QString* drive)
{
    const LostVolumeFileRead read = ReadLostVolumeScanFile(path, drive);
    switch (read) {
    case LostVolumeFileRead::NotOpened:
    case LostVolumeFileRead::DriveMissing:
    case LostVolumeFileRead::DriveAmbiguous:
        return read;
    case LostVolumeFileRead::NotValid:
        // Nothing changed: the window stays where it was.
        pApp.ShowMessage(2, tr("It is not a valid scan file."), 1);
        return read;
    case LostVolumeFileRead::Loaded:
        break;
    }
    m_SearchThread.PlaceImagesOfListedDisks();
    m_nPageState = 3;
    m_pHeadingLabel->setText(tr("Searched Lost Partition History"));
    m_pHeadingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 30));
    m_pHeadingLabel->setFixedHeight(60);
    m_startSectors.clear();
    m_pDiskItem = nullptr;
    m_pStopButton->hide();
    OpenDiskInformation();
    return read;
}

SearchLostVolume::LeaveAnswer SearchLostVolume::AskToSaveBeforeLeaving()
{
    if (pApp.m_bLostVolumeSaving || m_startSectors.isEmpty())
        return LeaveAnswer::Leave;
    ExtendedMessageDlg dialog(1, this);
    dialog.textEdit->clear();
    WriteHeadedMessage(dialog.textEdit, tr("Save Scan Information for Lost Volumes?"),
                       tr("Click Yes if you wish to resume recovery at a later stage."));
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton, dialog.CancelButton});
    dialog.exec();
    if (dialog.YesButton->isChecked()) {
        if (!OnLostVolumeSaveScan(false))
            return LeaveAnswer::Stay;
        m_startSectors.clear();
        ClearLostVolumes();
        return LeaveAnswer::Leave;
    }
    if (dialog.NoButton->isChecked()) {
        // The volumes dropped leave nothing to offer again.
        m_startSectors.clear();
        ClearLostVolumes();
        return LeaveAnswer::Leave;
    }
    return LeaveAnswer::Stay;
}

void SearchLostVolume::OnLoadScanWindow()
{
    if (LeaveNowOrAfterRefresh(m_ResumeRefreshThread))
        MainWindowFrame::OnLoadScanWindow();
}
