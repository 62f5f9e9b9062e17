/*
 * Defines the state that the workflow's windows share, with its starting values: English, the home
 * page, zero counts and no dialogs. SetVideoLanguageFlags keeps the seven language flags
 * exclusive.
 */
#include "videorepair/workflow/WorkflowGlobals.h"

bool bEnLocale = true, bGermanLocale = false, bFrenchLocale = false, bItalian = false, bSpanish = false,
     bJapanese = false, bChinese = false;
bool bHomePage = true, bAdd_Video_Files = false, bRepairMOVFile = false, bAdvancedRepair = false, bSave = false;

bool bDefaultLoc = false;
bool bSavingWin = false;
bool bYesBtnClicked = false;
bool bBackBtnClicked = false;
bool refChkBox = false;
bool bRepairRefAdd = false;
int m_RepairedFileCount = 0;
int m_FailedFileCount = 0;

QString m_strDestPath;
QString strSourceFileName;
QString m_NewRefList;
QString strReferenceFile;
QStringList strCorruptFileList;
QString strPreviewerPath;
QString senderObjName;

// All start null, and nothing here creates or deletes the objects, so check a pointer before using
// it.
DemoMsgClass* demoDlg = nullptr;
DemoDlgClass* demoDlg1 = nullptr;
ReferenceRepairedDlg* refeDlg = nullptr;
ReferenceFileDlg* refDlg = nullptr;
AdvancedRepairDlg* advanceRep = nullptr;
SaveDlgClass* saveDlgObj = nullptr;
StopDlg* stopDlgObj = nullptr;
CloseApplicationDlg* closeApp = nullptr;
QDialog* AbtDlg = nullptr;
VideoRepairWindow* m_MainPage = nullptr;

void SetVideoLanguageFlags(int language)
{
    bGermanLocale = language == 1;
    bFrenchLocale = language == 2;
    bItalian = language == 3;
    bSpanish = language == 4;
    bJapanese = language == 5;
    bChinese = language == 6;
    // Computed last from the other six, so a value outside 1 to 6 falls back to English: 4 sets
    // only bSpanish, while 0, 9 or -1 sets only bEnLocale.
    bEnLocale = !(bGermanLocale || bFrenchLocale || bItalian || bSpanish || bJapanese || bChinese);
}
