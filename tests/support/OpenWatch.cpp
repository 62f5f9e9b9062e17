/*
 * Shows how a file is being used, in two ways. OpenWatch counts opens over time from the kernel's
 * inotify events, and DescriptorsOn() looks at this process's descriptors at one moment. The
 * events pile up unread until Opens() drains them, so a test calls it once before the step it
 * measures if earlier opens are not to count.
 */
#include "tests/support/OpenWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

OpenWatch::OpenWatch(const QString& file)
{
    // Non-blocking, so that the read in Opens() ends when no event is left instead of waiting for
    // the next one.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        // Closes are watched too: the kernel merges an event with an identical
        // unread one before it, so back-to-back opens alone would count once.
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_OPEN | IN_CLOSE);
}

OpenWatch::~OpenWatch()
{
    // Closing the inotify descriptor removes its watch as well.
    if (m_fd >= 0)
        close(m_fd);
}

// Two opens, each closed again, give the events open, close, open, close, and the result is 2.
// Without a working descriptor the read fails at once and the result is 0.
int OpenWatch::Opens()
{
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(m_fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            // Copied out, because an event behind one with a name need not be read in place.
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & IN_OPEN)
                ++opens;
            // An event is followed by `len` bytes of name, so the step to the next one varies.
            at += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
    return opens;
}

OpenDescriptors DescriptorsOn(const QString& file)
{
    OpenDescriptors found;
    // The links in /proc/self/fd show resolved paths, so the name asked for is resolved before the
    // comparison.
    const QString target = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // QDir::System brings in the entries that are no regular files, such as links to pipes and
    // sockets.
    for (const QString& name : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFileInfo(fds.filePath(name)).symLinkTarget() != target)
            continue;
        ++found.count;
        const int flags = fcntl(name.toInt(), F_GETFL);
        // The access mode is a field of its own within the flags, hence the mask. A descriptor
        // whose flags cannot be read counts as not read-only.
        if (flags == -1 || (flags & O_ACCMODE) != O_RDONLY)
            found.allReadOnly = false;
    }
    return found;
}
