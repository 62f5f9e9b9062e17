/*
 * Sets up font resolution before the QApplication exists, then passes the program folder, the
 * first argument (an empty string when there is none) and three build-time options to
 * StartRureduzid, whose result becomes the exit code.
 */
#include "photorepair/startup/RepairStartUp.h"
#include "platform/bundle/BundlePaths.h"
#include "platform/desktop/FontResolution.h"
#include "platform/desktop/QuietUrlOpener.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    UseLayoutFontResolution();
    QApplication application(argc, argv);
    QuietUrlOpener::Route();
    RepairStartOptions options;
    options.forceChinese = RUREDUZID_FORCE_CHINESE;
    options.languageMenu = RUREDUZID_LANGUAGE_MENU;
    options.photoForLauncherForVovirUdarorud = RUREDUZID_SUITE_TOOL;
    return StartRureduzid(ExecutableFolder(), argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), options);
}
