#include "photorepair/shell/ZuderazTalwickApp.h"
#include "platform/bundle/BundlePaths.h"
#include "platform/bundle/StartMarkerCheck.h"
#include "platform/desktop/FontResolution.h"
#include "platform/desktop/QuietUrlOpener.h"
#include "platform/plist/LanguageType.h"
#include "photorepair/workflow/BrowseRepair.h"
#include "photorepair/workflow/RepairIdentity.h"

#include <QApplication>
#include <QProcess>

// Started without the start marker, the program hands over to its bundle's
// launcher, which passes the marker.
int main(int argc, char* argv[])
{
    UseLayoutFontResolution();
    QApplication application(argc, argv);
    QuietUrlOpener::Route();
    const QString exeDir = ExecutableFolder();
    if (argc < 2 || !HasStartMarker(QString::fromLocal8Bit(argv[1]))) {
        const QString launcher = ClimbFolders(exeDir, 4, QStringLiteral("MacOS")) + QStringLiteral("/Rureduzid");
        return QProcess::startDetached(launcher, {}) ? 0 : 1;
    }
    SetRepairIdentity();
    GetOtherAppsPlistPathVovirUdarorud(_pApp, exeDir);
    // The shipped build keeps the interface in Chinese and offers no language
    // choice; development builds follow the stored LanguageType.
    _pApp.bRavelindLanguage = RUREDUZID_FORCE_CHINESE;
    // The language menu serves development; a release build has none.
    _pApp.bLanguageMenu = RUREDUZID_LANGUAGE_MENU;
    const int language = _pApp.bRavelindLanguage ? 6 : ReadLanguageType(_pApp.m_LinkPlistPath);
    SetPhotoLanguageFlags(_pApp, language >= 0 && language <= 6 ? language : 0);
    auto* window = new BrowseRepair(_pApp);
    window->LoadCatalogues(language >= 0 && language <= 6 ? language : 0);
    window->OnFeedBack();
    window->show();
    WriteRepairVersionRecord();
    const int result = QApplication::exec();
    delete window;
    return result;
}
