#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class ScanResults;
struct tagNTDIR;



// Runs the FAT engine over an image file the way the scan thread does, with a
// results window that receives the found entries.
class FatScanHarness
{
public:
    FatScanHarness();
    ~FatScanHarness();

    // Quick (or deep) scan of the volume at `startSector` (units of
    // multiplier x 512 bytes), `sectors` long (-1: to the end of the image).
    QList<FoundItem> Scan(const QString& image, bool deep, unsigned int multiplier = 1, long long startSector = 0,
                          long long sectors = -1);
    // The bytes of a found file, read as a saver does.
    QByteArray Read(const FoundItem& item);
    // The drive and program state a data-edition save of the scanned volume
    // reads: a FAT volume of a disk, its engine, the Classic List, nothing
    // running.
    void ReadyForSaving();

    ScanResults* Window() const { return m_results.get(); }

    CDosPartition engine;
    tagDriveInfo* drive = nullptr;
    bool everything = true;   // off: the by-type search of the recover-type flags

private:
    std::unique_ptr<ScanResults> m_results;
};

// The fixture folder made by make_fat_images.sh.
QString FatImage(const QString& name);
