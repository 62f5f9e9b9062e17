#pragma once
// The start of Deravidiv, up to and including the event loop.
#include <QString>

// The launcher bundle that starts the program with the marker: six folders up
// from the program's folder, "Deravidiv.app".
QString VideoLauncherBundle(const QString& exeDir);
// The preview helper inside the program's own bundle.
QString VideoPreviewerPath(const QString& exeDir);
// Installs Qt's and the program's catalogues of the current language.
void LoadVideoCatalogues(const QString& resourcesFolder);

int DeravidivMain(int& argc, char** argv);
