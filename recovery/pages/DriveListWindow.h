#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/core/DriveLoaders.h"

#include <QHash>
#include <QList>
#include <QPointer>

class AllowKEXTLoadDialog;
class AllowKEXTPendingDialog;
class CustomDriveWidget;
class CustomSlidesWidget;
class DeepScanSwitch;
class QDialog;
class QFrame;
class QGridLayout;
class QMovie;
class QRemovableRecovery;
class RemovableSplashWidget;
struct _CD_DRIVE_RECORD;

// The drive page: every scannable volume, disk image and optical disc as a
// tile, three to a sliding page, the "Can't Find Volume" tile at the end, the
// Deep Scan toggle and Scan.
class DriveListWindow : public MainWindowFrame
{
    Q_OBJECT
public:
    explicit DriveListWindow(QWidget* parent = nullptr);
    ~DriveListWindow() override;

    QString HelpPageFile() const override;

    // Deep Scan toggle: reset to off, settle, hide the frame.
    void OnSetSliderInit();
    void OnSliderFrameInit();
    // The photo edition's offer of the only removable medium.
    void OnSingleRemovableMedia();
    // Rebuilds the tiles from the drive list.
    void DriveRefreshFromOtherPage();
    // Clears the selection (tiles, current drive, optical mode).
    void OnNoSelection() override;

    // Tiles and the size text of discs.
    void LoadDriveListInSlidingStack();
    void LoadCDDrives(bool append);
    void CannotFindDrive(bool append);
    static QString GetSize(long long bytes);
    void CleanSlidingStack();

    // Unlocking a locked Core Storage volume with its passphrase.
    void UnlockEFSDrive(const QString& logicalVolumeId);

    // Replacing the windows a scan or a special tile opens.
    void OnInitScanResults();
    void OnInitScanPhysicalDisk();
    void OnInitSearchLostVolume();

    // The ids of the special tiles; optical tiles are "CD" and the drive number.
    static constexpr const char* kLostVolumeTileId = "10000";
    static constexpr const char* kWholeDiskTileId = "20000";
    static QString OpticalTileId(unsigned int driveId);

    QLabel* m_pOptionPanel = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QPushButton* m_pScanButton = nullptr;
    QPushButton* m_pNextArrow = nullptr;
    QPushButton* m_pBackArrow = nullptr;
    CustomSlidesWidget* m_pSlidingStack = nullptr;
    QWidget* m_pCurrentSlide = nullptr;
    CustomDriveWidget* m_pCurrentTile = nullptr;
    QPointer<AllowKEXTLoadDialog> m_pAllowKEXTLoadDlg;
    QPointer<AllowKEXTPendingDialog> m_pAllowKEXTPendingDlg;
    QRemovableRecovery* m_pRemovableDlg = nullptr;
    RemovableSplashWidget* m_pRemovableSplash = nullptr;
    int m_nSlideSpeed = 500;
    int m_nCDDriveCount = 0;
    QString m_strSelectedDriveId;
    QList<CustomDriveWidget*> m_listDriveTiles;
    QGridLayout* m_pIteratorLayout = nullptr;
    QMovie* m_pRefreshMovie = nullptr;
    QLabel* m_pRefreshAnimation = nullptr;
    QLabel* m_pRefreshLabel = nullptr;
    QThreadLoad m_DriveRefreshThread;
    QThreadLoad m_KextRefreshThread;
    tagDriveInfo m_SavedDriveInfo{};
    // The selected volume or disk as it was when chosen: a reload renumbers
    // every record, so it is found again by its device and name.
    tagDriveInfo m_SelectedDriveInfo{};
    // The records the tiles were made from, by tile id: a tile clicked while
    // the list is being rebuilt is found again in the new list by its record.
    QHash<QString, tagDriveInfo> m_tileRecords;
    // The drive-list generation the tiles (and their ids) were made from.
    unsigned long long m_nTilesGeneration = 0;
    // The choice is a volume, found again after a rebuild by m_SelectedDriveInfo;
    // other choices (a disc, a special tile) by their tile id.
    bool m_bChoiceIsVolume = false;
    // The chosen volume went away with a rebuild: Scan says so.
    bool m_bChoiceGone = false;
    // Scan was clicked while the list was refreshed: it is carried out on
    // the choice once the refresh ends.
    bool m_bScanAfterRefresh = false;
    int m_nRemovableTileCount = 0;
    DeepScanSwitch* m_pDeepScanSwitch = nullptr;
    QLabel* m_pDeepScanImage = nullptr;
    QLabel* m_pDeepScanLabel = nullptr;
    QFrame* m_pDeepScanFrame = nullptr;
    QGridLayout* m_pDeepScanLayout = nullptr;
    QLabel* m_pCantFindVolumeLabel = nullptr;
    QPushButton* m_pCantFindVolumeButton = nullptr;

signals:
    void OnGoBack();

public slots:
    void OnSetSliderImage();
    void OnStartScanClicked();
    void OnDrivesFocous();
    void OnDiskScanSelected();
    void OnWidgetDisable();
    void OnLoadingDrive();
    void RefreshingStartDuetoKEXT();
    void RefreshingEndDuetoKEXT();
    void OnDriveClicked(QString id);
    void OnInfoClicked(QString id);
    void OnButtonHandle(bool canGoBack, bool canGoNext);
    void OnKEXTStepsFinished();
    void OnScan();
    void OnBack();
    // Back from a window this page opened: the tiles again from the list as
    // it is now when another page rebuilt or replaced it meanwhile, else the
    // tile shown chosen taken up again.
    void OnThisPage() override;

protected:
    bool IsBusy() const override;
    void changeEvent(QEvent* event) override;

private:
    void CreateDriveIteratorUI();
    void CreateSlidingStack();
    void CreateDeepScanSlider();
    void CreateOptionWidget();
    void CreateCentralLayout();
    void ConnectSignals();
    void CanotFindVolumeBtnSize();
    void RetranslatePage();
    void ApplyTitle();
    void RebuildTiles();
    bool Refreshing() const;
    // A click on a tile while the list is being rebuilt.
    void ChooseAfterRefresh(const QString& id);
    CustomDriveWidget* TileWithId(const QString& id) const;
    // The tile as the choice to keep through a rebuild, without reading the list.
    void TakeTileAsChoice(const QString& id);
    // The tiles from the drive list as it is now, with the choice before
    // found again (the page shown kept when there is none); false when
    // nothing is chosen.
    bool RebuildTilesKeepingChoice();
    // The same for tiles made from a list that is gone, Deep Scan kept.
    bool RefreshStaleTiles();
    // Slides to a page of tiles at once.
    void ShowTilePage(int page);
    // Before a scan: the choice is still the medium the person chose, in the
    // list as it is now; false after saying that it went away.
    bool ConfirmChoice();
    void RefuseGoneChoice();
    // The chosen disk or volume is still on the device it was read from;
    // else the list is built anew and Scan says that it went.
    bool ConfirmChosenDevice();
    // The Scan clicked during a refresh, once it has ended.
    void ScanAfterRefresh();
    // The toggle back to off, its frame shown or hidden.
    void ResetDeepScan(bool showFrame);
    void ShowCantFindControls(bool show);
    // The name elided in the middle to 250 pixels; `fitWidth` fits the name
    // field to it.
    static void ShowTileName(CustomDriveWidget* tile, const QString& name, bool fitWidth);
    CustomDriveWidget* NewTile(const QString& name, const QString& styleSheet, const QString& id, bool fitWidth = true);
    void SelectTile(CustomDriveWidget* tile, bool withInfo);
    // What a click on the tile selects, once the list may be read.
    void ChooseTile(CustomDriveWidget* tile);
    // A disk's or volume's record, or an optical drive, as the current source.
    void TakeRecord(tagDriveInfo* record);
    void TakeOpticalDrive(_CD_DRIVE_RECORD* drive);
    // The tile shown chosen as the source Scan takes, the toggle and the
    // page as they are; nothing is shown chosen once its medium is gone.
    void TakeUpShownChoice();
    // The tile of the listed record with the saved record's device and name,
    // its page brought into view; null when the list no longer holds it.
    CustomDriveWidget* TileOfSavedRecord(const tagDriveInfo& saved);
    // After a reload: the source chosen before it chosen again while the list
    // still holds it; false when nothing is chosen.
    bool ChooseAgain(const QString& tileId, bool volume);
    void DeselectAllTiles();
    // Scan of the current source in a new results window, deep or quick by the
    // toggle; false when the source cannot be scanned (the page stays).
    bool StartScanOfCurrent(const QString& password, bool withPassword);
    // The startup-volume checks and the password of an encrypted APFS volume;
    // false when the action ends here.
    bool PassScanChecks(QString* password, bool* withPassword);
    // Keeps the extension dialog the checks opened and connects its Finished.
    void KeepGuidance(QDialog* guidance);
    void SwitchToWindow(QWidget* window);

    bool m_bDeepScanSlider = false;
};
