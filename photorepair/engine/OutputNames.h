#pragma once

#include <QString>

// Names of the repaired outputs.
namespace OutputNames {

// "<stem>_[T<number>].jpg", or ".jpeg" when the photo's name ends exactly in
// "PEG" or "peg" (then five characters are cut, else four).
QString ThumbName(const QString& photoName, int number);

// The path itself when no file stands there yet; otherwise the first free
// "<name> (2).<ext>", "<name> (3).<ext>", ... beside it, so that two outputs
// of one run never overwrite each other.
QString UniquePath(const QString& path);

} // namespace OutputNames
