#pragma once

#include <QString>

// The HFS+ volumes of the HFS benchmarks, 20,480 files in 40 folders (204,800
// in 400 at scale), kept in the build folder: xorriso's hybrid disc (made by
// tests/fixtures/make_hfs_bench_image.sh) and the test-side writer's volume
// of 4 KiB blocks, whose catalog is a tree of index and leaf nodes.
QString HfsXorrisoImage();
QString HfsWriterImage();
bool MakeHfsXorrisoImage();
// The writer's volume, accepted only when fls lists every file.
bool MakeHfsWriterImage();
// The HFS+ volume of the image (made first when missing): first sector and
// length in sectors.
bool HfsBenchVolume(bool writer, long long& start, long long& length);
