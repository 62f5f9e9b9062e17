/*
 * Gives the program its application-wide Qt identity and stores a fixed version record in a
 * settings store of its own.
 */
#include "photorepair/workflow/RepairIdentity.h"

#include "platform/plist/SettingsStore.h"

#include <QCoreApplication>
#include <QSettings>

// Call it before creating a QSettings without explicit names, since Qt derives the storage
// location from these values.
void SetRepairIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Zuderaz Talwick"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zuderaz.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Zuderaz Repair for Photo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("7.0.0.0"));
}

// The record keeps its own version, which differs from the program's.
void WriteRepairVersionRecord()
{
    const auto record = OpenSettingsStore(QStringLiteral("apple"), QStringLiteral("KTPR.db"));
    record->setValue(QStringLiteral("VInfoType"), QStringLiteral("Major"));
    record->setValue(QStringLiteral("VNo"), QStringLiteral("8.2.0.0"));
}
