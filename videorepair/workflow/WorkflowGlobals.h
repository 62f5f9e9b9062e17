#pragma once
// Process-wide state of the video-repair window, used on the GUI thread only.
#include <QList>
#include <QString>
#include <QStringList>

class DemoMsgClass;
class DemoDlgClass;
class ReferenceRepairedDlg;
class ReferenceFileDlg;
class AdvancedRepairDlg;
class SaveDlgClass;
class StopDlg;
class CloseApplicationDlg;
class QDialog;
class VideoRepairWindow;

// Interface language: exactly one is set.
extern bool bEnLocale, bGermanLocale, bFrenchLocale, bItalian, bSpanish, bJapanese, bChinese;
// The workflow step the window shows (context help, re-translation).
extern bool bHomePage, bAdd_Video_Files, bRepairMOVFile, bAdvancedRepair, bSave;

extern bool bDefaultLoc;
extern bool bSavingWin;
extern bool bYesBtnClicked;
extern bool bBackBtnClicked;
extern bool refChkBox;
extern bool bRepairRefAdd;
extern int m_RepairedFileCount;
extern int m_FailedFileCount;

extern QString m_strDestPath;
extern QString strSourceFileName;
extern QString m_NewRefList;
extern QString strReferenceFile;
extern QStringList strCorruptFileList;
extern QString strPreviewerPath;
// Object name of the button that closed the exit question; empty when none did.
extern QString senderObjName;

extern DemoMsgClass* demoDlg;
extern DemoDlgClass* demoDlg1;
extern ReferenceRepairedDlg* refeDlg;
extern ReferenceFileDlg* refDlg;
extern AdvancedRepairDlg* advanceRep;
extern SaveDlgClass* saveDlgObj;
extern StopDlg* stopDlgObj;
extern CloseApplicationDlg* closeApp;
extern QDialog* AbtDlg;
extern VideoRepairWindow* m_MainPage;

// Sets the one language flag for a LanguageType value (0 English, 1 German,
// 2 French, 3 Italian, 4 Spanish, 5 Japanese, 6 Chinese).
void SetVideoLanguageFlags(int language);
