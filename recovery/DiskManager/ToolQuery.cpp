#include "recovery/DiskManager/ToolQuery.h"

#include "platform/ToolRunner.h"

#include <QRegularExpression>

QStringList QueryLines(const QString& program, const QStringList& args, const QString& grepMarker)
{
    const QStringList lines = ToolRunner::Run(program, args).Lines();
    if (grepMarker.isEmpty())
        return lines;
    QStringList kept;
    for (const QString& line : lines) {
        if (line.contains(grepMarker))
            kept << line;
    }
    return kept;
}

QString QueryFirstLine(const QString& program, const QStringList& args, const QString& grepMarker)
{
    return QueryLines(program, args, grepMarker).value(0);
}

bool IsBsdName(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^disk[0-9]+(s[0-9]+)*$"));
    return form.match(text).hasMatch();
}

QStringList DiskutilInfoLines(const QString& what, const QString& grepMarker)
{
    const bool allowed = what == QLatin1String("/") || IsBsdName(what)
                         || (what.startsWith(QLatin1String("/dev/")) && IsBsdName(what.mid(5)));
    if (!allowed)
        return QStringList();
    return QueryLines(QStringLiteral("diskutil"), {QStringLiteral("info"), what}, grepMarker);
}

QString DiskutilInfoFirstLine(const QString& what, const QString& grepMarker)
{
    return DiskutilInfoLines(what, grepMarker).value(0);
}

QString CutMarker(QString line, const QString& marker, Qt::CaseSensitivity cs)
{
    return line.remove(marker, cs).trimmed();
}

QStringList SplitBlanks(const QString& line)
{
    return line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString WholeDiskOfSlice(const QString& slice)
{
    QString rest = slice;
    rest.remove(QStringLiteral("disk"));
    const int s = rest.indexOf(QLatin1Char('s'));
    return QStringLiteral("disk") + (s >= 0 ? rest.left(s) : rest);
}
