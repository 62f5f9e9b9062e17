#pragma once

#include "tests/support/FoundItems.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/apfs/QAPFS.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

class ScanResults;
struct tagNTDIR;

// One found entry as a path from the volume root.
using ApfsItem = FoundItem;

// Runs the APFS scanner over a container image the way the scan thread does,
// with a results window that receives the found entries.
class ApfsScanHarness
{
public:
    ApfsScanHarness();
    ~ApfsScanHarness();

    // Lists the container's volumes and selects the first.
    bool Open(const QString& image, unsigned int multiplier);
    // Quick scan (switching to the deep scan when it finds nothing), or the
    // deep scan; the password, when given, reaches the engine as the scan
    // thread hands it over.
    QList<ApfsItem> Scan(bool deep, const QString& password = QString());
    // The bytes of a found file read through its extents.
    QByteArray Read(const ApfsItem& item) const;
    ScanResults* Window() const { return m_results.get(); }

    QAPFS engine;
    tagDriveInfo* drive = nullptr;
    QString image;

private:
    std::unique_ptr<ScanResults> m_results;
};

QString ApfsImage(const QString& name);
QJsonObject ApfsManifest();
// fls -r -p of the volume whose superblock is at `block`: path -> folder flag.
QMap<QString, bool> ListApfsWithFls(const QString& image, long long block);
// The modification times (seconds since 1970) fls -r -m gives the entries of
// that volume, by path.
QMap<QString, long long> ApfsTimesWithFls(const QString& image, long long block);
// icat of one inode of that volume.
QByteArray ReadWithIcat(const QString& image, long long block, long long inode);
