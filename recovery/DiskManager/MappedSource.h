#pragma once

#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstddef>

// Reads of a source (an image file or a block device) through read-only
// mappings of it, a window at a time, for sweeps over a whole volume: pages
// the kernel already holds are read where they lie instead of being copied
// out first. A page the disk cannot give (a failing sector, or a file cut
// short under the mapping) raises SIGBUS when it is touched, so every read
// of a window goes through ReadMapped, which turns that into a failed read.
class MappedSource
{
public:
    // `size` bytes of the source made resident; empty when they could not
    // be. Its pages leave this process's page tables when it goes (the
    // kernel keeps them cached).
    class Window
    {
    public:
        Window() = default;
        Window(Window&& other) noexcept;
        Window& operator=(Window&& other) noexcept;
        Window(const Window&) = delete;
        Window& operator=(const Window&) = delete;
        ~Window();

        // The window's first byte; null when it is empty.
        const unsigned char* Bytes() const { return m_bytes; }

    private:
        friend class MappedSource;
        void Release();

        void* m_pages = nullptr;
        size_t m_length = 0;
        const unsigned char* m_bytes = nullptr;
    };

    // Maps the whole source when `fd` is an open regular file or block
    // device, else nothing.
    explicit MappedSource(int fd);
    ~MappedSource();
    MappedSource(const MappedSource&) = delete;
    MappedSource& operator=(const MappedSource&) = delete;

    // Whether the source is mapped.
    bool Maps() const { return m_base != nullptr; }

    // The `size` bytes at byte `offset` of the source: an empty window when
    // they do not lie wholly inside it or a page of them cannot be read, and
    // the caller reads them by pread, where a read error is seen as one.
    // Safe on any thread while the source is mapped.
    Window Map(unsigned long long offset, size_t size) const;
    // Has the disk read those bytes into the cache, without waiting for them.
    void ReadAhead(unsigned long long offset, size_t size) const;

private:
    unsigned char* m_base = nullptr;
    unsigned long long m_size = 0;
};

// The calling thread's watch over the mapped range it is reading.
struct MappedReadGuard
{
    sigjmp_buf jump;
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
    volatile sig_atomic_t armed = 0;
};

// The calling thread's guard, the SIGBUS handler installed once per process.
MappedReadGuard& ThisThreadsMappedReadGuard();

// Runs `read` over mapped memory, [begin, begin + size) of a window: true
// when it ran through; false when it touched a page there that could not be
// read, and was cut short where it stood. A SIGBUS anywhere else takes its
// usual course. `read` is cut short without unwinding: it must only read
// and keep plain values (no allocation, no object with a destructor), and
// what it wrote is void when this fails.
template <typename Read>
bool ReadMapped(const unsigned char* begin, size_t size, Read&& read)
{
    MappedReadGuard& guard = ThisThreadsMappedReadGuard();
    guard.begin = begin;
    guard.end = begin + size;
    if (sigsetjmp(guard.jump, 0) != 0)
        return false;
    guard.armed = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guard.armed = 0;
    return true;
}
