/*
 * Asks the kernel about paths through two independent calls that keep no state.
 */
#include "platform/disk/DestinationFacts.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace DestinationFacts {

long long FreeBytes(const QString& folder)
{
    struct statvfs info {};
    if (statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    // f_bavail counts units of f_frsize, not f_bsize; both are widened before multiplying.
    return static_cast<long long>(info.f_bavail) * static_cast<long long>(info.f_frsize);
}

bool SameFile(const QString& a, const QString& b)
{
    struct stat first {};
    struct stat second {};
    // Inode numbers repeat across file systems, so the device must match too.
    return stat(QFile::encodeName(a).constData(), &first) == 0 && stat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace DestinationFacts
