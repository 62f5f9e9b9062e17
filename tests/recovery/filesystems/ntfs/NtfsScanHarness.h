#pragma once

#include "tests/support/FoundItems.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "tests/support/SleuthKit.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class ScanResults;
struct tagNTDIR;

// One found entry as a path from the root.
using NtfsItem = FoundItem;

// One line of fls -m: path, deleted flag, size and times (seconds since 1970).
struct BodyItem
{
    QString path;
    bool deleted = false;
    bool folder = false;
    long long size = 0;
    long long modified = 0;
    long long created = 0;
    QString inode;
};

// Scans an image file with the NTFS engine through the NTFS scan thread, with
// a results window that receives the found entries.
class NtfsScanHarness
{
public:
    NtfsScanHarness();
    ~NtfsScanHarness();

    QList<NtfsItem> Scan(const QString& image, bool deep, unsigned int multiplier = 1);
    // Scans the volume of a record as the drive list made it.
    QList<NtfsItem> ScanVolume(const tagDriveInfo& record, bool deep);
    // The bytes of a found file through GetClusterList and ReadCluster, as a saver reads them.
    QByteArray Read(const NtfsItem& item);
    // The first bytes of a found file as the preview gets them (GetClusterBuffer).
    QByteArray Preview(const NtfsItem& item, long long bytes);
    ScanResults* Window() const { return m_results.get(); }

    NTFileSys engine;
    tagDriveInfo* drive = nullptr;
    // false: a search for the wanted file types only (the caller lists them).
    bool everything = true;
    // true: the records the last quick scan read stay with the engine, as
    // when the window's deep scan follows a quick scan of the same volume.
    bool keepMftPool = false;

private:
    QList<NtfsItem> Run(bool deep);

    std::unique_ptr<ScanResults> m_results;
};

// The fixture folder made by make_ntfs_images.sh.
QString NtfsImage(const QString& name);
// Whether an image was filled through a mount (all cases present).
bool NtfsImageMounted(const QString& name);
// fls -r -p -m / of an image, without the volume's own files.
QList<BodyItem> ListBodyWithFls(const QString& image);
// Every file of an image, live and deleted, as tsk_recover -e writes them
// into `folder` at their paths.
bool RecoverWithTsk(const QString& image, const QString& folder);
// Seconds since 1970 of an NTFS time given as its two 32-bit halves.
long long UnixTime(unsigned long long high, unsigned long long low);
