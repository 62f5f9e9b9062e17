#pragma once

#include "recovery/preview/PreviewRequest.h"

#include <QImage>
#include <QList>

struct tagNTDIR;

// The picture of one cover-flow slide: a folder picture, a file picture for
// names without a dot, the icon of the file's type for what is no photo, and
// the decoded photo itself (converted first when `convert` is set) for
// photos. Every entry of the id with the slide's code is tried; the last
// picture wins. A photo that cannot be decoded shows its type's icon.
QImage LoadImage(const QList<tagNTDIR*>& entriesOfId, unsigned int fileSystem, bool convert,
                 const PreviewExtract& extract);

// Decodes a picture extracted for a preview and removes the file, converting
// it first when `convert` is set and its name asks for it. A failed
// conversion falls back to the original picture.
QImage DecodeExtracted(QString path, const QString& name, bool convert);

// The icon of a file's type at `size` pixels, from the MIME database and the
// icon theme; never touches the disk being scanned.
QImage TypeIcon(const QString& name, int size);
