#pragma once

#include <cstddef>
#include <cstdint>

// The parts of an HFS or HFS+ B-tree node that every reader of the trees
// needs: its descriptor, its record offsets and the header record of node 0.
// Every reader is bounded by the node size it is given.

constexpr int8_t kLeafNode = -1;
constexpr int8_t kIndexNode = 0;
constexpr int8_t kHeaderNode = 1;
constexpr uint32_t kNodeDescriptorBytes = 14;

struct BTreeNodeDescriptor
{
    uint32_t forwardLink = 0;
    uint32_t backwardLink = 0;
    int8_t kind = 0;
    uint8_t height = 0;
    uint16_t records = 0;
};

struct BTreeHeaderRecord
{
    uint32_t backwardLink = 0;   // of the header node
    uint16_t records = 0;        // of the header node
    uint32_t rootNode = 0;
    uint32_t leafRecords = 0;
    uint32_t firstLeaf = 0;
    uint32_t lastLeaf = 0;
    uint16_t nodeSize = 0;
    uint16_t maxKeyLength = 0;
    uint32_t totalNodes = 0;
};

// False when the node is shorter than its descriptor.
bool ReadNodeDescriptor(const unsigned char* node, size_t size, BTreeNodeDescriptor& descriptor);
// Offset of record `index` of a node of `nodeSize` bytes; 0 when its table
// entry or the offset lies outside the node or inside the descriptor.
uint32_t RecordOffset(const unsigned char* node, uint32_t nodeSize, uint32_t index);
// The header record of a header node of at least 46 bytes; false otherwise.
bool ReadBTreeHeaderRecord(const unsigned char* node, size_t size, BTreeHeaderRecord& header);
// Whether the header record fits a tree file of `fileBytes` bytes whose nodes
// are a multiple of `nodeMultiple` bytes: no backward link, three records,
// root and leaves inside the file, a node size of at least 512 and a node
// count that fills the file exactly.
bool HeaderFitsFile(const BTreeHeaderRecord& header, uint64_t fileBytes, uint32_t nodeMultiple);
// Whether the node's last two bytes hold 14, the offset of a first record.
bool EndsWithFirstRecordOffset(const unsigned char* node, uint32_t nodeSize);
