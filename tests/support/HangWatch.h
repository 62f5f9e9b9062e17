#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

// A test program that has not ended after TEST_HANG_SECONDS (300 unless set)
// is stuck: it names the test in hand and prints every thread's stack
// (through gdb, where the machine has it), so that the log of the run that
// stops it tells where it stood.
class HangWatch
{
public:
    HangWatch();
    ~HangWatch();
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

private:
    void Watch(int seconds);

    std::mutex m_lock;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};
