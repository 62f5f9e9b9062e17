#pragma once

#include <QByteArray>
#include <QString>

// A small HFS+ volume of 4 KiB blocks written over the start of an existing
// image, laid out as the public HFS Plus format describes it: volume header
// and alternate header, an allocation bitmap that marks only the volume's
// own blocks used, an empty extents-overflow tree, and a catalog of one
// leaf node that holds the root folder and one file. Whatever the image held
// beyond those blocks stays, in blocks the new volume counts as free.
// Optionally the volume is journaled, and its journal still holds an older
// copy of the catalog leaf that also lists a file since deleted, whose data
// stays in a block the bitmap marks free.
struct HfsVolumeWriter
{
    static constexpr uint32_t kBlockSize = 4096;
    QString fileName = QStringLiteral("note.txt");
    QByteArray fileBytes = QByteArray("a file of the HFS+ volume\n");
    QString deletedName;   // empty: no journal
    QByteArray deletedBytes;

    // Writes the volume over `image` (whose size, a multiple of the block
    // size, gives the volume's); false when the image cannot be written.
    bool WriteOver(const QString& image) const;
};
