#pragma once

// Text helpers of the drive-information dialog's fillers.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace DriveInfoText {

inline QString Tr(const char* text)
{
    return QCoreApplication::translate("DriveInformationDlg", text);
}

inline QString Utf16(const char16_t* text, int maxUnits)
{
    int length = 0;
    while (length < maxUnits && text[length])
        ++length;
    return QString::fromUtf16(text, length);
}

inline QString ValueOf(const QString& line)
{
    const QStringList parts = line.split(QStringLiteral(": "), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QString();
    return parts[1].trimmed().remove(QStringLiteral("  "));
}

inline QString YesNo(QString value)
{
    if (value.contains(QLatin1String("Yes")))
        value = Tr("Yes");
    if (value.contains(QLatin1String("No")))
        value = Tr("No");
    return value;
}

} // namespace DriveInfoText
