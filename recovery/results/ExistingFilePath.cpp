// The path of a file of a mounted volume that the T2/Apple-silicon walk
// listed: its folders' names up to the volume's root, in front of the mount
// point of the drive being scanned.
#include "recovery/results/ScanResults.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/core/UnitText.h"

#include <QFileInfo>
#include <QSet>

namespace {

constexpr unsigned long kVolumeRoot = 2;

QString MountPoint()
{
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive)
        return QString();
    const uint32_t units = qMin<uint32_t>(drive->dwMountPointLength / 2, 259);
    return UnitText(drive->wszMountPoint, static_cast<int>(units));
}

QString EntryName(const tagNTDIR& entry)
{
    if (!entry.pName)
        return QString();
    int length = 0;
    while (length < 255 && entry.pName[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar*>(entry.pName), length);
}

// A name is one component of a path: one that holds a separator or steps
// out of its folder (from a damaged or altered scan file) names no file of
// the volume.
bool IsComponent(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

}  // namespace

QString ScanResults::GetExistingFilePath(uint64_t parentId, uint8_t fsCode, const QString& name)
{
    if (!IsComponent(name))
        return QString();
    const QString mount = MountPoint();
    QString candidate = name;
    unsigned long id = static_cast<unsigned long>(parentId);
    // A damaged tree whose parents lead round in a circle ends the walk.
    QSet<unsigned long> visited;
    while (id != kVolumeRoot) {
        if (visited.contains(id))
            return QString();
        visited.insert(id);
        const tagNTDIR* folder = nullptr;
        for (const tagNTDIR* e : MultiValues(pApp.m_hashNTDirById, id))
            if (e && e->bFileSystem == fsCode) {
                folder = e;
                break;
            }
        // Without its folder the path stays relative and names nothing.
        if (!folder)
            return QString();
        const QString folderName = EntryName(*folder);
        if (!IsComponent(folderName))
            return QString();
        candidate = folderName + QLatin1Char('/') + candidate;
        id = static_cast<unsigned long>(folder->qwParentId);
    }
    if (mount.isEmpty())
        return QString();
    candidate = mount + QLatin1Char('/') + candidate;
    return QFileInfo::exists(candidate) ? candidate : QString();
}
