#pragma once

#include <QStringList>

// The images made here, kept in the edition's options store as the array
// "Imaging": a ring of at most ten paths overwritten in the order of the
// running count "ImagingCount".
void RememberImage(const QString& path);
// The entries of `from` now name `to`, in their places of the ring.
void RenameKnownImage(const QString& from, const QString& to);
QStringList KnownImages();
