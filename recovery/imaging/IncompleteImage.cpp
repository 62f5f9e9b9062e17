#include "recovery/imaging/IncompleteImage.h"

#include "recovery/imaging/KnownImages.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString IncompleteName(const QFileInfo& image, int number)
{
    const QString suffix = image.suffix().isEmpty() ? QString() : QLatin1Char('.') + image.suffix();
    const QString mark = number == 1 ? QStringLiteral(" (incomplete)") : QStringLiteral(" (incomplete %1)").arg(number);
    return image.absolutePath() + QLatin1Char('/') + image.completeBaseName() + mark + suffix;
}

} // namespace

QString SetAsideIncompleteImage(const QString& path)
{
    const QFileInfo image(path);
    if (path.isEmpty() || !image.isFile())
        return QString();
    // QFile::rename never replaces an existing file: a taken name is passed over.
    for (int number = 1; number < 1000; ++number) {
        const QString target = IncompleteName(image, number);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(path, target)) {
            RenameKnownImage(path, target);
            return target;
        }
        break;
    }
    QFile::remove(path);
    return QString();
}
