#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/results/MessageBox.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "platform/PlistFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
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

// The Help button's menu and the Update button.
void BrowseRepair::CreateMenu()
{
    auto* menu = new QMenu(HelpBtn);
    menu->setObjectName(QStringLiteral("HelpMenu"));
    m_AboutAction = menu->addAction(QString());
    m_AboutAction->setMenuRole(QAction::AboutQtRole);
    m_HelpTopicsAction = menu->addAction(QString());
    m_HelpTopicsAction->setVisible(!m_app.bRavelindLanguage);
    menu->addSeparator();
    m_EmailSupportAction = menu->addAction(QString());
    m_ViewKBAction = menu->addAction(QString());
    HelpBtn->setMenu(menu);
    connect(m_AboutAction, &QAction::triggered, this, &BrowseRepair::onAbtDlg);
    connect(m_HelpTopicsAction, &QAction::triggered, this, &BrowseRepair::onHelpBtnClick);
    connect(m_EmailSupportAction, &QAction::triggered, this, &BrowseRepair::onMailZuderazSupport);
    connect(m_ViewKBAction, &QAction::triggered, this, &BrowseRepair::onViewKB);
    connect(UpdateBtn, &QPushButton::clicked, this, &BrowseRepair::onUpdateWizard);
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
    m_openUrl(QUrl::fromLocalFile(file));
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

// No update source is known to this build: nothing is contacted, and the
// box says so rather than claiming that no update exists.
void BrowseRepair::onUpdateWizard()
{
    m_MessageBox->label_5->setPixmap(QPixmap(QStringLiteral(":/res/info.png")));
    m_MessageBox->label_2->setText(tr("Checking for updates is not available in this build."));
    m_runModal(m_MessageBox);
}

// The feedback page belongs to a partner build only.
void BrowseRepair::OnFeedBack() {}
