#include "recovery/chrome/MainWindowFrame.h"

#include "platform/desktop/MenuBarStandIn.h"
#include "recovery/chrome/HelpLinks.h"
#include "recovery/chrome/TitleStripMenus.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/chrome/SystemProbes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/UrlOpener.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

namespace {

// The menu bar of the process, made by the first page; the others show it too.
QMenuBar* g_pApplicationMenuBar = nullptr;

} // namespace

// Runs after CreateTitlebarLayout(), as the menu is built on m_pSettingsButton.
void MainWindowFrame::CreateMenuSettings()
{
    m_pSettingsAction = new QAction(tr("Settings..."));
    m_pUpdateAction = new QAction(tr("Update..."));
    m_pSettingsMenu = new PopupMenu(m_pSettingsButton, this);
    m_pSettingsMenu->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    m_pSettingsMenu->addAction(m_pSettingsAction);
    m_pSettingsMenu->addSeparator();
    m_pSettingsMenu->addAction(m_pUpdateAction);
    m_pSettingsMenu->addSeparator();
    // Called while the menu is being filled, so that the languages come last, below the separator;
    // the other page kinds leave m_pLanguagesMenu null here.
    if (m_kind == PhysicalDiskPage)
        OnCreateLanguagesActions();
    m_pSettingsButton->setMenu(m_pSettingsMenu);
    connect(m_pSettingsAction, &QAction::triggered, this, &MainWindowFrame::OnPreferencesWindow);
    connect(m_pUpdateAction, &QAction::triggered, this, &MainWindowFrame::OnUpdateWindow);
}

void MainWindowFrame::CreateResumeAction()
{
    m_pSaveScanAction = new QAction(tr("Save Scan"));
    m_pLoadScanAction = new QAction(tr("Load Scan"));
    m_pCreateImageAction = new QAction(tr("Create Image"));
    m_pLoadImageAction = new QAction(tr("Load Image"));
    m_pResumeMenu = new PopupMenu(m_pResumeButton, this);
    m_pResumeMenu->setFont(QFont(QStringLiteral("Helvetica Neue"), m_kind == PhysicalDiskPage ? 13 : 12));
    m_pResumeMenu->addAction(m_pSaveScanAction);
    m_pResumeMenu->addAction(m_pLoadScanAction);
    m_pResumeMenu->addSeparator();
    m_pResumeMenu->addAction(m_pCreateImageAction);
    m_pResumeMenu->addAction(m_pLoadImageAction);
    m_pResumeButton->setMenu(m_pResumeMenu);
    // Save Scan starts disabled and gets no connection here, unlike the three entries below; a
    // window that offers it has to enable and connect it.
    m_pSaveScanAction->setEnabled(false);
    m_pLoadScanAction->setEnabled(true);
    connect(m_pLoadScanAction, &QAction::triggered, this, &MainWindowFrame::OnLoadScanWindow);
    connect(m_pCreateImageAction, &QAction::triggered, this, &MainWindowFrame::OnCreateImageWindow);
    connect(m_pLoadImageAction, &QAction::triggered, this, &MainWindowFrame::OnLoadImageWindow);
}

// Makes the actions only. CreateMenuBar() puts them into menus and must come later, since it adds
// these pointers as they are.
void MainWindowFrame::CreateMenu()
{
    m_pHelpTopicsAction = new QAction(tr("&Help Topics..."));
    connect(m_pHelpTopicsAction, &QAction::triggered, this, &MainWindowFrame::OpenMainHelp);
    m_pAboutAction = new QAction(pApp.m_nEdition == 16 ? tr("&About Zuderaz Data Recovery")
                                                       : tr("&About Zuderaz Photo Recovery"), this);
    // The role counts only where Qt moves entries into a native application menu, as on macOS;
    // there it decides which slot the entry takes. WhatToRecoverPage uses a different slot from
    // the other kinds.
    m_pAboutAction->setMenuRole(m_kind == WhatToRecoverPage ? QAction::AboutQtRole : QAction::AboutRole);
    connect(m_pAboutAction, &QAction::triggered, this, &MainWindowFrame::OnAbout);
    m_pEmailSupportAction = new QAction(tr("Email to Zuderaz Support"));
    connect(m_pEmailSupportAction, &QAction::triggered, this, &MainWindowFrame::OnEmailSupport);
    m_pViewSupportAction = new QAction(tr("View Support Section"));
    connect(m_pViewSupportAction, &QAction::triggered, this, &MainWindowFrame::OnViewSupport);
    m_pSubmitEnquiryAction = new QAction(tr("Submit Enquiry"));
    connect(m_pSubmitEnquiryAction, &QAction::triggered, this, &MainWindowFrame::OnGenerateTicket);
    m_pKnowledgeBaseAction = new QAction(tr("View Knowledgebase Articles"));
    connect(m_pKnowledgeBaseAction, &QAction::triggered, this, &MainWindowFrame::OnKnowledgeBase);
    if (pApp.m_bChinese)
        m_pHelpTopicsAction->setVisible(false);
}

void MainWindowFrame::CreateMenuBar()
{
    // One menu bar for the process, without parent; desktops with a global menu
    // show it there, the others keep it hidden.
    m_pMenuBar = new QMenuBar(nullptr);
    m_pMenuBar->setObjectName(QStringLiteral("m_pMenuBar"));
    g_pApplicationMenuBar = m_pMenuBar;
    m_pAppMenu = m_pMenuBar->addMenu(tr(""));
    m_pAppMenu->addAction(m_pAboutAction);
    m_pHelpMenu = m_pMenuBar->addMenu(tr("&Help"));
    m_pHelpMenu->setTitle(tr("&Help"));
    for (QAction* action : {m_pHelpTopicsAction, m_pEmailSupportAction, m_pViewSupportAction,
                            m_pSubmitEnquiryAction, m_pKnowledgeBaseAction})
        m_pHelpMenu->addAction(action);
}

// Returns null when MenuBarStandIn() provides no bar. Both callers treat that as "not yet" and try
// again at the next Show event, so a window shown before the menu bar was made can still get one
// later.
QMenuBar* PlaceMenuBarStandIn(QWidget* strip)
{
    // Named after the edition as the title bars name it, not after the
    // executable.
    QMenuBar* standIn = MenuBarStandIn(g_pApplicationMenuBar, strip, pApp.m_strProductTitle);
    if (!standIn)
        return nullptr;
    const QString colour = QStringLiteral("rgb(%1, %2, %3)")
                               .arg(int(pApp.m_nTextColorRed))
                               .arg(int(pApp.m_nTextColorGreen))
                               .arg(int(pApp.m_nTextColorBlue));
    standIn->setStyleSheet(
        QStringLiteral("QMenuBar {background: transparent;} QMenuBar::item {background: transparent; color: ") + colour
        + QStringLiteral("; padding: 2px 8px;} QMenuBar::item:selected {background: rgba(255, 255, "
                         "255, 60); border-radius: 4px;}"));
    standIn->setFont(QFont(QStringLiteral("Helvetica Neue"), 11));
    // Sized first, because the move below centres the bar by its height in the 30-pixel upper row:
    // a bar 22 high lands at y = (30 - 22) / 2 = 4. The x of 72 leaves 6 pixels after the window
    // buttons, which end at 6 + 60 = 66.
    standIn->adjustSize();
    // Beside the window buttons, clear of the centred title.
    standIn->move(72, (30 - standIn->height()) / 2);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    standIn->show();
    return standIn;
}

namespace {

// Watches a window's Show events until the stand-in could be placed.
class StandInOnShow : public QObject
{
public:
    StandInOnShow(QWidget* window, QWidget* strip) : QObject(window), m_strip(strip)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The order of the tests matters: placing is tried last, and only for a Show event of the
        // window itself, since it creates the bar as a side effect.
        if (watched == parent() && event->type() == QEvent::Show && PlaceMenuBarStandIn(m_strip)) {
            watched->removeEventFilter(this);
            // Deferred, because the object is still running its own eventFilter().
            deleteLater();
        }
        // The event is only observed; returning true would keep the window from receiving it.
        return false;
    }

private:
    QWidget* m_strip;
};

} // namespace

void CarryMenuBarStandIn(QWidget* window, QWidget* strip)
{
    new StandInOnShow(window, strip);
}

void MainWindowFrame::showEvent(QShowEvent* event)
{
    // The menu bar is made by the first page, so the pages learn only when
    // shown whether the desktop shows it or they must carry it themselves.
    if (!m_pMenuBarStandIn && m_pTitleBarStrip)
        m_pMenuBarStandIn = PlaceMenuBarStandIn(m_pTitleBarStrip);
    QMainWindow::showEvent(event);
}

// Works in two passes: the edition first sets every action, then the boot mode may hide what the
// first pass showed. Swapping them would bring the hidden entries back. All five actions and the
// More Tools button must exist, while the link may be null.
void MainWindowFrame::OnOtherActionVisible()
{
    // Runs `sw_vers` through the tool runner on every call, so this is not a method for frequent
    // use.
    const bool versionPasses = IsSipVersionInRange(GetBootOSVersion());
    const QList<QAction*> all{m_pNonBootingMacAction, m_pDriveMonitorAction, m_pVideoRepairAction,
                              m_pPhotoRepairAction, m_pCompareEditionsAction};
    auto showLink = [this](bool visible, bool enabled) {
        // The link and its label exist only on WhatToRecoverPage and are made together, so one
        // test covers both.
        if (!m_pNonBootingMacLink)
            return;
        m_pNonBootingMacLink->setVisible(visible);
        m_pNonBootingMacLabel->setVisible(visible);
        m_pNonBootingMacLink->setEnabled(enabled);
        m_pNonBootingMacLabel->setEnabled(enabled);
    };
    if (pApp.m_nEdition == 16) {
        for (QAction* action : all) {
            action->setVisible(true);
            action->setEnabled(true);
        }
        // After the loop, which has just enabled every action. On a system version outside the
        // range the entry and the link stay visible but disabled.
        m_pNonBootingMacAction->setEnabled(versionPasses);
        showLink(true, versionPasses);
    } else {
        for (QAction* action : {m_pDriveMonitorAction, m_pNonBootingMacAction}) {
            action->setVisible(false);
            action->setEnabled(false);
        }
        for (QAction* action : {m_pVideoRepairAction, m_pPhotoRepairAction, m_pCompareEditionsAction}) {
            action->setVisible(true);
            action->setEnabled(true);
        }
        showLink(false, false);
    }
    if (pApp.m_nBootMode == 32) {
        for (QAction* action : {m_pDriveMonitorAction, m_pNonBootingMacAction, m_pVideoRepairAction, m_pPhotoRepairAction})
            action->setVisible(false);
        // Compare Editions keeps its own visibility, but with this button hidden its menu has
        // nothing left to open from.
        m_pMoreToolsButton->hide();
        if (m_pNonBootingMacLink) {
            m_pNonBootingMacLink->hide();
            m_pNonBootingMacLabel->hide();
        }
    }
}

// Each block is guarded by one member of a group that is created together, so a window renews just
// the parts it has built. The texts repeat those in the builders and must be changed in both
// places, or an entry changes its wording after a language switch.
void MainWindowFrame::RetranslateChrome()
{
    if (m_pSettingsAction) {
        m_pSettingsAction->setText(tr("Settings..."));
        m_pUpdateAction->setText(tr("Update..."));
    }
    if (m_pSaveScanAction) {
        m_pSaveScanAction->setText(tr("Save Scan"));
        m_pLoadScanAction->setText(tr("Load Scan"));
        m_pCreateImageAction->setText(tr("Create Image"));
        m_pLoadImageAction->setText(tr("Load Image"));
    }
    if (m_pMoreToolsButton) {
        m_pMoreToolsButton->setText(tr("More Tools"));
        m_pMoreToolsButton->setToolTip(tr("More Tools"));
        m_pNonBootingMacAction->setText(tr("Recover from Non-booting Mac"));
        m_pDriveMonitorAction->setText(tr("Monitor Drive"));
        m_pVideoRepairAction->setText(tr("Repair Video"));
        m_pPhotoRepairAction->setText(tr("Repair Photo"));
        m_pCompareEditionsAction->setText(tr("Compare Editions"));
        // The width depends on the interface language, so the new language must be set before this
        // method runs.
        SetMoreToolsWidth();
    }
    // Tests the menu bar but also renews the actions of CreateMenu(), which exist by then because
    // CreateMenuBar() adds them to its menus.
    if (m_pMenuBar) {
        m_pHelpMenu->setTitle(tr("&Help"));
        m_pHelpTopicsAction->setText(tr("&Help Topics..."));
        m_pAboutAction->setText(pApp.m_nEdition == 16 ? tr("&About Zuderaz Data Recovery")
                                                      : tr("&About Zuderaz Photo Recovery"));
        m_pEmailSupportAction->setText(tr("Email to Zuderaz Support"));
        m_pViewSupportAction->setText(tr("View Support Section"));
        m_pSubmitEnquiryAction->setText(tr("Submit Enquiry"));
        m_pKnowledgeBaseAction->setText(tr("View Knowledgebase Articles"));
    }
    if (m_pWindowTitleLabel)
        m_pWindowTitleLabel->setText(pApp.m_strProductTitle);
}

// The page behind the button is chosen by the window's own HelpPageFile(), whereas OpenMainHelp()
// opens the same page from every window.
void MainWindowFrame::OpenHelp()
{
    OpenHelpPage(HelpPageFile());
}

void MainWindowFrame::OpenMainHelp()
{
    OpenHelpPage(QLatin1String(kMainHelpPage));
}

void MainWindowFrame::OnRecoveryFromNonBootingMacActionWindow()
{
    OpenHelpPage(QLatin1String(kNonBootingMacHelp));
}

void MainWindowFrame::OnEmailSupport()
{
    // Handed over as a QUrl, unlike the other support links, which go as text. Tolerant parsing
    // lets Qt correct characters that are not properly encoded, such as spaces.
    OpenLink(QUrl(GetEmailSupport(), QUrl::TolerantMode));
}

void MainWindowFrame::OnViewSupport()
{
    OpenLinkText(GetViewSupport());
}

void MainWindowFrame::OnGenerateTicket()
{
    OpenLinkText(GetGenerateTicket());
}

void MainWindowFrame::OnKnowledgeBase()
{
    OpenLinkText(GetKnowledgebase());
}

void MainWindowFrame::OnCompareEditionWindow()
{
    const QString link = SupportLink("CompareEditionLink_");
    if (OpenLinkText(link))
        return;
    // Without a link, or without a program for web pages, the person still
    // learns why nothing opened, and where the page is.
    QString text = tr("The page that compares the editions could not be opened.");
    // With an empty link the message is the first sentence alone; otherwise the request and the
    // address follow on lines of their own, so the address can be read and typed.
    if (!link.isEmpty())
        text += QLatin1Char('\n') + tr("Open this address in a web browser:") + QLatin1Char('\n') + link;
    ShowSmallMessage(3, text, 1);
}
