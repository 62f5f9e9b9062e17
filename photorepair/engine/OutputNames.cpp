#include "photorepair/engine/OutputNames.h"

#include <QFileInfo>

namespace OutputNames {

QString ThumbName(const QString& photoName, int number)
{
    const QString tail = photoName.right(3);
    const bool fourLetters = tail == "PEG" || tail == "peg";
    const int cut = fourLetters ? 5 : 4;
    const QString stem = photoName.left(qMax(0, photoName.size() - cut));
    return stem + "_[T" + QString::number(number) + "]" + (fourLetters ? ".jpeg" : ".jpg");
}

QString UniquePath(const QString& path)
{
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return path;
    const int slash = path.lastIndexOf('/');
    const int dot = path.lastIndexOf('.');
    const bool hasSuffix = dot > slash + 1;
    const QString base = hasSuffix ? path.left(dot) : path;
    const QString suffix = hasSuffix ? path.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = base + " (" + QString::number(n) + ")" + suffix;
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

} // namespace OutputNames
