/*
 * Finds the program inside an application bundle and starts it detached from this process.
 */
#include "platform/bundle/BundleLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString BundleExecutable(const QString& bundlePath)
{
    const QFileInfo bundle(bundlePath);
    if (!bundle.isDir() || bundle.suffix() != QLatin1String("app"))
        return QString();
    const QDir macOS(bundle.absoluteFilePath() + QStringLiteral("/Contents/MacOS"));
    // Only the last suffix is dropped, so "My.Tool.app" must contain a program named "My.Tool".
    const QFileInfo named(macOS.filePath(bundle.completeBaseName()));
    if (named.isFile() && named.isExecutable())
        return named.absoluteFilePath();
    return QString();
}

bool LaunchBundle(const QString& bundlePath, const QStringList& args)
{
    const QString program = BundleExecutable(bundlePath);
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, args);
}
