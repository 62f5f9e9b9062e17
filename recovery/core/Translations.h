#pragma once

#include <QList>
#include <QString>

class GlobalApp;

// Absolute path of the program's own Resources folder.
extern QString strTranslationDir;
// The same folder: base of the translation folders.
extern QString strAppPath;
// Folder of the catalogue being loaded.
extern QString TranslatorPath;

// One catalogue to load, and whether it is installed once loaded.
struct CatalogueStep
{
    int language;        // a LanguageType value
    bool qtCatalogue;    // Qt's own catalogue rather than the program's
    bool install;
    QString folder;      // appended to strAppPath
    QString file;        // catalogue name without ".qm"

    bool operator==(const CatalogueStep& other) const;
};

// The loading order for the language flags of `app`: English is loaded first,
// every language that is not chosen is loaded in advance (so the language menus
// switch without reading files), and the chosen one is loaded and installed last.
QList<CatalogueStep> PlanCatalogues(const GlobalApp& app);

// Runs the plan against the catalogue folders under `resourcesFolder`, and
// offers in the Languages submenus English and each language it loaded.
void LoadCatalogues(GlobalApp& app, const QString& resourcesFolder);
