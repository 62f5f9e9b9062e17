#pragma once

#include <QString>

// Names for new files that must never replace anything already there.
namespace FreeNames {

// The path itself when no file stands there yet; otherwise the first free
// "<name> (2).<ext>", "<name> (3).<ext>", ... beside it.
QString FreePath(const QString& path);

// Creates a new file at the first free name for `path` (as FreePath), only
// if nothing stands there at the moment of creation and without following a
// link; a name taken meanwhile moves on to the next one. Returns the open
// descriptor (read-write) and the path written in `created`, or -1.
int CreateFree(const QString& path, QString* created);

// Renames the file `from` to `to` only if nothing, a link included, holds
// `to`: never replacing, never following or copying through a link. False
// with errno set otherwise (EEXIST when the name is taken).
bool RenameIfFree(const QString& from, const QString& to);

} // namespace FreeNames
