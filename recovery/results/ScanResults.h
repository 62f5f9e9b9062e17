#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <memory>

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/results/ResultsSink.h"
#include "recovery/results/TreeCopy.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingProgressRelay.h"
#include "recovery/scan/HelperThreads.h"
#include "recovery/scan/ScanThreads.h"
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

class QAction;
class QDialog;
class PopupMenu;
class QFrame;
class QGridLayout;
class QListWidgetItem;
class QSlider;
class CustomHeader;
class FolderRecords;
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
class ExtendedMediumMessageDlg;
class MacSplitter;
class QVBoxLayout;
class ProgressDlg;
struct PreviewFacts;
class SwitchToDeepScanDialog;
class QSavingProgress;
class Browser;
class QPreviewThread;
class QPreviewWindow;
class QConvertImageThread;
class QuickLookHelper;
class ThumbnailPass;
struct PreviewEntry;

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
    // The name search reveals its matches through the window's own fillers.
    friend class FindFile;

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
    // The pages call this before they replace a window: results still held
    // (the window was not left through Back) are let go.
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
    // The same with the live marked counts as they stand, not counted again.
    void RecordDefaultSelection(unsigned long folders);
    void SetStatusMsgForDrive();
    // "Marked <size> in <n> files in <n> folders".
    QString MarkedText(unsigned long long bytes, unsigned long long files, unsigned long long folders) const;

    // ---- result views: the three lists, the views and the check marks ----
    // Lists and the left tree.
    void CreateFileListDupTree();
    void GetCreatedDuplicateFilterList();
    void CreateDuplicateFilterList();
    void ShowNormalListFromDupTree();
    void ShowFileListFromDupTree();
    void ShowFilteredListFromDupTree();
    unsigned long GetCorrectParentID(unsigned long id);
    // With `records`, the folders' records are read through it.
    unsigned long GetCorrectParentID(unsigned long id, unsigned char attributeMask, unsigned int fileSystem,
                                     FolderRecords* records = nullptr);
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
    // The entries filed under folder `id`: every one at a volume's root, else
    // those of file-system `code` (folders of two file systems may share an id).
    void ShowRightTreeItems(unsigned long long id, unsigned int code);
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
    // The same for several folders in one walk of the left tree.
    void MarkChildrenAccordingToParents(const QList<QTreeWidgetItem*>& rows, char value);
    void MarkParentAccordingToChild(QTreeWidgetItem* row);
    void UpdateLinkListForParent(unsigned long long id, char value, unsigned int fileSystem,
                                 FolderRecords* records = nullptr);
    void GetTotalCheckOrPartiallyChechedFolder();
    void SetCheckUncheckValue();
    void SetRecoverSelectedState();
    void UpdateMasterCheckBox();
    // The header's box clicked: every row marked, or unmarked when all were.
    void OnMasterCheckBoxClicked();
    // Every row of the details view given `wanted`, as a click on each
    // row's box would, with each folder's records and rows settled once.
    void MarkEveryRow(const QList<QTreeWidgetItem*>& rows, Qt::CheckState wanted);
    void UpdateThumbViewCheckStatus(unsigned int code);
    // Every row of the details view to `state` (a folder's box changed while
    // the view lists that folder: its files follow it).
    void UpdateDetailsViewCheckStatus(Qt::CheckState state);

    // ---- scan end and root listing ----
    void DisplayRootChild();
    void OnCompleteProcess();
    void OnAbortProcess();
    // The end notice's lines on folders read in part; empty when none was.
    QString UnreadableFoldersNotice() const;

    // Widgets (built by the constructor). Caption row and body.
    QLabel* m_lblTitleStrip = nullptr;
    QPushButton* m_btnClose = nullptr;
    QPushButton* m_btnMinimize = nullptr;
    QPushButton* m_btnMaximize = nullptr;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblBody = nullptr;
    MacSplitter* m_splitter = nullptr;
    QFrame* m_frmRightPane = nullptr;
    QGridLayout* m_layRightPane = nullptr;
    QVBoxLayout* m_layViews = nullptr;     // row 8 of the right pane: the right views
    QLabel* m_lblListButtonsBar = nullptr;
    QGridLayout* m_layListButtons = nullptr;
    QLabel* m_lblSeparatorStatus = nullptr;
    QLabel* m_lblSeparatorRight = nullptr;
    QGridLayout* m_layStatus = nullptr;
    QGridLayout* m_layHeading = nullptr;
    QFrame* m_frmScanDetails = nullptr;
    QLabel* m_lblLookingInCaption = nullptr;
    QLabel* m_lblScanStatusCaption = nullptr;
    QLabel* m_lblFilesFoundCaption = nullptr;
    QLabel* m_lblTimeElapsedCaption = nullptr;
    QLabel* m_lblTimeLeftCaption = nullptr;
    ExtendedMediumMessageDlg* m_dlgExitRefused = nullptr;
    int m_nPreviewBarWidth = 0;
    int m_nThumbCaptionWidth = 100;  // width of the thumbnail cells, set by their longest caption
    QTreeWidget* m_treeLeft = nullptr;     // folders; 9 columns, only column 0 shown
    QTreeWidget* m_treeRight = nullptr;    // files of the chosen folder; 16 columns
    TreeCopy m_treeClassicDup;
    TreeCopy m_treeFileListDup;
    TreeCopy m_treeDeletedDup;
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
    Qt::CheckState m_masterBoxState = Qt::Unchecked;   // what the master check box last showed of rows
    FileMask* m_dlgFileMask = nullptr;      // "Deleted List" progress mask
    QLabel* m_lblLeftTreeOverlay = nullptr; // empty Deleted List panel over the left tree
    QLabel* m_lblNoDeletedData = nullptr;
    QLabel* m_lblRun = nullptr;
    QPushButton* m_btnRunDeepScan = nullptr;
    QSlider* m_sldThumbSize = nullptr;
    // Menus of the Settings and Resume buttons, and the language entries.
    PopupMenu* m_menuSettings = nullptr;
    QAction* m_actSettings = nullptr;
    QAction* m_actUpdate = nullptr;
    QAction* m_actLanguage[7] = {};
    PopupMenu* m_menuResume = nullptr;
    QAction* m_actSaveScan = nullptr;
    QAction* m_actLoadScan = nullptr;
    QAction* m_actCreateImage = nullptr;
    QAction* m_actLoadImage = nullptr;
    QAction* m_actExportFileList = nullptr;

    void OnCreateLanguagesActions();
    void OnLanguageChangeCheckBoxUpdate();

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
    SavingProgressRelay m_savingRelay;   // called in the saving thread: destroyed after it
    QSavingFilesThread m_threadSaving;
    ThreadForSavingScanInfo m_threadScanInfo;

    // ---- saving the scan (recovery/scaninfo) ----
    // Asks for the target file, records it and starts the save; `mode` is
    // 3 from the menu, 1 from Back, 0 from closing. True when started.
    bool SaveScanInformation(unsigned int mode);
    void SetConfigFile(QString path);
    // What a save's end does when nothing (whole) was saved, by mode.
    void OnAbortProcess_SaveScanAction(unsigned int mode);
    // Back's way out: frees the results, hides the window, lets the page return.
    void LeaveToStartPage();
    QString m_strScanFileStatus;   // why the last save could not open its file

    // ---- saving (recovery/saving) ----
    QSavingProgress* m_dlgSavingProgress = nullptr;
    // A bar paints at once on every visible step; the dialog takes the
    // relay's state at the pace of its refresh, so the thread never waits
    // behind a queue of paints.
    bool m_bSavingRefreshDue = false;
    void RefreshSavingBarsSoon();
    void ShowSavingProgress();
    long long m_nDestFreeSpace = 0;
    // `file`: the file to be written in the destination folder, when it is one.
    bool GetValidDestination(const QString& destination, const QString& file = QString());
    bool GetFreeSpaceInSelectedDisk(const QString& destination, long long required);
    long long GetFreeSpace(QString volume);
    void SetStatusMsg(bool unused);
    void UpdateWidgetAfterSaving();
    // New states of folder rows by entry id and file-system code: ids repeat
    // across file systems.
    using FolderStates = QHash<QPair<qulonglong, unsigned int>, Qt::CheckState>;
    void ShowFolderMarks(const FolderStates& shown);

    // ---- preview, thumbnails and cover flow (recovery/results) ----
    Browser* m_coverFlow = nullptr;            // cover flow above the right tree
    QLabel* m_lblCoverFlowCaption = nullptr;   // name of the centre slide
    QPreviewThread* m_threadPreview = nullptr; // running preview during a scan
    QPreviewWindow* m_dlgPreview = nullptr;    // preview of an opened file
    QConvertImageThread* m_threadConvertImage = nullptr;
    // The preview helper that shows an opened file in its own process.
    QuickLookHelper* m_QuickLook = nullptr;
    // The helper has ended: the window takes the focus back.
    void OnQuickLookSlot();
    // Writes a found file into the private preview folder by the extractor of
    // the current source; returns its path, or empty.
    // `duringScan` for the running preview, while the engine's own run
    // buffers are in use.
    QString ExtractForPreview(const PreviewEntry& entry, long long size, const QString& name,
                              bool duringScan = false);
    // A preview of the found file of an opened item: the file is looked up,
    // the size rules applied, and the extracted file's path returned.
    QString SaveFilePreview(unsigned long id, unsigned char mask, unsigned int fileSystem);
    // The size and dates of a found file as its row in the lists shows them.
    PreviewFacts ListedFacts(unsigned long id, unsigned int fileSystem);
    void FilePreview(QString path);
    // Where a file that the T2/Apple-silicon walk listed lies on the mounted
    // volume, rebuilt from its folders' entries: empty when nothing exists
    // there any more. Reads only the entries and the file system, so the
    // saving and preview threads call it too.
    // `parentId` and `fsCode` are the entry's.
    static QString GetExistingFilePath(uint64_t parentId, uint8_t fsCode, const QString& name);
    void ExpandItemsInLeftTree(unsigned long id);
    void LoadImageInCoverFlow(QTreeWidgetItem* folder);
    // The two views of a folder listed for the entries of file system `code`,
    // which may differ from the folder row's when two file systems share its id.
    void LoadImageInCoverFlow(QTreeWidgetItem* folder, unsigned int code);
    void ShowThumbsAndListOf(QTreeWidgetItem* folder, unsigned int code);
    QImage LoadImage(unsigned long id, unsigned int fileSystem);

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
    void OnKEXTStepsFinished();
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
    void SetStatusMsg_NTFS(bool show);
    void ShowRootChild(bool completed);
    void ResetProgress();
    void OnPhaseMsgEnd();
    void OnPhaseMsgStart(unsigned int phase);
    void OnResetPixmap();
    void GetRunningPreview(QImage image);
    // The found file of `id` shown in the preview frame, when it is on.
    void PreviewInPanel(unsigned long id, unsigned int fileSystem, const QString& name);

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
    void OnSaveScanMaxProgressValue(unsigned long max);
    void OnSaveScanProgressValue(unsigned long value);
    void OnCompleteProcess_SaveScan(unsigned int mode);
    void OnAbortProcess_SaveScan(unsigned int mode);

    // Side windows of the Settings and Resume menus and the tool bar.
    void OnPreferencesWindow();
    void OnUpdateWindow();
    void OnLoadScanWindow();
    void OnCreateImageWindow();
    void OnLoadImageWindow();
    void OnLabServices();

    // Language entries (made and checked, placed in no menu).
    void LoadEnglishLanguages();
    void LoadGermanLanguages();
    void LoadFrenchLanguages();
    void LoadItalianLanguages();
    void LoadSpanishLanguages();
    void LoadJapaneseLanguages();
    void LoadChineseLanguages();

    // Saving progress, questions and marks (recovery/saving).
    void OnSavingProcessStart();
    void OnSavingProcessFinish();
    void OnUncheckAllSelectedItems(unsigned long count);
    void onSavingSetProgressRange(unsigned long range);
    void onSavingSetProgressMsg1(QString text);
    // Run in the saving thread: they hand the update to the relay.
    void OnSavingProgress(unsigned long value);
    void onSavingStepPrgValue();
    void onSavingSetProgressMsg2(QString text);
    void onSavingSetProgressMsg3(QString text);
    void onSavingStepPrgTemp();
    void onSavingSetProgressTemp(unsigned long range);
    void onSavingShowHideProgressTemp(bool show);
    // The marks a save changed, in order: folders and rows of the list.
    void OnMarksAfterSave(const std::vector<SavedMark>* marks);
    void onCheckUNCHECKEDDirAfterSave(unsigned long id, int state, BYTE code);
    // A folder's marks after a save event (the status line now and then);
    // false when no box changes, else `shown` is its new state.
    bool FolderMarkAfterSave(unsigned long id, int state, BYTE code, Qt::CheckState* shown);
    void onFileExistAction(QString* newName, QString name, int folderDescriptor);
    void onAbortSaving(QString name, int* answer);
    void onErrorInfoMsg(int* answer, int* forAll, QString text);
    void OnSavingFinished(SavingReport report);
    // The end notice of a save: why it stopped, what it saved and what not.
    static QString SavingSummary(const SavingReport& report);
    // Runs a question of the saving thread as the only thing on the screen:
    // the progress dialog steps aside until it is answered.
    void AskWithoutProgress(QDialog& question);
    // The Stop question of a scan, once the scan stands still.
    void AskStopScan(QObject* asker);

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
    void UpdateLinkListOnRightFileCheck(unsigned long long id, char value, unsigned int fileSystem,
                                        FolderRecords* records = nullptr);
    void OpenFolderContents(QTreeWidgetItem* row, int column);
    void OpenFolderContentsInColumnView(QListWidgetItem* item);
    // Cover flow and thumbnails.
    void OnCoverFlowViewClicked();
    void SelectFlowViewSlide(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void PressedSlideIndex(unsigned long id, unsigned int fileSystem);
    void OnThumbSliderValueUpdate(int value);
    void OnStepChange(int value);
    void OnVerticalSliderChangedThread();
    void OnVerticalSliderChanged();

protected:
    void OnFolderProgress(unsigned long count) override;
    void OnRootItemShown(bool creatingTree) override;
    void RequestRunningPreview(void* entry, unsigned int kind, const QString& name) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The form, then the builders in the order the constructor calls them.
    void SetupForm();
    void CreateTitlebarLayout();
    void CreateOptionWidget();
    void StyleSheet();
    void CreateTreeWidget();
    void CreateHeaderWidget();
    void CreateSplitter();
    void CreateStatusWidget();
    void CreateScanningWidget();
    void CreateRightLayout();
    void SetLayout();
    void CreateScanningGraph();
    void CreateCentralLayout();
    ExtendedMessageDlg* StopQuestion();
    ExtendedMediumMessageDlg* ExitRefusedMessage();
    void CreateMenuSettings();
    void CreateResumeAction();
    // The form texts again, after a language change.
    void retranslateUi();
    void SwitchLanguage(int code);
    // Stores the geometry and hides the window for a side window; refused
    // (false) while the views still read found entries between events, which
    // a scan or a load from the side window would free.
    bool HandOver();
    void ConnectSignals();
    void ConnectSavingSignals();
    // The Recover command's steps: the whole-selection flag, the destination
    // dialog, and the checks and start of the save.
    bool WholeSelection(long long bytes, unsigned long files) const;
    bool AskDestination(QString* destination);
    void StartSaving(const QString& destination, long long bytes, unsigned long files);
    // Whether the scanned record's name still leads to the source the scan read.
    bool ScannedSourceUnchanged() const;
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
    // The marked files and bytes of `list` counted from its records.
    void RecountMarkedFiles(int list);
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
    // The tree that holds a list now: the left tree for the list shown, else
    // its kept copy; null for a list not built yet.
    QTreeWidget* ListTree(int list);
    // Every folder row of `list` in `tree`, and its folder records, take the
    // state of what the folder holds in that list, from the bottom up.
    void SettleFolderMarks(int list, QTreeWidget* tree);
    // The live and published totals and the marked text of `list`, counted
    // again from its records and the rows of `tree`.
    void RecountListTotals(int list, QTreeWidget* tree);
    // After a save, every list built so far and the views of the list shown
    // follow the records the save unmarked.
    void SettleListsAfterSave();
    // Preview, thumbnails and cover flow (recovery/results).
    void CreatePreviewViews();
    void ScheduleThumbnailPass();
    std::unique_ptr<ThumbnailPass> m_thumbnailPass;

    // Scan control helpers (recovery/scan).
    bool TakeDriveRecord();
    void ShowSourceName(const QString& text);
    void RestartClocks();
    bool RequestWorker(bool deep);
    bool StartOpticalScan();
    void ApplyPreviewLayout(bool on);
    int DetailsValueRoom() const;
    void ReleaseResults(bool finishSignal);
    void OnDeepScanInit();
    // The extension and protection gate of a T2 or Apple-silicon volume; true
    // when the deep scan may go on.
    bool PassChipGate();

    tagDriveInfo m_drive{};
    bool m_bHasDrive = false;
    // The device path the last scan read and what told its source apart
    // then: a save reads that source or nothing.
    QString m_strScannedPath;
    QString m_strScannedIdentity;
    QElapsedTimer m_elapsedScan;   // the scan's elapsed time, 64-bit
    bool m_bCleaning = false;      // the found entries are being freed
    QPoint m_ptDragOffset;
    SwitchToDeepScanDialog* m_dlgSwitchToDeepScan = nullptr;
    // Since when the switching notice has been asked for: it stays up a while.
    QElapsedTimer m_switchNoticeShown;
    // The extension guidance of the last deep-scan attempt, children of the window.
    QDialog* m_dlgAllowKext = nullptr;
    QDialog* m_dlgKextPending = nullptr;
};
