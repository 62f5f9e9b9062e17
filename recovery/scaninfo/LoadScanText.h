#pragma once

// What the files of the Load Scan window share: its translated texts and
// its font.

#include <QCoreApplication>
#include <QFont>
#include <QString>

namespace LoadScanText {

inline QString Tr(const char* text)
{
    return QCoreApplication::translate("LoadScanWindow", text);
}

inline QFont HelveticaNeue(int points)
{
    return QFont(QStringLiteral("Helvetica Neue"), points);
}

}  // namespace LoadScanText
