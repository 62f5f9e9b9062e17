#include "recovery/filesystems/apfs/ApfsSweepAhead.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/carving/SignatureCarver.h"

#include <algorithm>
#include <cstring>

namespace {

// Object types of B-tree nodes and the flag of an enciphered object.
constexpr uint32_t kTreeRoot = 0x00000002;
constexpr uint32_t kTreeNode = 0x00000003;
constexpr uint32_t kEncryptedObject = 0x10000000;
// Threads that prepare windows; how far ahead of the sweep they go, and
// how many of the windows they made ready may hold their pages (each
// counts in the program's memory while it does).
constexpr unsigned int kThreads = 4;
constexpr long long kWindowsAhead = 64;
constexpr long long kWindowsHeld = 4;
constexpr long long kPrefetchSectors = 16;
// The parts a window is made resident and given back in. The page cache maps
// an image's pages in blocks of up to 2 MiB under one page-table entry;
// giving back a smaller part splits the block, and every processor the
// program runs on flushes its address cache for it: with 1 MiB parts that
// was a fifth of the deep scan.
constexpr size_t kPartBytes = 2 << 20;

} // namespace

bool CarriesLeafHeader(const unsigned char* sector)
{
    const uint32_t type = LoadLE32(sector + 24) & ~kEncryptedObject;
    const uint32_t flagsAndLevel = LoadLE32(sector + 32);
    return LoadLE32(sector + 28) == 0x0E
           && ((type == kTreeNode && flagsAndLevel == 2) || (type == kTreeRoot && flagsAndLevel == 3));
}

void MarkSweptSectors(const unsigned char* data, long long from, long long to, const SignatureCarver& carver,
                      uint8_t* marks)
{
    // The carver is handed whole sectors of the disk's own size, and reads
    // them whole: only the first 512 bytes of each are marked for it.
    const long long step = carver.SectorBytes() / 512;
    for (long long k = from; k < to; ++k) {
        const unsigned char* sector = data + k * 512;
        // The headers lie 512 bytes apart, further than the processor reads
        // ahead by itself: asked for early, they come in side by side.
        if (k + kPrefetchSectors < to)
            __builtin_prefetch(sector + kPrefetchSectors * 512);
        marks[k] = static_cast<uint8_t>((CarriesLeafHeader(sector) ? kLeafHeader : 0)
                                        | (k % step == 0 && carver.MayOpenFile(sector) ? kMayOpenFile : 0)
                                        | (std::memcmp(sector + 32, "NXSB", 4) == 0 ? kContainerHeader : 0));
    }
}

ApfsSweepAhead::ApfsSweepAhead(int fd, unsigned long long startByte, long long total, long long windowSectors,
                               long long lookAheadSectors, const SignatureCarver* carver)
    : m_source(fd), m_startByte(startByte), m_total(total), m_windowSectors(windowSectors),
      m_lookAheadSectors(lookAheadSectors), m_carver(carver)
{
    if (!m_source.Maps() || total <= 0 || windowSectors <= 0)
        return;
    for (unsigned int i = 0; i < kThreads; ++i)
        m_threads.emplace_back([this] { Prepare(); });
}

ApfsSweepAhead::~ApfsSweepAhead()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wanted.notify_all();
    m_read.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::unique_ptr<ApfsSweepAhead::Window> ApfsSweepAhead::Made(long long index)
{
    auto window = std::make_unique<Window>();
    window->first = index * m_windowSectors;
    const long long remaining = m_total - window->first;
    const auto bytes = static_cast<size_t>(std::min(remaining, m_windowSectors + m_lookAheadSectors) * 512);
    const unsigned long long offset = m_startByte + static_cast<unsigned long long>(window->first) * 512;
    {
        // The disk is asked for the windows one at a time and in order, as
        // a single reader would: side by side they would send a disk's head
        // back and forth between them.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_read.wait(lock, [&] { return m_readNext >= index || m_stop; });
        if (m_stop)
            return window;
        lock.unlock();
        m_source.ReadAhead(offset, bytes);
        lock.lock();
        m_readNext = std::max(m_readNext, index + 1);
    }
    m_read.notify_all();
    const long long sectors = std::min(remaining, m_windowSectors);
    if (m_carver)
        window->marks.resize(static_cast<size_t>(m_windowSectors));
    uint8_t* marks = window->marks.data();
    // Made resident a part at a time, and a part with no marked sector goes
    // again at once: the sweep reads nothing of it, and the program holds
    // only the pages that it will read.
    bool read = true;
    for (size_t at = 0; at < bytes && read;) {
        size_t size = std::min(kPartBytes, bytes - at);
        if (bytes - at - size < kPartBytes)
            size = bytes - at;
        MappedSource::Window part = m_source.Map(offset + at, size);
        read = part.Bytes() != nullptr;
        if (!read)
            break;
        if (at == 0)
            window->data = part.Bytes();
        const unsigned char* data = window->data;
        const long long from = static_cast<long long>(at / 512);
        const long long to = std::min(sectors, static_cast<long long>((at + size) / 512));
        if (m_carver) {
            // A page that fails now leaves the window unmarked: the sweep
            // reads it by pread.
            read = ReadMapped(data, bytes, [&] { MarkSweptSectors(data, from, to, *m_carver, marks); });
            if (read && std::none_of(marks + from, marks + to, [](uint8_t mark) { return mark != 0; }))
                part = MappedSource::Window();
        }
        if (part.Bytes())
            window->held.push_back(std::move(part));
        at += size;
    }
    if (!read) {
        window->held.clear();
        window->data = nullptr;
    }
    window->marked = read && m_carver;
    return window;
}

void ApfsSweepAhead::Prepare()
{
    const long long windows = (m_total + m_windowSectors - 1) / m_windowSectors;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wanted.wait(lock, [&] {
            return m_stop || !m_returned.empty()
                   || (m_next < windows && m_next <= m_taken + kWindowsAhead && m_held < kWindowsHeld);
        });
        if (m_stop)
            return;
        if (!m_returned.empty()) {
            // Unmapped here rather than on the sweep's thread.
            std::vector<std::unique_ptr<Window>> returned;
            returned.swap(m_returned);
            lock.unlock();
            returned.clear();
            lock.lock();
            continue;
        }
        const long long index = m_next++;
        ++m_held;
        lock.unlock();
        std::unique_ptr<Window> window = Made(index);
        lock.lock();
        if (window->held.empty())
            --m_held;
        if (index < m_taken) {
            if (!window->held.empty())
                --m_held;
            m_returned.push_back(std::move(window));
        }
        else
            m_ready.emplace(index, std::move(window));
        m_made.notify_all();
    }
}

std::unique_ptr<ApfsSweepAhead::Window> ApfsSweepAhead::Take(long long first)
{
    const long long index = first / m_windowSectors;
    if (m_threads.empty())
        return std::make_unique<Window>();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_taken = index;
    m_next = std::max(m_next, index);
    // Windows passed over are not read.
    m_readNext = std::max(m_readNext, index);
    m_read.notify_all();
    while (!m_ready.empty() && m_ready.begin()->first < index) {
        if (!m_ready.begin()->second->held.empty())
            --m_held;
        m_returned.push_back(std::move(m_ready.begin()->second));
        m_ready.erase(m_ready.begin());
    }
    m_wanted.notify_all();
    m_made.wait(lock, [&] { return m_ready.count(index) != 0; });
    std::unique_ptr<Window> window = std::move(m_ready[index]);
    m_ready.erase(index);
    if (!window->held.empty())
        --m_held;
    m_wanted.notify_all();
    return window;
}

void ApfsSweepAhead::Return(std::unique_ptr<Window> window)
{
    if (m_threads.empty())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_returned.push_back(std::move(window));
    }
    m_wanted.notify_one();
}
