// The results window's own copy of the language entries. They switch the
// whole program; the window itself re-applies only its form texts on the
// change, the rest keeps the language it was built in until the next scan
// builds a new window.
#include "recovery/results/ScanResults.h"

#include "platform/desktop/TextFit.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/StartUp.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

void ScanResults::OnCreateLanguagesActions()
{
    static const char* const kNames[LanguageCount] = {
        QT_TR_NOOP("English"), QT_TR_NOOP("German"), QT_TR_NOOP("French"), QT_TR_NOOP("Italian"),
        QT_TR_NOOP("Spanish"), QT_TR_NOOP("Japanese"), QT_TR_NOOP("Chinese")};
    void (ScanResults::*const switchers[LanguageCount])() = {
        &ScanResults::LoadEnglishLanguages, &ScanResults::LoadGermanLanguages, &ScanResults::LoadFrenchLanguages,
        &ScanResults::LoadItalianLanguages, &ScanResults::LoadSpanishLanguages, &ScanResults::LoadJapaneseLanguages,
        &ScanResults::LoadChineseLanguages};
    for (int code = 0; code < LanguageCount; ++code) {
        m_actLanguage[code] = new QAction(tr(kNames[code]), this);
        m_actLanguage[code]->setCheckable(true);
    }
    OnLanguageChangeCheckBoxUpdate();
    for (int code = 0; code < LanguageCount; ++code)
        connect(m_actLanguage[code], &QAction::triggered, this, switchers[code]);
}

void ScanResults::OnLanguageChangeCheckBoxUpdate()
{
    for (QAction* action : m_actLanguage)
        action->setChecked(false);
    m_actLanguage[InterfaceLanguage()]->setChecked(true);
}

void ScanResults::SwitchLanguage(int code)
{
    SetLanguageFlags(code);
    LanguageSettingsInOtherApps(code);
    OnLanguageChangeCheckBoxUpdate();
    InstallLanguageTranslators(code);
}

void ScanResults::LoadEnglishLanguages() { SwitchLanguage(LanguageEnglish); }
void ScanResults::LoadGermanLanguages() { SwitchLanguage(LanguageGerman); }
void ScanResults::LoadFrenchLanguages() { SwitchLanguage(LanguageFrench); }
void ScanResults::LoadItalianLanguages() { SwitchLanguage(LanguageItalian); }
void ScanResults::LoadSpanishLanguages() { SwitchLanguage(LanguageSpanish); }
void ScanResults::LoadJapaneseLanguages() { SwitchLanguage(LanguageJapanese); }
void ScanResults::LoadChineseLanguages() { SwitchLanguage(LanguageChinese); }

void ScanResults::retranslateUi()
{
    setWindowTitle(QString());
    // The Recover button keeps a label: an empty one would leave a blank
    // button in the status row.
    RecoverButton->setText(QCoreApplication::translate("ScanResultsWin", "Recover"));
    DeepScanButton->setText(QCoreApplication::translate("ScanResultsWin", "Click here"));
    FitWidthToText(DeepScanButton);
}

void ScanResults::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}
