#pragma once

#include "BenchMain.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

class ScanResults;
struct tagDriveInfo;

// Runs the FAT engine over a whole image file the way the scan thread does
// (settings loaded, the source kept open), with a results window that
// receives what it finds.
class FatBenchScan
{
public:
    FatBenchScan();
    ~FatBenchScan();

    // One quick or deep scan; the number of files found.
    unsigned long long Run(const QString& image, bool deep);
    // Gives the results back as the results window does (its CleanList, the
    // engine's lists).
    void Release();

    CDosPartition engine;
    // The results window the scans fill.
    ScanResults* Window() const { return m_results.get(); }

private:
    std::unique_ptr<ScanResults> m_results;
    tagDriveInfo* m_drive;
};

// Times the sleuth kit's fls with `arguments` (the image last) as a process,
// the outside tool beside the scans; the image is made first by `makeImage`.
// Register with UseManualTime().
void TimeFls(benchmark::State& state, const QStringList& arguments, bool (*makeImage)());
