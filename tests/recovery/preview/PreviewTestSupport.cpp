/*
 * Makes the inputs of the preview tests, in memory and on disk, and has ImageMagick's compare
 * program judge decoded pictures.
 */
#include "PreviewTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

MadeEntry::MadeEntry(const QString& text, long long size, unsigned long long id, unsigned long long parent,
                     unsigned char fileSystem)
{
    name.assign(text.utf16(), text.utf16() + text.size());
    name.push_back(0);
    entry.llFileSize = size;
    entry.qwEntryId = id;
    entry.qwParentId = parent;
    entry.bAttributes = 0x20;
    entry.bFileSystem = fileSystem;
    // Taken only after the closing zero is added, since growing the vector can move its buffer.
    // The pointer is good only as long as this object lives.
    entry.pName = name.data();
}

QString PreviewFixture(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/preview/") + name;
}

QString WriteFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    // The path comes back even if the file could not be opened.
    return path;
}

long long PixelsDifferingFromImageMagick(const QImage& shown, const QString& original)
{
    QTemporaryDir dir;
    const QString ours = dir.path() + QStringLiteral("/shown.png");
    if (!shown.convertToFormat(QImage::Format_RGB32).save(ours))
        return -1;
    QProcess compare;
    // The metric arrives on standard error, and [0] picks the first image of the original. The
    // exit code is not consulted, because compare also reports differing pictures through it.
    compare.start(QStringLiteral("compare"),
                  {QStringLiteral("-metric"), QStringLiteral("AE"), ours, original + QStringLiteral("[0]"),
                   QStringLiteral("null:")});
    if (!compare.waitForFinished(30000))
        return -1;
    bool ok = false;
    const long long differing = QString::fromLatin1(compare.readAllStandardError()).trimmed().toLongLong(&ok);
    return ok ? differing : -1;
}
