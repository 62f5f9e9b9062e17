/*
 * Answers questions about a destination by asking the kernel directly. Folder and device lookups
 * both arrive at a device number, which sysfs then leads to a whole disk's name. A failed call
 * yields -1, an empty text or false.
 */
#include "platform/DestinationFacts.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace {

// /sys/dev/block/MAJ:MIN leads to the device's folder; a partition's folder
// holds a "partition" file and lies inside its disk's folder.
QString WholeDiskOfNumber(dev_t number)
{
    const QString link = QStringLiteral("/sys/dev/block/%1:%2").arg(major(number)).arg(minor(number));
    // A number sysfs does not list, as for a network mount, gives an empty path.
    const QString folder = QFileInfo(link).canonicalFilePath();
    if (folder.isEmpty())
        return QString();
    QFileInfo device(folder);
    if (QFileInfo::exists(folder + QStringLiteral("/partition")))
        device = QFileInfo(device.absolutePath());
    return device.fileName();
}

} // namespace

namespace DestinationFacts {

long long FreeBytes(const QString& folder)
{
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
}

QString WholeDiskOfFolder(const QString& folder)
{
    struct stat info {};
    if (stat(QFile::encodeName(folder).constData(), &info) != 0)
        return QString();
    return WholeDiskOfNumber(info.st_dev);
}

QString WholeDiskOfDevice(const QString& device)
{
    struct stat info {};
    if (stat(QFile::encodeName(device).constData(), &info) != 0 || !S_ISBLK(info.st_mode))
        return QString();
    // st_rdev is the device the node stands for; st_dev would be the file system holding the node
    // itself.
    return WholeDiskOfNumber(info.st_rdev);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    // Inode numbers repeat across file systems, so the device must match too; hard links to one
    // file compare equal.
    return stat(QFile::encodeName(a).constData(), &first) == 0 && stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace DestinationFacts
