#include "recovery/saving/DestinationCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace {

QString SysBlockPath(dev_t device)
{
    return QStringLiteral("/sys/dev/block/%1:%2").arg(major(device)).arg(minor(device));
}

QString ReadLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readLine()).trimmed();
}

}

BlockTopology BlockTopology::System()
{
    BlockTopology topology;
    topology.wholeDiskOf = [](dev_t device) {
        const QString real = QFileInfo(SysBlockPath(device)).canonicalFilePath();
        if (real.isEmpty())
            return QString();
        // A partition's folder lies inside its disk's folder.
        if (QFileInfo::exists(real + QStringLiteral("/partition")))
            return QFileInfo(QFileInfo(real).path()).fileName();
        return QFileInfo(real).fileName();
    };
    topology.loopBackingFile = [](dev_t device) {
        // A partition of a loop device is served by the loop device's file.
        QString real = QFileInfo(SysBlockPath(device)).canonicalFilePath();
        if (QFileInfo::exists(real + QStringLiteral("/partition")))
            real = QFileInfo(real).path();
        const QString file = real.isEmpty() ? QString() : ReadLine(real + QStringLiteral("/loop/backing_file"));
        return file.isEmpty() ? QString() : QFileInfo(file).canonicalFilePath();
    };
    return topology;
}

DestinationVerdict JudgeDestination(dev_t destination, bool readOnly, const SourceIdentity& source,
                                    const BlockTopology& topology)
{
    if (readOnly)
        return DestinationVerdict::ReadOnly;
    if (source.image) {
        // A loop device that serves the image, or a partition of one.
        const QString backing = topology.loopBackingFile(destination);
        return !backing.isEmpty() && backing == source.imagePath ? DestinationVerdict::SameVolume
                                                                 : DestinationVerdict::Accepted;
    }
    const QString destinationDisk = topology.wholeDiskOf(destination);
    const QString sourceDisk = topology.wholeDiskOf(source.device);
    if (source.lostVolume)
        return !sourceDisk.isEmpty() && sourceDisk == destinationDisk ? DestinationVerdict::SameDrive
                                                                      : DestinationVerdict::Accepted;
    if (destination == source.device)
        return DestinationVerdict::SameVolume;
    if (source.wholeDisk && !sourceDisk.isEmpty() && sourceDisk == destinationDisk)
        return DestinationVerdict::SameVolume;
    return DestinationVerdict::Accepted;
}

bool DestinationDevice(const QString& folder, dev_t* device, bool* readOnly)
{
    struct stat st;
    struct statvfs vfs;
    const QByteArray native = QFile::encodeName(folder);
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || ::statvfs(native.constData(), &vfs) != 0)
        return false;
    *device = st.st_dev;
    *readOnly = (vfs.f_flag & ST_RDONLY) != 0;
    return true;
}

long long FreeBytes(const QString& folder)
{
    struct statvfs vfs;
    if (::statvfs(QFile::encodeName(folder).constData(), &vfs) != 0)
        return -1;
    return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
}

bool IdentifySource(const QString& node, SourceIdentity* source)
{
    struct stat st;
    if (node.isEmpty() || ::stat(QFile::encodeName(node).constData(), &st) != 0)
        return false;
    if (S_ISBLK(st.st_mode)) {
        source->image = false;
        source->device = st.st_rdev;
        return true;
    }
    if (S_ISREG(st.st_mode)) {
        source->image = true;
        source->imagePath = QFileInfo(node).canonicalFilePath();
        return true;
    }
    return false;
}
