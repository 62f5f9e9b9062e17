#include "recovery/DiskManager/MappedSource.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace {

thread_local MappedReadGuard t_guard;
struct sigaction g_previous = {};

// A SIGBUS raised by a page of the range a thread is reading ends that read
// (ReadMapped returns false); any other goes on as if this handler were not
// here: to the handler before it, or to the default action, which the
// faulting access meets again once this returns.
void OnBusError(int signal, siginfo_t* info, void* context)
{
    MappedReadGuard& guard = t_guard;
    const auto* at = static_cast<const unsigned char*>(info->si_addr);
    if (guard.armed && at >= guard.begin && at < guard.end) {
        guard.armed = 0;
        siglongjmp(guard.jump, 1);
    }
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    } else {
        sigaction(SIGBUS, &g_previous, nullptr);
    }
}

void InstallHandler()
{
    struct sigaction action = {};
    action.sa_sigaction = OnBusError;
    // Not blocked while it runs: the jump out leaves the signal mask as it
    // was, so a later fault is caught as well.
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous);
}

// Makes the pages resident one by one where the kernel cannot be asked to
// do it at once; false when one of them cannot be read.
bool TouchPages(const unsigned char* bytes, size_t length, size_t page)
{
    return ReadMapped(bytes, length, [&] {
        for (size_t at = 0; at < length; at += page)
            static_cast<void>(*static_cast<const volatile unsigned char*>(bytes + at));
    });
}

} // namespace

MappedReadGuard& ThisThreadsMappedReadGuard()
{
    static std::once_flag installed;
    std::call_once(installed, InstallHandler);
    return t_guard;
}

MappedSource::Window::Window(Window&& other) noexcept
    : m_pages(other.m_pages), m_length(other.m_length), m_bytes(other.m_bytes)
{
    other.m_pages = nullptr;
    other.m_bytes = nullptr;
}

MappedSource::Window& MappedSource::Window::operator=(Window&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pages = other.m_pages;
        m_length = other.m_length;
        m_bytes = other.m_bytes;
        other.m_pages = nullptr;
        other.m_bytes = nullptr;
    }
    return *this;
}

MappedSource::Window::~Window()
{
    Release();
}

void MappedSource::Window::Release()
{
    // The page tables of a sweep over a whole disk would otherwise grow
    // with every window it read.
    if (m_pages)
        madvise(m_pages, m_length, MADV_DONTNEED);
    m_pages = nullptr;
    m_bytes = nullptr;
}

MappedSource::MappedSource(int fd)
{
    struct stat st = {};
    if (fd <= 0 || fstat(fd, &st) != 0)
        return;
    unsigned long long size = 0;
    if (S_ISREG(st.st_mode))
        size = static_cast<unsigned long long>(st.st_size);
    else if (!S_ISBLK(st.st_mode) || ioctl(fd, BLKGETSIZE64, &size) != 0)
        return;
    if (size == 0 || size > static_cast<unsigned long long>(SIZE_MAX))
        return;
    // Mapped once: mapping each window anew would hold every other thread's
    // page faults up while it is done.
    void* base = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
    if (base == MAP_FAILED)
        return;
    m_base = static_cast<unsigned char*>(base);
    m_size = size;
}

MappedSource::~MappedSource()
{
    if (m_base)
        munmap(m_base, static_cast<size_t>(m_size));
}

MappedSource::Window MappedSource::Map(unsigned long long offset, size_t size) const
{
    Window window;
    if (!m_base || size == 0 || offset > m_size || size > m_size - offset)
        return window;
    const auto page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    const unsigned long long start = offset - offset % page;
    const size_t length = static_cast<size_t>(offset - start) + size;
    unsigned char* pages = m_base + start;
    // Made resident up front, so that a page that cannot be read fails the
    // window here, before anything of it was used.
    window.m_pages = pages;
    window.m_length = length;
    if (madvise(pages, length, MADV_POPULATE_READ) != 0
        && (errno != EINVAL || !TouchPages(pages, length, static_cast<size_t>(page)))) {
        window.Release();
        return window;
    }
    window.m_bytes = m_base + offset;
    return window;
}

void MappedSource::ReadAhead(unsigned long long offset, size_t size) const
{
    if (!m_base || offset >= m_size)
        return;
    const auto page = static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    const unsigned long long start = offset - offset % page;
    const unsigned long long end = std::min(m_size, offset + size);
    madvise(m_base + start, static_cast<size_t>(end - start), MADV_WILLNEED);
}
