/*
 * Decodes the big-endian fields of a B-tree node from a raw buffer and judges whether they are
 * plausible. The readers check the buffer's length before touching a field and leave the output
 * untouched when they fail. The header check works on the decoded record alone, so
 * ReadBTreeHeaderRecord has to succeed first.
 */
#include "recovery/filesystems/common/HfsBTreeNode.h"

#include "recovery/DiskManager/ByteOrder.h"

bool ReadNodeDescriptor(const unsigned char* node, size_t size, BTreeNodeDescriptor& d)
{
    if (!node || size < kNodeDescriptorBytes)
        return false;
    d.forwardLink = LoadBE32(node);
    d.backwardLink = LoadBE32(node + 4);
    d.kind = static_cast<int8_t>(node[8]);
    d.height = node[9];
    d.records = LoadBE16(node + 10);
    return true;
}

uint32_t RecordOffset(const unsigned char* node, uint32_t nodeSize, uint32_t index)
{
    // The offset table grows backwards from the node's end, two bytes an entry: in a 4096-byte
    // node record 0 has its entry at 4094, record 2 at 4090. The 64-bit sum keeps a huge index
    // from wrapping.
    const uint64_t entry = 2 + 2 * static_cast<uint64_t>(index);
    if (!node || entry + kNodeDescriptorBytes > nodeSize)
        return 0;
    const uint32_t offset = LoadBE16(node + nodeSize - entry);
    // A record must start before its own table entry. No valid offset is below 14, which leaves 0
    // free to mean failure.
    if (offset < kNodeDescriptorBytes || offset >= nodeSize - entry)
        return 0;
    return offset;
}

bool ReadBTreeHeaderRecord(const unsigned char* node, size_t size, BTreeHeaderRecord& h)
{
    if (!node || size < 46)
        return false;
    h.backwardLink = LoadBE32(node + 4);
    h.records = LoadBE16(node + 10);
    h.rootNode = LoadBE32(node + 16);
    h.leafRecords = LoadBE32(node + 20);
    h.firstLeaf = LoadBE32(node + 24);
    h.lastLeaf = LoadBE32(node + 28);
    h.nodeSize = LoadBE16(node + 32);
    h.maxKeyLength = LoadBE16(node + 34);
    h.totalNodes = LoadBE32(node + 36);
    return true;
}

bool HeaderFitsFile(const BTreeHeaderRecord& h, uint64_t fileBytes, uint32_t nodeMultiple)
{
    const uint64_t units = fileBytes / 512;
    if (h.backwardLink != 0 || h.records != 3 || units == 0)
        return false;
    if (h.rootNode == 0 || h.rootNode > units - 1)
        return false;
    if (h.firstLeaf < 1 || h.firstLeaf > units - 1 || h.lastLeaf < 1 || h.lastLeaf > units - 1)
        return false;
    if (h.nodeSize < 512 || nodeMultiple == 0 || h.nodeSize % nodeMultiple != 0)
        return false;
    // The size test above keeps the divisor from being zero. A 1 MiB file of 4096-byte nodes must
    // count 256.
    return h.totalNodes <= units && h.totalNodes == fileBytes / h.nodeSize;
}

bool EndsWithFirstRecordOffset(const unsigned char* node, uint32_t nodeSize)
{
    return node && nodeSize >= kNodeDescriptorBytes + 2 && LoadBE16(node + nodeSize - 2) == kNodeDescriptorBytes;
}
