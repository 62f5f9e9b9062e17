#pragma once

#include <QString>

// What the image destination checks ask of the system, answered in process
// from Linux's own records (statvfs, stat). Whether a folder lies on a
// source is the saving check's (recovery/saving/DestinationCheck.h).
namespace DestinationFacts {

// Bytes an unprivileged writer may still use in the file system of `folder`;
// -1 when the folder cannot be examined.
long long FreeBytes(const QString& folder);

// Whether two paths name the same existing file.
bool SameFile(const QString& a, const QString& b);

} // namespace DestinationFacts
