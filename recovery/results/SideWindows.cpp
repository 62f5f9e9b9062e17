// The results window's Settings and Resume menus and the side windows they
// open: preferences, update settings, saved scans, image creation, image
// scanning and the laboratory service.
#include "recovery/results/ScanResults.h"

#include "recovery/DiskManager/DiskWatcher.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/LabServiceDialogs.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QAction>
#include <QPushButton>

// Needs m_btnSettings from CreateTitlebarLayout(), both as the argument of the popup and as the
// button the menu is set on.
void ScanResults::CreateMenuSettings()
{
    m_actSettings = new QAction(tr("Settings..."), this);
    m_actUpdate = new QAction(tr("Update..."), this);
    m_menuSettings = new PopupMenu(m_btnSettings, this);
    m_menuSettings->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    m_menuSettings->addAction(m_actSettings);
    m_menuSettings->addSeparator();
    m_menuSettings->addAction(m_actUpdate);
    m_menuSettings->addSeparator();
    // Called once the menu and its second separator exist, so actions it appends come below
    // Update.
    OnCreateLanguagesActions();
    m_btnSettings->setMenu(m_menuSettings);
    connect(m_actSettings, &QAction::triggered, this, &ScanResults::OnPreferencesWindow);
    connect(m_actUpdate, &QAction::triggered, this, &ScanResults::OnUpdateWindow);
}

// Needs m_btnResume from CreateTitlebarLayout(). The actions are children of the window, not of
// the menu, and each one leads to a slot that opens a window or a dialogue.
void ScanResults::CreateResumeAction()
{
    m_actSaveScan = new QAction(tr("Save Scan"), this);
    m_actLoadScan = new QAction(tr("Load Scan"), this);
    m_actCreateImage = new QAction(tr("Create Image"), this);
    m_actLoadImage = new QAction(tr("Load Image"), this);
    m_actExportFileList = new QAction(tr("Export File List"), this);
    m_menuResume = new PopupMenu(m_btnResume, this);
    m_menuResume->setObjectName(QStringLiteral("m_menuResume"));
    m_menuResume->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    m_menuResume->addAction(m_actSaveScan);
    m_menuResume->addAction(m_actLoadScan);
    m_menuResume->addSeparator();
    m_menuResume->addAction(m_actCreateImage);
    m_menuResume->addAction(m_actLoadImage);
    m_menuResume->addSeparator();
    m_menuResume->addAction(m_actExportFileList);
    m_btnResume->setMenu(m_menuResume);
    m_actSaveScan->setEnabled(true);
    // These three start greyed out, leaving Save Scan as the one scan or image action that can be
    // chosen at first. Their slots are connected all the same, so enabling an action is enough to
    // make it work.
    for (QAction* action : {m_actLoadScan, m_actCreateImage, m_actLoadImage})
        action->setEnabled(false);
    connect(m_actSaveScan, &QAction::triggered, this, &ScanResults::OnSaveScanWindow);
    connect(m_actLoadScan, &QAction::triggered, this, &ScanResults::OnLoadScanWindow);
    connect(m_actCreateImage, &QAction::triggered, this, &ScanResults::OnCreateImageWindow);
    connect(m_actLoadImage, &QAction::triggered, this, &ScanResults::OnLoadImageWindow);
    // The photo edition has no file list export.
    const bool dataEdition = pApp.m_nEdition == 16;
    m_actExportFileList->setVisible(dataEdition);
    m_actExportFileList->setEnabled(dataEdition);
    connect(m_actExportFileList, &QAction::triggered, this, &ScanResults::OnSaveInHTMLWindow);
}

void ScanResults::OnPreferencesWindow()
{
    // Comes before the first use of the window pointer in pApp, which the next two lines read.
    MainWindowFrame::AllocMemory();
    pApp.m_pPreferencesWindow->OnInitialize();
    MainWindowFrame::ShowOver(pApp.m_pPreferencesWindow, this);
}

void ScanResults::OnUpdateWindow()
{
    MainWindowFrame::AllocMemory();
    MainWindowFrame::ShowOver(pApp.m_pUpdatePreference, this);
}

// Ends the results session before another window takes over. On false nothing has been changed and
// this window is still showing, so callers must return at once; on true it is hidden and its list
// cleaned.
bool ScanResults::HandOver()
{
    // ShowThumbsAndListOf() handles events while it still walks a folder's entries, so a request
    // can arrive in the middle of that work. It is turned down rather than cleaning the list under
    // the running loop.
    if (pApp.m_bShowingItems || pApp.m_bThumbnailsLoading || pApp.m_bMarkingChildren)
        return false;
    // Saved while the window is still on screen; the callers then use RestoreWindowGeometry() on
    // the window they open.
    SaveWindowGeometry(this);
    hide();
    // The window handed to leads back to the start page, never to these
    // results: their session ends as with Back, so that the drive lists
    // follow the disks again (a change met meanwhile is taken in now).
    CleanList();
    // The session has to count as closed before the pending drive change is taken in, so these two
    // steps must keep their order.
    pApp.m_bScanSessionOpen = 0;
    TakePendingDriveChange();
    return true;
}

void ScanResults::OnLoadScanWindow()
{
    if (!HandOver())
        return;
    // A new window for every opening; it goes away when it is closed.
    auto* window = new LoadScanWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    RestoreWindowGeometry(window);
    window->show();
    // The filling comes after show(), so the window is already up while it runs.
    window->OnInitialize();
}

// Unlike the two load windows, this one is a shared object held in pApp and used again for each
// opening. It must not be set to delete itself on closing, or the pointer would dangle.
void ScanResults::OnCreateImageWindow()
{
    if (!HandOver())
        return;
    MainWindowFrame::AllocMemory();
    CreateImage* window = pApp.m_pCreateImage;
    // Set on each opening, since a reused window would otherwise keep the return target of an
    // earlier caller.
    window->ReturnTo(nullptr);
    RestoreWindowGeometry(window);
    window->OnInitRange();
    window->show();
    window->ShowDriveList();
}

void ScanResults::OnLoadImageWindow()
{
    if (!HandOver())
        return;
    auto* window = new LoadImageWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The slider is prepared before the window is shown, and just when the application's settings
    // ask for it; otherwise none of the three calls is made.
    if (AppPlistFlag(QStringLiteral("DeepScanSlider"))) {
        window->OnSetSliderInit();
        window->OnSetSliderImage();
        window->OnSliderFrameInit();
    }
    RestoreWindowGeometry(window);
    window->show();
    window->GetImageList();
}

void ScanResults::OnLabServices()
{
    LabServiceDlg dialog(this);
    // exec() blocks until the dialogue is closed, so the local object lives long enough.
    dialog.exec();
}
