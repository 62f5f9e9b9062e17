#pragma once

#include <QString>

#include <memory>

class QSettings;

// Every settings store of a program is a real property list in the user's
// configuration folder (<organisation>/<application>.plist), opened here so
// that each store has exactly one file.
std::unique_ptr<QSettings> OpenSettingsStore(const QString& organisation, const QString& application);
