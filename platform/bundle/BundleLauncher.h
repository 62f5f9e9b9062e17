#pragma once

#include <QString>
#include <QStringList>

// Starts the program of an application bundle ("<Name>.app/Contents/MacOS/<Name>")
// as a detached process with the given arguments. False when the bundle has no
// program or it cannot be started.
bool LaunchBundle(const QString& bundlePath, const QStringList& args);

// The program of a bundle, or an empty text when it has none.
QString BundleExecutable(const QString& bundlePath);
