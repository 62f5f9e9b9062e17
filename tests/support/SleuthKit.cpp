#include "tests/support/SleuthKit.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

QList<ListedItem> ListWithFls(const QString& image, long long sectorOffset)
{
    QProcess fls;
    fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-o"),
                                      QString::number(sectorOffset), image});
    fls.waitForFinished(60000);
    return ParseFlsListing(QString::fromUtf8(fls.readAllStandardOutput()));
}

QList<ListedItem> ParseFlsListing(const QString& listing)
{
    QList<ListedItem> items;
    const QStringList lines = listing.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const QString head = line.left(tab);
        ListedItem item;
        item.path = line.mid(tab + 1);
        if (item.path.startsWith(QLatin1Char('$')) || head.startsWith(QLatin1Char('v'))
            || head.startsWith(QLatin1Char('V')) || item.path.endsWith(QLatin1String("(Volume Label Entry)")))
            continue;
        item.folder = head.startsWith(QLatin1Char('d'));
        item.deleted = head.contains(QLatin1Char('*'));
        item.inode = head.section(QLatin1Char(' '), -1).remove(QLatin1Char(':'));
        items.append(item);
    }
    return items;
}

QByteArray ReadWithIcat(const QString& image, const QString& inode, long long sectorOffset)
{
    QProcess icat;
    icat.start(QStringLiteral("icat"), {QStringLiteral("-o"), QString::number(sectorOffset), image, inode});
    icat.waitForFinished(60000);
    return icat.readAllStandardOutput();
}

QByteArray ReadPathWithIcat(const QString& image, const QString& path, long long sectorOffset)
{
    for (const ListedItem& item : ListWithFls(image, sectorOffset))
        if (item.path == path)
            return ReadWithIcat(image, item.inode, sectorOffset);
    return QByteArray();
}

QHash<QString, QByteArray> ReadLiveFiles(const QString& image, const QList<ListedItem>& items, long long sectorOffset)
{
    QHash<QString, QByteArray> bytes;
    const QTemporaryDir out;
    QProcess recover;
    recover.start(QStringLiteral("tsk_recover"),
                  {QStringLiteral("-a"), QStringLiteral("-o"), QString::number(sectorOffset), image, out.path()});
    const bool copied = out.isValid() && recover.waitForFinished(120000) && recover.exitStatus() == QProcess::NormalExit
                        && recover.exitCode() == 0;
    for (const ListedItem& item : items) {
        if (item.folder || item.deleted)
            continue;
        QFile file(out.path() + QLatin1Char('/') + item.path);
        if (copied && file.open(QIODevice::ReadOnly))
            bytes.insert(item.inode, file.readAll());
        else
            bytes.insert(item.inode, ReadWithIcat(image, item.inode, sectorOffset));
    }
    return bytes;
}

QMap<QString, long long> ModifiedWithFls(const QString& image, const QStringList& options)
{
    QProcess fls;
    fls.start(QStringLiteral("fls"), QStringList{QStringLiteral("-r"), QStringLiteral("-m"), QStringLiteral("/")}
                                         + options + QStringList{image});
    fls.waitForFinished(60000);
    // Body lines: md5|/path|inode|mode|uid|gid|size|atime|mtime|ctime|crtime;
    // NTFS adds a line for each name's own times.
    QMap<QString, long long> times;
    const QStringList lines = QString::fromUtf8(fls.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.size() == 11 && fields.at(1).startsWith(QLatin1Char('/'))
            && !fields.at(1).endsWith(QLatin1String(" ($FILE_NAME)")))
            times.insert(fields.at(1).mid(1), fields.at(8).toLongLong());
    }
    return times;
}

long long FirstSectorWithIstat(const QString& image, const QString& inode)
{
    QProcess istat;
    istat.start(QStringLiteral("istat"), {image, inode});
    istat.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(istat.readAllStandardOutput()).split(QLatin1Char('\n'));
    const int at = lines.indexOf(QStringLiteral("Sectors:"));
    return at >= 0 && at + 1 < lines.size() ? lines[at + 1].section(QLatin1Char(' '), 0, 0).toLongLong() : -1;
}

QString Comparable(const QString& path, bool deleted)
{
    if (!deleted)
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    QString result = path;
    result[slash + 1] = QLatin1Char('?');
    return result.toLower();
}
