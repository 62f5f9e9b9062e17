#include "recovery/imaging/IncompleteImage.h"

#include "platform/files/FreeNames.h"
#include "recovery/imaging/KnownImages.h"

#include <QFileInfo>

#include <cerrno>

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
    // A name held by anything, a link included, is passed over: nothing is
    // replaced and nothing is written through a link.
    for (int number = 1; number < 1000; ++number) {
        const QString target = IncompleteName(image, number);
        if (FreeNames::RenameIfFree(path, target)) {
            RenameKnownImage(path, target);
            return target;
        }
        if (errno != EEXIST)
            break;
    }
    // What was read, maybe from a failing disk, stays under its own name.
    return image.absoluteFilePath();
}
