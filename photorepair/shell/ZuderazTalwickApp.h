#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <memory>

class QTemporaryDir;
class SaveQuestions;
struct tagMainList;
struct tagMainListRaw;
struct tagStrayByte;
struct RepairedFileList;

// The photo-repair application's shared state: the paths of the photo under
// repair, the flags of a repair run, and the lists, handles and comparison
// buffers of the JPEG repair engine. The window, the repair thread and the
// engine read and write the members directly.
//
// The engine works on whichever object it is given; the program uses the one
// global `_pApp`, tests make a fresh object per case.
class ZuderazTalwickApp
{
public:
    ZuderazTalwickApp();
    ~ZuderazTalwickApp();
    ZuderazTalwickApp(const ZuderazTalwickApp&) = delete;
    ZuderazTalwickApp& operator=(const ZuderazTalwickApp&) = delete;

    // The private folder of this run: made on first use under the system
    // temporary folder, readable by this user only, removed with the object.
    // The working folder "Zuderaz" and the repaired files live inside it.
    QString RunFolder();
    // RunFolder() + "/" + name + "/", created when missing.
    QString RunSubfolder(const QString& name);

    // The first 25 quantiser values of the file's 1st, 2nd, 3rd table (0-based).
    unsigned char* QuantSlot(int index);

    // Paths and names of the current photo
    QStringList m_RepairedPathList;   // row texts of the recorded outputs
    QStringList m_RepairedThumbList;  // those of them written into the thumbnail folder
    unsigned char m_bOutputWriteFailed = 0; // an output of the photo could not be written whole
    QString m_CurrentFilePath;        // photo under repair
    QString m_RepairedFilePath;       // output path of the repaired main image
    QString m_CurrentFileName;        // file name of the photo (no folder)
    QString m_TempFolderPath;         // folder of the repaired files, ends with "/":
                                      // RunSubfolder("RepairedFiles") for a repair run
    QString m_TempFolderName;
    QString m_Thumb1Name;
    QString m_Thumb1Path;
    QString m_TempJpegPath;           // extracted embedded image ("temp.jpg")
    QString m_WorkFilePath;           // working file the last rebuild wrote
    QString m_SaveFolderPath;         // folder "Thumbnail Repaired"
    QString m_CurrentSuffix;
    QString m_Thumb2Name;
    QString m_Thumb2Path;
    QString m_RefFilePath;            // sample photo of the reference repair
    int m_nRefRowId = 0;              // row whose Advance Repair was pressed
    unsigned char m_bRefApplyToAll = 0;    // the sample serves every failed JPEG row
    unsigned char m_bJpegRefRepairJob = 0; // Browse armed the JPEG reference run
    unsigned char m_bHeicRefRepairJob = 0; // Browse armed the HEIC reference run
    QString m_strResultMessage;       // text of the writers' last failure
    QString m_LinkPlistPath;          // own property list (LanguageType, links)
    QString m_VovirUdarorudPlistPath; // the siblings' property lists
    QString m_VideoRepairPlistPath;
    QString m_ResourcePath;           // base of the translation folders
    QString m_VideoRepairAppPath;     // sibling bundles offered by More Tools
    QString m_VovirUdarorudAppPath;

    // Saving of the repaired photos
    QString m_SaveDestPath;           // chosen folder (+ "/" + new name after a folder Rename)
    QString m_SelectedFolder;         // chosen folder
    QString m_DestFolderName;         // name of the save folder
    QString m_DestFolderPath;         // path of the save folder, ends with "/"
    QString m_ClashFileName;          // name of the file being copied
    QString m_ClashPart;              // part of the save folder it goes into ("", "Thumbnail Repaired/", ...)
    QString m_NewFileName;            // name proposed by the clash question
    int m_FolderNameCounter = 0;      // numbers taken by Rename All; runs on for the process
    unsigned short m_SavedFileCount = 0; // files written by the current save
    // Asks the clash and existing-folder questions; the window sets it.
    SaveQuestions* m_pSaveQuestions = nullptr;

    // Interface language and the answers of the exit and back questions
    bool bEnLocale = true;
    bool bGermanLocale = false;
    bool bFrenchLocale = false;
    bool bItalian = false;
    bool bSpanish = false;
    bool bChinese = false;
    bool bJapanese = false;
    bool bRavelindLanguage = false;   // the interface is forced to Chinese
    bool bLanguageMenu = true;        // the language menu (development builds only)
    // The builds of the program as a tool of a suite, which took the
    // licence agreement for it: any of them set skips the agreement.
    unsigned char bPhotoForLauncher = 0;
    unsigned char bPhotoForLauncherForVovirUdarorud = 0;
    unsigned char bPhotoRepairForLauncher = 0;
    QString m_CloseButtonName;        // "YesBtn" or "NoBtn" of the last question

    // Counters and JPEG-engine values
    int m_InvalidFileCount = 0;
    int m_DhtSegmentLength = 0;       // size of the chosen stored DHT set, 0 = none
    int m_DhtCount = 0;               // DHT segments of at most 418 recorded by the walk
    int m_DhtTableOffsets[2] = {0, 0}; // offsets of the 2nd and 3rd table of a single DHT
    int m_DhtTableEnd = 0;            // offset of its 4th table
    int m_DqtLength = 0;              // 67, 132 or 197: shape of the DQT being rebuilt
    int m_DqtTableCount = 0;          // one-table DQT searches since the reset
    int m_MarkerCount = 0;            // one-table DQT segments recorded by the walk
    int m_QuantTableCount = 0;        // tables of every DQT segment recorded by the walk
    long long m_MarkerOffset = 0;     // offset of the SOS whose data the walk scans
    long long m_SaveOffset = 0;       // output offset of the first rebuilt SOS
    long long m_ScanEnd = 0;          // size of the photo under repair
    long long m_SourceFileSize = 0;   // size of the extracted embedded image
    long long m_CurrentFileSize = 0;  // size of the file the walks read

    // Run flags
    // Raised by the GUI thread while the repair thread polls it.
    std::atomic<unsigned char> bStopFlag{0};
    unsigned char bReopenTempJpeg = 0;    // the rebuild reads m_TempJpegPath
    unsigned char bThumbFound = 0;        // an embedded image with both ends was recorded
    unsigned char bStandardQuantTables = 1; // 1 = no stored quantisation table chosen
    unsigned char bQuantTablesMatched = 0;  // a slot of a two-table DQT was filled
    unsigned char m_bQuantTripleFilled = 0; // a slot of a three-table DQT was filled
    unsigned char bRepairInProgress = 0;
    unsigned char bOverwriteFile = 0;
    unsigned char bRenameFile = 0;
    unsigned char bSkipFile = 0;
    unsigned char bOverwriteAllFiles = 0;
    unsigned char bRenameAllFiles = 0;
    unsigned char bSkipAllFiles = 0;
    unsigned char bOverwriteFolder = 0;
    unsigned char bCancelFolder = 0;
    unsigned char bRenameFolder = 0;
    unsigned char bMarkerMatch = 0;       // an image start followed the first image's end
    unsigned char bTraverseState = 0;     // the walk chose its damaged mode
    unsigned char bRawThumbScan = 0;
    // The tables that the main image's rebuilt header, which did not decode,
    // still holds damaged: bit 0 quantisation, bit 1 Huffman.
    unsigned char m_MainTablesDamaged = 0;

    // JPEG-engine lists, handles and segment buffers
    unsigned short m_OutputFileCount = 0; // rows offered in the current run
    FILE* m_JpegFile = nullptr;
    tagMainList* m_MainListHead = nullptr;
    tagMainList* m_MainListTail = nullptr;
    tagMainListRaw* m_RawListHead = nullptr;
    tagMainListRaw* m_RawListTail = nullptr;
    tagStrayByte* m_NodeListHead = nullptr;   // stray 0xFF bytes of the scan data
    tagStrayByte* m_NodeListTail = nullptr;
    RepairedFileList* m_RepairedFileListHead = nullptr;
    RepairedFileList* m_RepairedFileListTail = nullptr;
    unsigned char m_DhtCounts1[17] = {};
    unsigned char m_DhtCounts2[17] = {};
    unsigned char m_DhtCounts3[17] = {};
    unsigned char m_DqtSignature1[25] = {};
    unsigned char m_DqtSignature2[25] = {};
    unsigned char m_DqtSignature3[25] = {};
    unsigned char m_DqtSegment1[69] = {};
    unsigned char m_DqtSegment2[134] = {};
    unsigned char m_DqtSegment3[199] = {};
    // The photo's own table of each slot as its encoder wrote it, where the
    // rebuild knows it (bit k of m_DqtOwnKnown for slot k): among stored
    // tables that agree with a slot equally far, that one is chosen.
    unsigned char m_DqtOwnTables[3][64] = {};
    unsigned char m_DqtOwnKnown = 0;
    unsigned char m_DhtSegment[500] = {};
    unsigned char m_SegmentByte17 = 0;    // table selector of the third frame component
    unsigned char m_cNotFound = 0;        // only its address is used

private:
    std::unique_ptr<QTemporaryDir> m_RunFolder;
};

extern ZuderazTalwickApp _pApp;
