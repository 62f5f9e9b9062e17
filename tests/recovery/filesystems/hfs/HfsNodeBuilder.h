#pragma once

#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Small hand-made HFS+ B-tree nodes for the table tests, laid out as the
// public HFS Plus format describes them.
class NodeBuilder
{
public:
    NodeBuilder(uint32_t size, int8_t kind, uint8_t height, uint32_t forwardLink = 0, uint32_t backwardLink = 0);
    NodeBuilder& Add(const QByteArray& record);
    // The node with its record count and offset table.
    QByteArray Bytes() const;

private:
    uint32_t m_size;
    int8_t m_kind;
    uint8_t m_height;
    uint32_t m_forward;
    uint32_t m_backward;
    std::vector<QByteArray> m_records;
};

QByteArray BE16(uint16_t value);
QByteArray BE32(uint32_t value);
QByteArray BE64(uint64_t value);

// Catalog records: key and data.
QByteArray CatalogKey(uint32_t parent, const QString& name);
QByteArray FolderRecord(uint32_t parent, const QString& name, uint32_t id);
QByteArray FileRecord(uint32_t parent, const QString& name, uint32_t id, uint64_t size,
                      const std::vector<HfsExtent>& extents);
QByteArray ThreadRecord(uint32_t id, uint32_t parent, const QString& name);
// A record of the given type whose data is `dataBytes` zero bytes after the type.
QByteArray OddRecord(uint16_t type, uint32_t dataBytes);

// Extents-overflow records.
QByteArray ExtentsKey(uint32_t fileId, uint8_t fork, uint32_t startBlock);
QByteArray ExtentsLeafRecord(uint32_t fileId, uint8_t fork, uint32_t startBlock, const std::vector<HfsExtent>& runs);
QByteArray ExtentsIndexRecord(uint32_t fileId, uint8_t fork, uint32_t startBlock, uint32_t child);
