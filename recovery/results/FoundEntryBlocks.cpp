/*
 * Carves blocks by moving a free pointer through 256 KB chunks, and turns to the heap for big
 * requests. Chunk addresses stay sorted so that Owns can tell the two kinds apart by binary
 * search, which lets Drop free heap blocks alone. Release gives back whole chunks, so pointers
 * into them dangle afterwards, while heap blocks must have been dropped one by one.
 */
#include "recovery/results/FoundEntryBlocks.h"

#include "recovery/core/ZeroedPages.h"
#include "recovery/results/FoundEntryName.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Large enough that a scan of a million records takes a few thousand, small
// enough that a short scan wastes little.
constexpr size_t kFoundEntryChunkBytes = 256 * 1024;

}  // namespace

FoundEntryBlocks::~FoundEntryBlocks()
{
    Release();
}

void* FoundEntryBlocks::Take(size_t bytes, size_t align)
{
    // Sending requests above 64 KB to the heap limits the tail left unused when a new chunk is
    // started.
    if (bytes > kFoundEntryChunkBytes / 4)
        return std::calloc(1, bytes);
    auto at = reinterpret_cast<uintptr_t>(m_pFree);
    // Rounds up to a multiple of align: with align 8, 0x1003 becomes 0x100A, then 0x1008 after the
    // mask.
    at = (at + align - 1) & ~(static_cast<uintptr_t>(align) - 1);
    if (!m_pFree || at + bytes > reinterpret_cast<uintptr_t>(m_pEnd)) {
        auto* chunk = static_cast<char*>(TakeZeroedPages(kFoundEntryChunkBytes));
        if (!chunk)
            return nullptr;
        m_chunks.insert(std::upper_bound(m_chunks.begin(), m_chunks.end(), chunk, std::less<const char*>()), chunk);
        m_pFree = chunk;
        m_pEnd = chunk + kFoundEntryChunkBytes;
        at = reinterpret_cast<uintptr_t>(chunk);   // a page is aligned for anything
    }
    m_pFree = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

char16_t* FoundEntryBlocks::TakeName(const QString& text)
{
    const int length = qMin(text.size(), FoundEntryName::kMaxUnits);
    // The extra unit is never written and stays zero from Take, which ends the name.
    auto* block = static_cast<char16_t*>(Take((static_cast<size_t>(length) + 1) * sizeof(char16_t), alignof(char16_t)));
    if (block)
        std::memcpy(block, text.utf16(), static_cast<size_t>(length) * sizeof(char16_t));
    return block;
}

bool FoundEntryBlocks::Owns(const void* block, const char** hint) const
{
    const auto* p = static_cast<const char*>(block);
    const std::less<const char*> before;
    const auto inChunk = [&](const char* chunk) { return !before(p, chunk) && before(p, chunk + kFoundEntryChunkBytes); };
    if (hint && *hint && inChunk(*hint))
        return true;
    // This finds the first chunk starting above p, so only the one before it can contain p.
    auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), p, before);
    if (after == m_chunks.begin() || !inChunk(*(after - 1)))
        return false;
    if (hint)
        *hint = *(after - 1);
    return true;
}

void FoundEntryBlocks::Drop(void* block, const char** hint)
{
    if (block && !Owns(block, hint))
        std::free(block);
}

void FoundEntryBlocks::Release()
{
    for (char* chunk : m_chunks)
        GiveBackZeroedPages(chunk, kFoundEntryChunkBytes);
    m_chunks.clear();
    // Null pointers make the next Take fetch a new chunk.
    m_pFree = m_pEnd = nullptr;
}

void FoundEntryBlocks::Swap(FoundEntryBlocks& other) noexcept
{
    m_chunks.swap(other.m_chunks);
    std::swap(m_pFree, other.m_pFree);
    std::swap(m_pEnd, other.m_pEnd);
}

FoundEntryBlocks& FoundEntryStorage()
{
    // Never destroyed: records may still be reached while the program ends.
    static auto* blocks = new FoundEntryBlocks;
    return *blocks;
}
