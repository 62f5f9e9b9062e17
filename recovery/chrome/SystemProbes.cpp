#include "recovery/chrome/SystemProbes.h"

#include "platform/ToolRunner.h"
#include "recovery/core/GlobalApp.h"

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
        const QStringList parts = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return parts.size() >= 2 ? parts.at(1).trimmed() : QString();
    }
    return QString();
}

bool IsSipVersion(const QString& version)
{
    for (const char* old : {"10.13", "10.14", "10.15", "10.16", "10.17"}) {
        if (version.contains(QLatin1String(old), Qt::CaseInsensitive))
            return true;
    }
    return version.startsWith(QLatin1String("11."), Qt::CaseInsensitive)
        || version.startsWith(QLatin1String("12."), Qt::CaseInsensitive);
}

bool SipEnabledFromCsrutil(const QString& csrutilText)
{
    static const QString kStatus = QStringLiteral("System Integrity Protection status:");
    static const QString kFilesystem = QStringLiteral("Filesystem Protections:");
    bool status = false;
    bool filesystem = true;
    const QStringList lines = csrutilText.split(QLatin1Char('\n'));
    for (QString line : lines) {
        bool* flag = nullptr;
        if (line.contains(kStatus)) {
            line.remove(kStatus, Qt::CaseInsensitive);
            flag = &status;
        } else if (line.contains(kFilesystem)) {
            line.remove(kFilesystem, Qt::CaseInsensitive);
            flag = &filesystem;
        } else {
            continue;
        }
        line = line.trimmed();
        if (line.contains(QLatin1String("enabled"), Qt::CaseInsensitive))
            *flag = true;
        if (line.contains(QLatin1String("disabled"), Qt::CaseInsensitive))
            *flag = false;
    }
    return status && filesystem;
}

QString GetBootOSVersion()
{
    const ToolOutput output = ToolRunner::Run(QStringLiteral("sw_vers"), {});
    return ProductVersionFromSwVers(QString::fromUtf8(output.text));
}

bool IsSIPEnabled()
{
    if (!IsSipVersion(GetBootOSVersion()))
        return false;
    const ToolOutput output = ToolRunner::Run(QStringLiteral("csrutil"), {QStringLiteral("status")});
    return SipEnabledFromCsrutil(QString::fromUtf8(output.text));
}

QString VersionRecordName()
{
    if (pApp.m_nEdition == 32)
        return QStringLiteral("RiduzErivodezIduv.db");
    if (pApp.m_nEdition == 16)
        return QStringLiteral("VeduZezadavoRora.db");
    return QString();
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
    QSettings record(QStringLiteral("apple"), VersionRecordName());
    return QFileInfo::exists(record.fileName());
}

void ApplicationInfoSettings()
{
    QSettings record(QStringLiteral("apple"), VersionRecordName());
    const QString type = GetVerType();
    const QString number = GetVerNo();
    const QString status = GetUpdateStatus();
    if (type.isEmpty() || number.isEmpty())
        return;
    record.setValue(QStringLiteral("VInfoType"), type);
    record.setValue(QStringLiteral("VNo"), number);
    if (!status.isEmpty())
        record.setValue(QStringLiteral("VUpdate"), status);
}
