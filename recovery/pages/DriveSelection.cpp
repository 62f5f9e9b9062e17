#include "recovery/pages/DriveListWindow.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/about/DriveInformationDlg.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/widgets/DriveTile.h"

#include "platform/disk/DeviceNames.h"
#include "platform/disk/DiskFacts.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const char kUnselectedName[] = "QLineEdit {background: rgb(96, 96, 109); selection-background-color: rgb(255, 255, "
                               "255); border-radius: 10px;color: #FFFFFF;}";
const char kSelectedName[] = "QLineEdit {background: rgb(0, 168, 255); selection-background-color: rgb(0, 168, 255); "
                             "border-radius: 10px;color: #FFFFFF;}";

bool IsImageType(uint32_t diskType)
{
    return diskType == 5 || diskType == 7 || diskType == 8;
}

// The optical drive behind a tile: optical tiles carry "CD" and the drive
// number, so they never meet the drive records' ids.
_CD_DRIVE_RECORD* OpticalDriveOf(const CustomDriveWidget* tile)
{
    if (!pApp.m_pCDInfo || !tile->GetCustomDriveID().startsWith(QLatin1String("CD")))
        return nullptr;
    bool ok = false;
    const unsigned int driveId = tile->GetCustomDriveID().mid(2).toUInt(&ok);
    if (!ok)
        return nullptr;
    for (_CD_DRIVE_RECORD* drive = pApp.m_pCDInfo->m_pDriveHead; drive; drive = drive->pNext) {
        if (drive->bDriveId == driveId && QString::number(drive->llDiscSize) == tile->GetCustomDriveSize())
            return drive;
    }
    return nullptr;
}

// The drive record whose id the tile carries; whole disks only of the kinds a
// page scans.
tagDriveInfo* RecordOfTile(const QString& id)
{
    bool ok = false;
    const uint32_t number = id.toUInt(&ok);
    if (!ok)
        return nullptr;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId != number)
            continue;
        if (record->dwParentId == 0 && record->dwDiskType != 1 && !IsImageType(record->dwDiskType))
            continue;
        return record;
    }
    return nullptr;
}

// Whether the device a record was read from is still the one there. The
// facts are read anew when the disks present changed: a disk that went, or
// another one put under its name, no longer holds the record's name.
bool DeviceStillThere(const tagDriveInfo& record)
{
    const QString path = DevicePathText(&record);
    if (!path.startsWith(QLatin1String("/dev/")))
        return QFileInfo::exists(path);
    DiskFacts::CurrentWhileUnchanged();
    return DiskFacts::Find(path, nullptr);
}

} // namespace

void DriveListWindow::DeselectAllTiles()
{
    for (CustomDriveWidget* tile : qAsConst(m_listDriveTiles)) {
        tile->m_pDriveButton->setChecked(false);
        tile->m_pInfoButton->hide();
        tile->m_pNameBox->setStyleSheet(QLatin1String(kUnselectedName));
    }
}

void DriveListWindow::SelectTile(CustomDriveWidget* tile, bool withInfo)
{
    tile->m_pDriveButton->setChecked(true);
    tile->m_pNameBox->setStyleSheet(QLatin1String(kSelectedName));
    tile->m_pInfoButton->setVisible(withInfo);
}

void DriveListWindow::OnDriveClicked(QString id)
{
    if (Refreshing()) {
        ChooseAfterRefresh(id);
        return;
    }
    CustomDriveWidget* tile = TileWithId(id);
    if (!tile) {
        OnNoSelection();
        return;
    }
    if (m_nTilesGeneration != DriveListGeneration()) {
        // The tiles show a list that another page has rebuilt or replaced:
        // the click means the medium its tile named, chosen in the list as
        // it is now, or refused when it went away.
        TakeTileAsChoice(id);
        if (!RefreshStaleTiles() && m_bChoiceGone)
            RefuseGoneChoice();
        return;
    }
    ChooseTile(tile);
}

CustomDriveWidget* DriveListWindow::TileWithId(const QString& id) const
{
    for (CustomDriveWidget* candidate : qAsConst(m_listDriveTiles)) {
        if (candidate->GetCustomDriveID() == id)
            return candidate;
    }
    return nullptr;
}

void DriveListWindow::TakeTileAsChoice(const QString& id)
{
    m_strSelectedDriveId = id;
    m_bChoiceGone = false;
    const auto record = m_tileRecords.constFind(id);
    m_bChoiceIsVolume = record != m_tileRecords.constEnd();
    if (m_bChoiceIsVolume)
        m_SelectedDriveInfo = *record;
}

void DriveListWindow::ChooseAfterRefresh(const QString& id)
{
    // The records are being replaced and are not read now; the choice made
    // before the click must not stay behind it either. The clicked tile is
    // shown chosen, and the rebuilt list chooses it again as it would the
    // choice made before the rebuild.
    DeselectAllTiles();
    m_strSelectedDriveId.clear();
    m_bChoiceIsVolume = false;
    CustomDriveWidget* tile = TileWithId(id);
    if (!tile)
        return;
    TakeTileAsChoice(id);
    SelectTile(tile, false);
}

bool DriveListWindow::ConfirmChoice()
{
    // The chosen volume went away with the last rebuild: Scan names that,
    // rather than asking for a choice the person made.
    if (m_bChoiceGone && !pApp.m_pCurrentDrive && !pApp.m_bCDMode && m_strSelectedDriveId.isEmpty()) {
        RefuseGoneChoice();
        return false;
    }
    // Only a choice made on a tile can be out of date: the medium the
    // removable-media offer names comes from the list just built.
    if (m_nTilesGeneration == DriveListGeneration() || m_strSelectedDriveId.isEmpty())
        return ConfirmChosenDevice();
    // The list changed under the choice without this page rebuilding its
    // tiles: the chosen volume, disc or tile is looked up again, and a
    // volume that went away is never swapped for another one.
    if (RefreshStaleTiles() || !m_bChoiceGone)
        return ConfirmChosenDevice();
    RefuseGoneChoice();
    return false;
}

bool DriveListWindow::ConfirmChosenDevice()
{
    // The list may not have been built since the chosen disk went or was
    // replaced: a scan never reads on the facts of a device that is gone.
    // Only a disk or volume chosen on its tile: the special tiles read none.
    const tagDriveInfo* chosen = pApp.m_pCurrentDrive;
    if (pApp.m_bCDMode || !m_bChoiceIsVolume || !chosen || DeviceStillThere(*chosen))
        return true;
    m_bChoiceGone = false;
    m_DriveRefreshThread.start();
    RefuseGoneChoice();
    return false;
}

void DriveListWindow::RefuseGoneChoice()
{
    m_bChoiceGone = false;
    pApp.ShowMessage(2, tr("The chosen volume is no longer connected."),
                     tr("Choose the location before clicking the 'Scan' button."));
}

void DriveListWindow::ChooseTile(CustomDriveWidget* tile)
{
    const QString id = tile->GetCustomDriveID();
    pApp.m_bCDMode = 0;
    m_bChoiceIsVolume = false;
    DeselectAllTiles();
    if (id == QLatin1String(kLostVolumeTileId) || id == QLatin1String(kWholeDiskTileId)) {
        m_pScanButton->setText(tr("Next"));
        SelectTile(tile, false);
        m_strSelectedDriveId = id;
        m_pScanButton->setEnabled(true);
        m_pForwardButton->setEnabled(true);
        ResetDeepScan(false);
        ShowCantFindControls(true);
        return;
    }
    m_pScanButton->setText(tr("Scan"));
    m_strSelectedDriveId = id;
    m_bChoiceGone = false;
    if (tagDriveInfo* record = RecordOfTile(id)) {
        if (record->dwParentId != 0 && IsLockedCoreStorage(record)) {
            UnlockEFSDrive(Latin1Text(record->szLogicalVolumeUUID, 64));
            return;
        }
        TakeRecord(record);
        SelectTile(tile, true);
        m_pScanButton->setEnabled(true);
        m_pForwardButton->setEnabled(true);
        ResetDeepScan(true);
        m_pCantFindVolumeButton->hide();
        m_pCantFindVolumeLabel->hide();
        return;
    }
    // A tile whose record is gone chooses nothing: Scan must not go on
    // with the volume chosen before.
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_bImageSource = 0;
    ResetDeepScan(false);
    ShowCantFindControls(true);
    if (_CD_DRIVE_RECORD* drive = OpticalDriveOf(tile)) {
        TakeOpticalDrive(drive);
        m_pScanButton->setEnabled(true);
        m_pForwardButton->setEnabled(true);
        SelectTile(tile, true);
        return;
    }
    m_strSelectedDriveId.clear();
}

void DriveListWindow::TakeRecord(tagDriveInfo* record)
{
    pApp.m_bCDMode = 0;
    pApp.m_bImageSource = record->dwParentId == 0 && IsImageType(record->dwDiskType) ? 1 : 0;
    pApp.m_pCurrentDrive = record;
    m_SelectedDriveInfo = *record;
    m_bChoiceIsVolume = true;
}

void DriveListWindow::TakeOpticalDrive(_CD_DRIVE_RECORD* drive)
{
    pApp.m_pCurrentDrive = nullptr;
    pApp.m_bCDMode = 1;
    pApp.m_bImageSource = 0;
    pApp.m_pCDInfo->m_pSelectedDrive = drive;
}

void DriveListWindow::TakeUpShownChoice()
{
    // The other pages' Back clears the current source, or leaves the
    // results' own copy of it, while this page keeps its tiles: Scan must
    // take the tile the page shows chosen, not nothing or another medium.
    CustomDriveWidget* shown = nullptr;
    for (CustomDriveWidget* tile : qAsConst(m_listDriveTiles)) {
        if (tile->m_pDriveButton->isChecked())
            shown = tile;
    }
    if (!shown)
        return;
    const QString id = shown->GetCustomDriveID();
    if (id == QLatin1String(kLostVolumeTileId) || id == QLatin1String(kWholeDiskTileId))
        return;
    m_strSelectedDriveId = id;
    m_bChoiceGone = false;
    tagDriveInfo* record = RecordOfTile(id);
    if (record && !(record->dwParentId != 0 && IsLockedCoreStorage(record)))
        TakeRecord(record);
    else if (_CD_DRIVE_RECORD* drive = OpticalDriveOf(shown))
        TakeOpticalDrive(drive);
    else
        OnNoSelection();
}

void DriveListWindow::OnInfoClicked(QString id)
{
    if (Refreshing())
        return;
    if (tagDriveInfo* record = RecordOfTile(id)) {
        if (record->dwParentId != 0 && IsLockedCoreStorage(record)) {
            UnlockEFSDrive(Latin1Text(record->szLogicalVolumeUUID, 64));
            return;
        }
        DriveInformationDlg dialog(nullptr);
        dialog.GetDriveDetails(record);
        dialog.exec();
        return;
    }
    for (const CustomDriveWidget* tile : qAsConst(m_listDriveTiles)) {
        if (tile->GetCustomDriveID() != id)
            continue;
        if (_CD_DRIVE_RECORD* drive = OpticalDriveOf(tile)) {
            pApp.m_pCDInfo->m_pSelectedDrive = drive;
            DriveInformationDlg dialog(nullptr);
            dialog.LoadCDInfo(drive->bDriveId);
            dialog.exec();
        }
        return;
    }
}

void DriveListWindow::OnNoSelection()
{
    DeselectAllTiles();
    pApp.m_bCDMode = 0;
    pApp.m_pCurrentDrive = nullptr;
    m_strSelectedDriveId.clear();
    m_bChoiceIsVolume = false;
    m_bChoiceGone = false;
    ResetDeepScan(false);
    ShowCantFindControls(true);
}
