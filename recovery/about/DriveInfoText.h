#pragma once

// Text helpers of the drive-information dialog's fillers.

#include "recovery/core/UnitText.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <initializer_list>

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
    return UnitText(text, length);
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

// The translation of the one of `words` that `value` is, ignoring case; any
// other value as it stands.
inline QString KnownWord(const QString& value, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return Tr(word);
    }
    return value;
}

} // namespace DriveInfoText
