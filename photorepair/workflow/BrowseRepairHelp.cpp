#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/results/MessageBox.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "platform/desktop/MenuBarStandIn.h"
#include "platform/plist/PlistFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {

// Suffix of the links and folder of the help pages, by interface language.
QString LanguageCode(const ZuderazTalwickApp& app)
{
    if (app.bGermanLocale)
        return QStringLiteral("DE");
    if (app.bFrenchLocale)
        return QStringLiteral("FR");
    if (app.bItalian)
        return QStringLiteral("IT");
    if (app.bSpanish)
        return QStringLiteral("ES");
    if (app.bJapanese)
        return QStringLiteral("JA");
    if (app.bChinese)
        return QStringLiteral("CN");
    return QStringLiteral("EN");
}

} // namespace

// The actions of the application's menus, and the Help and Update buttons.
void BrowseRepair::CreateMenu()
{
    m_AboutAction = new QAction(this);
    m_AboutAction->setMenuRole(QAction::AboutQtRole);
    m_UpdateWizardAction = new QAction(this);
    // In no menu: the window itself carries it, so that its key works.
    addAction(m_UpdateWizardAction);
    m_HelpTopicsAction = new QAction(this);
    m_EmailSupportAction = new QAction(this);
    m_ViewSupportAction = new QAction(this);
    m_SubmitEnquiryAction = new QAction(this);
    m_ViewKBAction = new QAction(this);
    connect(m_AboutAction, &QAction::triggered, this, &BrowseRepair::onAbtDlg);
    connect(m_UpdateWizardAction, &QAction::triggered, this, &BrowseRepair::onUpdateWizard);
    connect(m_HelpTopicsAction, &QAction::triggered, this, &BrowseRepair::onHelpBtnClick);
    m_HelpTopicsAction->setVisible(!m_app.bRavelindLanguage);
    connect(m_EmailSupportAction, &QAction::triggered, this, &BrowseRepair::onMailZuderazSupport);
    connect(m_ViewSupportAction, &QAction::triggered, this, &BrowseRepair::onViewSupport);
    connect(m_SubmitEnquiryAction, &QAction::triggered, this, &BrowseRepair::OnGenerateTicket);
    connect(m_ViewKBAction, &QAction::triggered, this, &BrowseRepair::onViewKB);
    for (QPushButton* help : {HelpBtn, HelpBtn_1})
        connect(help, &QPushButton::clicked, this, &BrowseRepair::onHelpBtnClick);
    for (QPushButton* update : {UpdateBtn, UpdateBtn_2})
        connect(update, &QPushButton::clicked, this, &BrowseRepair::onUpdateWizard);
}

void BrowseRepair::SetMenuItem()
{
    m_MenuBar = std::make_unique<QMenuBar>(nullptr);
    m_MenuBar->setObjectName(QStringLiteral("MenuBar"));
    // The menu that holds About is the program's own menu, named as the
    // desktop names a program's menu, by the program's bundle name; a bare
    // internal name said nothing to the person. (The window's title beside
    // it leaves no room for the longer display name.)
    m_ProductMenu = m_MenuBar->addMenu(QStringLiteral("Rureduzid"));
    m_ProductMenu->addAction(m_AboutAction);
    m_HelpMenu = m_MenuBar->addMenu(tr("&Help"));
    m_HelpMenu->setTitle(tr("&Help"));
    m_HelpMenu->addAction(m_HelpTopicsAction);
    m_HelpMenu->addSeparator();
    for (QAction* action : {m_EmailSupportAction, m_ViewSupportAction, m_SubmitEnquiryAction, m_ViewKBAction})
        m_HelpMenu->addAction(action);
    // Beside the close and minimise buttons of each screen's title strip.
    for (QFrame* screen : {frame, frame2}) {
        if (QMenuBar* standIn = MenuBarStandIn(m_MenuBar.get(), screen)) {
            standIn->setStyleSheet(QStringLiteral(
                "QMenuBar {background: transparent;} QMenuBar::item {background: transparent; padding: 2px 8px;}"
                "QMenuBar::item:selected {background: rgba(255, 255, 255, 60); border-radius: 4px;}"));
            standIn->move(48, 4);
        }
    }
}

QString BrowseRepair::LinkOf(const QString& key) const
{
    if (m_app.m_LinkPlistPath.isEmpty() || !QFileInfo::exists(m_app.m_LinkPlistPath))
        return QString();
    QSettings links(m_app.m_LinkPlistPath, PlistFormat());
    return links.value(key + QLatin1Char('_') + LanguageCode(m_app)).toString();
}

// Only web pages and mail are opened from the links list: it is a file the
// user can change.
void BrowseRepair::OpenLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto")))
        return;
    m_openUrl(url);
}

void BrowseRepair::onAbtDlg()
{
    MessageBox box(this, m_app);
    box.setObjectName(QStringLiteral("AboutDlg"));
    box.setWindowTitle(tr("About Zuderaz Repair for Photo"));
    box.label->setText(tr("About"));
    box.label_5->setPixmap(QPixmap(QStringLiteral(":/res/info.png")));
    box.label_2->setText(tr("Zuderaz Repair for Photo") + QStringLiteral("\n") + tr("Version") + QLatin1Char(' ') +
                         QCoreApplication::applicationVersion());
    m_runModal(&box);
}

// The local help page of the screen shown, in the interface language.
void BrowseRepair::onHelpBtnClick()
{
    const QString page = frame2->isVisible() ? QStringLiteral("repair.html") : QStringLiteral("home.html");
    const QString file = m_app.m_ResourcePath + QStringLiteral("/HelpPhoto_") + LanguageCode(m_app) +
                         QLatin1Char('/') + page;
    // A page that is not there, or that nothing can show, must not pass
    // in silence: the person pressed Help and waits for something.
    QString failure;
    if (!QFileInfo(file).isFile())
        failure = tr("The help pages are not installed.");
    else if (!m_openUrl(QUrl::fromLocalFile(file)))
        failure = tr("The help page could not be opened: no program to show it was found.");
    if (failure.isEmpty())
        return;
    m_MessageBox->SetInfo(failure);
    m_runModal(m_MessageBox);
}

void BrowseRepair::onMailZuderazSupport()
{
    const QString address = LinkOf(QStringLiteral("EmailToSupport"));
    if (!address.isEmpty() && !address.contains(QLatin1Char(':')))
        OpenLink(QUrl(QStringLiteral("mailto:") + address));
}

void BrowseRepair::onViewKB()
{
    OpenLink(QUrl(LinkOf(QStringLiteral("KBLink"))));
}

void BrowseRepair::onViewSupport()
{
    OpenLink(QUrl(LinkOf(QStringLiteral("ViewSupportLink"))));
}

void BrowseRepair::OnGenerateTicket()
{
    OpenLink(QUrl(LinkOf(QStringLiteral("SubmitEnquiryLink"))));
}

// No update source is known to this build: nothing is contacted, and the
// box says so rather than claiming that no update exists.
void BrowseRepair::onUpdateWizard()
{
    m_MessageBox->SetInfo(tr("Checking for updates is not available in this build."));
    m_runModal(m_MessageBox);
}

// The feedback page belongs to a partner build only.
void BrowseRepair::OnFeedBack() {}
