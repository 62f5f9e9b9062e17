#pragma once

#include "recovery/filesystems/hfs/MacFileSys.h"
#include "tests/support/FoundItems.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class ScanResults;

// Runs the HFS engine over a volume of an image file the way the scan thread
// does, with a results window that receives the found entries.
class HfsScanHarness
{
public:
    HfsScanHarness();
    ~HfsScanHarness();

    // `start` and `sectors` count sectors of `multiplier` x 512 bytes.
    QList<FoundItem> Scan(const QString& image, long long start, long long sectors, bool classic, bool deep = false,
                          unsigned int multiplier = 1);
    // A found file's data fork (or resource fork, 0xFF), read through its
    // extents as a saver does.
    QByteArray Read(const FoundItem& item, unsigned char fork = 0x00);

    // The results window the scan filled.
    ScanResults* Window() const { return m_results.get(); }
    MacFileSys engine;
    // true: the person pressed Stop as the scan began.
    bool stopAtStart = false;

private:
    std::unique_ptr<ScanResults> m_results;
};

// A file of the fixture folder made by make_hfs_images.sh.
QString HfsFixture(const QString& name);
// The first sector and length of the HFS+ partition of the xorriso image.
void HfsPartition(long long& start, long long& length);
