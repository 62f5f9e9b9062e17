#pragma once

#include "recovery/preview/PreviewRequest.h"

#include <QIcon>
#include <QImage>
#include <QList>

#include <functional>

struct tagNTDIR;

// The big icon of a slide's type: the upper-cased extension, the entry's
// attributes and its entry flags (a deleted file has its own picture).
using BigIconMaker = std::function<QIcon(const QString&, unsigned char, unsigned char)>;

// The picture of one cover-flow slide: a folder picture, a file picture for
// names without a dot, the big icon of the file's type (128 by 128) for what
// is no photo, and the decoded photo itself (converted first when `convert`
// is set) for photos. Every entry of the id with the slide's code is tried;
// the last picture wins. A photo that cannot be decoded shows its big icon.
QImage LoadImage(const QList<tagNTDIR*>& entriesOfId, unsigned int fileSystem, bool convert,
                 const PreviewExtract& extract, const BigIconMaker& bigIcon);

// Decodes a picture extracted for a preview and removes the file, converting
// it first when `convert` is set and its name asks for it. A failed
// conversion falls back to the original picture.
QImage DecodeExtracted(QString path, const QString& name, bool convert);
