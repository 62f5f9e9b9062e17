/*
 * Builds a user-scope QSettings on the property-list format and hands its ownership to the caller.
 */
#include "platform/plist/SettingsStore.h"

#include "platform/plist/PlistFormat.h"

#include <QSettings>

std::unique_ptr<QSettings> OpenSettingsStore(const QString& organisation, const QString& application)
{
    return std::make_unique<QSettings>(PlistFormat(), QSettings::UserScope, organisation, application);
}
