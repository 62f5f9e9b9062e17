#include "recovery/core/ZeroedBlockSupply.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct ZeroedBlockSupply::State
{
    struct Size
    {
        size_t bytes = 0;
        bool asked = false;   // no block of a size never asked for is made
        std::vector<void*> ready;
    };

    size_t keep = 0;
    Maker make = nullptr;
    std::mutex mutex;
    std::condition_variable wanted;
    std::vector<Size> sizes;
    bool started = false;
    bool sleeping = false;

    Size* Short()
    {
        for (Size& size : sizes)
            if (size.asked && size.ready.size() < keep)
                return &size;
        return nullptr;
    }

    // Makes blocks while a size asked for has fewer than `keep` ready; sleeps
    // otherwise, and when a block cannot be made (memory short): that one is
    // left to the taker, who then makes its own and meets the failure itself.
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            Size* size = Short();   // the sizes stay where they are: no lock needed to hold it
            void* block = nullptr;
            if (size) {
                const size_t bytes = size->bytes;
                lock.unlock();
                block = make(bytes);
                lock.lock();
            }
            if (block) {
                size->ready.push_back(block);
                continue;
            }
            sleeping = true;
            wanted.wait(lock);
            sleeping = false;
        }
    }
};

ZeroedBlockSupply::ZeroedBlockSupply(std::initializer_list<size_t> sizes, size_t keep, Maker make)
    : m_state(new State)
{
    m_state->keep = keep;
    m_state->make = make;
    for (size_t bytes : sizes) {
        State::Size size;
        size.bytes = bytes;
        size.ready.reserve(keep);
        m_state->sizes.push_back(std::move(size));
    }
}

void* ZeroedBlockSupply::TryTake(size_t bytes)
{
    void* block = nullptr;
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        for (State::Size& size : m_state->sizes) {
            if (size.bytes != bytes)
                continue;
            size.asked = true;
            if (!size.ready.empty()) {
                block = size.ready.back();
                size.ready.pop_back();
            }
            if (!m_state->started) {
                // Started on first need: a program that never scans has no such thread.
                m_state->started = true;
                std::thread([state = m_state] { state->Run(); }).detach();
            }
            // Woken when half are gone, not at each take: waking a thread
            // costs more than the take.
            wake = m_state->sleeping && size.ready.size() <= m_state->keep / 2;
            break;
        }
    }
    if (wake)
        m_state->wanted.notify_one();
    return block;
}
