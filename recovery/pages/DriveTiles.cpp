/*
 * Turns the shared drive list into pages of clickable tiles and keeps them matched to that list as
 * it is rebuilt. On a visible page a refresh runs from OnWidgetDisable, which locks most controls,
 * to OnLoadingDrive, which unlocks them and rebuilds the tiles. Record numbers change between
 * builds, so a chosen volume is found again from a saved copy of its record, and other tiles by
 * their id. Tiles are filled only under the build lock, and m_nTilesGeneration tells OnThisPage
 * whether they still fit the list. pApp.m_pCurrentDrive points into that list, so it has to be
 * dropped once the records are replaced.
 */
#include "recovery/pages/DriveListWindow.h"
#include "recovery/widgets/ScanAnimation.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/DrivePageFilter.h"
#include "recovery/DiskManager/RecordAgain.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/DiscFileSystem.h"
#include "recovery/pages/KextWaiting.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/pages/RemovableDialogs.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/SlidingPages.h"
#include "recovery/widgets/Switches.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QTimer>

#include <mutex>

namespace {

QString TileSheet(const char* picture, bool withChecked = true)
{
    QString sheet = QStringLiteral("QPushButton{border-image: url(:/images/DriveWindow/%1.png)}"
                                   "QPushButton::hover{border-image: url(:/images/DriveWindow/%1Hover.png)}"
                                   "QPushButton::pressed{border-image: url(:/images/DriveWindow/%1Selected.png)}")
                        .arg(QLatin1String(picture));
    if (withChecked)
        sheet += QStringLiteral("QPushButton::checked{border-image: url(:/images/DriveWindow/%1Selected.png)}")
                     .arg(QLatin1String(picture));
    return sheet;
}

QString TextUpToZero(const char* text, int bytes)
{
    return Latin1Text(text, bytes);
}

} // namespace

QString DriveListWindow::GetSize(long long bytes)
{
    return pApp.GetSizeString(qMax(bytes, 0LL));
}

// Cuts a long name in the middle at 250 pixels, so its start and end stay readable. With fitWidth
// the box becomes the text's width plus 30: a name 120 pixels wide gets a box of 150.
void DriveListWindow::ShowTileName(CustomDriveWidget* tile, const QString& name, bool fitWidth)
{
    const QFontMetrics metrics(tile->m_pNameBox->font());
    const QString shown = metrics.elidedText(name, Qt::ElideMiddle, 250);
    tile->m_pNameBox->setText(shown);
    if (fitWidth)
        tile->m_pNameBox->setFixedSize(metrics.horizontalAdvance(shown) + 30, tile->m_pNameBox->height());
}

CustomDriveWidget* DriveListWindow::NewTile(const QString& name, const QString& styleSheet, const QString& id,
                                            bool fitWidth)
{
    auto* tile = new CustomDriveWidget;
    tile->m_pDriveButton->setCheckable(true);
    ShowTileName(tile, name, fitWidth);
    tile->m_pDriveButton->setStyleSheet(styleSheet);
    tile->SetCustomDriveID(id);
    tile->m_pInfoButton->hide();
    connect(tile, &CustomDriveWidget::OnItemClicked, this, &DriveListWindow::OnDriveClicked);
    connect(tile, &CustomDriveWidget::OnInfoClicked, this, &DriveListWindow::OnInfoClicked);
    m_listDriveTiles << tile;
    m_pCurrentTile = tile;
    return tile;
}

// Goes over the records twice, because whether a name needs its device and size added is known
// only after all names are counted. Optical drives follow, then one tile for a volume that can't
// be found, so there is at least one page. The caller has to hold the build lock, which keeps the
// records in place during the walk.
void DriveListWindow::LoadDriveListInSlidingStack()
{
    m_nRemovableTileCount = 0;
    m_pCurrentTile = nullptr;
    m_tileRecords.clear();
    QList<const tagDriveInfo*> listed;
    QHash<QString, int> nameCounts;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (!ShownOnDrivePage(*record))
            continue;
        const QString name = Utf16Text(record->wszDisplayName, record->dwNameLength, 128);
        listed << record;
        // Two records named "Untitled" bring the count to 2, so both get the long form below, such
        // as "Untitled (disk2s1, 16 GB)" for the device path /dev/rdisk2s1.
        ++nameCounts[name];
    }
    for (const tagDriveInfo* record : qAsConst(listed)) {
        const QString name = Utf16Text(record->wszDisplayName, record->dwNameLength, 128);
        const bool removable = record->bRemovable == 1;
        if (removable)
            ++m_nRemovableTileCount;
        // Volumes of one name (two "Untitled" sticks) are told apart by their
        // device and size.
        const QString shown = nameCounts.value(name) < 2
                                  ? name
                                  : QStringLiteral("%1 (%2, %3)").arg(name, DevicePathText(record).remove(QStringLiteral("/dev/r")),
                                                                      Latin1Text(record->szSizeText, 32).simplified());
        CustomDriveWidget* tile = NewTile(shown, TileSheet(removable ? "img_ExternalDrive" : "img_Drive"),
                                          QString::number(record->dwId));
        m_tileRecords.insert(tile->GetCustomDriveID(), *record);
        // Its size and file system are one look away.
        tile->setToolTip(QStringLiteral("%1\n%2 %3").arg(name, Latin1Text(record->szSizeText, 32).simplified(),
                                                         Latin1Text(record->szFileSystemName, 16)));
    }
    LoadCDDrives(true);
    if (pApp.m_nEdition == 32) {
        NewTile(tr("Can't Find Volume"), TileSheet("img_CannotFind"), QLatin1String(kWholeDiskTileId));
    } else {
        CannotFindDrive(true);
    }

    for (int k = 0; k < m_listDriveTiles.size(); ++k) {
        // Three tiles to a page, in columns 1, 3 and 5 between stretching columns that space them
        // evenly. Tile 4 starts no page: 4 % 3 is 1, so it goes to column 3 of the second page.
        if (k % 3 == 0) {
            m_pCurrentSlide = new QWidget;
            auto* grid = new QGridLayout(m_pCurrentSlide);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->setSpacing(0);
            for (int column : {0, 2, 4, 6})
                grid->setColumnStretch(column, 1);
            m_pSlidingStack->addWidget(m_pCurrentSlide);
        }
        static_cast<QGridLayout*>(m_pCurrentSlide->layout())->addWidget(m_listDriveTiles.at(k), 0, 1 + 2 * (k % 3));
    }
    const bool onePage = m_pSlidingStack->count() <= 1;
    m_pBackArrow->hide();
    m_pNextArrow->setVisible(!onePage);
}

void DriveListWindow::LoadCDDrives(bool append)
{
    m_nCDDriveCount = 0;
    CCDInfo* info = pApp.m_pCDInfo;
    if (!append || !info)
        return;
    for (_CD_DRIVE_RECORD* drive = info->m_pDriveHead; drive; drive = drive->pNext) {
        ++m_nCDDriveCount;
        QString name;
        const bool blank = drive->dwBlankMedia != 0;
        if (blank) {
            name = tr("Blank Media");
        } else {
            const _CD_SESSION_INFO* fileSystem = DiscFileSystemOf(drive);
            // The drive's own volume name comes first; the file system's is used only when that
            // one is blank after trimming.
            name = TextUpToZero(drive->szVolumeName, sizeof drive->szVolumeName).trimmed();
            if (name.isEmpty() && fileSystem)
                name = TextUpToZero(fileSystem->szVolumeName, sizeof fileSystem->szVolumeName);
            name += QLatin1Char('\n') + GetSize(drive->llDiscSize) + QLatin1Char(' ')
                    + (fileSystem ? TextUpToZero(fileSystem->szFileSystemName, sizeof fileSystem->szFileSystemName)
                                  : QString());
        }
        // TileSheet already has a checked rule. Of two equal rules the later one wins, so a chosen
        // disc shows img_CDDriveDisabled instead of img_CDDriveSelected.
        const QString sheet =
            TileSheet("img_CDDrive")
            + QStringLiteral("QPushButton::checked{border-image: url(:/images/DriveWindow/img_CDDriveDisabled.png)}");
        // "Blank Media" keeps the name field's own width.
        CustomDriveWidget* tile = NewTile(name, sheet, OpticalTileId(drive->bDriveId), !blank);
        tile->SetCustomDriveSize(QString::number(drive->llDiscSize));
    }
}

void DriveListWindow::CannotFindDrive(bool append)
{
    if (!append)
        return;
    NewTile(tr("Can't Find Volume"),
            TileSheet("img_CannotFind")
                + QStringLiteral("QPushButton::disabled{border-image: url(:/images/DriveWindow/img_CannotFindDisabled.png)}"),
            QLatin1String(kLostVolumeTileId));
}

// deleteLater leaves the destruction to the event loop, so a tile or arrow whose signal is still
// being handled outlives this call. The pointers are cleared at once, so a new stack and new
// arrows have to be made before anything uses them again.
void DriveListWindow::CleanSlidingStack()
{
    for (CustomDriveWidget* tile : qAsConst(m_listDriveTiles))
        tile->deleteLater();
    m_listDriveTiles.clear();
    m_pCurrentTile = nullptr;
    m_pCurrentSlide = nullptr;
    if (m_pSlidingStack)
        m_pSlidingStack->deleteLater();
    if (m_pBackArrow)
        m_pBackArrow->deleteLater();
    if (m_pNextArrow)
        m_pNextArrow->deleteLater();
    m_pSlidingStack = nullptr;
    m_pBackArrow = m_pNextArrow = nullptr;
}

// The lock is only tried, so the page doesn't freeze during a build. Once taken it is held to the
// end, so that the generation number and the tiles belong to the same list.
void DriveListWindow::RebuildTiles()
{
    // A build in progress ends with a signal that rebuilds the tiles again.
    std::unique_lock<QMutex> lock(DriveListBuildLock(), std::try_to_lock);
    CleanSlidingStack();
    CreateDriveIteratorUI();
    CreateSlidingStack();
    m_tileRecords.clear();
    // The tiles carry the ids of this list; a build under way leaves them
    // out of date until it ends.
    m_nTilesGeneration = lock.owns_lock() ? DriveListGeneration() : 0;
    if (lock.owns_lock())
        LoadDriveListInSlidingStack();
    else
        CannotFindDrive(false);
    m_pIteratorLayout->setColumnMinimumWidth(0, 20);
    m_pIteratorLayout->addWidget(m_pBackArrow, 0, 1);
    // The minimum width keeps this column open when its arrow is hidden, so the stack doesn't
    // shift from page to page.
    m_pIteratorLayout->setColumnMinimumWidth(1, 22);
    m_pIteratorLayout->addWidget(m_pSlidingStack, 0, 2);
    m_pIteratorLayout->setColumnStretch(2, 1);
    m_pIteratorLayout->addWidget(m_pNextArrow, 0, 3);
    m_pIteratorLayout->setColumnMinimumWidth(3, 22);
    m_pIteratorLayout->setColumnMinimumWidth(4, 20);
    m_pIteratorLayout->setContentsMargins(0, 0, 0, 0);
    m_pIteratorLayout->setSpacing(0);
}

void DriveListWindow::DriveRefreshFromOtherPage()
{
    RebuildTiles();
}

void DriveListWindow::ShowCantFindControls(bool show)
{
    m_pCantFindVolumeButton->setEnabled(true);
    m_pCantFindVolumeLabel->setEnabled(true);
    m_pCantFindVolumeButton->setVisible(show);
    m_pCantFindVolumeLabel->setVisible(show);
}

void DriveListWindow::OnWidgetDisable()
{
    if (!isVisible())
        return;
    // Hiding the dialog ends the exec() in OnSingleRemovableMedia, whose record belongs to the
    // list being replaced.
    if (m_pRemovableSplash && m_pRemovableSplash->isVisible()) {
        m_pRemovableSplash->close();
        m_pRemovableDlg->hide();
    }
    pApp.m_bDriveListRefreshing = 1;
    m_pLabServiceButton->setEnabled(true);
    m_pHelpButton->setEnabled(true);
    for (QPushButton* button : {m_pSettingsButton, m_pResumeButton, m_pBackButton, m_pForwardButton, m_pScanButton})
        button->setEnabled(false);
    RestartScanAnimation(m_pRefreshMovie, this, m_pRefreshAnimation);
    m_pRefreshAnimation->show();
    m_pRefreshLabel->show();
}

// End of a refresh. A hidden page only gets new tiles. A visible one gets its controls and, if
// possible, its choice back, then goes on to a scan that was waiting or, in edition 32 with
// nothing chosen, offers a single removable medium.
void DriveListWindow::OnLoadingDrive()
{
    if (!isVisible()) {
        // The choice is taken up again when the page is shown: meanwhile the
        // current record is the visible page's.
        m_bScanAfterRefresh = false;
        DriveRefreshFromOtherPage();
        return;
    }
    if (m_pRefreshMovie)
        m_pRefreshMovie->stop();
    for (QPushButton* button : {m_pLabServiceButton, m_pSettingsButton, m_pResumeButton, m_pHelpButton, m_pBackButton,
                                m_pForwardButton, m_pScanButton})
        button->setEnabled(true);
    pApp.m_bDriveListRefreshing = 0;
    m_pRefreshAnimation->clear();
    m_pRefreshAnimation->hide();
    m_pRefreshLabel->hide();
    if (m_bScanAfterRefresh) {
        RebuildTilesKeepingChoice();
        // The scan starts from the event loop, after this handler has returned.
        QTimer::singleShot(0, this, &DriveListWindow::ScanAfterRefresh);
        return;
    }
    if (!RebuildTilesKeepingChoice() && pApp.m_nEdition == 32)
        OnSingleRemovableMedia();
}

bool DriveListWindow::RebuildTilesKeepingChoice()
{
    // The build replaced every drive record; what was chosen before is
    // chosen again when it is still there, so that a disk coming or going
    // elsewhere on the machine does not cost the person the choice. A
    // volume is found by what names it, never by the number its tile
    // carried: the rebuilt list numbers its records anew.
    const QString chosen = m_strSelectedDriveId;
    const bool volume = m_bChoiceIsVolume;
    const int shownPage = m_pSlidingStack ? m_pSlidingStack->currentIndex() : 0;
    pApp.m_bCDMode = 0;
    pApp.m_pCurrentDrive = nullptr;
    m_strSelectedDriveId.clear();
    m_bChoiceIsVolume = false;
    RebuildTiles();
    m_pBackArrow->hide();
    ResetDeepScan(false);
    ShowCantFindControls(true);
    if (ChooseAgain(chosen, volume))
        return true;
    // The person stays on the page they were looking at; only a volume that
    // went away is no longer chosen, and Scan says so.
    ShowTilePage(qMin(shownPage, m_pSlidingStack->count() - 1));
    m_bChoiceGone = volume;
    return false;
}

// Slides forward with the speed at 0, so the stack jumps without animation, then sets the usual
// 1000 again. It counts from the page the stack is on, so it suits a new stack at its first page;
// 0 or a negative number moves nothing. If three pages shrink to two, a person on index 2 lands on
// qMin(2, 1) = 1.
void DriveListWindow::ShowTilePage(int page)
{
    m_pSlidingStack->setSpeed(0);
    for (int step = 0; step < page; ++step)
        m_pSlidingStack->slideInNext();
    m_nSlideSpeed = 1000;
    m_pSlidingStack->setSpeed(1000);
}

void DriveListWindow::OnThisPage()
{
    // Another page rebuilt or replaced the drive list while this one was
    // hidden: its tiles would name records by the numbers of a list that is
    // gone, and a click would choose whatever record now has that number.
    if (m_nTilesGeneration != DriveListGeneration())
        RefreshStaleTiles();
    else
        TakeUpShownChoice();
    MainWindowFrame::OnThisPage();
}

// RebuildTilesKeepingChoice resets Deep Scan, so the switch value, the frame's state and the
// global flag are saved before it and put back after it. The flag goes last, so its saved value
// stands whatever the calls before it did. Returns whether the earlier choice was taken up again.
bool DriveListWindow::RefreshStaleTiles()
{
    // Only the tiles are out of date: Deep Scan stays as the person left it.
    const unsigned char deepScan = pApp.m_bDeepScanDrivePage;
    const int switchValue = m_pDeepScanSwitch ? m_pDeepScanSwitch->value() : 0;
    // isHidden() asks about the frame alone; isVisible() would also be false while the page around
    // it is hidden.
    const bool frameShown = m_pDeepScanFrame && !m_pDeepScanFrame->isHidden();
    const bool chosen = RebuildTilesKeepingChoice();
    if (m_bDeepScanSlider) {
        m_pDeepScanSwitch->setValue(switchValue);
        OnSetSliderImage();
        m_pDeepScanFrame->setVisible(frameShown);
    }
    pApp.m_bDeepScanDrivePage = deepScan;
    return chosen;
}

void DriveListWindow::RefreshingStartDuetoKEXT()
{
    RestartScanAnimation(m_pRefreshMovie, this);
    if (m_pAllowKEXTPendingDlg && m_pAllowKEXTPendingDlg->isVisible())
        ShowKextWaiting(m_pAllowKEXTPendingDlg, m_pRefreshMovie);
    if (m_pAllowKEXTLoadDlg && m_pAllowKEXTLoadDlg->isVisible())
        ShowKextWaiting(m_pAllowKEXTLoadDlg, m_pRefreshMovie);
}

// Finds the volume saved in m_SavedDriveInfo after the list was rebuilt for an extension, chooses
// it, closes the waiting dialogs and goes straight on to its scan. Without a matching tile, Deep
// Scan is reset and the controls for a lost volume are shown.
void DriveListWindow::RefreshingEndDuetoKEXT()
{
    m_bChoiceIsVolume = false;
    pApp.m_bCDMode = 0;
    pApp.m_pCurrentDrive = nullptr;
    m_strSelectedDriveId.clear();
    if (isVisible()) {
        RebuildTiles();
        m_pBackArrow->hide();
        if (m_pRefreshMovie)
            m_pRefreshMovie->stop();
    }
    CustomDriveWidget* selected = TileOfSavedRecord(m_SavedDriveInfo);
    if (selected) {
        m_strSelectedDriveId = selected->GetCustomDriveID();
        // TileOfSavedRecord sets m_pCurrentDrive before it returns a tile, so it is not null here.
        // This copy is what ChooseAgain searches with after a later rebuild.
        m_SelectedDriveInfo = *pApp.m_pCurrentDrive;
        m_bChoiceIsVolume = true;
        SelectTile(selected, true);
    }
    if (m_pAllowKEXTPendingDlg && m_pAllowKEXTPendingDlg->isVisible())
        EndKextWaiting(m_pAllowKEXTPendingDlg);
    if (m_pAllowKEXTLoadDlg && m_pAllowKEXTLoadDlg->isVisible())
        EndKextWaiting(m_pAllowKEXTLoadDlg);
    if (selected) {
        if (!StartScanOfCurrent(QString(), false))
            OnNoSelection();
        return;
    }
    ResetDeepScan(false);
    ShowCantFindControls(true);
}

// Finds the present record that matches a saved copy, then its tile. This does more than search:
// the record becomes the current drive, the image source is switched off and the stack moves to
// the tile's page, index / 3, so tile 7 brings up page 2. A saved record with parent id 0 is not
// looked up.
CustomDriveWidget* DriveListWindow::TileOfSavedRecord(const tagDriveInfo& saved)
{
    tagDriveInfo* record = saved.dwParentId != 0 ? FindRecordAgain(saved) : nullptr;
    if (!record)
        return nullptr;
    pApp.m_pCurrentDrive = record;
    pApp.m_bImageSource = 0;
    for (int index = 0; index < m_listDriveTiles.size(); ++index) {
        CustomDriveWidget* tile = m_listDriveTiles.at(index);
        if (tile->GetCustomDriveID() != QString::number(record->dwId))
            continue;
        ShowTilePage(index / 3);
        return tile;
    }
    return nullptr;
}

bool DriveListWindow::ChooseAgain(const QString& tileId, bool volume)
{
    if (tileId.isEmpty())
        return false;
    CustomDriveWidget* tile = nullptr;
    if (volume) {
        tile = TileOfSavedRecord(m_SelectedDriveInfo);
        // The search has already made the record current; that is undone so that ChooseTile alone
        // decides what is chosen.
        pApp.m_pCurrentDrive = nullptr;
    } else {
        for (int index = 0; index < m_listDriveTiles.size() && !tile; ++index) {
            if (m_listDriveTiles.at(index)->GetCustomDriveID() == tileId)
                tile = m_listDriveTiles.at(index);
        }
    }
    if (!tile)
        return false;
    ChooseTile(tile);
    // Finding the tile is not enough: the choice counts only if an id was set and the button
    // stayed checked.
    return !m_strSelectedDriveId.isEmpty() && tile->m_pDriveButton->isChecked();
}

// Offers the medium directly when exactly one removable tile exists; with none or several the
// person has to choose. The record is looked up through the tiles, so one that isn't shown can't
// be picked.
void DriveListWindow::OnSingleRemovableMedia()
{
    if (m_nRemovableTileCount != 1 || !m_pRemovableDlg)
        return;
    // The record behind the counted tile: listed, not hidden, removable.
    tagDriveInfo* medium = nullptr;
    for (const CustomDriveWidget* tile : qAsConst(m_listDriveTiles)) {
        for (tagDriveInfo* record = pDriveListStart; record && !medium; record = record->pNext) {
            if (record->dwParentId != 0 && record->bRemovable == 1
                && QString::number(record->dwId) == tile->GetCustomDriveID())
                medium = record;
        }
    }
    if (!medium)
        return;
    pApp.m_bImageSource = 0;
    pApp.m_pCurrentDrive = medium;
    // The line break makes the label read its text as HTML, so name and size are escaped; an angle
    // bracket in a volume's name would otherwise be taken for markup.
    const QString text = Utf16Text(medium->wszDisplayName, medium->dwNameLength, 128).toHtmlEscaped() + QStringLiteral("<br>(")
                         + Latin1Text(medium->szSizeText, 32).simplified().toHtmlEscaped() + QLatin1Char(')');
    m_pRemovableDlg->setModal(true);
    m_pRemovableDlg->DriveNameLabel->setText(text);
    m_pRemovableDlg->DriveNameLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 20));
    m_pRemovableSplash->setGeometry(geometry());
    m_pRemovableSplash->show();
    m_pRemovableDlg->exec();
}
