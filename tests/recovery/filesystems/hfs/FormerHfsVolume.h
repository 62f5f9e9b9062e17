#pragma once

#include "tests/support/FoundItems.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>

// A former HFS+ volume of 4 KiB blocks whose catalog leaf node survives in
// the free space of a volume formatted over it: a folder "Letters", a file in
// it, a file at the HFS+ root, and a file in it of nine runs, the ninth named
// by a leaf node of the lost extents-overflow tree.

// Copies `image` to `copy` and writes the former volume's catalog leaf and
// file data into it, counting blocks from byte `volumeOffset` (the start of
// the volume formatted over it). False when the copy fails.
// With `strayFolders` the leaf also holds two folders whose way to the root
// is gone: "Stray", whose parent's record is not left, and "Inner" in it,
// met before "Stray"; a file in each (FormerHfsStrayFiles).
bool WriteFormerHfsVolume(const QString& image, const QString& copy, qint64 volumeOffset = 0,
                          bool strayFolders = false);

// Checks that a deep scan listed the former folder and files as HFS+ entries
// (code 5) with their sizes and places, and that the program's HFS+ engine
// reads each file's bytes back from the blocks its record names.
void ExpectFormerHfsFiles(const QList<FoundItem>& found);

// The former volume's files: name and bytes.
QList<QPair<QString, QByteArray>> FormerHfsFileContents();

// The files of the stray folders: path from "Stray" and bytes.
QList<QPair<QString, QByteArray>> FormerHfsStrayFiles();
// The catalog id of the parent of "Stray", whose record is gone.
constexpr uint32_t kFormerHfsGoneFolder = 25;
