#pragma once

#include <QByteArray>
#include <QString>

// A small HFS+ volume of 4 KiB blocks written over the start of an existing
// image, laid out as the public HFS Plus format describes it: volume header
// and alternate header, an allocation bitmap that marks only the volume's
// own blocks used, an extents-overflow tree, and a catalog B-tree of as many
// leaf and index nodes as its records need, with a thread record for every
// folder and file. Whatever the image held beyond those blocks stays, in
// blocks the new volume counts as free.
//
// Beyond the root folder and its one file the volume can hold:
// - `fuller`: a folder "Docs" with a file of 20 one-block extents, every
//   other block, whose extents past the eighth are records in two leaf nodes
//   of the extents-overflow tree under an index node; a file with a resource
//   fork; and a file hard link from the root and from "Docs" to an inode in
//   the private data folder;
// - `caseSensitive`: an HFSX volume (binary name order) whose root holds two
//   files whose names differ only in case;
// - `directoryLink`: a directory hard link "linked-dir" in the root to a
//   directory kept in the private directory-data folder, which holds
//   "shared.txt" and a folder "inner" with "deeper.txt";
// - `bulkFiles`: that many one-block files, 512 to a folder ("folder N/file
//   M.txt");
// - a journal (when `deletedName` is set) that still holds an older copy of
//   the catalog leaf that also lists a file since deleted, whose data stays
//   in a block the bitmap marks free.
struct HfsVolumeWriter
{
    static constexpr uint32_t kBlockSize = 4096;
    QString fileName = QStringLiteral("note.txt");
    QByteArray fileBytes = QByteArray("a file of the HFS+ volume\n");
    QString deletedName;   // empty: no journal
    QByteArray deletedBytes;
    bool fuller = false;
    bool caseSensitive = false;
    bool directoryLink = false;
    int bulkFiles = 0;
    // The first block of the volume's own structures and data after the
    // header block: blocks before it stay as the image had them (so that a
    // file system formatted over the volume later leaves it alone).
    uint32_t firstBlock = 1;

    // The fuller volume's fragmented file: its catalog id and its number of
    // one-block extents.
    static constexpr uint32_t kFragmentedId = 20;
    static constexpr uint32_t kFragmentedExtents = 20;

    // Where the volume's trees went, for the tests that damage them.
    struct Layout
    {
        uint32_t extentsBlock = 0;   // header node of the extents-overflow tree
        uint32_t catalogBlock = 0;   // header node of the catalog
        uint32_t catalogNodes = 0;
    };

    // Writes the volume over `image` (whose size, a multiple of the block
    // size, gives the volume's); false when the image cannot be written or
    // is too small for what the volume holds.
    bool WriteOver(const QString& image, Layout* layout = nullptr) const;
};
