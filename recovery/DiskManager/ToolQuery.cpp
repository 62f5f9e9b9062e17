/*
 * Runs system disk tools through ToolRunner and cuts their text answers down to the lines a caller
 * wants. QueryLines does the filtering; the first-line and diskutil variants set its arguments or
 * take element 0 of its list. DiskutilInfoLines checks the form of its argument first, so a
 * refused name looks to the caller just like an answer without lines. The other helpers take lines
 * and device names apart without running a tool.
 */
#include "recovery/DiskManager/ToolQuery.h"

#include "platform/tools/ToolRunner.h"

#include <QRegularExpression>

QStringList QueryLines(const QString& program, const QStringList& args, const QString& grepMarker)
{
    const ToolOutput output = ToolRunner::Run(program, args);
    if (grepMarker.isEmpty())
        return output.Lines();
    // The answer is searched for the marker and only the lines holding it are
    // cut out: the drive list makes dozens of such queries of long answers.
    QStringList kept;
    if (grepMarker.contains(QLatin1Char('\n')) || grepMarker.contains(QLatin1Char('\r')))
        return kept;   // no line holds a line end
    const QString text = QString::fromUtf8(output.text);
    for (int at = text.indexOf(grepMarker); at >= 0;) {
        // A marker at 0 is handled apart because lastIndexOf counts a negative start position from
        // the end of the text.
        const int start = at == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
        int end = text.indexOf(QLatin1Char('\n'), at);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        kept << line;
        // The search goes on from the line's end, so a line that holds the marker twice is kept
        // once.
        at = end < text.size() ? text.indexOf(grepMarker, end) : -1;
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
    // The word is removed first because it holds an 's' itself: "disk12s3" becomes "12s3", the 's'
    // is found at 2, and "12" is put back behind "disk".
    rest.remove(QStringLiteral("disk"));
    const int s = rest.indexOf(QLatin1Char('s'));
    return QStringLiteral("disk") + (s >= 0 ? rest.left(s) : rest);
}
