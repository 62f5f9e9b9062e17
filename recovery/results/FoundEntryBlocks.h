#pragma once

#include <QString>

#include <cstddef>
#include <vector>

// The blocks of the found-entry records and of their names. A scan hands over
// tens of thousands of small records, each with a name: carved one after the
// other from large zero-filled chunks they cost neither a heap block apiece
// (its header and rounding, and the allocator's time) nor a free each when
// the results are given up. Guarded by FoundEntryLock, like the records.
class FoundEntryBlocks
{
public:
    FoundEntryBlocks() = default;
    ~FoundEntryBlocks();
    FoundEntryBlocks(const FoundEntryBlocks&) = delete;
    FoundEntryBlocks& operator=(const FoundEntryBlocks&) = delete;

    // Zero-filled bytes aligned to align (a power of two, at most 16); null
    // when out of memory. A request larger than a chunk is a heap block.
    void* Take(size_t bytes, size_t align);
    // A zero-terminated block holding the text, at most 255 units of it.
    char16_t* TakeName(const QString& text);
    // Whether the block lies in one of the chunks (false for heap blocks).
    // A walk over many blocks passes a hint, the chunk of its last answer:
    // blocks met in the order they were taken are then found without a search.
    bool Owns(const void* block, const char** hint = nullptr) const;
    // Frees a heap block; a block of a chunk stays until Release.
    void Drop(void* block, const char** hint = nullptr);
    // Every chunk goes, with every block taken from it.
    void Release();
    // Exchanges the chunks of the two stores (a store being given up hands
    // its chunks to one that frees them elsewhere).
    void Swap(FoundEntryBlocks& other) noexcept;

private:
    std::vector<char*> m_chunks;   // ascending addresses
    char* m_pFree = nullptr;
    char* m_pEnd = nullptr;
};

// The blocks of the records of pApp's found-entry list.
FoundEntryBlocks& FoundEntryStorage();
