#pragma once

#include "recovery/lostvolume/LostVolumeScanFile.h"

#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/core/DriveLoaders.h"
#include "recovery/lostvolume/QSearchVolumeThread.h"

#include <QList>

class DeepScanSwitch;
class QFrame;
class QLabel;
class QMovie;
class QProgressBar;
class QTreeWidget;
class QTreeWidgetItem;
struct tagDriveInfo;

// The page on which the user picks a disk or disk image, searches it for the
// volumes its partition map no longer shows, watches the search and scans
// one of the lost volumes found.
class SearchLostVolume : public MainWindowFrame
{
    Q_OBJECT
public:
    explicit SearchLostVolume(QWidget* parent = nullptr);
    ~SearchLostVolume() override;

    QString HelpPageFile() const override;

    // Drive-kind codes of the tree's hidden column 5.
    enum DriveKind {
        PhysicalDrive = 1, LogicalVolume = 2, LostVolume = 3, PhysicalDriveImage = 5, ExternalDriveImage = 12,
        ExternalDrive = 13,
        // The rows of a reopened lost-volume scan file: its drives and images;
        // its lost volumes are LogicalVolume rows.
        SavedDrive = 4, SavedImage = 11
    };
    enum Column { NameColumn, IdColumn, SizeColumn, KindColumn, FileSystemColumn, IdTypeColumn, StartColumn, ColumnCount };

    void ShowDriveList();
    // The tree holds the disk image the window was opened for, alone.
    void ShowDriveImage();
    void OnInitScanResults();
    int PageState() const { return m_nPageState; }

    // The lost-volume scan file: writing the found volumes (kept in the drive
    // list when `keep`), the check of where it goes, the list of saved files
    // and reopening one.
    bool OnLostVolumeSaveScan(bool keep);
    bool GetValidDestinationForSaveScan(const QString& path, void* source);
    void SetConfigFile(QString path);
    // False when the file is refused; the window and the drive list are then unchanged.
    // Reopens a lost-volume scan file; `drive` names a searched disk that is
    // not connected, or that several connected disks could be.
    LostVolumeFileRead OnOpenScan(QString path, QString* drive = nullptr);
    // The tree of a reopened file: its drives and images, each with its lost volumes.
    void OpenDiskInformation();
    // A volume's, a drive's or a disc's stored size text; an image's from its byte size.
    static QString SizeOfDrive(const tagDriveInfo* record);

    // A locked Core Storage volume chosen in the tree: asks for its
    // passphrase and unlocks it; a failure or cancel drops the selection.
    void UnlockEFSDrive(const QString& identifier);
    void OnNoSelection() override;

    // Whether a volume record is listed under a whole disk.
    static bool BelongsToDisk(const tagDriveInfo* volume, const tagDriveInfo* disk);

    QLabel* m_pOptionWidget = nullptr;
    QLabel* m_pHeadingLabel = nullptr;
    QTreeWidget* m_pDriveTree = nullptr;
    QLabel* m_pScanningCaption = nullptr;
    QLabel* m_pSectorCaption = nullptr;
    QLabel* m_pProgressCaption = nullptr;
    QLabel* m_pFoundCaption = nullptr;
    QLabel* m_pDiskLabel = nullptr;
    QLabel* m_pSectorLabel = nullptr;
    QLabel* m_pFoundLabel = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    QLabel* m_pPercentLabel = nullptr;
    QLabel* m_pHiddenLabel = nullptr;   // the finds the small-volume preference left out
    QPushButton* m_pStopButton = nullptr;
    QPushButton* m_pScanButton = nullptr;
    QPushButton* m_pSearchButton = nullptr;
    // The Deep Scan switch, made only where the property list offers it:
    // shown for a chosen volume, off at every new choice.
    QFrame* m_pDeepScanFrame = nullptr;
    QLabel* m_pDeepScanBase = nullptr;
    DeepScanSwitch* m_pDeepScanSwitch = nullptr;
    QLabel* m_pDeepScanLabel = nullptr;
    QMovie* m_pRefreshMovie = nullptr;
    QLabel* m_pRefreshMovieLabel = nullptr;
    QLabel* m_pRefreshLabel = nullptr;
    QTreeWidgetItem* m_pDiskItem = nullptr;
    QList<uint32_t> m_removedIds;
    QList<unsigned long long> m_startSectors;
    // Lost volumes of the searched disk listed before the search began (kept
    // when the existing-list question was closed without a choice).
    unsigned int m_nKeptLost = 0;
    int m_nNextRemoved = 0;
    QSearchVolumeThread m_SearchThread;

signals:
    void OnGoBack();

public slots:
    void OnDriveSelection(QTreeWidgetItem* item, int column);
    void OnNext();
    void OnSearchLostVolume();
    void OnStop();
    // Asked once the search stands still for the question Stop raised.
    void AskStop(QObject* asker);
    void OnStartScan();
    void ShowSearchVolumeList(unsigned int count);
    void SetSectorRead(const QString& text, unsigned long percent);
    void ShowVolumeCount(unsigned int count);
    void ShowLostVolumeFoundAborted(unsigned int count);
    void ShowLostVolumeFoundCompleted(unsigned int count);
    void OnWidgetDisable();
    void OnLoadingDrive();
    void OnBack();
    void OnSaveScanWindow();
    void OnLoadScanWindow() override;
    void OnCreateImageWindow() override;
    void OnLoadImageWindow() override;
    void OnLoadingDriveForCreateImage();
    void OnLoadingDriveForResumeScan();
    // Back from a window opened here: the disks listed again, nothing
    // chosen, when another page rebuilt or replaced the drive list meanwhile.
    void OnThisPage() override;
    // The switch's face and the drive pages' Deep Scan flag follow its position.
    void OnSetSliderImage();

    // The title-bar close button: every close request goes through closeEvent.
    void OnClose() override;

protected:
    bool IsBusy() const override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateOptionWidget();
    // The top-level row of a disk image: its file name over its folder.
    QTreeWidgetItem* AddImageRow(const tagDriveInfo* image);
    void CreateDeepScanSlider();
    // Deep Scan off, its frame shown or hidden; nothing without the switch.
    void ResetDeepScan(bool showFrame);
    void CreateCentralLayout();
    void ConnectSignals();
    void RetranslatePage();
    void SetProgressVisible(bool visible);
    void ShowSearchDisplay();
    void EndOfSearch(bool aborted, unsigned int count);
    void ClearLostVolumeList();
    void RemoveLostItemFromTreeWidget();
    void ClearLostVolumes();
    // The save question before the window is left with found volumes not
    // yet saved; Leave once they are saved or given up.
    enum class LeaveAnswer { Leave, Stay };
    LeaveAnswer AskToSaveBeforeLeaving();
    // The end of a drive-list rebuild made before another window takes this
    // one's place; false while the window is hidden.
    bool EndRefreshBeforeHandOver();
    // Create Image and Load Scan: true when the window may be left at once
    // (after the save question); with nothing unsaved `refresh` rebuilds the
    // drive list first and its end leaves.
    bool LeaveNowOrAfterRefresh(QThreadLoad& refresh);
    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const tagDriveInfo* record, int kind, const QString& kindText,
                            const QString& fileSystem, const QString& start, const QString& icon);

    int m_nPageState = 0;
    // The drive-list generation the tree's ids belong to.
    unsigned long long m_nListedGeneration = 0;
    QThreadLoad m_DriveRefreshThread;   // the rebuild after an unlock
    QThreadLoad m_CreateImageRefreshThread;   // the rebuild before Create Image opens
    QThreadLoad m_ResumeRefreshThread;   // the rebuild before Load Scan opens
};
