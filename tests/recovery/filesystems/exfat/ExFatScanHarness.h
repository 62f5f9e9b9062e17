#pragma once

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class ScanResults;

// Scans an image file with the exFAT engine through the exFAT scan thread,
// with a results window that receives the found entries.
class ExFatScanHarness
{
public:
    ExFatScanHarness();
    ~ExFatScanHarness();

    QList<FoundItem> Scan(const QString& image, bool deep, unsigned int multiplier = 1);
    // The bytes of a found file, read as the exFAT saver does: the FAT chain
    // for a live chained file, else the contiguous run of its size.
    QByteArray Read(const FoundItem& item);
    // The bytes of a found file that lies in one run of sectors: a carved
    // file from its sector in its start cluster, a file of a former FAT
    // volume from its cluster on that volume.
    QByteArray ReadRun(const FoundItem& item);

    // The results window the scan filled.
    ScanResults* Window() const { return m_results.get(); }

    CexFAT engine;
    tagDriveInfo* drive = nullptr;

private:
    std::unique_ptr<ScanResults> m_results;
};

// The fixture folder made by make_exfat_images.sh.
QString ExFatImage(const QString& name);
// The bytes the fixture writer put into a file of that name and size.
QByteArray WrittenContent(const QString& name, int size);
