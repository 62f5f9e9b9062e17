#pragma once

#include <QString>

#include <cstdint>

class RawFileSys;

// How far a TIFF-structured file reaches, measured from its directories.
struct TiffExtent
{
    uint64_t end = 0;
    // Whether a directory gave StripByteCounts.
    bool strips = false;
    // Whether a next-directory link led back into the chain or nowhere.
    bool broken = false;
};

// The end of the furthest thing the file's directories name: each
// directory's own entries and next-directory field, every value stored
// outside its entry, every strip, tile and JPEG thumbnail. IFD0's chain is
// followed, and the EXIF directory at `exifIfd` too (0: none); with
// `subDirectories` also every directory a SubIFDs entry names, and theirs.
TiffExtent MeasureTiff(const RawFileSys& fs, const QString& path, long long startSector, uint64_t o0,
                       uint64_t exifIfd, bool bigEndian, bool subDirectories = false);

// The end of the furthest thing a camera-RAW file's directories name
// (MeasureTiff with its sub-directories) where the source holds it; 0 where
// that end runs past the source, which then proves nothing.
uint64_t NamedRawEnd(const RawFileSys& fs, const QString& path, long long startSector, uint64_t o0, uint64_t exifIfd,
                     bool bigEndian);
