#include "platform/system/KeptThreads.h"

#include <thread>

KeptThreads& KeptThreads::Instance()
{
    static KeptThreads* const threads = new KeptThreads;
    return *threads;
}

void KeptThreads::Run(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tasks.push_back(std::move(task));
    // Each task waiting has a thread of its own to take it.
    if (m_tasks.size() > static_cast<size_t>(m_idle))
        std::thread([this] { Serve(); }).detach();
    else
        m_work.notify_one();
}

void KeptThreads::Serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_work.wait(lock, [this] { return !m_tasks.empty(); });
        --m_idle;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr;   // what it holds goes before the lock is taken again
        lock.lock();
    }
}
