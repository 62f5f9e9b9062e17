#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// Zero-filled memory taken from the kernel in whole pages, for the large
// stores a scan fills from end to end and gives up whole (its records, their
// names, its indexes). The pages are made at once: one call lays out what
// would otherwise cost a page fault for every 4 KiB the scan first writes,
// and nothing clears them again after the kernel did.
void* TakeZeroedPages(size_t bytes);   // null when out of memory
void GiveBackZeroedPages(void* block, size_t bytes);   // `bytes`: as taken

// `count` values of a plain type in zero-filled pages of their own.
template <typename T>
class ZeroedArray
{
    static_assert(std::is_trivially_copyable<T>::value, "the values are made by zero-filling");

public:
    ZeroedArray() = default;
    explicit ZeroedArray(size_t count)
        : m_data(static_cast<T*>(TakeZeroedPages(count * sizeof(T)))), m_count(count)
    {
        if (!m_data)
            throw std::bad_alloc();
    }
    ~ZeroedArray() { GiveBackZeroedPages(m_data, m_count * sizeof(T)); }
    ZeroedArray(ZeroedArray&& other) noexcept { swap(other); }
    ZeroedArray& operator=(ZeroedArray&& other) noexcept
    {
        ZeroedArray taken(std::move(other));
        swap(taken);
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;

    void swap(ZeroedArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_count, other.m_count);
    }
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    T& operator[](size_t at) { return m_data[at]; }
    const T& operator[](size_t at) const { return m_data[at]; }

private:
    T* m_data = nullptr;
    size_t m_count = 0;
};
