#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The stored Huffman table sets: complete DHT segments, marker included, in
// the order in which candidates are tried.
struct HuffmanSet
{
    int number;                    // 1-based place in the store
    int length;                    // the segment's length field L
    std::vector<uint8_t> bytes;    // L + 2 bytes; empty where no values are known
};

namespace HuffmanStore {

const std::vector<HuffmanSet>& Sets();

// Single tables of the standard (Annex K) set as DHT table bodies:
// class/identifier byte, 16 counts, symbols.
std::vector<uint8_t> StandardTable(bool ac, bool chroma, int identifier);

} // namespace HuffmanStore
