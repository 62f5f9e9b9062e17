#include "NtfsStructures.h"

#include <vector>

namespace {

// Tables a thread released, kept for its next file. Nested decoding takes at
// most a few at once, so a short list is enough.
constexpr size_t kKeptTables = 4;

std::vector<std::unique_ptr<unsigned char[]>>& ThreadTables()
{
    thread_local std::vector<std::unique_ptr<unsigned char[]>> tables;
    return tables;
}

}  // namespace

void RunScratchRelease::operator()(unsigned char* table) const
{
    auto& tables = ThreadTables();
    if (tables.size() < kKeptTables)
        tables.emplace_back(table);
    else
        delete[] table;
}

RunScratch NewRunScratch()
{
    auto& tables = ThreadTables();
    if (tables.empty())
        return RunScratch(new unsigned char[Ntfs::kRunBufferBytes]);
    RunScratch table(tables.back().release());
    tables.pop_back();
    return table;
}
