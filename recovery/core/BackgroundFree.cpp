#include "recovery/core/BackgroundFree.h"

#include <malloc.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

class FreeingThread
{
public:
    void Add(std::function<void()> job, FreedPages pages)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_jobs.push_back({std::move(job), pages});
            ++m_added;
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        }
        m_wake.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const unsigned long long target = m_added;
        m_done.wait(lock, [&] { return m_finished >= target; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job.work();
            job.work = nullptr;   // what the job held goes before it counts as done
            lock.lock();
            m_trimDue |= job.pages == FreedPages::HandedBack;
            if (m_jobs.empty() && m_trimDue) {
                m_trimDue = false;
                // The blocks freed wait in the heap's lists of small blocks,
                // which the next large request of any thread would first
                // merge: they are merged here, and the pages left free handed
                // back.
                lock.unlock();
                malloc_trim(0);
                lock.lock();
            }
            ++m_finished;
            m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    struct Job
    {
        std::function<void()> work;
        FreedPages pages;
    };
    std::deque<Job> m_jobs;
    bool m_trimDue = false;   // a job that hands pages back ran since the last trim
    unsigned long long m_added = 0;
    unsigned long long m_finished = 0;
    std::thread m_thread;
};

// Never destroyed: the program's end does not wait for the frees still to
// come (hundreds of thousands of blocks freed one by one after a large scan),
// whose memory goes back with the process. Reachable from here to the end,
// what was left is no leak.
FreeingThread& Freeing()
{
    static FreeingThread* thread = new FreeingThread;
    return *thread;
}

}  // namespace

void FreeInBackground(std::function<void()> job, FreedPages pages)
{
    Freeing().Add(std::move(job), pages);
}

void WaitForBackgroundFrees()
{
    Freeing().Wait();
}
