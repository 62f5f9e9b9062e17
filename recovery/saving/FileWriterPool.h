#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class DestinationFolder;

// A few threads that create the small files of a save. Making a file is
// most of the cost of saving many small ones, and the kernel makes files of
// different folders at once but those of one folder one after another; so
// every folder's files go to one writer, in the order given (a name met
// twice in a folder is met in the same order as by a single thread), and
// several folders are written at once. The caller makes each folder before
// giving its files, reads the source alone, and settles every file's
// outcome itself, in the order given.
class FileWriterPool
{
public:
    // What became of a file given to the pool.
    enum class State { Queued, Written, NotBegun, CreateFailed, WriteFailed };

    struct File
    {
        QString name;   // a safe name in its folder
        std::vector<unsigned char> data;
        bool dated = false;
        timespec modified{};
        // A small file written beside it once it is written whole (a Mac
        // file's Finder type and creator); failing, it is left out, and the
        // file stays written. An empty name: none.
        QString besideName;
        std::vector<unsigned char> besideData;
        // Set by the writer; read once Finished says so.
        State state = State::Queued;
        int error = 0;   // errno of a failed creation or write (0 for a failed close)
    };

    // `maxBytes` and `maxFiles` bound what is given but not yet written.
    FileWriterPool(int writers, size_t maxBytes, size_t maxFiles);
    ~FileWriterPool();
    FileWriterPool(const FileWriterPool&) = delete;
    FileWriterPool& operator=(const FileWriterPool&) = delete;

    // Gives `file` to be created in `folder` after the files given before it
    // there. Waits while the work in flight is over the bounds, calling
    // `waiting` every few milliseconds (the caller's pause point).
    void Give(const std::shared_ptr<const DestinationFolder>& folder, std::shared_ptr<File> file,
              const std::function<void()>& waiting);
    bool Finished(const File& file);
    // Waits until every file given is finished, calling `waiting` as Give does.
    void Drain(const std::function<void()>& waiting);
    // Whether a writer met a full destination. No file is begun after that:
    // the rest are finished as NotBegun.
    bool Full();

private:
    struct Batch
    {
        std::shared_ptr<const DestinationFolder> folder;
        std::deque<std::shared_ptr<File>> files;
        bool closed = false;
        bool taken = false;
        bool writerWaiting = false;   // its writer waits for its next file
    };
    void Work();
    // Creates, writes, dates and closes the file; what became of it.
    static State Write(const DestinationFolder& folder, File* file);
    static void WriteBeside(const DestinationFolder& folder, const File& file);
    // Waits on m_finished until `ready`, serving `waiting` between waits.
    void WaitUntil(std::unique_lock<std::mutex>& lock, const std::function<bool()>& ready,
                   const std::function<void()>& waiting);
    // A writer that finished something: wakes the caller when what it
    // waits for holds. Under the lock.
    void WakeCaller();

    const size_t m_maxBytes;
    const size_t m_maxFiles;
    std::mutex m_mutex;
    std::condition_variable m_work;       // writers: a file, a closed batch or the end
    std::condition_variable m_finished;   // the caller: a file finished
    std::deque<std::shared_ptr<Batch>> m_batches;   // in the order begun
    std::shared_ptr<Batch> m_open;        // the batch files are given to now
    size_t m_bytes = 0;
    size_t m_files = 0;
    int m_idleWriters = 0;   // writers waiting for a batch
    const std::function<bool()>* m_callerWaitsFor = nullptr;   // what the waiting caller waits for
    std::atomic<bool> m_full{false};   // read by writers between the files of a group
    bool m_end = false;
    std::vector<std::thread> m_writers;
};
