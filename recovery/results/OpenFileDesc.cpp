/*
 * Opens a path read-only and waits in flock for a shared lock, closing the descriptor if that
 * fails.
 */
#include "recovery/results/OpenFileDesc.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

int OpenFileDesc(QString path)
{
    const QByteArray bytes = path.toUtf8();
    const int fd = ::open(bytes.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fd;
    if (::flock(fd, LOCK_SH) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
