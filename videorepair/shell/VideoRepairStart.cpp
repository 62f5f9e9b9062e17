/*
 * Brings the program up, runs its window until the event loop ends, and takes it down again. A
 * start without the marker only launches the outer bundle and returns 0. With the marker, the
 * order matters: the language flags are set before the catalogues are picked by them, and the
 * catalogues are installed before the window is built, so its texts can be translated as they are
 * created.
 */
#include "videorepair/shell/VideoRepairStart.h"

#include "platform/bundle/BundleLauncher.h"
#include "platform/bundle/StartMarkerCheck.h"
#include "platform/desktop/FontResolution.h"
#include "platform/desktop/QuietUrlOpener.h"
#include "platform/plist/LanguageType.h"
#include "videorepair/workflow/VideoRepairWindow.h"
#include "videorepair/workflow/WorkflowGlobals.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
// The first flag set wins. A null result means that none of these languages is active, and
// LoadVideoCatalogues then installs nothing, which leaves the source texts in place.
const char* languageCode()
{
    if (bGermanLocale)
        return "DE";
    if (bFrenchLocale)
        return "FR";
    if (bItalian)
        return "IT";
    if (bSpanish)
        return "ES";
    if (bJapanese)
        return "JA";
    if (bChinese)
        return "CN";
    return nullptr;
}

const char* qtLocale()
{
    if (bGermanLocale)
        return "de";
    if (bFrenchLocale)
        return "fr";
    if (bItalian)
        return "it";
    if (bSpanish)
        return "es";
    if (bJapanese)
        return "ja";
    // Chinese is the fallback here and is not tested, so this may be called only after
    // languageCode() has returned a code.
    return "zh_CN";
}
} // namespace

QString VideoLauncherBundle(const QString& exeDir)
{
    // cleanPath resolves the six steps as text, without looking at the disk: /a/b/c/d/e/f/g
    // becomes /a/Deravidiv.app.
    return QDir::cleanPath(exeDir + QStringLiteral("/../../../../../../Deravidiv.app"));
}

QString VideoPreviewerPath(const QString& exeDir)
{
    return exeDir + QStringLiteral("/VideoGlimmet.app/Contents/MacOS/VideoGlimmet");
}

void LoadVideoCatalogues(const QString& resourcesFolder)
{
    const char* code = languageCode();
    if (!code)
        return;
    // The translators live as long as the program.
    auto* qt = new QTranslator(qApp);
    if (qt->load(QStringLiteral("qtbase_") + QLatin1String(qtLocale()),
                 QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Qt searches the translator installed last first, so the program's own texts take precedence
    // over Qt's. A catalogue that fails to load is not installed and does not hold back the other.
    auto* own = new QTranslator(qApp);
    const QString lang = QLatin1String(code);
    if (own->load(QStringLiteral("LANG_") + lang, resourcesFolder + QStringLiteral("/Translation/") + lang))
        QCoreApplication::installTranslator(own);
}

// argc is a reference because QApplication keeps it and needs it valid for its whole life.
int DeravidivMain(int& argc, char** argv)
{
    UseLayoutFontResolution();
    QApplication application(argc, argv);
    QuietUrlOpener::Route();
    const QString exeDir = QCoreApplication::applicationDirPath();
    // QApplication has already removed the options it knows, so argv[1] is the first argument
    // left. With none left, an empty string is checked.
    if (!HasStartMarker(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())) {
        // Started directly: the launcher starts the program again with the marker.
        LaunchBundle(VideoLauncherBundle(exeDir), {});
        return 0;
    }
    const QString resources = QDir::cleanPath(exeDir + QStringLiteral("/../Resources"));
    SetVideoLanguageFlags(ReadLanguageType(resources + QStringLiteral("/Deravidiv.plist")));
    LoadVideoCatalogues(resources);
    strPreviewerPath = VideoPreviewerPath(exeDir);

    // No parent owns the window, so it is deleted by hand below, while the application object that
    // widgets depend on still exists.
    auto* window = new VideoRepairWindow(nullptr);
    window->OnInit();
    window->show();
    const int result = application.exec();
    // Its destructor stops a running batch and waits for the threads.
    delete window;
    return result;
}
