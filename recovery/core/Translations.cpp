/*
 * Decides which translation catalogues to load and install, and then does it. PlanCatalogues turns
 * the language flags in pApp into an ordered list of steps without touching any translator, and
 * LoadCatalogues carries the steps out. The flags must therefore be set before loading.
 */
#include "recovery/core/Translations.h"

#include "recovery/core/GlobalApp.h"

#include <QCoreApplication>

QString strTranslationDir;
QString strAppPath;
QString TranslatorPath;

namespace {

struct LanguageCatalogues
{
    const char* folder;
    const char* app;
    const char* qt;
};

// Indexed by language number, so the rows must keep the order of the language constants. English
// has no Qt catalogue.
const LanguageCatalogues kCatalogues[LanguageCount] = {
    {"/Translation/EN", "LANG_EN", nullptr},
    {"/Translation/DE", "LANG_DE", "qt_de"},
    {"/Translation/FR", "LANG_FR", "qt_fr"},
    {"/Translation/IT", "LANG_IT", "qt_it"},
    {"/Translation/ES", "LANG_ES", "qt_es"},
    {"/Translation/JA", "LANG_JA", "qt_ja"},
    {"/Translation/CN", "LANG_CN", "qt_zh_CN"},
};

bool FlagOf(const GlobalApp& app, int language)
{
    switch (language) {
    case LanguageGerman: return app.m_bGerman;
    case LanguageFrench: return app.m_bFrench;
    case LanguageItalian: return app.m_bItalian;
    case LanguageSpanish: return app.m_bSpanish;
    case LanguageJapanese: return app.m_bJapanese;
    case LanguageChinese: return app.m_bChinese;
    default: return false;
    }
}

CatalogueStep Step(int language, bool qt, bool install)
{
    const LanguageCatalogues& c = kCatalogues[language];
    return {language, qt, install, QString::fromLatin1(c.folder),
            QString::fromLatin1(qt ? c.qt : c.app)};
}

} // namespace

bool CatalogueStep::operator==(const CatalogueStep& other) const
{
    return language == other.language && qtCatalogue == other.qtCatalogue && install == other.install
           && folder == other.folder && file == other.file;
}

// With only the Chinese flag set the plan has 13 steps: the English catalogue, two for each of the
// five other languages, then the two Chinese ones to install. With no flag set it has 14, the last
// installing English.
QList<CatalogueStep> PlanCatalogues(const GlobalApp& app)
{
    QList<CatalogueStep> plan;
    plan.append(Step(LanguageEnglish, false, false));

    const int preloadOrder[] = {LanguageFrench, LanguageGerman, LanguageItalian,
                                LanguageSpanish, LanguageJapanese, LanguageChinese};
    for (int language : preloadOrder) {
        // The flagged language is left out here because its install steps below load it too.
        if (FlagOf(app, language))
            continue;
        plan.append(Step(language, false, false));
        plan.append(Step(language, true, false));
    }

    const int installOrder[] = {LanguageGerman, LanguageFrench, LanguageItalian,
                                LanguageSpanish, LanguageJapanese, LanguageChinese};
    for (int language : installOrder) {
        if (FlagOf(app, language)) {
            // Qt's catalogue goes in first and the program's own second, since Qt searches the
            // latest installed one first.
            plan.append(Step(language, true, true));
            plan.append(Step(language, false, true));
            return plan;
        }
    }
    // English: the catalogue loaded first is the one installed.
    CatalogueStep english = Step(LanguageEnglish, false, true);
    // An empty file name tells LoadCatalogues to skip loading and install what the first step
    // already loaded.
    english.file.clear();
    plan.append(english);
    return plan;
}

void LoadCatalogues(GlobalApp& app, const QString& resourcesFolder)
{
    strAppPath = resourcesFolder;
    for (const CatalogueStep& step : PlanCatalogues(app)) {
        QTranslator& translator =
            step.qtCatalogue ? app.translatorQt(step.language) : app.translatorApp(step.language);
        if (!step.file.isEmpty()) {
            TranslatorPath = strAppPath + step.folder;
            // A failed load is not reported here; it leaves the translator empty, and the loop at
            // the end then does not offer that language.
            translator.load(step.file, TranslatorPath);
        }
        if (step.install)
            QCoreApplication::installTranslator(&translator);
    }
    // Every language whose catalogue came with the program can be chosen in
    // the Languages submenus: the delivered build starts in Chinese, and
    // those menus are where a person changes that. English is the texts' own.
    for (int language = 0; language < LanguageCount; ++language)
        app.languageOffered(language) = language == LanguageEnglish || !app.translatorApp(language).isEmpty();
}
