#include "tests/support/SleuthKit.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <utility>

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

namespace {

QByteArray RunIcat(const QString& image, const QString& inode, long long sectorOffset)
{
    QProcess icat;
    icat.start(QStringLiteral("icat"), {QStringLiteral("-o"), QString::number(sectorOffset), image, inode});
    icat.waitForFinished(60000);
    return icat.readAllStandardOutput();
}

// The live files of one volume of an image as one tsk_recover copied them
// out, by the inode fls lists them under. Every icat is a process the test
// program forks, and a fork copies the page tables of the whole sanitized
// program: tables that compare hundreds of files spent most of their time
// there. tsk_recover and icat read a file through the same library.
struct RecoveredVolume
{
    qint64 imageSize = -1;
    QDateTime imageModified;
    int reads = 0;
    std::unique_ptr<QTemporaryDir> folder;
    QHash<QString, QString> pathByInode;
};

// Reads of one volume before its live files are copied out at once: a few
// icats cost less than copying out a volume of thousands of files.
constexpr int kReadsBeforeCopyingOut = 8;

void CopyOut(RecoveredVolume& volume, const QString& image, long long sectorOffset)
{
    volume.folder = std::make_unique<QTemporaryDir>();
    QProcess recover;
    recover.start(QStringLiteral("tsk_recover"), {QStringLiteral("-a"), QStringLiteral("-o"),
                                                  QString::number(sectorOffset), image, volume.folder->path()});
    if (!volume.folder->isValid() || !recover.waitForFinished(120000) || recover.exitStatus() != QProcess::NormalExit
        || recover.exitCode() != 0)
        return;
    // Two live entries of one path (a damaged folder may hold them) leave
    // one file there: both are read with icat.
    QHash<QString, int> named;
    const QList<ListedItem> items = ListWithFls(image, sectorOffset);
    for (const ListedItem& item : items)
        if (!item.folder && !item.deleted)
            ++named[item.path];
    for (const ListedItem& item : items)
        if (!item.folder && !item.deleted && named.value(item.path) == 1)
            volume.pathByInode.insert(item.inode, item.path);
}

} // namespace

QByteArray ReadWithIcat(const QString& image, const QString& inode, long long sectorOffset)
{
    static QMutex lock;
    static std::map<std::pair<QString, long long>, RecoveredVolume> volumes;
    QMutexLocker hold(&lock);
    RecoveredVolume& volume = volumes[{image, sectorOffset}];
    const QFileInfo info(image);
    if (info.size() != volume.imageSize || info.lastModified() != volume.imageModified) {
        volume = RecoveredVolume();
        volume.imageSize = info.size();
        volume.imageModified = info.lastModified();
    }
    if (!volume.folder && ++volume.reads > kReadsBeforeCopyingOut)
        CopyOut(volume, image, sectorOffset);
    const QString path = volume.pathByInode.value(inode);
    if (!path.isEmpty()) {
        // tsk_recover writes no file for an empty one.
        QFile file(volume.folder->path() + QLatin1Char('/') + path);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return RunIcat(image, inode, sectorOffset);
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
            bytes.insert(item.inode, RunIcat(image, item.inode, sectorOffset));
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
