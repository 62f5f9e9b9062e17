#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// Threads that run the tasks given and then stay for the next ones. Every task
// starts at once: one given while every thread is busy gets a thread of its
// own, which stays too. For work that comes in bursts now and then (each disk
// of a rescan), where making and ending a thread per task costs more than the
// task itself. Never destroyed: a thread may still wait on a device that does
// not answer when the program ends.
class KeptThreads
{
public:
    static KeptThreads& Instance();

    void Run(std::function<void()> task);

private:
    KeptThreads() = default;
    void Serve();

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<std::function<void()>> m_tasks;
    int m_idle = 0;   // threads waiting for a task
};
