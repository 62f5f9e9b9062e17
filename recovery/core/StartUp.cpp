/*
 * Brings the program from main to its event loop. VuvazoveMain settles what Qt needs before the
 * application object exists, then fills the shared pApp record with machine facts, edition, paths
 * and boot mode. An ordinary start without the marker opens the product bundle and ends there.
 * Otherwise the language is chosen, the catalogues are loaded, the licence is asked for and the
 * splash is shown. The helpers work largely through pApp, so their order matters: edition before
 * paths, paths before language, language flags before catalogues.
 */
#include "recovery/core/StartUp.h"

#include "platform/bundle/BundlePaths.h"
#include "platform/desktop/FontResolution.h"
#include "platform/desktop/QuietUrlOpener.h"
#include "platform/desktop/RasterWindows.h"
#include "platform/desktop/WhenExposed.h"
#include "platform/system/LocalTimeZone.h"
#include "platform/system/SystemArchitecture.h"
#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/about/QLicenseAgreement.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/core/Translations.h"
#include "recovery/core/SettingsStores.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

int nArgc = 0;
char** cArgv = nullptr;

namespace {

const QString kLicenceKey = QStringLiteral("LicenseAgreement");
const QString kAgreed = QStringLiteral("Agree");

struct Sibling
{
    QString* bundle;
    const char* bundleName;
    QString* plist;
    const char* plistName;
};

QString SiblingBundle(const QString& siblings, const char* name)
{
    return siblings + QLatin1Char('/') + QLatin1String(name);
}

QString SiblingPlist(const QString& siblings, const char* bundle, const char* plist)
{
    return SiblingBundle(siblings, bundle) + QStringLiteral("/Contents/Resources/") + QLatin1String(plist);
}

// Follows the same split by edition as GetOtherAppsPlistPath, which must have filled these paths
// first; any other edition has no sibling lists to update.
QStringList SiblingPlists()
{
    if (pApp.m_nEdition == kDataEdition)
        return {pApp.m_strDriveMonitorPlistPath, pApp.m_strPhotoRepairPlistPath, pApp.m_strVideoRepairPlistPath};
    if (pApp.m_nEdition == kPhotoEdition)
        return {pApp.m_strPhotoRepairPlistPath, pApp.m_strVideoRepairPlistPath};
    return {};
}

} // namespace

// A marker counts once it can be opened for reading; one that exists but cannot be read does not.
// The first that opens ends the search.
unsigned char DetectBootMode(const QStringList& markerFiles)
{
    for (const QString& path : markerFiles) {
        QFile marker(path);
        if (marker.open(QIODevice::ReadOnly))
            return 32;
    }
    return 16;
}

// Families 1 and 2 set the flag and 10 clears it; any other family, or a failed query, leaves it
// as it was.
void RecordProcessorFamily()
{
    int family = 0;
    if (!QuerySystemArchitecture(family))
        return;
    if (family == 1 || family == 2)
        pApp.m_bPowerPCHost = 1;
    else if (family == 10)
        pApp.m_bPowerPCHost = 0;
}

// May set the same flag as RecordProcessorFamily but never clears it; a failed query answers
// false.
bool CheckIfIntel()
{
    int family = 0;
    if (!QuerySystemArchitecture(family))
        return false;
    if (family == 1 || family == 2)
        pApp.m_bPowerPCHost = 1;
    return family == 10;
}

QString AppPlistPath(const QString& exeDir, unsigned char edition)
{
    const QString product = EditionProductName(edition);
    const QString resources = ProductResourcesFolder(exeDir);
    // An edition without a product name gets the bare folder instead of a file path.
    return product.isEmpty() ? resources : resources + QLatin1Char('/') + product + QStringLiteral(".plist");
}

void GetOtherAppsPlistPath(const QString& exeDir)
{
    const QString siblings = SiblingsFolder(exeDir.isEmpty() ? ExecutableFolder() : exeDir);
    if (pApp.m_nEdition == kDataEdition) {
        pApp.m_strDriveMonitorAppPath = SiblingBundle(siblings, "Rididovev.app");
        pApp.m_strPromoAppPath = SiblingBundle(siblings, "Lumacast.app");
        pApp.m_strBootRecoveryAppPath = SiblingBundle(siblings, "Tarnwell.app");
        pApp.m_strDriveMonitorPlistPath = SiblingPlist(siblings, "Rididovev.app", "RididovevSettings.plist");
    } else if (pApp.m_nEdition != kPhotoEdition) {
        return;
    }
    // Both editions get here: the photo edition has just these two tools, the data edition has
    // them besides those above. With the siblings in /Applications, the last path becomes
    // /Applications/Deravidiv.app/Contents/Resources/Deravidiv.plist.
    pApp.m_strPhotoRepairAppPath = SiblingBundle(siblings, "Rureduzid.app");
    pApp.m_strPhotoRepairPlistPath = SiblingPlist(siblings, "Rureduzid.app", "VAVUDOvuz.plist");
    pApp.m_strVideoRepairAppPath = SiblingBundle(siblings, "Deravidiv.app");
    pApp.m_strVideoRepairPlistPath = SiblingPlist(siblings, "Deravidiv.app", "Deravidiv.plist");
}

void SetResourcePaths(const QString& exeDir)
{
    pApp.m_strProductResourcesPath = ProductResourcesFolder(exeDir);
    const QString resources = OwnResourcesFolder(exeDir);
    pApp.m_strHeaderFilePath = resources + QStringLiteral("/HeaderFile.cfg");
    strTranslationDir = resources;
    pApp.m_strHtmlHeadTemplatePath = resources + QStringLiteral("/HeaderStartHTM");
    pApp.m_strHtmlTailTemplatePath = resources + QStringLiteral("/HeaderEndHTM");
    const QString macOS = OwnMacOSFolder(exeDir);
    pApp.m_strQuickLookHelperPath = macOS + QStringLiteral("/Glimmet.app");
    pApp.m_strKextPath = macOS + QStringLiteral("/Vezizuv-driver.kext");
}

QString PrepareKextStagingFolder(const QString& sharedFolder)
{
    QDir dir(sharedFolder);
    // The result is not looked at, since mkdir also fails when the folder is already there. A
    // failed cd leaves `dir` where it was, which gives the fallback path.
    dir.mkdir(QStringLiteral(".ZuderazKextTemp"));
    dir.cd(QStringLiteral(".ZuderazKextTemp"));
    return dir.absolutePath() + QLatin1Char('/');
}

// Every flag is assigned from a comparison, so choosing one language also clears the one before
// it.
void SetLanguageFlags(int language)
{
    pApp.m_bGerman = language == LanguageGerman;
    pApp.m_bFrench = language == LanguageFrench;
    pApp.m_bItalian = language == LanguageItalian;
    pApp.m_bSpanish = language == LanguageSpanish;
    pApp.m_bJapanese = language == LanguageJapanese;
    pApp.m_bChinese = language == LanguageChinese;
}

void SetOtherAppsLanguageTypes()
{
    WriteLanguageTypeWhereHeld(SiblingPlists(), ReadLanguageType(pApp.m_strAppPlistPath));
}

void LanguageSettingsInOtherApps(int code)
{
    WriteLanguageTypeWhereHeld(QStringList{pApp.m_strAppPlistPath} + SiblingPlists(), code);
}

void InstallLanguageTranslators(int code)
{
    for (int other = 0; other < LanguageCount; ++other) {
        if (other == code)
            continue;
        QCoreApplication::removeTranslator(&pApp.translatorQt(other));
        QCoreApplication::removeTranslator(&pApp.translatorApp(other));
    }
    // Qt asks the translator installed last before the others, so the program's own catalogue goes
    // in after Qt's.
    QCoreApplication::installTranslator(&pApp.translatorQt(code));
    QCoreApplication::installTranslator(&pApp.translatorApp(code));
}

void HandOverToProductBundle(const QString& exeDir, unsigned char edition)
{
    const QString bundle = ClimbFolders(exeDir, 6, EditionProductName(edition) + QStringLiteral(".app"));
    ToolRunner::Run(QStringLiteral("open"), {QStringLiteral("-a"), bundle});
}

bool AcceptLicenceAgreement(unsigned char edition)
{
    const auto store = OpenSettingsStore(QStringLiteral("zuderaz"), EditionPreferencesName(edition));
    if (store->value(kLicenceKey).toString() == kAgreed)
        return true;
    // The dialog lives until the process ends.
    auto* dialog = new QLicenseAgreement(nullptr);
    dialog->setModal(true);
    // Both an accepted dialog and a checked button are needed. A refusal stores nothing, so the
    // question returns at the next start.
    if (dialog->exec() == QDialog::Accepted && dialog->AgreeButton->isChecked()) {
        store->setValue(kLicenceKey, kAgreed);
        return true;
    }
    return false;
}

QString PrivateTempFolder()
{
    // Being static, the folder is made on the first call, shared by later ones and deleted when
    // static objects are destroyed at a normal exit.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/Zuderaz-XXXXXX"));
    return folder.path();
}

int VuvazoveMain(int& argc, char** argv, const StartOptions& options)
{
    // Qt ends a setuid process as the application object is built unless this was set beforehand.
    QCoreApplication::setSetuidAllowed(true);
    UseLayoutFontResolution();
    SkipOpenGlIntegration();
    PinLocalTimeZone();
    QApplication application(argc, argv);
    QuietUrlOpener::Route();
    // Notices the program closes itself wait for their window to be on the
    // screen; every window's shows are seen from here on.
    WatchExposures();
    // Copied after the application object is built, because Qt takes the options it handles itself
    // out of argc and argv.
    nArgc = argc;
    cArgv = argv;

    RecordProcessorFamily();
    pApp.m_bSIPEnabled = IsValidSIPEnabled();
    pApp.m_bKextAllowed = IsUserFullyAllowedKEXT();
    pApp.m_nEdition = options.edition;
    const QString exeDir = ExecutableFolder();
    pApp.m_strAppPlistPath = AppPlistPath(exeDir, pApp.m_nEdition);
    GetOtherAppsPlistPath(exeDir);
    // Has to come before IsFullDiskAccess, which answers true at once in mode 32.
    pApp.m_nBootMode = DetectBootMode();
    pApp.m_strTempFolder = PrivateTempFolder();
    pApp.m_bFullDiskAccess = pApp.IsFullDiskAccess();
    pApp.m_bAppleM1Machine = IsAppleM1ChipMachine();
    pApp.m_bT2Machine = IsT2SecurityChipMachine();

    if (pApp.m_nBootMode == 16 && !HasStartMarker(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) {
        HandOverToProductBundle(exeDir, pApp.m_nEdition);
        return 0;
    }

    SetLanguageFlags(LanguageEnglish);
    SetResourcePaths(exeDir);
    pApp.m_strKextStagingPath = PrepareKextStagingFolder();
    SetLanguageFlags(ReadLanguageType(pApp.m_strAppPlistPath));
    if (options.forceChinese)
        SetLanguageFlags(LanguageChinese);
    // Passes on the language stored in the property list, not one forced just above.
    SetOtherAppsLanguageTypes();
    LoadCatalogues(pApp, OwnResourcesFolder(exeDir));

    // Asked once the catalogues are in, so that the dialog can appear in the chosen language.
    if (options.askLicence && !AcceptLicenceAgreement(pApp.m_nEdition))
        return 0;

    // The splash is never destroyed while the program runs.
    auto* splash = new QWaitClass(nullptr);
    splash->raise();
    splash->show();
    return application.exec();
}
