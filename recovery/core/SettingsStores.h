#pragma once

#include "platform/plist/SettingsStore.h"

#include <QString>

#include <memory>

class QSettings;

// Vuvazove's stores, each opened with OpenSettingsStore.

// The options the scans, views and preview read (organisation "Zuderaz").
QString OptionsStoreName();
std::unique_ptr<QSettings> OpenOptionsStore();

// The update settings and the licence answer (organisation "zuderaz").
std::unique_ptr<QSettings> OpenPreferencesStore();

// The record of the installed version (organisation "apple").
QString VersionRecordName();
std::unique_ptr<QSettings> OpenVersionRecord();
