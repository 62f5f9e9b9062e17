#pragma once

#include <QString>

class CCDInfo;

// The disc image of the optical benchmarks: 20,480 files (204,800 at scale)
// with Joliet and Rock Ridge, made once by
// tests/fixtures/make_optical_bench_image.sh and kept in the build folder.
QString OpticalBenchImage();
bool MakeOpticalBenchImage();
// The image served as the disc of a drive and chosen in `info`, as the
// drive list does before a scan.
void InsertOpticalBenchDisc(CCDInfo& info);
