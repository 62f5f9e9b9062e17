/*
 * Finds the bundle's folders by counting steps up from a given executable folder, so the level
 * counts hold only for the nested bundle layout.
 */
#include "platform/bundle/BundlePaths.h"

#include <QCoreApplication>
#include <QDir>

QString ClimbFolders(const QString& start, int levels, const QString& enter)
{
    QDir dir(start);
    for (int i = 0; i < levels; ++i)
        dir.cdUp();
    if (!enter.isEmpty())
        dir.cd(enter);
    return dir.absolutePath();
}

QString ExecutableFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString OwnResourcesFolder(const QString& exeDir)
{
    return ClimbFolders(exeDir, 1, QStringLiteral("Resources"));
}

QString OwnMacOSFolder(const QString& exeDir)
{
    return ClimbFolders(exeDir, 1, QStringLiteral("MacOS"));
}

QString SiblingsFolder(const QString& exeDir)
{
    // From P.app/Contents/Resources/T.app/Contents/MacOS three steps pass MacOS, Contents and
    // T.app and end in the outer Resources.
    return ClimbFolders(exeDir, 3);
}

QString ProductResourcesFolder(const QString& exeDir)
{
    return ClimbFolders(exeDir, 4, QStringLiteral("Resources"));
}

QString OuterBundleParent(const QString& exeDir)
{
    return ClimbFolders(exeDir, 6);
}
