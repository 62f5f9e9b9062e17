/*
 * Creates, looks up and stamps entries of a destination folder through an open directory
 * descriptor, so a folder renamed or replaced on the way does not redirect later calls. Open gives
 * the first folder and EnterOrMake goes down one level at a time, each result owning its own
 * descriptor. The stored path serves only to build the paths of subfolders; no system call here
 * uses it.
 */
#include "recovery/saving/DestinationFolder.h"

#include "recovery/saving/SafeName.h"

#include <QByteArray>
#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

DestinationFolder::DestinationFolder(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

DestinationFolder::~DestinationFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The source is left with -1, so its destructor does not close the descriptor that now belongs
// here.
DestinationFolder::DestinationFolder(DestinationFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

DestinationFolder& DestinationFolder::operator=(DestinationFolder&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor and then go on using it.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

DestinationFolder DestinationFolder::Open(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // A symbolic link is followed here, unlike in EnterOrMake, so the starting folder may be
    // reached through one.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    return DestinationFolder(fd, QDir::cleanPath(QDir(path).absolutePath()));
}

DestinationFolder DestinationFolder::EnterOrMake(const QString& name) const
{
    if (m_fd < 0)
        return {};
    const QByteArray native = QFile::encodeName(name);
    // An existing name is no failure yet: the open below accepts it if it is a real folder and
    // refuses a file or a symbolic link.
    if (::mkdirat(m_fd, native.constData(), 0755) != 0 && errno != EEXIST)
        return {};
    const int fd = ::openat(m_fd, native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    return DestinationFolder(fd, m_path + QLatin1Char('/') + name);
}

DestinationFolder::Name DestinationFolder::Look(int folder, const QString& name)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(name);
    if (::fstatat(folder, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return Name::Taken;
    // Only ENOENT proves a name free; a refused search or an overlong name proves nothing. A
    // dangling link counts as taken, since links are not followed.
    return errno == ENOENT ? Name::Free : Name::Unanswered;
}

bool DestinationFolder::Exists(const QString& name) const
{
    // A name that could not be looked up counts as existing.
    return Look(m_fd, name) != Name::Free;
}

QString DestinationFolder::FirstFreeCopyName(int folder, const QString& name)
{
    // Only a name the folder says is absent is taken: one it cannot answer
    // ends the search, which would otherwise run on for ever past names
    // that all count as held.
    for (unsigned long long n = 1;; ++n) {
        // For "a.jpg" the first try is built from "Copy1_a.jpg", the next from "Copy2_a.jpg".
        // SafeName runs before the lookup, so the name tested is the one returned.
        const QString candidate = SafeName(QStringLiteral("Copy%1_").arg(n) + name);
        switch (Look(folder, candidate)) {
        case Name::Free:
            return candidate;
        case Name::Unanswered:
            return QString();
        case Name::Taken:
            break;
        }
    }
}

int DestinationFolder::CreateFile(const QString& name) const
{
    const QByteArray native = QFile::encodeName(name);
    // O_EXCL makes this fail if the name has appeared since it was looked up, so nothing is
    // overwritten. The caller has to close the descriptor; -1 means failure.
    return ::openat(m_fd, native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool DestinationFolder::CreateLink(const QString& name, const QByteArray& target) const
{
    const QByteArray native = QFile::encodeName(name);
    return ::symlinkat(target.constData(), m_fd, native.constData()) == 0;
}

bool DestinationFolder::RemoveFile(const QString& name) const
{
    struct stat st;
    const QByteArray native = QFile::encodeName(name);
    // Only a regular file is removed; a link is judged as itself, not by its target.
    if (::fstatat(m_fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return false;
    return ::unlinkat(m_fd, native.constData(), 0) == 0;
}

bool DestinationFolder::SetTimes(const QString& name, const timespec& modified) const
{
    const timespec times[2] = {modified, modified};
    // An empty name stands for the folder itself. Adding entries changes a folder's time, so this
    // call belongs after its contents are written.
    if (name.isEmpty())
        return ::futimens(m_fd, times) == 0;
    const QByteArray native = QFile::encodeName(name);
    return ::utimensat(m_fd, native.constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DestinationFolder::SetAttribute(const QString& name, const QByteArray& key, const QByteArray& value) const
{
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::openat(m_fd, native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Flags of 0 let the call create the attribute or replace one already there.
    const bool kept = ::fsetxattr(fd, key.constData(), value.constData(), static_cast<size_t>(value.size()), 0) == 0;
    ::close(fd);
    return kept;
}
