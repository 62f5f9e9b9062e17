/*
 * Finds, creates or renames to a file name that is not yet in use. FreePath just looks, so its
 * answer can be outdated at once; CreateFree repeats the search until an exclusive open succeeds,
 * and RenameIfFree leaves the test to the kernel where the file system supports that.
 */
#include "platform/files/FreeNames.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FreeNames {

namespace {
bool Taken(const QString& path)
{
    // exists() follows links and reports false for a dangling one, which still holds its name.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}
} // namespace

QString FreePath(const QString& path)
{
    if (!Taken(path))
        return path;
    const int slash = path.lastIndexOf('/');
    const int dot = path.lastIndexOf('.');
    // The dot must lie beyond the first character of the name: "/a/.profile" becomes "/a/.profile
    // (2)", and a dot in a directory name is ignored.
    const bool hasSuffix = dot > slash + 1;
    const QString base = hasSuffix ? path.left(dot) : path;
    const QString suffix = hasSuffix ? path.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = base + " (" + QString::number(n) + ")" + suffix;
        if (!Taken(candidate))
            return candidate;
    }
}

int CreateFree(const QString& path, QString* created)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString candidate = FreePath(path);
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (created)
                *created = candidate;
            return fd;
        }
        // EEXIST means the name was taken after the search; another error would not go away with a
        // new name.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

bool RenameIfFree(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL)
        return false;
    // File systems that cannot rename without replacing (some FUSE ones):
    // the name is tested first, as nothing else writes there meanwhile.
    struct stat st;
    if (::lstat(target.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

} // namespace FreeNames
