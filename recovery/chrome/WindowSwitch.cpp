#include "recovery/chrome/MainWindowFrame.h"

#include "recovery/about/AboutDlg.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/preferences/QPreferencesMainWindow.h"
#include "recovery/scaninfo/LoadScanWindow.h"
#include "recovery/update/UpdatePreference.h"
#include "recovery/widgets/InterfaceLanguage.h"

void MainWindowFrame::AllocMemory()
{
    // The shared dialogs go with the window they were last opened over.
    if (!pApp.m_pPreferencesWindow) {
        pApp.m_pPreferencesWindow = new QPreferencesMainWindow(nullptr);
        QObject::connect(pApp.m_pPreferencesWindow, &QObject::destroyed, [] { pApp.m_pPreferencesWindow = nullptr; });
    }
    if (!pApp.m_pUpdatePreference) {
        pApp.m_pUpdatePreference = new UpdatePreference(nullptr);
        QObject::connect(pApp.m_pUpdatePreference, &QObject::destroyed, [] { pApp.m_pUpdatePreference = nullptr; });
    }
    if (!pApp.m_pCreateImage)
        pApp.m_pCreateImage = new CreateImage(nullptr);
}

void MainWindowFrame::ShowOver(QWidget* dialog, QWidget* owner)
{
    // A dialog without a parent may open behind the window it was chosen
    // from, and a modal one then leaves the program looking frozen.
    if (dialog->parentWidget() != owner)
        dialog->setParent(owner, dialog->windowFlags());
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void MainWindowFrame::OnPreferencesWindow()
{
    AllocMemory();
    pApp.m_pPreferencesWindow->OnInitialize();
    ShowOver(pApp.m_pPreferencesWindow, this);
}

void MainWindowFrame::OnUpdateWindow()
{
    AllocMemory();
    ShowOver(pApp.m_pUpdatePreference, this);
}

void MainWindowFrame::OnAbout()
{
    // A new box for every choice; it goes away when it is closed.
    auto* about = new AboutDlg(this);
    about->setAttribute(Qt::WA_DeleteOnClose);
    about->show();
}

void MainWindowFrame::LeavePage()
{
    OnNoSelection();
    SaveWindowGeometry(this);
    hide();
}

void MainWindowFrame::OnThisPage()
{
    RestoreWindowGeometry(this);
    show();
}

void MainWindowFrame::OnLoadScanWindow()
{
    LeavePage();
    // A new window for every choice; it goes away when Back closes it.
    auto* window = new LoadScanWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    RestoreWindowGeometry(window);
    window->show();
    window->OnInitialize();
    connect(window, &LoadScanWindow::OnGoBack, this, &MainWindowFrame::OnThisPage);
}

void MainWindowFrame::OnCreateImageWindow()
{
    AllocMemory();
    CreateImage* window = pApp.m_pCreateImage;
    LeavePage();
    window->ReturnTo(nullptr);
    RestoreWindowGeometry(window);
    window->OnInitRange();
    window->show();
    window->ShowDriveList();
}

void MainWindowFrame::OnLoadImageWindow()
{
    OpenLoadImageWindow(m_kind != PhysicalDiskPage);
}

void MainWindowFrame::OpenLoadImageWindow(bool resetDeepScan)
{
    LeavePage();
    auto* window = new LoadImageWindow(nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (resetDeepScan && AppPlistFlag(QStringLiteral("DeepScanSlider"))) {
        window->OnSetSliderInit();
        window->OnSetSliderImage();
        window->OnSliderFrameInit();
    }
    RestoreWindowGeometry(window);
    window->show();
    window->GetImageList();
    connect(window, &LoadImageWindow::OnGoBack, this, &MainWindowFrame::OnThisPage);
}
