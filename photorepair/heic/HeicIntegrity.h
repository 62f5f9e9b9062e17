#pragma once

#include <QByteArray>
#include <QString>

// Whether a HEIC photo stands whole as its own boxes describe it, in any box
// order and layout a writer chose: the top-level boxes fill the file, the
// item locations of "meta" point inside the media data (or "idat"), and the
// data of every coded image item is a run of HEVC units with 4-byte lengths
// that fills its extents exactly. Such a photo has nothing to rebuild. This
// reads structure only, through RawSource's window; the pictures are not
// decoded.
class RawSource;

namespace HeicIntegrity {

bool Intact(RawSource& source);
bool Intact(const QString& path);
bool Intact(const QByteArray& file);

} // namespace HeicIntegrity
