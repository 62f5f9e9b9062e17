#pragma once

#include <cstddef>
#include <vector>

// The names of a scan's records, carved one after the other from chunks of
// their own instead of a heap block each. A chunk goes back once every name
// in it was given back: the names of files, given back in turn as their found
// entries take copies, free a chunk at a time rather than hundreds of
// thousands of small blocks, which the heap would later have to merge.
class ApfsNameStore
{
public:
    ApfsNameStore() = default;
    ~ApfsNameStore();
    ApfsNameStore(const ApfsNameStore&) = delete;
    ApfsNameStore& operator=(const ApfsNameStore&) = delete;

    // `units` UTF-16 units and a zero after them; null when out of memory.
    char16_t* Take(const char16_t* units, size_t count);
    bool Owns(const void* name) const;
    // Gives a name of the store back; its chunk goes with its last name.
    void GiveBack(const void* name);
    // Every chunk goes, with every name still in it.
    void Release();
    // Exchanges the chunks of the two stores.
    void Swap(ApfsNameStore& other) noexcept;

private:
    struct Chunk
    {
        char* base;
        size_t bytes;
        size_t names;   // not yet given back
    };
    // The chunk that holds `name`, or end.
    std::vector<Chunk>::iterator ChunkOf(const void* name);

    std::vector<Chunk> m_chunks;   // ascending addresses
    char* m_pFree = nullptr;       // in the newest chunk
    char* m_pEnd = nullptr;
    char* m_pNewest = nullptr;
};
