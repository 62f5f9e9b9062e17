#pragma once

#include <QString>

// The program lies in <Product>.app/Contents/Resources/<Program>.app/Contents/MacOS;
// every path of the bundle is found by climbing from that folder.

// Climbs `levels` folders up from `start`, then enters `enter` when given. A
// folder that does not exist is not entered: the result is the absolute path of
// where the walk ended.
QString ClimbFolders(const QString& start, int levels, const QString& enter = QString());

QString ExecutableFolder();
QString OwnResourcesFolder(const QString& exeDir);     // one up, "Resources"
QString OwnMacOSFolder(const QString& exeDir);         // one up, "MacOS"
QString SiblingsFolder(const QString& exeDir);         // three up: holds this bundle and its siblings
QString ProductResourcesFolder(const QString& exeDir); // four up, "Resources"
QString OuterBundleParent(const QString& exeDir);      // six up: holds the product bundle
