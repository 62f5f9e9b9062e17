#pragma once

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/support/TestTree.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// The JPEG photos made by tests/fixtures/make-jpegs.sh (made once per build).
QString JpegFixture(const QString& name);

// A fresh application state set up as the photo-repair window sets it before
// a repair run, with its repaired-files folder inside the private run folder.
void PrepareRun(ZuderazTalwickApp& app);

// Repairs the photo at `path` as the repair job does, in the run `app` was
// prepared for.
void RunRepair(ZuderazTalwickApp& app, const QString& path);

// Repairs `bytes` as the photo `name` (written into `tree`) in a fresh run;
// returns the path of the repaired main image, which exists when the test
// goes on.
QString RepairAs(ZuderazTalwickApp& app, TestTree& tree, const QString& name, const QByteArray& bytes);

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

// The whole segments of one marker in an intact photo's header, in file order.
std::vector<QByteArray> HeaderSegmentsOf(const QByteArray& bytes, unsigned marker);

QByteArray Bytes(const std::vector<uint8_t>& v);

// Damages every quantisation and Huffman table of the main image past the
// bytes by which the repair recognises them.
QByteArray DamageTables(QByteArray bytes);

// The same damage to the quantisation tables only: ImageMagick fits its
// Huffman tables to each picture, so that only its quantisation tables can
// be mended from the stored ones.
QByteArray DamageQuantisation(QByteArray bytes);

// Damages the symbols of every Huffman table, each table's counts left as
// they are; with the quantisation tables damaged as DamageQuantisation does.
// Where the four tables share one segment, DamageTables would reach the
// counts of the later ones.
QByteArray DamageSymbolsAndQuantisation(QByteArray bytes);

// The largest single allocation, in bytes, that anything in the process made
// while `body` ran, as the address sanitizer saw it; 0 in a build without it.
std::size_t LargestAllocationDuring(const std::function<void()>& body);

// What a run over `file` may allocate at once: the file's size, or the
// fixed buffers of stdio, QFile and Qt's containers when the file is smaller.
std::size_t AllocationCeiling(const QByteArray& file);
