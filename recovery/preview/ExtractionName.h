#pragma once

#include <QString>

// The name under which a found file is written for its preview: blanks and
// the punctuation that the preview roads never pass on become "-", and the
// result is always one plain file name (no "/", no control characters, never
// "." or "..", at most 255 bytes), so it can only land inside the folder it is
// joined to.
QString SafeExtractionName(const QString& name);
