/*
 * Builds HFS+ B-tree nodes in memory, with numbers big-endian. The record functions return a key
 * followed by its data, and NodeBuilder packs such records behind a 14-byte descriptor, with an
 * offset table growing down from the node's end. Catalog records take their key from CatalogKey
 * and extents records from ExtentsKey. Record lengths are not checked against the node size, so a
 * test can also build nodes that break the format.
 */
#include "HfsNodeBuilder.h"

NodeBuilder::NodeBuilder(uint32_t size, int8_t kind, uint8_t height, uint32_t forwardLink, uint32_t backwardLink)
    : m_size(size), m_kind(kind), m_height(height), m_forward(forwardLink), m_backward(backwardLink)
{
}

NodeBuilder& NodeBuilder::Add(const QByteArray& record)
{
    m_records.push_back(record);
    return *this;
}

QByteArray NodeBuilder::Bytes() const
{
    QByteArray node(static_cast<int>(m_size), '\0');
    node.replace(0, 4, BE32(m_forward));
    node.replace(4, 4, BE32(m_backward));
    node[8] = static_cast<char>(m_kind);
    node[9] = static_cast<char>(m_height);
    node.replace(10, 2, BE16(static_cast<uint16_t>(m_records.size())));
    // Records first, then the offset table, so that a record too long for
    // the node is cut by the table as on a damaged disk.
    std::vector<int> offsets;
    int offset = 14;
    for (const QByteArray& record : m_records) {
        offsets.push_back(offset);
        node.replace(offset, record.size(), record);
        // Records start at even offsets: one of 77 bytes at 14 ends at 91, and the next starts at
        // 92.
        offset += record.size() + (record.size() & 1);
    }
    // The table has one entry more than there are records; the last gives the start of the free
    // space.
    offsets.push_back(offset);
    // A record that runs past the end makes replace() lengthen the array; without this cut the
    // table would not lie at the node's end.
    node.resize(static_cast<int>(m_size));
    for (size_t i = 0; i < offsets.size(); ++i) {
        const int at = static_cast<int>(m_size) - 2 - 2 * static_cast<int>(i);
        // Entry 0 of a 4096-byte node lies at 4094, entry 1 at 4092. Entries that would reach into
        // the descriptor are left out.
        if (at >= 14)
            node.replace(at, 2, BE16(static_cast<uint16_t>(offsets[i] < 0xFFFF ? offsets[i] : 0xFFFF)));
    }
    return node;
}

QByteArray BE16(uint16_t v)
{
    QByteArray b(2, '\0');
    b[0] = static_cast<char>(v >> 8);
    b[1] = static_cast<char>(v);
    return b;
}

QByteArray BE32(uint32_t v)
{
    return BE16(static_cast<uint16_t>(v >> 16)) + BE16(static_cast<uint16_t>(v));
}

QByteArray BE64(uint64_t v)
{
    return BE32(static_cast<uint32_t>(v >> 32)) + BE32(static_cast<uint32_t>(v));
}

// The leading length does not count itself: "f0" gives 4 + 2 + 4 = 10, so the key takes 12 bytes.
QByteArray CatalogKey(uint32_t parent, const QString& name)
{
    QByteArray key = BE32(parent) + BE16(static_cast<uint16_t>(name.size()));
    for (QChar c : name)
        key += BE16(c.unicode());
    return BE16(static_cast<uint16_t>(key.size())) + key;
}

QByteArray FolderRecord(uint32_t parent, const QString& name, uint32_t id)
{
    QByteArray data(88, '\0');
    data.replace(0, 2, BE16(1));
    data.replace(8, 4, BE32(id));
    data.replace(12, 4, BE32(0xDEADBEEF));
    return CatalogKey(parent, name) + data;
}

QByteArray FileRecord(uint32_t parent, const QString& name, uint32_t id, uint64_t size,
                      const std::vector<HfsExtent>& extents)
{
    QByteArray data(248, '\0');
    data.replace(0, 2, BE16(2));
    data.replace(8, 4, BE32(id));
    data.replace(16, 4, BE32(0x12345678));
    data.replace(88, 8, BE64(size));
    // The record has room for eight runs, the last at bytes 160 to 167; further ones are dropped
    // here and belong in an ExtentsLeafRecord.
    for (size_t i = 0; i < extents.size() && i < 8; ++i) {
        data.replace(104 + 8 * static_cast<int>(i), 4, BE32(extents[i].start));
        data.replace(108 + 8 * static_cast<int>(i), 4, BE32(extents[i].count));
    }
    return CatalogKey(parent, name) + data;
}

// The reverse of a folder record: the key holds the item's own id and an empty name, and the data
// leads to its parent and name.
QByteArray ThreadRecord(uint32_t id, uint32_t parent, const QString& name)
{
    QByteArray data = BE16(3) + BE16(0) + BE32(parent) + BE16(static_cast<uint16_t>(name.size()));
    for (QChar c : name)
        data += BE16(c.unicode());
    return CatalogKey(id, QString()) + data;
}

QByteArray OddRecord(uint16_t type, uint32_t dataBytes)
{
    return CatalogKey(2, QStringLiteral("odd")) + BE16(type) + QByteArray(static_cast<int>(dataBytes), '\0');
}

// The length 10 covers fork, pad byte, file id and start block (1 + 1 + 4 + 4), so the key takes
// 12 bytes.
QByteArray ExtentsKey(uint32_t fileId, uint8_t fork, uint32_t startBlock)
{
    QByteArray key = BE16(10);
    key += static_cast<char>(fork);
    key += '\0';
    return key + BE32(fileId) + BE32(startBlock);
}

QByteArray ExtentsLeafRecord(uint32_t fileId, uint8_t fork, uint32_t startBlock, const std::vector<HfsExtent>& runs)
{
    QByteArray data;
    // Unused slots are zeros, so the record is 12 + 64 = 76 bytes however few runs it is given.
    for (size_t i = 0; i < 8; ++i)
        data += i < runs.size() ? BE32(runs[i].start) + BE32(runs[i].count) : QByteArray(8, '\0');
    return ExtentsKey(fileId, fork, startBlock) + data;
}

QByteArray ExtentsIndexRecord(uint32_t fileId, uint8_t fork, uint32_t startBlock, uint32_t child)
{
    return ExtentsKey(fileId, fork, startBlock) + BE32(child);
}
