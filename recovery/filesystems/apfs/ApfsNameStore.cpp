/*
 * Hands out names by moving a pointer through malloc'd chunks, and frees a chunk when its count of
 * names falls to zero. The chunks are kept in address order, so a bare pointer finds its chunk by
 * binary search; Owns and GiveBack rest on that. Only the newest chunk is filled, and it outlives
 * its last name until another takes over.
 */
#include "recovery/filesystems/apfs/ApfsNameStore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// A few thousand names a chunk.
constexpr size_t kChunkBytes = 64 * 1024;

// std::less orders pointers into different allocations, which the built-in < does not promise.
bool Before(const char* a, const char* b)
{
    return std::less<const char*>()(a, b);
}

} // namespace

ApfsNameStore::~ApfsNameStore()
{
    Release();
}

char16_t* ApfsNameStore::Take(const char16_t* units, size_t count)
{
    const size_t bytes = (count + 1) * sizeof(char16_t);
    if (!m_pFree || bytes > static_cast<size_t>(m_pEnd - m_pFree)) {
        // A name longer than a chunk gets a chunk of just its own size.
        const size_t chunkBytes = std::max(kChunkBytes, bytes);
        auto* base = static_cast<char*>(std::malloc(chunkBytes));
        if (!base)
            return nullptr;
        const auto at = std::upper_bound(m_chunks.begin(), m_chunks.end(), base,
                                         [](const char* p, const Chunk& c) { return Before(p, c.base); });
        m_chunks.insert(at, Chunk{base, chunkBytes, 0});
        // The chunk before, once no longer filled, goes with its last name.
        if (m_pNewest) {
            // Looked up only now, because the insert above may have moved the chunks and made
            // older iterators invalid.
            const auto previous = ChunkOf(m_pNewest);
            if (previous != m_chunks.end() && previous->names == 0) {
                std::free(previous->base);
                m_chunks.erase(previous);
            }
        }
        m_pNewest = m_pFree = base;
        m_pEnd = base + chunkBytes;
    }
    auto* name = reinterpret_cast<char16_t*>(m_pFree);
    std::memcpy(name, units, count * sizeof(char16_t));
    name[count] = 0;
    m_pFree += bytes;
    ++ChunkOf(name)->names;
    return name;
}

std::vector<ApfsNameStore::Chunk>::iterator ApfsNameStore::ChunkOf(const void* name)
{
    const auto* p = static_cast<const char*>(name);
    auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), p,
                                  [](const char* q, const Chunk& c) { return Before(q, c.base); });
    if (after == m_chunks.begin())
        return m_chunks.end();
    // The last chunk that starts at or before the pointer; the pointer may still lie past its end,
    // in memory that is not the store's.
    --after;
    return Before(p, after->base + after->bytes) ? after : m_chunks.end();
}

bool ApfsNameStore::Owns(const void* name) const
{
    return const_cast<ApfsNameStore*>(this)->ChunkOf(name) != m_chunks.end();
}

void ApfsNameStore::GiveBack(const void* name)
{
    const auto chunk = ChunkOf(name);
    // A pointer from elsewhere is ignored.
    if (chunk == m_chunks.end() || chunk->names == 0)
        return;
    // The chunk being filled stays, even empty: the next names go there.
    if (--chunk->names == 0 && chunk->base != m_pNewest) {
        std::free(chunk->base);
        m_chunks.erase(chunk);
    }
}

void ApfsNameStore::Release()
{
    for (const Chunk& chunk : m_chunks)
        std::free(chunk.base);
    m_chunks.clear();
    // With no free space left to point at, the next Take starts a new chunk, so the store can be
    // used again.
    m_pFree = m_pEnd = m_pNewest = nullptr;
}

void ApfsNameStore::Swap(ApfsNameStore& other) noexcept
{
    m_chunks.swap(other.m_chunks);
    std::swap(m_pFree, other.m_pFree);
    std::swap(m_pEnd, other.m_pEnd);
    std::swap(m_pNewest, other.m_pNewest);
}
