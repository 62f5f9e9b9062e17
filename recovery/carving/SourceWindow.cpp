/*
 * Reads stretches of a carved file into a buffer and answers lookups by file offset from it. A
 * window borrows its storage from a list kept per thread and hands it back when it is destroyed,
 * so the bytes may still hold an earlier window's data. A dirty mark bounds what has to be
 * cleared, and the clearing waits for a load or the first look. Lookups show source data only
 * after a successful Load; they go through At, so an offset outside the window ends as null, zero
 * or a mismatch.
 */
#include "recovery/carving/SourceWindow.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/carving/RawFileSys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Storage larger than this goes back to the system with its window.
constexpr uint64_t kKeptWindowStorage = 32ull * 1024 * 1024;
// Windows alive at once on one thread: a detector holds a few.
constexpr size_t kKeptWindowStorages = 8;

// Being per thread, the list needs no lock. A storage joins the list of the thread that gives it
// up.
std::vector<WindowStorage>& FreeWindowStorage()
{
    thread_local std::vector<WindowStorage> free;
    return free;
}

// The smallest kept storage of at least `bytes`, or a new zeroed one.
WindowStorage TakeWindowStorage(uint64_t bytes)
{
    std::vector<WindowStorage>& free = FreeWindowStorage();
    // The tightest fit leaves larger storages for larger windows: with 64 KiB and 8 MiB free, a
    // request for 1 KiB takes the 64 KiB one, dirty mark included.
    auto best = free.end();
    for (auto it = free.begin(); it != free.end(); ++it)
        if (it->capacity >= bytes && (best == free.end() || it->capacity < best->capacity))
            best = it;
    if (best != free.end()) {
        WindowStorage taken = std::move(*best);
        free.erase(best);
        return taken;
    }
    WindowStorage fresh;
    fresh.bytes = AllocateZeroedBytes(bytes);
    fresh.capacity = fresh.bytes ? bytes : 0;
    return fresh;
}

void KeepWindowStorage(WindowStorage&& storage)
{
    std::vector<WindowStorage>& free = FreeWindowStorage();
    // A storage turned down here is not moved from: it stays with the caller and is freed when
    // that one is destroyed or overwritten.
    if (storage.bytes && storage.capacity <= kKeptWindowStorage && free.size() < kKeptWindowStorages)
        free.push_back(std::move(storage));
}

} // namespace

void ZeroedBytesFree::operator()(unsigned char* bytes) const
{
    std::free(bytes);
}

ZeroedBytes AllocateZeroedBytes(uint64_t count)
{
    if (count > SIZE_MAX)
        return ZeroedBytes();
    // One byte is asked for when the count is 0, since calloc may return null for 0 and null has
    // to mean no memory.
    return ZeroedBytes(static_cast<unsigned char*>(std::calloc(count == 0 ? 1 : static_cast<size_t>(count), 1)));
}

SourceWindow::SourceWindow(const RawFileSys& owner, const QString& path, long long startSector, uint64_t bytes)
    : m_owner(owner)
    , m_path(path)
    , m_startSector(startSector)
    , m_sectorBytes(static_cast<uint64_t>(owner.SectorMultiplier()) * 512u)
    , m_storage(TakeWindowStorage(bytes))
{
    // Without memory the window is empty: every look misses and no read is made.
    m_size = m_storage.bytes ? bytes : 0;
    m_stale = m_storage.dirty > 0;
}

SourceWindow::~SourceWindow()
{
    KeepWindowStorage(std::move(m_storage));
}

void SourceWindow::Resize(uint64_t bytes, bool wholeSectors)
{
    m_size = wholeSectors ? RoundUpToSectors(bytes, m_sectorBytes) : bytes;
    // Storage that is large enough stays, even when the window shrinks. The base is not touched,
    // so offsets count from the last Load's position until the next one.
    if (m_size > m_storage.capacity) {
        KeepWindowStorage(std::move(m_storage));
        m_storage = TakeWindowStorage(m_size);
        if (!m_storage.bytes)
            m_size = 0;
    }
    m_stale = m_storage.dirty > 0;
    m_loaded = false;
    m_valid = 0;
}

void SourceWindow::ClearStale() const
{
    ZeroFrom(0);
    m_stale = false;
}

void SourceWindow::ZeroFrom(uint64_t from) const
{
    // With 4096 dirty bytes, a 1024-byte window and `from` 0, bytes 1024 to 4095 keep old data, so
    // the mark must stay at 4096; with a 4096-byte window it drops to 0.
    const uint64_t end = std::min(m_storage.dirty, m_size);
    if (from >= end)
        return;
    std::memset(m_storage.bytes.get() + from, 0, end - from);
    if (m_storage.dirty <= m_size)
        m_storage.dirty = from;
}

bool SourceWindow::Load(uint64_t offset)
{
    // With 4096-byte sectors, offset 10000 gives base 8192 and the sector two past the start.
    m_base = offset - offset % m_sectorBytes;
    m_loaded = false;
    m_valid = 0;
    m_reach = 0;
    m_stale = false;
    if (m_size == 0 || m_size > static_cast<uint64_t>(INT_MAX))
        return false;
    const uint64_t sector = static_cast<uint64_t>(m_startSector) + offset / m_sectorBytes;
    if (sector > static_cast<uint64_t>(LLONG_MAX)) {
        ZeroFrom(0);
        return false;
    }
    const int got = _ReadDisk(m_owner.SectorMultiplier(), m_owner.DecryptRead(), m_path, static_cast<long long>(sector),
                              m_storage.bytes.get(), static_cast<unsigned int>(m_size), 0);
    if (got <= 0) {
        // A failed read may have left bytes anywhere in the window; it must hold no data then.
        m_storage.dirty = std::max(m_storage.dirty, m_size);
        ZeroFrom(0);
        return false;
    }
    // A read writes only what it returns: behind a short one, only what an
    // earlier window left needs clearing.
    const uint64_t read = std::min<uint64_t>(static_cast<uint64_t>(got), m_size);
    ZeroFrom(read);
    // Without raising the mark, the next window to get this storage would take the bytes just read
    // for zeros.
    m_storage.dirty = std::max(m_storage.dirty, read);
    m_loaded = true;
    m_valid = static_cast<uint64_t>(got);
    return true;
}

uint8_t SourceWindow::U8(uint64_t offset) const
{
    const unsigned char* p = At(offset, 1);
    return p ? *p : 0;
}

uint16_t SourceWindow::U16(uint64_t offset, bool bigEndian) const
{
    const unsigned char* p = At(offset, 2);
    if (!p)
        return 0;
    return bigEndian ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

uint32_t SourceWindow::U32(uint64_t offset, bool bigEndian) const
{
    const unsigned char* p = At(offset, 4);
    if (!p)
        return 0;
    // Each byte is widened before its shift: as an int, 0x80 or more moved up 24 places would run
    // into the sign bit.
    if (bigEndian)
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The width decides, not a terminator, so a pattern may contain zero bytes; `bytes` must hold at
// least `width` of them.
bool SourceWindow::Matches(uint64_t offset, const char* bytes, uint64_t width) const
{
    const unsigned char* p = At(offset, width);
    return p && std::equal(p, p + width, reinterpret_cast<const unsigned char*>(bytes));
}
