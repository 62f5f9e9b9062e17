/*
 * Checks a save against the files an outside reader copied out and the times fls gives, with the
 * reader's map driving the comparison. ReferenceFiles and ReaderTimes supply bytes and times by
 * path, and CompareWithReference looks for each path among the saved files and records how it
 * fared. Content reads both sides, so a link is compared by the path it holds, not by what it
 * points to.
 */
#include "tests/recovery/pages/SavedAgainstReference.h"

#include "tests/support/SleuthKit.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

QByteArray Content(const QString& path)
{
    if (!QFileInfo(path).isSymLink()) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray target(4096, '\0');
    // readlink writes no terminating zero, so the returned length cuts the buffer; a failure gives
    // an empty array, as a file that cannot be opened does.
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target.data(), static_cast<size_t>(target.size()));
    return length < 0 ? QByteArray() : target.left(static_cast<int>(length));
}

QMap<QString, QByteArray> ReferenceFiles(const QString& folder, const QString& below)
{
    QMap<QString, QByteArray> files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString relative = path.mid(folder.size() + 1);
        // Tested from the root of `folder`: $x/a is left out, while Documents/$a stays.
        if (relative.startsWith(QLatin1Char('$')))
            continue;
        files.insert(below + relative, Content(path));
    }
    return files;
}

QMap<QString, long long> ReaderTimes(const QString& bare, bool apfs)
{
    QStringList options;
    if (apfs) {
        QProcess pstat;
        pstat.start(QStringLiteral("pstat"), {bare});
        pstat.waitForFinished(60000);
        static const QRegularExpression block(QStringLiteral("APSB Block Number: (\\d+)"));
        const QRegularExpressionMatch match = block.match(QString::fromUtf8(pstat.readAllStandardOutput()));
        // Without a block number the map is empty, and CompareWithReference then counts equal
        // files other than links as misdated.
        if (!match.hasMatch())
            return {};
        options = QStringList{QStringLiteral("-P"), QStringLiteral("apfs"), QStringLiteral("-B"), match.captured(1)};
    }
    QMap<QString, long long> times;
    const QMap<QString, long long> listed = ModifiedWithFls(bare, options);
    for (auto it = listed.cbegin(); it != listed.cend(); ++it)
        times.insert(it.key().startsWith(QLatin1Char('/')) ? it.key().mid(1) : it.key(), it.value());
    return times;
}

Outcome CompareWithReference(const QMap<QString, QByteArray>& theirs, const QMap<QString, long long>& times,
                             const QMap<QString, QString>& saved)
{
    Outcome o;
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        bool found = false;
        QString at;
        for (auto s = saved.cbegin(); s != saved.cend(); ++s) {
            if (!s.key().endsWith(QLatin1Char('/') + it.key()))
                continue;
            found = true;
            // The search goes on after a match, so with several copies a path can be listed as
            // wrong and still count as equal; the last equal copy is the one whose time is
            // checked.
            if (Content(s.value()) == it.value())
                at = s.value();
            else
                o.wrong << it.key();
        }
        if (!found)
            o.missing << it.key();
        if (at.isEmpty())
            continue;
        ++o.equal;
        const long long ours = QFileInfo(at).lastModified().toSecsSinceEpoch();
        // QFileInfo follows a link to its target's time, so links pass undated. The contains test
        // keeps a path without a time from matching a file dated 0, the map's default.
        if (QFileInfo(at).isSymLink() || (times.contains(it.key()) && ours == times.value(it.key())))
            ++o.dated;
        else
            o.misdated << QStringLiteral("%1 (%2, theirs %3)").arg(it.key()).arg(ours).arg(times.value(it.key(), -1));
    }
    return o;
}
