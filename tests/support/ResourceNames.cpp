/*
 * Scans source text for resource paths and tests whether such paths give a visible picture. The
 * sorted list from the first function can go straight into the second, which keeps its order and
 * returns the failing paths.
 */
#include "tests/support/ResourceNames.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

// The check before the colon keeps out "qrc:/a.png", where a letter precedes it. The prefix
// filters whole matches afterwards.
QStringList ResourceNamesIn(const QString& folder, const QString& prefix)
{
    // A resource name is ":/" (not "://") up to the first picture suffix on
    // the line; names may hold blanks ("all Small-2.png").
    static const QRegularExpression name(
        QStringLiteral(R"((?<![A-Za-z:]):/(?!/)[^"'()\n]*?\.(?:png|gif|jpg|jpeg|svg|ico|bmp))"));
    QSet<QString> found;
    QDirIterator files(QStringLiteral(SUITE_SOURCE_DIR "/") + folder,
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui"),
                        QStringLiteral("*.qss")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // An unreadable file is skipped silently, so its names are missing from the result.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = name.globalMatch(text);
        while (matches.hasNext()) {
            const QString match = matches.next().captured(0);
            if (match.startsWith(prefix))
                found.insert(match);
        }
    }
    QStringList names(found.begin(), found.end());
    names.sort();
    return names;
}

QStringList UnloadablePictures(const QStringList& names)
{
    QStringList bad;
    for (const QString& path : names) {
        // A failed load gives a null image of height 0: the loops never run and the path counts as
        // bad. Pictures without an alpha channel become fully opaque here, so their first pixel
        // passes.
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        bool painted = false;
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) != 0;
        if (!painted)
            bad << path;
    }
    return bad;
}
