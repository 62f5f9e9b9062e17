/*
 * Maps the running edition to the names of its settings stores and opens them. An edition that is
 * neither photo nor data gets an empty name, and pApp.m_nEdition must be set before any call.
 */
#include "recovery/core/SettingsStores.h"

#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"

#include <QSettings>

QString OptionsStoreName()
{
    if (pApp.m_nEdition == kPhotoEdition)
        return QStringLiteral("RiduzErivodezIduv");
    if (pApp.m_nEdition == kDataEdition)
        return QStringLiteral("VeduZezadavoRora");
    return QString();
}

std::unique_ptr<QSettings> OpenOptionsStore()
{
    return OpenSettingsStore(QStringLiteral("Zuderaz"), OptionsStoreName());
}

std::unique_ptr<QSettings> OpenPreferencesStore()
{
    // This organisation name differs from the one of the options store only in its first letter's
    // case; the two must not be merged.
    return OpenSettingsStore(QStringLiteral("zuderaz"), EditionPreferencesName(pApp.m_nEdition));
}

QString VersionRecordName()
{
    if (pApp.m_nEdition == kPhotoEdition)
        return QStringLiteral("RiduzErivodezIduv.db");
    if (pApp.m_nEdition == kDataEdition)
        return QStringLiteral("VeduZezadavoRora.db");
    return QString();
}

std::unique_ptr<QSettings> OpenVersionRecord()
{
    return OpenSettingsStore(QStringLiteral("apple"), VersionRecordName());
}
