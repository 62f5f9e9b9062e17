#pragma once

#include <QString>

#include <cstdint>
#include <memory>

class RawFileSys;

// Zeroed bytes from calloc: large blocks come as fresh pages that the system
// zeroes only when first touched, so the part of a window or scan chunk that
// no read reaches costs nothing.
struct ZeroedBytesFree
{
    void operator()(unsigned char* bytes) const;
};
using ZeroedBytes = std::unique_ptr<unsigned char[], ZeroedBytesFree>;
// Null when there is no memory.
ZeroedBytes AllocateZeroedBytes(uint64_t count);

// Storage of a window, kept by the scanning thread between candidates: most
// candidates of a scan are no file, and allocating and zeroing megabytes for
// each of them cost more than the scan's reads. Bytes from `dirty` on are zero.
struct WindowStorage
{
    ZeroedBytes bytes;
    uint64_t capacity = 0;
    uint64_t dirty = 0;
};

// A zero-filled window of a carved file, read from the sector that holds a
// given file offset. Every field a detector looks at is tested against the
// window first: a field outside it reads as 0, so no detector reads past its
// buffer, and a short read at the end of the source leaves zeros behind it.
class SourceWindow
{
public:
    SourceWindow(const RawFileSys& owner, const QString& path, long long startSector, uint64_t bytes);
    ~SourceWindow();
    SourceWindow(const SourceWindow&) = delete;
    SourceWindow& operator=(const SourceWindow&) = delete;

    uint64_t SectorBytes() const { return m_sectorBytes; }
    uint64_t Size() const { return m_size; }
    // File offset of the window's first byte.
    uint64_t Base() const { return m_base; }
    uint64_t End() const { return m_base + m_size; }
    bool Loaded() const { return m_loaded; }
    // Bytes the last Load really read; the rest of the window is zeros.
    uint64_t Valid() const { return m_valid; }

    // Reads the window at the sector holding file offset `offset`. False when
    // no byte came back (the window is then all zeros).
    bool Load(uint64_t offset);
    // Grows or shrinks the window before the next Load (bytes rounded up to
    // whole sectors when `wholeSectors`).
    void Resize(uint64_t bytes, bool wholeSectors);

    bool Contains(uint64_t offset, uint64_t width) const
    {
        NoteReach(offset, width);
        return offset >= m_base && width <= m_size && offset - m_base <= m_size - width;
    }
    // Pointer to `width` bytes at a file offset, or null when they are not all inside.
    const unsigned char* At(uint64_t offset, uint64_t width) const
    {
        if (!Contains(offset, width))
            return nullptr;
        if (m_stale)
            ClearStale();
        return m_storage.bytes.get() + (offset - m_base);
    }
    unsigned char* MutableAt(uint64_t offset, uint64_t width)
    {
        return const_cast<unsigned char*>(At(offset, width));
    }
    uint8_t U8(uint64_t offset) const;
    uint16_t U16(uint64_t offset, bool bigEndian) const;
    uint32_t U32(uint64_t offset, bool bigEndian) const;
    bool Matches(uint64_t offset, const char* bytes, uint64_t width) const;

    // The furthest file offset a look at the window asked for since the last
    // Load, whether or not it was inside: a measurement over a small first
    // window that reached no further than the window gives what a larger
    // window would have given.
    uint64_t Reach() const { return m_reach; }
    void NoteReach(uint64_t offset, uint64_t width) const
    {
        if (offset + width > m_reach && offset + width >= offset)
            m_reach = offset + width;
        else if (offset + width < offset)
            m_reach = UINT64_MAX;
    }

private:
    // Zeroes what the storage still holds from an earlier window, for a look
    // before the first Load.
    void ClearStale() const;
    // Zeroes the window's bytes from `from` on and notes what stays dirty.
    void ZeroFrom(uint64_t from) const;

    const RawFileSys& m_owner;
    QString m_path;
    long long m_startSector;
    uint64_t m_sectorBytes;
    uint64_t m_base = 0;
    bool m_loaded = false;
    uint64_t m_valid = 0;
    mutable uint64_t m_reach = 0;
    uint64_t m_size = 0;
    // Set while the window's bytes may still be an earlier window's.
    mutable bool m_stale = false;
    mutable WindowStorage m_storage;
};

// Rounds a byte count up to whole sectors.
inline uint64_t RoundUpToSectors(uint64_t bytes, uint64_t sectorBytes)
{
    return (bytes + sectorBytes - 1) / sectorBytes * sectorBytes;
}
