#include "photorepair/startup/RepairStartUp.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/BrowseRepair.h"
#include "photorepair/startup/QLicenseAgreement.h"
#include "photorepair/workflow/RepairIdentity.h"
#include "platform/bundle/BundlePaths.h"
#include "platform/bundle/StartMarkerCheck.h"
#include "platform/plist/LanguageType.h"
#include "platform/plist/SettingsStore.h"

#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>

namespace {

const QString kLicenceKey = QStringLiteral("LicenseAgreement");
const QString kAgreed = QStringLiteral("Agree");

// The answer is kept per user, beside the program's record of its version.
std::unique_ptr<QSettings> OpenLicenceStore()
{
    return OpenSettingsStore(QStringLiteral("zuderaz"), QStringLiteral("KTPRPrefences"));
}

} // namespace

bool AcceptLicenceAgreement(ZuderazTalwickApp& app)
{
    if (app.bPhotoForLauncher || app.bPhotoForLauncherForVovirUdarorud || app.bPhotoRepairForLauncher)
        return true;
    const auto store = OpenLicenceStore();
    if (store->value(kLicenceKey).toString() == kAgreed)
        return true;
    QLicenseAgreement dialog(nullptr, app);
    dialog.show();
    dialog.activateWindow();
    dialog.raise();
    dialog.setModal(true);
    if (dialog.exec() != QDialog::Accepted || !dialog.AgreeButton->isChecked())
        return false;
    store->setValue(kLicenceKey, kAgreed);
    store->sync();
    return true;
}

int StartRureduzid(const QString& exeDir, const QString& firstArgument, const RepairStartOptions& options)
{
    // Started without the start marker, the program hands over to its
    // bundle's launcher, which passes the marker.
    if (!HasStartMarker(firstArgument)) {
        const QString launcher = ClimbFolders(exeDir, 4, QStringLiteral("MacOS")) + QStringLiteral("/Rureduzid");
        return QProcess::startDetached(launcher, {}) ? 0 : 1;
    }
    SetRepairIdentity();
    _pApp.bPhotoForLauncher = options.photoForLauncher;
    _pApp.bPhotoForLauncherForVovirUdarorud = options.photoForLauncherForVovirUdarorud;
    _pApp.bPhotoRepairForLauncher = options.photoRepairForLauncher;
    GetOtherAppsPlistPathVovirUdarorud(_pApp, exeDir);
    // The shipped build keeps the interface in Chinese and offers no language
    // choice; development builds follow the stored LanguageType.
    _pApp.bRavelindLanguage = options.forceChinese;
    _pApp.bLanguageMenu = options.languageMenu;
    const int stored = _pApp.bRavelindLanguage ? 6 : ReadLanguageType(_pApp.m_LinkPlistPath);
    const int language = stored >= 0 && stored <= 6 ? stored : 0;
    SetPhotoLanguageFlags(_pApp, language);
    {
        // The agreement in the interface language; the window installs its
        // own catalogues, and these go with the dialog.
        QTranslator qtCatalogue;
        QTranslator appCatalogue;
        InstallPhotoCatalogues(_pApp, language, &qtCatalogue, &appCatalogue);
        if (!AcceptLicenceAgreement(_pApp))
            return 0;
    }
    auto* window = new BrowseRepair(_pApp);
    window->LoadCatalogues(language);
    window->OnFeedBack();
    window->show();
    WriteRepairVersionRecord();
    const int result = QApplication::exec();
    delete window;
    return result;
}
