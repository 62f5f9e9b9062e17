/*
 * Asks the disk tool about one identifier and turns its answers into flags and names. The GetVol
 * questions go through Value, which takes the first matching line and cuts its marker out.
 * RefreshVolumeStatus combines them into a record's status fields; it can clear bMounted but does
 * not set it, so the caller sets that flag before the call.
 */
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/ToolQuery.h"
#include "recovery/DiskManager/VolumeStatus.h"
#include "recovery/core/GlobalApp.h"

#include <QObject>

#include <cstring>

namespace {

// The first line of one "diskutil info" answer with the marker cut out.
QString Value(const QString& identifier, const char* grepMarker, const char* marker)
{
    return CutMarker(DiskutilInfoFirstLine(identifier, QLatin1String(grepMarker)), QLatin1String(marker));
}

} // namespace

bool GetVol::IsRecoveryHDVolume(QString identifier)
{
    return Value(identifier, "Partition Type:", "Partition Type:").contains(QLatin1String("Apple_Boot"));
}

bool GetVol::IsSystemImageVolume(QString identifier)
{
    return Value(identifier, "System Image:", "System Image:").contains(QLatin1String("Yes"));
}

bool GetVol::IsMounted(QString identifier)
{
    // Only a plain "No" counts as not mounted; "Not applicable (no file system)" or no answer at
    // all gives true.
    return Value(identifier, "Mounted:", "Mounted:").compare(QLatin1String("No"), Qt::CaseInsensitive) != 0;
}

QString GetVol::GetFileSystem(QString identifier)
{
    const QString value = Value(identifier, "File System:", "File System:");
    // "Journaled HFS+" comes out as plain "HFS+"; other names are passed on as the tool gave them.
    if (value.contains(QLatin1String("HFS+")))
        return QObject::tr("HFS+");
    return value;
}

QString GetVol::GetPartitionName(QString identifier)
{
    return Value(identifier, "Volume Name:", "Volume Name:");
}

QString GetVol::GetDeviceMediaName(QString identifier)
{
    return Value(identifier, "Device / Media Name:", "Device / Media Name:");
}

void RefreshVolumeStatus(GetVol* vol, tagDriveInfo* record, const QString& identifier, bool hideSystemImages)
{
    const QString mountPoint = CutMarker(DiskutilInfoFirstLine(identifier, QStringLiteral("Mount Point")),
                                         QStringLiteral("Mount Point:"));
    // The volume mounted at the root is the one the system runs from.
    record->bBootVolume = mountPoint == QLatin1String("/") ? 1 : 0;
    memset(record->wszMountPoint, 0, sizeof(record->wszMountPoint));
    if (!mountPoint.isEmpty())
        record->dwMountPointLength = PutUtf16(record->wszMountPoint, 260, mountPoint);
    if (!vol->IsMounted(identifier))
        record->bMounted = 0;
    // Cleared first, so a volume hidden by an earlier refresh can show again.
    record->bHidden = 0;
    if (vol->IsRecoveryHDVolume(identifier))
        record->bHidden = 1;
    // The tool is asked last, only when the two tests before it hold.
    if (hideSystemImages && pApp.m_nBootMode == 32 && vol->IsSystemImageVolume(identifier))
        record->bHidden = 1;
    // A name the search already found wins over the tool's. Fifteen characters leave room for the
    // final zero.
    if (record->szFileSystemName[0] == 0)
        PutLatin1(record->szFileSystemName, 15, vol->GetFileSystem(identifier));
}
