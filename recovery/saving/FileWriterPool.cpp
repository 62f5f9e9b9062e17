#include "recovery/saving/FileWriterPool.h"

#include "recovery/core/JobPause.h"
#include "recovery/saving/DestinationFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each folder in flight is held open until its files are settled.
constexpr size_t kMaxFolders = 64;
// How often a waiting caller comes back to its pause point.
constexpr auto kPausePoll = std::chrono::milliseconds(20);

bool FullError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

}

FileWriterPool::FileWriterPool(int writers, size_t maxBytes, size_t maxFiles)
    : m_maxBytes(maxBytes), m_maxFiles(maxFiles)
{
    for (int i = 0; i < writers; ++i)
        m_writers.emplace_back([this] { Work(); });
}

FileWriterPool::~FileWriterPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_end = true;
        if (m_open)
            m_open->closed = true;
    }
    m_work.notify_all();
    for (std::thread& writer : m_writers)
        writer.join();
}

void FileWriterPool::WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                               const std::function<void()>& waiting)
{
    while (!ready()) {
        if (m_finished.wait_for(lock, kPausePoll, ready))
            return;
        if (waiting) {
            // A hold asked meanwhile is served with the lock given up: the
            // writers end their files and stand still meanwhile.
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
}

void FileWriterPool::Give(const std::shared_ptr<const DestinationFolder>& folder, std::shared_ptr<File> file,
                          const std::function<void()>& waiting)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const size_t size = file->data.size();
    const bool sameFolder = m_open && m_open->folder == folder;
    WaitUntil(lock, [&] {
        return (m_files == 0 || (m_bytes + size <= m_maxBytes && m_files < m_maxFiles))
               && (sameFolder || m_batches.size() < kMaxFolders);
    }, waiting);
    // Only a writer with something to do now is woken: most files go to a
    // batch whose writer is busy, and waking the idle writers for each file
    // costs more than the file.
    bool wake = false;
    if (!m_open || m_open->folder != folder) {
        if (m_open) {
            m_open->closed = true;
            wake = m_open->writerWaiting;
        }
        m_open = std::make_shared<Batch>();
        m_open->folder = folder;
        m_batches.push_back(m_open);
        wake |= m_idleWriters > 0;
    }
    m_open->files.push_back(std::move(file));
    wake |= m_open->writerWaiting;
    m_bytes += size;
    ++m_files;
    lock.unlock();
    if (wake)
        m_work.notify_all();
}

bool FileWriterPool::Finished(const File& file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return file.state != State::Queued;
}

void FileWriterPool::Drain(const std::function<void()>& waiting)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_open) {
        m_open->closed = true;
        m_open.reset();
        m_work.notify_all();
    }
    WaitUntil(lock, [this] { return m_files == 0 && m_batches.empty(); }, waiting);
}

bool FileWriterPool::Full()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_full;
}

void FileWriterPool::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        std::shared_ptr<Batch> batch;
        ++m_idleWriters;
        m_work.wait(lock, [&] {
            for (const std::shared_ptr<Batch>& b : m_batches)
                if (!b->taken) {
                    batch = b;
                    return true;
                }
            return m_end;
        });
        --m_idleWriters;
        if (!batch)
            return;
        batch->taken = true;
        for (;;) {
            batch->writerWaiting = true;
            m_work.wait(lock, [&] { return !batch->files.empty() || batch->closed; });
            batch->writerWaiting = false;
            if (batch->files.empty())
                break;
            const std::shared_ptr<File> file = std::move(batch->files.front());
            batch->files.pop_front();
            if (m_full) {
                file->state = State::NotBegun;
            } else {
                lock.unlock();
                State state;
                {
                    const JobPause::Helping helping;
                    state = Write(*batch->folder, file.get());
                }
                lock.lock();
                // Set under the lock: the caller reads it while others write.
                file->state = state;
                if (state != State::Written && FullError(file->error))
                    m_full = true;
            }
            m_bytes -= file->data.size();
            --m_files;
            m_finished.notify_all();
        }
        m_batches.erase(std::find(m_batches.begin(), m_batches.end(), batch));
        m_finished.notify_all();
    }
}

FileWriterPool::State FileWriterPool::Write(const DestinationFolder& folder, File* file)
{
    const int fd = folder.CreateFile(file->name);
    if (fd < 0) {
        file->error = errno;
        return State::CreateFailed;
    }
    const unsigned char* data = file->data.data();
    size_t left = file->data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            file->error = written < 0 ? errno : ENOSPC;
            break;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (left == 0 && file->dated) {
        const timespec times[2] = {file->modified, file->modified};
        ::futimens(fd, times);
    }
    const bool closed = ::close(fd) == 0;
    if (left > 0 || !closed) {
        // Nothing cut stays under the name of the whole file.
        folder.RemoveFile(file->name);
        return State::WriteFailed;
    }
    return State::Written;
}
