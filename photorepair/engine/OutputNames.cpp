/*
 * Builds the names of extracted thumbnails and finds output paths that are still free.
 */
#include "photorepair/engine/OutputNames.h"

#include "platform/files/FreeNames.h"

#include <QFileInfo>

namespace OutputNames {

QString ThumbName(const QString& photoName, int number)
{
    const QString tail = photoName.right(3);
    const bool fourLetters = tail == "PEG" || tail == "peg";
    const int cut = fourLetters ? 5 : 4;
    // left() returns the whole string for a negative length, so a name shorter than the cut, such
    // as "a.b", is held at 0 and gives an empty stem.
    const QString stem = photoName.left(qMax(0, photoName.size() - cut));
    return stem + "_[T" + QString::number(number) + "]" + (fourLetters ? ".jpeg" : ".jpg");
}

QString UniquePath(const QString& path)
{
    return FreeNames::FreePath(path);
}

} // namespace OutputNames
