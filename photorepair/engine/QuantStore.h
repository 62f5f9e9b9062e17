#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The stored quantisation tables: complete DQT segments of two tables (134
// bytes) or three tables (199 bytes), held in groups by the first value of
// their first table. The tables are those of QuantTables' sources; a place
// whose tables no encoder here writes (a camera's own) keeps its place as an
// empty vector and never matches.
struct QuantGroup
{
    int value;
    std::vector<std::vector<uint8_t>> two;
    std::vector<std::vector<uint8_t>> three;
    bool firstEntryShortcut;
};

namespace QuantStore {

const std::vector<QuantGroup>& Groups();
const QuantGroup* Group(int value);

} // namespace QuantStore
