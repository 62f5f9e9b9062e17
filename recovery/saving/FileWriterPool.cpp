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
// The most files a writer takes at once from its folder's queue.
constexpr size_t kGroupFiles = 64;
// How often a waiting caller comes back to its pause point.
constexpr auto kPausePoll = std::chrono::milliseconds(20);

bool FullError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// Writes every byte; 0, or the errno that stopped it (ENOSPC for a write of
// nothing).
int WriteWhole(int fd, const std::vector<unsigned char>& bytes)
{
    const unsigned char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : ENOSPC;
        data += written;
        left -= static_cast<size_t>(written);
    }
    return 0;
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
    // The writers test `ready` as they finish and wake the caller only
    // when it holds.
    m_callerWaitsFor = &ready;
    while (!ready()) {
        if (m_finished.wait_for(lock, kPausePoll, ready))
            break;
        if (waiting) {
            // A hold asked meanwhile is served with the lock given up: the
            // writers end their files and stand still meanwhile.
            lock.unlock();
            waiting();
            lock.lock();
        }
    }
    m_callerWaitsFor = nullptr;
}

void FileWriterPool::WakeCaller()
{
    if (m_callerWaitsFor && (*m_callerWaitsFor)())
        m_finished.notify_all();
}

void FileWriterPool::Give(const std::shared_ptr<const DestinationFolder>& folder, std::shared_ptr<File> file,
                          const std::function<void()>& waiting)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const size_t size = file->data.size();
    const bool sameFolder = m_open && m_open->folder == folder;
    const auto within = [&](size_t bytes, size_t files, size_t folders) {
        return (m_files == 0 || (m_bytes + size <= bytes && m_files < files))
               && (sameFolder || m_batches.size() < folders);
    };
    // Once over the bounds the caller waits until the writers are well
    // below them: woken once for many files written, not at every one.
    if (!within(m_maxBytes, m_maxFiles, kMaxFolders))
        WaitUntil(lock, [&] { return within(m_maxBytes / 2, m_maxFiles / 2 + 1, kMaxFolders / 2 + 1); }, waiting);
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
    return m_full.load();
}

void FileWriterPool::Work()
{
    std::vector<std::shared_ptr<File>> group;
    std::vector<State> states;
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
            // The files waiting are taken together: the lock and the pause
            // are met once for them, not at every file.
            const size_t taken = std::min(batch->files.size(), kGroupFiles);
            group.assign(std::make_move_iterator(batch->files.begin()),
                         std::make_move_iterator(batch->files.begin() + static_cast<std::ptrdiff_t>(taken)));
            batch->files.erase(batch->files.begin(), batch->files.begin() + static_cast<std::ptrdiff_t>(taken));
            states.assign(taken, State::NotBegun);
            lock.unlock();
            {
                const JobPause::Helping helping;
                for (size_t i = 0; i < taken && !m_full.load(); ++i) {
                    states[i] = Write(*batch->folder, group[i].get());
                    if (states[i] != State::Written && FullError(group[i]->error))
                        m_full.store(true);
                }
            }
            lock.lock();
            for (size_t i = 0; i < taken; ++i) {
                // Set under the lock: the caller reads it while others write.
                group[i]->state = states[i];
                m_bytes -= group[i]->data.size();
                --m_files;
            }
            group.clear();
            WakeCaller();
        }
        m_batches.erase(std::find(m_batches.begin(), m_batches.end(), batch));
        WakeCaller();
    }
}

FileWriterPool::State FileWriterPool::Write(const DestinationFolder& folder, File* file)
{
    const int fd = folder.CreateFile(file->name);
    if (fd < 0) {
        file->error = errno;
        return State::CreateFailed;
    }
    file->error = WriteWhole(fd, file->data);
    if (file->error == 0 && file->dated) {
        const timespec times[2] = {file->modified, file->modified};
        ::futimens(fd, times);
    }
    const bool closed = ::close(fd) == 0;
    if (file->error != 0 || !closed) {
        // Nothing cut stays under the name of the whole file.
        folder.RemoveFile(file->name);
        return State::WriteFailed;
    }
    if (!file->besideName.isEmpty())
        WriteBeside(folder, *file);
    return State::Written;
}

void FileWriterPool::WriteBeside(const DestinationFolder& folder, const File& file)
{
    const int fd = folder.CreateFile(file.besideName);
    if (fd < 0)
        return;
    // Dated as the file it stands beside.
    if (WriteWhole(fd, file.besideData) == 0 && file.dated) {
        const timespec times[2] = {file.modified, file.modified};
        ::futimens(fd, times);
    }
    ::close(fd);
}
