/*
 * Passes each disk read to a replaceable function kept behind a mutex; with none set, a read
 * places nothing.
 */
#include "platform/disk/DiskReaderLibrary.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& ReaderLock()
{
    static QMutex lock;
    return lock;
}

vezizuv::Reader& CurrentReader()
{
    static vezizuv::Reader reader;
    return reader;
}

} // namespace

namespace vezizuv {

int read_disk(std::string const& path, unsigned long long offset, int size, void* buffer, int& count)
{
    Reader reader;
    {
        // Only the copy is made under the lock, so a long read does not block SetReader or other
        // reads.
        QMutexLocker locker(&ReaderLock());
        reader = CurrentReader();
    }
    if (reader)
        return reader(path, offset, size, buffer, count);
    return 0;
}

void SetReader(Reader reader)
{
    QMutexLocker locker(&ReaderLock());
    CurrentReader() = std::move(reader);
}

} // namespace vezizuv
