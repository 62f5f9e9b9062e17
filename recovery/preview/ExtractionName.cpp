#include "recovery/preview/ExtractionName.h"

#include "recovery/saving/SafeName.h"

#include <QRegularExpression>

QString SafeExtractionName(const QString& name)
{
    static const QRegularExpression punctuation(
        QStringLiteral("[`~!@#$%^&*()_\u2014+=|:;<>\u00ab\u00bb,?/{}'\"\\[\\]\\\\]"));
    QString result = name;
    result.replace(QLatin1Char(' '), QLatin1Char('-'));
    result.replace(punctuation, QStringLiteral("-"));
    // Control characters (NUL included) would end or bend the path.
    for (QChar& c : result) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('-');
    }
    if (result.isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        return QStringLiteral("unnamed");
    // The length rule is the one every name from disk goes through.
    return SafeName(result);
}
