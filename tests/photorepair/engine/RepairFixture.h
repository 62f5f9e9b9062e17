#pragma once

#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// The JPEG photos made by tests/fixtures/make-jpegs.sh (made once per build).
QString JpegFixture(const QString& name);

// A fresh application state set up as the photo-repair window sets it before
// a repair run, with its repaired-files folder inside the private run folder.
void PrepareRun(ZuderazTalwickApp& app);

// Walks a photo as the repair job does and leaves the segment list in `app`.
void WalkPhoto(ZuderazTalwickApp& app, const QString& path);

// (marker word, marker offset) of every record of the segment list.
std::vector<std::pair<unsigned, long long>> Segments(const ZuderazTalwickApp& app);

// Distances of the stray-byte list.
std::vector<long long> StrayBytes(const ZuderazTalwickApp& app);

// True when djpeg decodes the file with no warning at all.
bool DecodesCleanly(const QString& path);

// ImageMagick's count of differing pixels (-1 when compare failed).
long long DifferingPixels(const QString& a, const QString& b);

// ImageMagick's PSNR in dB (1000 for identical images, -1 when a picture
// does not decode).
double Psnr(const QString& a, const QString& b);

// Offset of the first occurrence of a marker word at or after `from`.
long long FindMarker(const QByteArray& bytes, unsigned marker, long long from = 0);

// A header segment of a photo: marker word, offset and length field.
struct Segment
{
    unsigned marker;
    int offset;
    int length;
};

// The header segments of an intact photo, stepped by their lengths up to SOS.
std::vector<Segment> HeaderSegments(const QByteArray& bytes);

// Damages every quantisation and Huffman table of the main image past the
// bytes by which the repair recognises them.
QByteArray DamageTables(QByteArray bytes);

// The largest single allocation, in bytes, that anything in the process made
// while `body` ran, as the address sanitizer saw it; 0 in a build without it.
std::size_t LargestAllocationDuring(const std::function<void()>& body);

// What a run over `file` may allocate at once: the file's size, or the
// fixed buffers of stdio, QFile and Qt's containers when the file is smaller.
std::size_t AllocationCeiling(const QByteArray& file);
