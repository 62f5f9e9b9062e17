#pragma once

#include <atomic>

// A found counter that the scanning thread alone writes while the window
// reads it: the new value is stored whole, with no locked read-modify-write,
// which a walk of hundreds of thousands of entries would pay for each of them
// and each counter.
template <typename T, typename A>
inline void AddOwnCount(std::atomic<T>& counter, A amount)
{
    counter.store(counter.load(std::memory_order_relaxed) + static_cast<T>(amount), std::memory_order_relaxed);
}
