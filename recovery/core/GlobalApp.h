#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTranslator>

#include <atomic>

#include "recovery/core/CrossThreadPointer.h"
#include "recovery/core/LockedText.h"
#include "recovery/core/MultiIndex.h"
#include "recovery/filesystems/apfs/APFSVol.h"

class QTreeWidgetItem;

struct tagNTDIR;
struct tagDriveInfo;
struct tagAppendHdrFile;
struct tagWantedExt;
struct tagRawFolderCount;
struct MyNTDirList;
struct _TMID;
struct _APFSTempList;
struct _ObjectMapNode;
struct _APFSExtentsOfFile;
struct _T2M1TempList;
struct _T2M1ExtentsOfFile;
struct ExtentInfo;
struct FileFilterNode;

class CCDInfo;
class CDFilesys;
class UDFileSys;
class HFSFileSys;
class NTFileSys;
class CDosPartition;
class CexFAT;
class MacFileSys;
class QAPFS;
class T2M1ChipEngine;

class QWaitClass;
class ScanResults;
class DriveListWindow;
class MainWindow;
class ScanPhysicalDisk;
class SearchLostVolume;
class CreateImage;
class UpdatePreference;
class QPreferencesMainWindow;

// Interface languages, in the order of the LanguageType value shared by the
// three programs.
enum LanguageType : int {
    LanguageEnglish = 0,
    LanguageGerman = 1,
    LanguageFrench = 2,
    LanguageItalian = 3,
    LanguageSpanish = 4,
    LanguageJapanese = 5,
    LanguageChinese = 6,
    LanguageCount = 7,
};

// Process-wide state of Vuvazove. Windows, engines, worker threads and the
// start-up read and write its members directly; the one object is pApp.
class GlobalApp : public QObject
{
    Q_OBJECT
public:
    GlobalApp();
    ~GlobalApp() override;

    // Message box chosen by kind (1 question, 2 information, 3 warning).
    void ShowMessage(unsigned int kind, QString text, int layout);
    void ShowMessage(unsigned int kind, QString heading, QString text);
    // Byte counts for display, in units of 1024.
    QString GetSizeString(long long bytes);
    QString GetSizeString(long long bytes, unsigned long files, unsigned long folders);
    // Starts a sibling program from the "More Tools" menus; false when it
    // could not be started.
    bool showMoreTools(unsigned int request, unsigned int unused, unsigned int tool);
    bool IsBigSurBootable();
    bool IsFullDiskAccess();
    // The saver's extension filter.
    unsigned char Compare(const char16_t* name, FileFilterNode* list, unsigned char mode);
    bool CompareNow(QString name, QString extension);
    int CloseHandle(int fd);

    // Signature records of HeaderFile.cfg and their indexes; recover-type flags
    // and wanted extensions (defined in recovery/filetypes).
    void CreateList();
    void ConvertHeader(void* record);
    void CreateHeaderHash();
    void GetRecoverOptions();
    void FillAllExtensionList();

    // The Qt and application catalogues of one language.
    QTranslator& translatorQt(int language);
    QTranslator& translatorApp(int language);
    // The byte of m_bLanguageOffered that offers a language (by its code) in
    // the Languages submenus; that list keeps Chinese before Japanese.
    unsigned char& languageOffered(int language);

    // Result and engine containers.
    QHash<unsigned long, unsigned long> m_hashExtByCategory;
    QHash<unsigned long, unsigned long> m_hashCategoryCount;
    MultiIndex<unsigned long, tagNTDIR*> m_hashFileListByExt;
    MultiIndex<unsigned long, tagNTDIR*> m_hashNTDirById;
    QHash<unsigned long, unsigned long> m_hashFilteredIds;
    QList<unsigned long> m_listFilteredParentIds;
    MultiIndex<unsigned long, tagNTDIR*> m_hashFoundByExt;   // multi: by parent id and by extension id
    MultiIndex<unsigned long, unsigned long> m_hashParentById;
    QHash<QString, unsigned long> m_hashOtherExt[6];
    QHash<unsigned long, MyNTDirList*> m_hashDirsByParent;
    QHash<unsigned long, MyNTDirList*> m_hashHitDirsById;
    QHash<unsigned long, MyNTDirList*> m_hashOpticalDirsById;
    MultiIndex<long long, unsigned long> m_hashParentByStart;
    QHash<QString, QIcon> m_hashIconCache;
    QHash<unsigned long, unsigned long> m_hashDirLinkInode;
    QHash<unsigned long, unsigned long> m_hashFileLinkInode;
    QHash<unsigned long, _TMID*> m_hashTMIDById;
    QHash<unsigned long, unsigned long> m_hashListRowIds;
    QList<unsigned long> m_listFoundExtIds;
    QHash<long long, QTreeWidgetItem*> m_hashTreeItemById;
    QHash<long long, _APFSTempList*> m_hashFoldersByParent;
    QHash<long long, _APFSTempList*> m_hashFoldersById;
    QHash<long long, long long> m_hashApfsAux;
    QHash<long long, _ObjectMapNode*> m_hashObjectMap;
    QHash<long, long> m_hashPreviewSeconds;
    QMap<long long, long long> m_mapNXSBCopies;
    QHash<long long, QTreeWidgetItem*> m_hashRootItemById;
    QHash<unsigned int, _APFSExtentsOfFile*> m_hashExtentsById;
    QHash<long long, long long> m_hashRawCountIds;
    QHash<long long, tagRawFolderCount*> m_hashRawCountNodes;
    QHash<long long, MyNTDirList*> m_hashWalkFoldersByParent;
    QHash<long long, MyNTDirList*> m_hashWalkFoldersById;
    QHash<long long, _T2M1TempList*> m_hashT2M1FoldersByParent;
    QHash<long long, _T2M1TempList*> m_hashT2M1FoldersById;
    QHash<unsigned int, _T2M1ExtentsOfFile*> m_hashT2M1ExtentsById;
    QHash<unsigned long, tagAppendHdrFile*> m_hashHeaderBy3Bytes;
    QHash<unsigned long, tagAppendHdrFile*> m_hashHeaderAtOffset4;
    QHash<unsigned long, tagAppendHdrFile*> m_hashHeaderAtOffset8;
    QHash<unsigned short, tagAppendHdrFile*> m_hashHeaderBy2Bytes;
    QHash<unsigned char, tagAppendHdrFile*> m_hashHeaderByTypeId;

    // Optical engine objects and record lists.
    CCDInfo* m_pCDInfo{};
    CDFilesys* m_pCDFileSys{};
    UDFileSys* m_pUDFileSys{};
    HFSFileSys* m_pHFSFileSys{};
    tagAppendHdrFile* m_pHeaderFileHead{};
    tagAppendHdrFile* m_pHeaderFileTail{};
    tagAppendHdrFile* m_pWorkHeaderHead{};
    tagAppendHdrFile* m_pWorkHeaderTail{};
    tagAppendHdrFile* m_pSignatureListHead{};
    tagAppendHdrFile* m_pSignatureListTail{};
    FileFilterNode* m_pFileFilterHead{};
    ExtentInfo* m_pHfsListHead{};
    ExtentInfo* m_pHfsListTail{};
    _APFSExtentsOfFile* m_pApfsListHead{};
    _APFSExtentsOfFile* m_pApfsListTail{};
    _T2M1ExtentsOfFile* m_pT2M1ListHead{};
    _T2M1ExtentsOfFile* m_pT2M1ListTail{};
    tagRawFolderCount* m_pRawCountHead{};
    tagRawFolderCount* m_pRawCountTail{};

    // Windows (not owned).
    QWaitClass* m_pWaitDlg{};
    CrossThreadPointer<ScanResults> m_pScanResults;   // handed over by the scan engines on the scan thread
    DriveListWindow* m_pDriveListWindow{};
    MainWindow* m_pMainWindow{};
    DriveListWindow* m_pBackPageDrive{};
    QWaitClass* m_pRefreshSource{};
    MainWindow* m_pFirstMainWindow{};
    MainWindow* m_pBackPageMain{};
    CrossThreadPointer<ScanResults> m_pResultsWindow;
    CreateImage* m_pCreateImage{};
    SearchLostVolume* m_pSearchLostVolume{};
    UpdatePreference* m_pUpdatePreference{};
    QPreferencesMainWindow* m_pPreferencesWindow{};
    DriveListWindow* m_pFirstDriveListWindow{};
    ScanPhysicalDisk* m_pScanPhysicalDisk{};

    // Edition, machine and environment.
    unsigned char m_bCDMode{};
    unsigned char m_nEdition{};             // 32 photo, 16 data
    unsigned char m_bAppleM1Machine{};
    unsigned char m_bT2Machine{};
    unsigned char m_bFirstWindowCreated{};
    unsigned char m_bDriveListRefreshing{};
    unsigned char m_bDeepScanResults{};
    unsigned char m_bDeepScanDrivePage{};
    unsigned char m_bGerman{};
    unsigned char m_bFrench{};
    unsigned char m_bItalian{};
    unsigned char m_bSpanish{};
    unsigned char m_bJapanese{};
    unsigned char m_bChinese{};
    unsigned char m_bLanguageOffered[7]{};

    // Paths and texts.
    QString m_strDriveMonitorAppPath;
    QString m_strVideoRepairAppPath;
    QString m_strPhotoRepairAppPath;
    QString m_strBootRecoveryAppPath;
    QString m_strDriveMonitorPlistPath;
    QString m_strPhotoRepairPlistPath;
    QString m_strVideoRepairPlistPath;
    QString m_strComboBoxStyle;
    QString m_strSpinBoxStyle;
    QString m_strComboButtonStyle;
    QString m_strComboBoxWideStyle;
    QString m_strTabBarStyle;
    QString m_strRadioButtonStyle;
    QString m_strPromoAppPath;

    // State of the results window and its views.
    unsigned char m_nActiveParentHash{};    // 1 classic, 2 file list, 3 deleted list
    unsigned char m_bShowingItems{};
    unsigned char m_bStopShowingItems{};
    unsigned char m_bMarkingChildren{};
    unsigned char m_bThumbnailsLoading{};
    unsigned char m_bDetailsView{};         // the four view bytes are written together
    unsigned char m_bColumnView{};
    unsigned char m_bThumbView{};
    unsigned char m_bCoverFlowView{};
    unsigned char m_bPreviewSwitchOn{};
    unsigned char m_bReturnFromQuickLook{};
    unsigned long long m_nCurrentFolderId{};
    int m_nThumbWidth{};
    int m_nThumbHeight{};
    int m_nCloseState{};
    int m_nFindPosition{};
    int m_nFindCounter{};
    std::atomic<bool> m_bCDReadStarted{};   // read by the disk watcher thread
    unsigned char m_bImageSource{};

    QString m_strConsoleUser;
    QString m_strUserHomePrefix;
    QString m_strDefaultBrowser;
    QString m_strQuickLookFilePath;
    QString m_strAppPlistPath;
    QString m_strProductResourcesPath;
    QString m_strSourcePath;
    QString m_strHeaderFilePath;
    QString m_strQuickLookHelperPath;
    QString m_strCarvingName;
    QString m_strSaveSourcePath;
    QString m_strTempFolder;
    QString m_strClassicMarkedText;
    QString m_strFileListMarkedText;
    QString m_strDeletedMarkedText;
    QString m_strClassicFoundText;
    QString m_strFileListFoundText;
    QString m_strDeletedFoundText;
    QString m_strProductName;
    QString m_strProductTitle;
    QString m_strKextPath;
    QString m_strKextStagingPath;
    QString m_strHtmlHeadTemplatePath;
    QString m_strHtmlTailTemplatePath;
    QString m_strRawImagePath;
    QString m_strDriveHint;

    unsigned char m_bFullDiskAccess{};
    unsigned char m_bSIPEnabled{};
    unsigned char m_bKextAllowed{};
    unsigned long long m_nLastSelectionId{};
    unsigned long long m_nProgressCount{};
    int m_nCDDescriptor{};
    unsigned int m_nTextColorRed{};
    unsigned int m_nTextColorGreen{};
    unsigned int m_nTextColorBlue{};
    unsigned char m_nBootMode{};            // 16 normal, 32 recovery system
    unsigned char m_bPowerPCHost{};
    std::atomic<unsigned char> m_bThreadBusy{};    // written by workers and the GUI thread
    unsigned char m_bFileFilterMode{};      // 0 include, 1 exclude

    // Carving state.
    unsigned char m_bOfficeBinary{};
    unsigned char m_bOfficeOpenXml{};
    unsigned char m_bOfficeWord{};
    unsigned char m_bOfficeExcel{};
    unsigned char m_bOfficePowerPoint{};
    unsigned char m_bPlainZip{};
    unsigned char m_bEpsTitleFound{};
    unsigned char m_bIllustratorPdf{};
    unsigned char m_bPdfTitleFound{};
    unsigned char m_bMailFlag1{};
    unsigned char m_bMailFlag2{};
    unsigned char m_bCarveSpare{};

    // Scan control.
    // Set by the GUI and scan threads, read by the disk watcher thread.
    std::atomic<bool> m_bScanSessionOpen{};
    std::atomic<bool> m_bImagePageOpen{};
    unsigned char m_bDeepSearchRunning{};
    std::atomic<unsigned char> m_bStopProcess{};   // read by every engine loop
    // Written together; a quick scan that finds nothing switches to the deep scan on the scan thread while
    // the scanning graph reads them.
    std::atomic<unsigned char> m_bQuickScan{};
    std::atomic<unsigned char> m_bDeepScan{};
    unsigned char m_bLostFoldersAdded{};
    std::atomic<bool> m_bCreatingTreePhase{};  // set by the scan thread, read by the scanning graph
    unsigned char m_bScanInfoLoaded{};
    unsigned char m_bScanInfoSaved{};
    unsigned char m_bScanFailed{};
    unsigned char m_bScanStopped{};
    unsigned char m_bProcessEvents{};
    std::atomic<bool> m_bDriveChangePending{};  // set by the disk watcher thread
    // Counted by the scan engines, shown by the results window while they run.
    std::atomic<unsigned long long> m_nFilesFound{};
    std::atomic<unsigned long long> m_nFoldersFound{};
    std::atomic<unsigned long long> m_nEntriesFound{};
    std::atomic<unsigned long long> m_nBytesFound{};
    // Folders of the last scan whose directory had unreadable sectors, as
    // paths from the volume's root; named to the person at the scan's end.
    QStringList m_unreadableFolders;
    // Why the last scan could read nothing of its volume; named at its end.
    QString m_strVolumeUnread;
    unsigned long long m_nVolumeSearchSetting{};
    unsigned long long m_nFilesAdded{};
    unsigned long long m_nRawFilesAdded{};
    unsigned long long m_nBadSectorCount{};
    unsigned long long m_nDuplicateIdCounter{};
    unsigned char* m_pMftRunBuffer{};
    unsigned long long m_nMftRunBufferSize{};
    unsigned char* m_pPreviewData{};
    unsigned char m_bRecoverType[7]{};      // everything, documents, spare, e-mails, photos, videos, audio
    unsigned char m_bRecoverSwitch[6]{};    // everything, documents, e-mails, videos, audio, photos
    tagWantedExt* m_pWantedExtHead{};
    tagWantedExt* m_pWantedExtTail{};
    tagNTDIR* m_pNTDirHead{};
    tagNTDIR* m_pNTDirTail{};
    LockedText m_strPhaseText;              // written by the scan engines, shown by the results window
    QString m_strScrollBarStyle;
    std::atomic<unsigned int> m_nPhaseCode{};
    unsigned long long m_nCDReadLength{};

    // Selection totals of the results window.
    unsigned long long m_nMarkedFiles{};
    unsigned long long m_nMarkedFolders{};
    unsigned long long m_nMarkedBytes{};

    // Saving choices.
    unsigned char m_bSkipFile{};
    unsigned char m_bSkipAll{};
    unsigned char m_bRenameFile{};
    unsigned char m_bRenameAll{};
    unsigned char m_bOverwriteFile{};
    unsigned char m_bOverwriteAll{};
    unsigned char m_bAllFilesSelected{};
    unsigned char m_bCreateRootFolder{};

    // Disk-image creation and its sector-range dialog.
    unsigned long long m_nSourceFirstSector{};
    unsigned long long m_nSourceLastSector{};
    unsigned long long m_nImageStartSector{};
    unsigned long long m_nImageEndSector{};
    unsigned long long m_nRegionLowerBound{};
    unsigned long long m_nRegionUpperBound{};
    unsigned char m_bRegionScaled{};
    int m_nRegionScale{};
    int m_nSelectedDriveId{};
    unsigned char m_bSourceClicked{};
    unsigned char m_bSameSourceClicked{};

    // Lost-volume search.
    unsigned int m_nLostVolumeCount{};
    unsigned int m_nSearchedDiskId{};
    unsigned char m_bLostVolumeSaving{};

    // Preferences and update.
    unsigned int m_nAddHeaderStatus{};

    tagDriveInfo* m_pCurrentDrive{};
    QTreeWidgetItem* m_pCurrentTreeItem{};
    QTreeWidgetItem* m_pCDRootItem{};
    QTreeWidgetItem* m_pLostFoldersItem{};
    QTime m_timeScan;
    QTime m_timePreview;

    QTranslator m_translatorQtEN;
    QTranslator m_translatorEN;
    QTranslator m_translatorQtDE;
    QTranslator m_translatorDE;
    QTranslator m_translatorQtFR;
    QTranslator m_translatorFR;
    QTranslator m_translatorQtIT;
    QTranslator m_translatorIT;
    QTranslator m_translatorQtES;
    QTranslator m_translatorES;
    QTranslator m_translatorQtJA;
    QTranslator m_translatorJA;
    QTranslator m_translatorQtCN;
    QTranslator m_translatorCN;

    // File-system engines, owned here.
    NTFileSys* m_pNTFileSys{};
    CDosPartition* m_pDosPartition{};
    CexFAT* m_pExFAT{};
    MacFileSys* m_pMacFileSys{};
    T2M1ChipEngine* m_pT2M1ChipEngine{};
    QAPFS* m_pAPFSEngine{};
    APFSVol m_apfsVol;
};

extern GlobalApp pApp;
