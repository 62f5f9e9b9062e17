/*
 * Reads the live files of an image's volumes through the sleuth kit, indexes the files a save
 * wrote, and pairs the two. FilesAsFlsReadsThem and SavedBelow each give a map keyed by relative
 * path, and CompareWithFls joins them by path ending, then by bytes and time. A file is placed by
 * its first full match; otherwise its near misses are joined into one fault line.
 */
#include "tests/recovery/pages/SavedAgainstFls.h"

#include "tests/recovery/saving/SavingHarness.h"
#include "tests/support/SleuthKit.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QHash>

QMap<QString, Theirs> FilesAsFlsReadsThem(const QString& image, const QList<long long>& starts)
{
    QMap<QString, Theirs> files;
    for (const long long start : starts) {
        const QMap<QString, long long> modified = ModifiedWithFls(image, {QStringLiteral("-o"), QString::number(start)});
        QList<ListedItem> live;
        QHash<QString, int> named;
        for (const ListedItem& item : ListWithFls(image, start)) {
            const QString name = item.path.section(QLatin1Char('/'), -1);
            if (item.folder || item.deleted || name.startsWith(QLatin1Char('$')) || name.contains(QLatin1String("Label Entry")))
                continue;
            live << item;
            // Only live entries are counted, so a deleted file of the same path does not send a
            // live one to icat. With a count of 2, each is read by its own inode and the later
            // insert replaces the earlier.
            ++named[item.path];
        }
        // One copy-out of the volume reads its files; two live entries of one
        // path (a damaged folder may hold them) leave one file there, and
        // icat reads each.
        const QHash<QString, QByteArray> copied = ReadLiveFiles(image, live, start);
        for (const ListedItem& item : qAsConst(live))
            files.insert(item.path, {named.value(item.path) == 1 ? copied.value(item.inode)
                                                                  : ReadWithIcat(image, item.inode, start),
                                     modified.value(item.path, -1)});
    }
    return files;
}

QMap<QString, QFileInfo> SavedBelow(const QString& folder)
{
    QMap<QString, QFileInfo> saved;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo info(it.next());
        // The + 1 drops the slash after the folder, so `folder` must come without a trailing one:
        // below /tmp/out, /tmp/out/A/b.txt becomes A/b.txt.
        saved.insert(info.filePath().mid(folder.size() + 1), info);
    }
    return saved;
}

Compared CompareWithFls(const QMap<QString, Theirs>& theirs, const QMap<QString, QFileInfo>& saved)
{
    Compared compared;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        QStringList seen;
        for (auto s = saved.cbegin(); s != saved.cend(); ++s) {
            // Extra folders above the path are accepted, but the ending must begin at a slash: for
            // a/b.txt, X/a/b.txt is a candidate and Xa/b.txt is not.
            if (s.key() != it.key() && !s.key().endsWith(QLatin1Char('/') + it.key()))
                continue;
            const bool same = FileBytes(s.value().filePath()) == it.value().bytes;
            const long long time = s.value().lastModified().toSecsSinceEpoch();
            if (same && time == it.value().modified) {
                compared.placed.insert(it.key(), s.key());
                break;
            }
            seen << QStringLiteral("%1 (%2, time %3 for %4)").arg(s.key(), same ? QStringLiteral("same bytes")
                                                                                : QStringLiteral("other bytes"))
                        .arg(time).arg(it.value().modified);
        }
        // Near misses seen before a full match are dropped here.
        if (!compared.placed.contains(it.key()))
            compared.faults << it.key() + QStringLiteral(": ") + (seen.isEmpty() ? QStringLiteral("not saved") : seen.join(QLatin1String(", ")));
    }
    return compared;
}
