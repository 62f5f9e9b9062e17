/*
 * Start stores the size found by seeking to the end; Lost later reopens the same path and tests it
 * against that number.
 */
#include "recovery/saving/SourceWatch.h"

#include "recovery/DiskManager/ReadDisk.h"

#include <unistd.h>

namespace {

long long SizeOf(int fd)
{
    const off_t end = lseek(fd, 0, SEEK_END);
    return end < 0 ? -1 : static_cast<long long>(end);
}

}

void SourceWatch::Start(const QString& path)
{
    m_path = path;
    m_size = -1;
    const int fd = OpenDisk(path);
    if (fd < 0)
        return;
    m_size = SizeOf(fd);
    CloseDisk(fd);
}

bool SourceWatch::Lost() const
{
    // A source that could not be measured at the start is not judged.
    if (m_size < 0)
        return false;
    const int fd = OpenDisk(m_path);
    if (fd < 0)
        return true;
    unsigned char first[512];
    // The || skips the read once the size has shrunk; an equal or larger source must still deliver
    // all 512 bytes.
    const bool lost = SizeOf(fd) < m_size || ReadDisk(m_path, 0, first, sizeof first, fd) != sizeof first;
    CloseDisk(fd);
    return lost;
}
