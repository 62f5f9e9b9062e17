#pragma once

#include <QString>

#include <memory>

class QSettings;

// Every settings store of the program is a real property list in the user's
// configuration folder (<organisation>/<application>.plist), opened here so
// that each store has exactly one file.
std::unique_ptr<QSettings> OpenSettingsStore(const QString& organisation, const QString& application);

// The options the scans, views and preview read (organisation "Zuderaz").
QString OptionsStoreName();
std::unique_ptr<QSettings> OpenOptionsStore();

// The update settings and the licence answer (organisation "zuderaz").
std::unique_ptr<QSettings> OpenPreferencesStore();

// The record of the installed version (organisation "apple").
QString VersionRecordName();
std::unique_ptr<QSettings> OpenVersionRecord();
