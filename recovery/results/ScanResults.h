#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>

#include <functional>

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/scan/HelperThreads.h"
#include "recovery/scan/ScanThreads.h"

class QAction;
class QFrame;
class QMenu;
class QGridLayout;
class QListWidgetItem;
class QSlider;
class CustomHeader;
class FileMask;
class MyListWidget;
class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QScanningGraph;
class QScanningSmallGraph;
class PreviewSwitch;
class ExtendedMessageDlg;
class ProgressDlg;
class SwitchToDeepScanDialog;
class QSavingProgress;

// The results window of a scan. The engines hand what they find to its
// ResultsSink side from their scan threads; the window owns the scan threads,
// shows the scan panel while a job runs and the result tree afterwards.
//
// The members are defined by subsystem: the window and its widgets here in
// recovery/results, the scan start, progress, end, stop and root listing in
// recovery/scan.
class ScanResults : public QMainWindow, public ResultsSink
{
    Q_OBJECT
public:
    explicit ScanResults(QWidget* parent = nullptr);
    ~ScanResults() override;

    // ---- scan start (GUI thread) ----
    // Order expected of the pages: CanStartScan() (WorkerChoice.h) on the
    // selected record, build the window, OnInitializeScan(), SetPassword()
    // when asked, one start, then show the window. A start returns false,
    // after telling the user, when no worker can serve the source; nothing of
    // the previous state has changed then.
    void SetPassword(QString password);
    bool OnStartScanningProcess();
    bool OnDeepScanFromDriveWindow();
    bool OnHardDriveScanFromDriveWindow();
    bool OnStartOpenScanProcess(QString path);
    void OnInitializeScan();
    // The record this window scans: a copy of the current drive record taken
    // at the start, so that a rebuilt drive list cannot pull it away.
    const tagDriveInfo* DriveRecord() const;
    // The pages call this before they replace a window.
    void CleanWidget();

    // ---- program-wide state of a scan and the window's widgets ----
    void OnInit();
    void InitialSettings();
    void CleanList();
    void CleanListForDeepScan();
    void SetHeadingText(QString title, QString subTitle);

    // A quick scan that found nothing goes on as a deep scan: the window shows
    // that while the engine switches. Called from the scan thread.
    void SwitchToDeepScanMode(bool show);
    void SwitchToDeepScanModeClose();
    void SelectItemOfRightTree();

    // ---- result views the scan end needs ----
    QString GetSizeOfItem(long long bytes) const;
    QIcon GetIcon(QString name, unsigned char attributes, unsigned char flags) const;
    void CreateNormalDupTree();
    void SetDefaultSelectedData(unsigned long folders);
    void SetStatusMsgForDrive();

    // ---- result views: the three lists, the views and the check marks ----
    // Lists and the left tree.
    void CreateFileListDupTree();
    void GetCreatedDuplicateFilterList();
    void CreateDuplicateFilterList();
    void ShowNormalListFromDupTree();
    void ShowFileListFromDupTree();
    void ShowFilteredListFromDupTree();
    unsigned long GetCorrectParentID(unsigned long id);
    unsigned long GetCorrectParentID(unsigned long id, unsigned char attributeMask, unsigned int fileSystem);
    long GetNormalRootPID();
    void ExpandItemsInLeftTreeForFilterList(unsigned long id);
    void ExpandItemsInLeftTreeForFileList(unsigned long id);
    // File List.
    void OnCreateFileList();
    void ShowCategoryList(unsigned long id, unsigned int fileSystem = 0);
    void ShowExtList(unsigned long id, unsigned int fileSystem);
    void ShowFileList(unsigned long id, unsigned int fileSystem);
    // Details view.
    void ShowRightTreeWidgetItem(QTreeWidgetItem* folder);
    void ShowItemsOnDoubleClicked(QTreeWidgetItem* folder);
    // Icons.
    QIcon GetBigIcon(QString extension, unsigned char attributes, unsigned char flags) const;
    bool CheckIfIconFound(QString key) const;
    // Deleted List and its filter.
    void ShowFilterRightTree(unsigned long id, unsigned int fileSystem);
    void CreateFreshFilterList();
    void KeepFilteredFolderOnly();
    void MarksFreshUncheckedEveryItem();
    void MarkedDefinedFolderFiltered_UpdateIntoList();
    void ResetAllFilterList();
    void UpdateIntoHash(unsigned long id, unsigned char bit, unsigned char attributes, unsigned int fileSystem);
    bool IsDeletedFileMatch(void* entry) const;
    bool IsRawFileMatch(void* entry) const;
    // Check marks.
    void CheckedRightListWidgetItem(QListWidgetItem* item);
    void LeftTreeWidgetItem(QTreeWidgetItem* row);
    void MarkDirToRootCheckedOrUnchecked(char value);
    void MarkChildAccordingToParent(QTreeWidgetItem* row, char value);
    void MarkParentAccordingToChild(QTreeWidgetItem* row);
    void UpdateLinkListForParent(unsigned long long id, char value, unsigned int fileSystem);
    void GetTotalCheckOrPartiallyChechedFolder();
    void SetCheckUncheckValue();
    void SetRecoverSelectedState();
    void UpdateMasterCheckBox();
    void UpdateThumbViewCheckStatus(unsigned int code);

    // ---- scan end and root listing ----
    void DisplayRootChild();
    void OnCompleteProcess();
    void OnAbortProcess();

    // Widgets (built by the constructor).
    QTreeWidget* m_treeLeft = nullptr;     // folders; 9 columns, only column 0 shown
    QTreeWidget* m_treeRight = nullptr;    // files of the chosen folder; 16 columns
    QTreeWidget* m_treeClassicDup = nullptr;
    QTreeWidget* m_treeFileListDup = nullptr;
    QTreeWidget* m_treeDeletedDup = nullptr;
    QPushButton* RecoverButton = nullptr;
    QPushButton* DeepScanButton = nullptr;
    QPushButton* m_btnBack = nullptr;
    QPushButton* m_btnForward = nullptr;
    QPushButton* m_btnSettings = nullptr;
    QPushButton* m_btnResume = nullptr;
    QPushButton* m_btnHelp = nullptr;
    QPushButton* m_btnLabService = nullptr;
    QPushButton* m_btnIconView = nullptr;
    QPushButton* m_btnDetailsView = nullptr;
    QPushButton* m_btnListView = nullptr;
    QPushButton* m_btnCoverFlowView = nullptr;
    QPushButton* m_btnClassicList = nullptr;
    QPushButton* m_btnFileList = nullptr;
    QPushButton* m_btnDeletedList = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnStopShowing = nullptr;
    QProgressBar* m_barShowingItems = nullptr;
    QWidget* m_searchBox = nullptr;
    QFrame* m_frmLeftPane = nullptr;
    QLabel* m_lblScanning = nullptr;
    QFrame* m_frmPreviewBar = nullptr;
    QGridLayout* m_layPreviewBar = nullptr;
    PreviewSwitch* m_swPreview = nullptr;
    QLabel* m_lblPreviewSwitchBase = nullptr;
    QLabel* m_lblTurnOnPreview = nullptr;
    QFrame* m_frmPreviewArea = nullptr;
    QLabel* m_lblPreview = nullptr;
    QLabel* m_lblHeading = nullptr;
    QFrame* m_frmScanProgress = nullptr;
    QLabel* m_lblScanProgress = nullptr;
    QFrame* m_frmGraph = nullptr;
    QScanningGraph* m_graphScan = nullptr;
    QFrame* m_frmSmallGraph = nullptr;
    QScanningSmallGraph* m_graphScanSmall = nullptr;
    QLabel* m_lblPhaseIcon = nullptr;
    QLabel* m_lblPhase = nullptr;
    QLabel* m_lblLookingIn = nullptr;
    QLabel* m_lblScanStatus = nullptr;
    QLabel* m_lblFilesFound = nullptr;
    QLabel* m_lblTimeElapsed = nullptr;
    QLabel* m_lblTimeLeft = nullptr;
    QLabel* m_lblStatus = nullptr;
    QLabel* m_lblDeepScanIcon = nullptr;
    QLabel* m_lblDeepScanPrompt = nullptr;
    QMovie* m_moviePreScan = nullptr;
    QMovie* m_movieLoading = nullptr;
    ExtendedMessageDlg* m_dlgStopQuestion = nullptr;
    ProgressDlg* m_dlgBusy = nullptr;
    // Result-view widgets (built with the window by CreateResultViews).
    MyListWidget* m_listThumbs = nullptr;   // thumbnail and list view
    CustomHeader* m_header = nullptr;       // details view header with the master check box
    FileMask* m_dlgFileMask = nullptr;      // "Deleted List" progress mask
    QLabel* m_lblLeftTreeOverlay = nullptr; // empty Deleted List panel over the left tree
    QLabel* m_lblNoDeletedData = nullptr;
    QLabel* m_lblRun = nullptr;
    QPushButton* m_btnRunDeepScan = nullptr;
    QSlider* m_sldThumbSize = nullptr;

    // Scan state of the window.
    QString m_strTimeElapsed;
    QString m_strTimeLeft;
    QString m_strApfsPassword;
    QString m_strSourceName;
    unsigned long long m_nProgressMax = 0;
    unsigned long long m_nMarkedFilesClassic = 0;
    unsigned long long m_nMarkedFoldersClassic = 0;
    unsigned long long m_nMarkedBytesClassic = 0;
    unsigned long long m_nMarkedFilesFileList = 0;
    unsigned long long m_nMarkedFoldersFileList = 0;
    unsigned long long m_nMarkedBytesFileList = 0;
    unsigned long long m_nMarkedFilesDeleted = 0;
    unsigned long long m_nMarkedFoldersDeleted = 0;
    unsigned long long m_nMarkedBytesDeleted = 0;
    // The marked totals as last published to the status line and saving.
    unsigned long long m_nSelFilesClassic = 0;
    unsigned long long m_nSelFoldersClassic = 0;
    unsigned long long m_nSelBytesClassic = 0;
    unsigned long long m_nSelFilesFileList = 0;
    unsigned long long m_nSelFoldersFileList = 0;
    unsigned long long m_nSelBytesFileList = 0;
    unsigned long long m_nSelFilesDeleted = 0;
    unsigned long long m_nSelFoldersDeleted = 0;
    unsigned long long m_nSelBytesDeleted = 0;
    // Files and bytes of the Deleted List, as its filter counted them.
    unsigned long long m_nDeletedListFiles = 0;
    unsigned long long m_nDeletedListBytes = 0;
    QList<unsigned long long> m_listFilterIds;
    QList<qint64> m_listQuickLookPids;

    // Worker threads, one of each; destroyed (joined) before the window.
    QCDDVDScanThread m_threadCDDVD;
    QFilterThread m_threadFilter;
    APFSThread m_threadAPFS;
    QNTFSThread m_threadNTFS;
    QFileSysThread m_threadFileSys;
    QExFatThread m_threadExFat;
    ThreadMacFileSys m_threadMacFileSys;
    T2M1ChipThread m_threadT2M1;
    QTreeExpandThread m_threadTreeExpand;
    QSavingFilesThread m_threadSaving;

    // ---- saving (recovery/saving) ----
    QSavingProgress* m_dlgSavingProgress = nullptr;
    long long m_nDestFreeSpace = 0;
    bool GetValidDestination(const QString& destination);
    bool GetFreeSpaceInSelectedDisk(const QString& destination, long long required);
    long long GetFreeSpace(QString volume);
    void SetStatusMsg(bool unused);
    void UpdateWidgetAfterSaving();
    // The Resume menu of the tool bar.
    QMenu* m_menuResume = nullptr;
    QAction* m_actSaveScan = nullptr;
    QAction* m_actLoadScan = nullptr;
    QAction* m_actCreateImage = nullptr;
    QAction* m_actLoadImage = nullptr;
    QAction* m_actExportFileList = nullptr;

signals:
    void ShowSwitchToDeepScanMode(bool show);
    void ShowSwitchToDeepScanModeClose();
    void OnSetStatusMsg(bool show);
    void SearchFoldersProgress(unsigned long count);
    void CleanListStarted(unsigned long maximum);
    void CleanListFinished();
    void CleanListProgress(unsigned long value);
    void OnGoBack();

public slots:
    // Found-entry tree.
    void SetFileFoundForPID();
    void SetT2M1FileFoundForPID();
    void OnAPFSExpandedTree();
    void OnExpandedTree();
    void SetExpandedCreatingTree();
    void OnTreeItemExpand(unsigned long id);

    // Scan control and progress.
    void OnDeepScan();
    void OnStop();
    void FailedToScan();
    void OnSwitchToDeepScanMode(bool show);
    void OnSwitchToDeepScanModeClose();
    void OnCleanListStarted(unsigned long maximum);
    void OnCleanListFinished();
    void OnCleanListProgress(unsigned long value);
    void OnSetSliderImage();
    void OnScanFileStatus(const QString& text);
    void OnHideMacFileSysWidget(const QString& summary);
    void SetSearchFoldersProgress_NTFS(unsigned long value);
    void ProcessInfo(const QString& text);
    void SetMaxProgress_NTFS(unsigned long max);
    void StopProcessNTFS(int enable);
    void SetStatusMsg_NTFS(bool show);
    void ShowRootChild(bool completed);
    void ResetProgress();
    void OnPhaseMsgEnd();
    void OnPhaseMsgStart(unsigned int phase);
    void OnResetPixmap();
    void GetRunningPreview(QImage image);

    // Running previews of the engines.
    void NTFSRunningPreview(void* entry, QString name);
    void FATRunningPreview(void* entry, QString name);
    void ExFATRunningPreview(void* entry, QString name);
    void OnHFS_PLUSRunningPreview(void* entry, QString name);
    void APFSRunningPreview(void* entry, QString name);
    void T2M1ChipRunningPreview(void* entry, QString name);
    void T2M1ChipExistingPreview(void* entry, QString name);

    // Frame, leaving and commands not built yet.
    void OnMinimized();
    void OnMaximized();
    void OnClose();
    void OnItemStop();
    void OnBack();
    void OpenHelp();
    void OnRecover();
    void OnRecoverFilesOnRightClick();
    void OnSaveScanWindow();
    void OnSaveInHTMLWindow();

    // Saving progress, questions and marks (recovery/saving).
    void OnSavingProcessStart();
    void OnSavingProcessFinish();
    void OnUncheckAllSelectedItems(unsigned long count);
    void OnSavingProgress(unsigned long value);
    void onSavingSetProgressRange(unsigned long range);
    void onSavingStepPrgValue();
    void onSavingSetProgressMsg1(QString text);
    void onSavingSetProgressMsg2(QString text);
    void onSavingSetProgressMsg3(QString text);
    void onSavingStepPrgTemp();
    void onSavingSetProgressTemp(unsigned long range);
    void onSavingShowHideProgressTemp(bool show);
    void onCheckUNCHECKEDListAfterSave(void* key, int state);
    void onCheckUNCHECKEDDirAfterSave(unsigned long id, int state, BYTE code);
    void onFileExistAction(QString* newName, QString name, int folderDescriptor);
    void onAbortSaving(QString name, int* answer);
    void onErrorInfoMsg(int* answer, int* forAll, QString text);
    void OnSavingFinished(SavingReport report);

    // Result views.
    void OnNormalList();
    void OnFileList();
    void OnFilteredList();
    void OnFilterStart();
    void OnThumbViewClicked();
    void OnColumnViewClicked();
    void OnDetailsViewClicked();
    void OnRightTreeWidgetItemShow(QTreeWidgetItem* row, int column);
    void OnRightTreeWidgetItemShow();
    void OnRightTreeClicked();
    void CheckedRightTreeWidgetItem(QTreeWidgetItem* row, int column);
    void ShowRightThumbAndListWidgetItem(QTreeWidgetItem* folder);
    void ListItemSelectionChanged(QListWidgetItem* item);
    void ListItemSelectionChanged();
    void UpdateLinkListOnRightFileCheck(unsigned long long id, char value, unsigned int fileSystem);
    void OpenFolderContents(QTreeWidgetItem* row, int column);

protected:
    void OnFolderProgress(unsigned long count) override;
    void OnRootItemShown(bool creatingTree) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateTreeWidget();
    void CreateScanningWidget();
    void CreateStatusWidget();
    void StopMessage();
    void ConnectSignals();
    void ConnectSavingSignals();
    void CreateResumeAction();
    // The Recover command's steps: the whole-selection flag, the destination
    // dialog, and the checks and start of the save.
    bool WholeSelection(long long bytes) const;
    bool AskDestination(QString* destination);
    void StartSaving(const QString& destination, long long bytes, unsigned long files);
    void CollapseToFirst();

    // Result views (recovery/results).
    struct MarkedTotals
    {
        unsigned long long* files;
        unsigned long long* folders;
        unsigned long long* bytes;
    };
    void CreateResultViews();
    void ResetResultViews();
    MarkedTotals LiveTotals(int list);
    MarkedTotals PublishedTotals(int list);
    void PublishMarkedTotals();
    void RecountMarkedFiles();
    void WriteCheck(tagNTDIR* record, int list, unsigned char value);
    void SetDeletedListFlag(tagNTDIR* record, bool member);
    void RestoreMarkedTotals();
    // One row per child that `listed` takes, finished by `finish` (check box).
    void FillDetailsView(const QList<tagNTDIR*>& children, const std::function<bool(const tagNTDIR&)>& listed,
                         const std::function<void(QTreeWidgetItem*, tagNTDIR&)>& finish, bool previewBusy);
    void LockToolbar(bool locked);
    void RestoreListButtons();
    bool BeginListSwitch(int list);
    void ShowPreviewBusy(bool busy);
    void FillActiveView(QTreeWidgetItem* folder, bool deletedList);
    void PrepareRightSide(bool itemSelected);
    void ListDetails(QTreeWidgetItem* folder, bool doubleClicked);
    void ShowDeletedListEmpty();
    QTreeWidgetItem* LeftRowById(unsigned long long id, int fileSystem = -1) const;

    // Scan control helpers (recovery/scan).
    bool TakeDriveRecord();
    void ShowSourceName(const QString& text);
    void RestartClocks();
    bool RequestWorker(bool deep);
    void ApplyPreviewLayout(bool on);
    void ReleaseResults(bool finishSignal);
    void OnDeepScanInit();

    tagDriveInfo m_drive{};
    bool m_bHasDrive = false;
    QElapsedTimer m_elapsedScan;   // the scan's elapsed time, 64-bit
    bool m_bCleaning = false;      // the found entries are being freed
    QPoint m_ptDragOffset;
    SwitchToDeepScanDialog* m_dlgSwitchToDeepScan = nullptr;
};
