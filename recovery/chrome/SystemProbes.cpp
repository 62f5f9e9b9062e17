/*
 * Takes the system version out of the text of `sw_vers` and keeps the record of the installed
 * version in the store that OpenVersionRecord() opens. ApplicationInfoSettings() gathers type,
 * number and status from the getters and writes only when type and number are both present.
 */
#include "recovery/chrome/SystemProbes.h"

#include "platform/tools/ToolRunner.h"
#include "recovery/DiskManager/EnvironmentProbes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

QString ProductVersionFromSwVers(const QString& swVersText)
{
    const QStringList lines = swVersText.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (!line.contains(QLatin1String("ProductVersion")))
            continue;
        // "ProductVersion: 10.15.7" splits into "ProductVersion" and " 10.15.7", and trimming
        // leaves 10.15.7. Empty parts are skipped, so a line without a value has one part and
        // gives an empty result.
        const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return parts.size() >= 2 ? parts.at(1).trimmed() : QString();
    }
    return QString();
}

QString GetBootOSVersion()
{
    const ToolOutput output = ToolRunner::Run(QStringLiteral("sw_vers"), {});
    return ProductVersionFromSwVers(QString::fromUtf8(output.text));
}

bool IsSIPEnabled()
{
    return IsValidSIPEnabled();
}

QString GetVerType()
{
    return QCoreApplication::translate("MainWindow", "Major");
}

QString GetVerNo()
{
    return pApp.m_nEdition == 32 || pApp.m_nEdition == 16 ? QStringLiteral("16.3.0.0") : QString();
}

QString GetUpdateStatus()
{
    return QString();
}

bool VersionRecordExists()
{
    return QFileInfo::exists(OpenVersionRecord()->fileName());
}

void ApplicationInfoSettings()
{
    const auto record = OpenVersionRecord();
    const QString type = GetVerType();
    const QString number = GetVerNo();
    const QString status = GetUpdateStatus();
    // GetVerNo() is empty for an edition other than 16 or 32; the record then keeps whatever it
    // held.
    if (type.isEmpty() || number.isEmpty())
        return;
    record->setValue(QStringLiteral("VInfoType"), type);
    record->setValue(QStringLiteral("VNo"), number);
    if (!status.isEmpty())
        record->setValue(QStringLiteral("VUpdate"), status);
}
