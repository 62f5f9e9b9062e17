#include "photorepair/shell/WipeFolder.h"

#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WipeFolder::WipeFolder(ZuderazTalwickApp& app) : m_app(app) {}

namespace {

// Zero-fills one regular file through a descriptor opened without following
// a link, then removes the name. A file that cannot be opened for writing
// (one made read-only) is one of our own temporary files all the same: it is
// removed without being overwritten.
void WipeOne(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat st {};
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(native.constData());
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    static const char zeros[512] = {};
    off_t left = st.st_size;
    bool ok = true;
    while (left > 0 && ok) {
        const size_t piece = left < 512 ? static_cast<size_t>(left) : 512u;
        ok = ::write(fd, zeros, piece) == static_cast<ssize_t>(piece);
        left -= static_cast<off_t>(piece);
    }
    ::fsync(fd);
    ::close(fd);
    ::unlink(native.constData());
}

} // namespace

void WipeFolder::WipeFile(QString name)
{
    if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
        return;
    const QString root = m_app.RunFolder();
    if (root.isEmpty())
        return;
    const QString folder = root + "/" + name;
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink())
        return;
    // Without FollowSymlinks the iterator does not descend into linked folders,
    // and NoSymLinks leaves linked files out.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        WipeOne(it.next());
}
