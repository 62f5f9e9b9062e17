/*
 * Builds the language submenu of the main window and carries out a switch when an entry is picked.
 * Each language code indexes a checkable action, and each action's trigger leads through a small
 * Load method to SwitchLanguage, which records the choice, moves the check mark and installs the
 * translators. The settings menu must exist before the submenu is built.
 */
#include "recovery/chrome/MainWindowFrame.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/StartUp.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/SmallWidgets.h"

#include <QAction>

void MainWindowFrame::OnCreateLanguagesActions()
{
    // Indexed by language code, so the order must follow the codes, as in `switchers` below. The
    // names are only marked for translation here; tr() translates them when the actions are made.
    static const char* const kNames[LanguageCount] = {
        QT_TR_NOOP("English"), QT_TR_NOOP("German"), QT_TR_NOOP("French"), QT_TR_NOOP("Italian"),
        QT_TR_NOOP("Spanish"), QT_TR_NOOP("Japanese"), QT_TR_NOOP("Chinese")};
    for (int code = 0; code < LanguageCount; ++code) {
        m_pLanguageActions[code] = new QAction(tr(kNames[code]));
        m_pLanguageActions[code]->setCheckable(true);
        m_pLanguageActions[code]->setChecked(false);
    }
    m_pLanguageActions[InterfaceLanguage()]->setChecked(true);
    m_pLanguagesMenu = m_pSettingsMenu->addMenu(tr("Languages..."));
    m_pLanguagesMenu->setTitle(tr("Languages..."));
    m_pLanguagesMenu->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    for (int code = 0; code < LanguageCount; ++code) {
        // A language that is not offered still has its action, only no menu entry, so code that
        // walks the whole array meets no null pointer.
        if (!pApp.languageOffered(code))
            continue;
        if (code != LanguageEnglish)
            m_pLanguagesMenu->addSeparator();
        m_pLanguagesMenu->addAction(m_pLanguageActions[code]);
    }
    void (MainWindowFrame::*const switchers[LanguageCount])() = {
        &MainWindowFrame::LoadEnglishLanguages, &MainWindowFrame::LoadGermanLanguages,
        &MainWindowFrame::LoadFrenchLanguages, &MainWindowFrame::LoadItalianLanguages,
        &MainWindowFrame::LoadSpanishLanguages, &MainWindowFrame::LoadJapaneseLanguages,
        &MainWindowFrame::LoadChineseLanguages};
    for (int code = 0; code < LanguageCount; ++code)
        connect(m_pLanguageActions[code], &QAction::triggered, this, switchers[code]);
}

void MainWindowFrame::OnLanguageChangeCheckBoxUpdate()
{
    // Nothing to update before the menu is built. The actions are all made in one loop, so testing
    // the first is enough.
    if (!m_pLanguageActions[0])
        return;
    // A click toggles the picked action by itself, so picking the current language would clear its
    // mark; all marks are therefore set afresh. setChecked does not emit triggered, so no switch
    // starts from here.
    for (QAction* action : m_pLanguageActions)
        action->setChecked(false);
    m_pLanguageActions[InterfaceLanguage()]->setChecked(true);
}

void MainWindowFrame::SwitchLanguage(int code)
{
    // Must come before the check mark update, which asks InterfaceLanguage() instead of taking
    // `code`.
    SetLanguageFlags(code);
    LanguageSettingsInOtherApps(code);
    OnLanguageChangeCheckBoxUpdate();
    InstallLanguageTranslators(code);
}

void MainWindowFrame::LoadEnglishLanguages() { SwitchLanguage(LanguageEnglish); }
void MainWindowFrame::LoadGermanLanguages() { SwitchLanguage(LanguageGerman); }
void MainWindowFrame::LoadFrenchLanguages() { SwitchLanguage(LanguageFrench); }
void MainWindowFrame::LoadItalianLanguages() { SwitchLanguage(LanguageItalian); }
void MainWindowFrame::LoadSpanishLanguages() { SwitchLanguage(LanguageSpanish); }
void MainWindowFrame::LoadJapaneseLanguages() { SwitchLanguage(LanguageJapanese); }
void MainWindowFrame::LoadChineseLanguages() { SwitchLanguage(LanguageChinese); }
