#pragma once

#include <atomic>

// A pointer one thread sets while another reads it (the scan engines hand the
// results window over on the scan thread while the windows look it up on the
// GUI thread). Reads and writes are whole; the object pointed to is not
// guarded.
template <typename T>
class CrossThreadPointer
{
public:
    CrossThreadPointer() = default;
    CrossThreadPointer(const CrossThreadPointer&) = delete;

    T* operator=(T* pointer)
    {
        m_pointer.store(pointer);
        return pointer;
    }
    T* operator=(const CrossThreadPointer& other) { return *this = other.get(); }

    T* get() const { return m_pointer.load(); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    std::atomic<T*> m_pointer{};
};
