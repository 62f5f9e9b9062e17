#include "photorepair/workflow/BrowseRepair.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "platform/bundle/BundlePaths.h"
#include "platform/plist/LanguageType.h"
#include "platform/plist/PlistFormat.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>

namespace {

struct Language
{
    const char* name;
    const char* folder;
    const char* qtCatalogue;
    const char* appCatalogue;
};

// In LanguageType order.
const Language kLanguages[] = {
    {QT_TRANSLATE_NOOP("BrowseRepair", "English"), "/PhotoTranslation/EN", "qt_en", "LANG_EN"},
    {QT_TRANSLATE_NOOP("BrowseRepair", "German"), "/PhotoTranslation/DE", "qt_de", "LANG_DE"},
    {QT_TRANSLATE_NOOP("BrowseRepair", "French"), "/PhotoTranslation/FR", "qt_fr", "LANG_FR"},
    {QT_TRANSLATE_NOOP("BrowseRepair", "Italian"), "/PhotoTranslation/IT", "qt_it", "LANG_IT"},
    {QT_TRANSLATE_NOOP("BrowseRepair", "Spanish"), "/PhotoTranslation/ES", "qt_es", "LANG_ES"},
    {QT_TRANSLATE_NOOP("BrowseRepair", "Japanese"), "/PhotoTranslation/JA", "qt_ja", "LANG_JA"},
    {QT_TRANSLATE_NOOP("BrowseRepair", "Chinese"), "/PhotoTranslation/CN", "qt_zh_CN", "LANG_CN"},
};
constexpr int kLanguageCount = 7;
// Entries of the menu: Japanese and Chinese are not offered in this build.
constexpr int kOfferedLanguages = 5;

} // namespace

void SetPhotoLanguageFlags(ZuderazTalwickApp& app, int languageType)
{
    app.bEnLocale = languageType == 0;
    app.bGermanLocale = languageType == 1;
    app.bFrenchLocale = languageType == 2;
    app.bItalian = languageType == 3;
    app.bSpanish = languageType == 4;
    app.bJapanese = languageType == 5;
    app.bChinese = languageType == 6;
}

void SetSiblingPaths(ZuderazTalwickApp& app, const QString& exeDir)
{
    // The program lies inside its own bundle, which lies in the Resources
    // folder of the recovery bundle beside the video-repair bundle:
    // <recovery>.app/Contents/Resources/Rureduzid.app/Contents/Resources/Rureduzid.app/Contents/MacOS.
    app.m_ResourcePath = ClimbFolders(exeDir, 4, QStringLiteral("Resources"));
    app.m_LinkPlistPath = app.m_ResourcePath + QStringLiteral("/VAVUDOvuz.plist");
    app.m_VovirUdarorudPlistPath = ClimbFolders(exeDir, 7, QStringLiteral("Resources")) + QStringLiteral("/Vuvazove.plist");
    app.m_VideoRepairPlistPath =
        ClimbFolders(exeDir, 6) + QStringLiteral("/Deravidiv.app/Contents/Resources/Deravidiv.plist");
    app.m_VideoRepairAppPath = ClimbFolders(exeDir, 6) + QStringLiteral("/Deravidiv.app");
    app.m_VovirUdarorudAppPath = ClimbFolders(exeDir, 9) + QStringLiteral("/Vuvazove.app");
}

void GetOtherAppsPlistPathVovirUdarorud(ZuderazTalwickApp& app, const QString& exeDir)
{
    SetSiblingPaths(app, exeDir);
    WriteLanguageTypeWhereHeld({app.m_VovirUdarorudPlistPath, app.m_VideoRepairPlistPath},
                               ReadLanguageType(app.m_LinkPlistPath));
}

// The language button of the home screen and its menu.
void BrowseRepair::CreateMenuBar()
{
    m_LanguageButton = new QPushButton(frame);
    m_LanguageButton->setObjectName(QStringLiteral("m_LanguageButton"));
    m_LanguageButton->setGeometry(316, 35, 43, 25);
    m_LanguageButton->setFixedSize(43, 25);
    m_LanguageButton->setStyleSheet(
        QStringLiteral("QPushButton:enabled {border-image: url(:/res/Lang 3.png);}QPushButton:Pressed { "
                       "border-image: url(:/res/Lang 1.png);}QPushButton:disabled { border-image: "
                       "url(:/res/LangDisble.png);}QPushButton::menu-indicator{image:none;}"));
    auto* menu = new QMenu(m_LanguageButton);
    menu->setObjectName(QStringLiteral("LanguageMenu"));
    for (int language = 0; language < kLanguageCount; ++language) {
        auto* action = new QAction(menu);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, language] { SwitchLanguage(language); });
        if (language < kOfferedLanguages)
            menu->addAction(action);
        m_languageActions << action;
    }
    m_LanguageButton->setMenu(menu);
    if (!m_app.m_LinkPlistPath.isEmpty())
        SetPhotoLanguageFlags(m_app, ReadLanguageType(m_app.m_LinkPlistPath));
    OnLanguageChangeCheckBoxUpdate();
}

void BrowseRepair::RetranslateLanguageMenu()
{
    if (!m_LanguageButton)
        return;
    m_LanguageButton->setToolTip(tr("Languages"));
    for (int language = 0; language < m_languageActions.size(); ++language)
        m_languageActions[language]->setText(tr(kLanguages[language].name));
}

void BrowseRepair::OnLanguageChangeCheckBoxUpdate()
{
    const bool flags[] = {m_app.bEnLocale, m_app.bGermanLocale, m_app.bFrenchLocale, m_app.bItalian,
                          m_app.bSpanish,  m_app.bJapanese,     m_app.bChinese};
    int checked = 0;
    for (int language = 1; language < kLanguageCount; ++language) {
        if (flags[language]) {
            checked = language;
            break;
        }
    }
    for (int language = 0; language < m_languageActions.size(); ++language)
        m_languageActions[language]->setChecked(language == checked);
}

// Stored for the next start, passed on to the siblings, then the catalogues
// of the language replace the installed ones; the language change that this
// sends makes every window and dialog set its texts and layout again.
void BrowseRepair::SwitchLanguage(int languageType)
{
    SetPhotoLanguageFlags(m_app, languageType);
    LanguageSettingsInOtherApps(languageType);
    OnLanguageChangeCheckBoxUpdate();
    LoadCatalogues(languageType);
}

// The language's Qt and own catalogues replace the installed ones; each
// installation sends the language change that sets the window's texts.
void BrowseRepair::LoadCatalogues(int languageType)
{
    if (languageType < 0 || languageType >= kLanguageCount)
        return;
    for (auto* translator : {&m_qtTranslator, &m_appTranslator}) {
        if (*translator)
            QCoreApplication::removeTranslator(translator->get());
        *translator = std::make_unique<QTranslator>();
    }
    InstallPhotoCatalogues(m_app, languageType, m_qtTranslator.get(), m_appTranslator.get());
}

void InstallPhotoCatalogues(const ZuderazTalwickApp& app, int languageType, QTranslator* qtCatalogue,
                            QTranslator* appCatalogue)
{
    if (languageType < 0 || languageType >= kLanguageCount)
        return;
    const Language& language = kLanguages[languageType];
    const QString folder = app.m_ResourcePath + QLatin1String(language.folder);
    if (qtCatalogue->load(QLatin1String(language.qtCatalogue), folder))
        QCoreApplication::installTranslator(qtCatalogue);
    if (appCatalogue->load(QLatin1String(language.appCatalogue), folder))
        QCoreApplication::installTranslator(appCatalogue);
}

// The own list always takes the choice, for the next start; of the
// siblings' lists only those that exist and already hold the key are
// written, so no list is made where a sibling is not installed.
void BrowseRepair::LanguageSettingsInOtherApps(int languageType)
{
    if (!m_app.m_LinkPlistPath.isEmpty())
        QSettings(m_app.m_LinkPlistPath, PlistFormat()).setValue(QStringLiteral("LanguageType"), languageType);
    WriteLanguageTypeWhereHeld({m_app.m_VovirUdarorudPlistPath, m_app.m_VideoRepairPlistPath}, languageType);
}
