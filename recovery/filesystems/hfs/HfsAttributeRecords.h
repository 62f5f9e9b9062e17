#pragma once

// The records of a leaf node of the HFS+ attributes B-tree: the extended
// attributes of the volume's files, keyed by file id and name.
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

struct HfsAttributeRecord
{
    uint32_t fileId = 0;
    QByteArray name;            // UTF-8
    QByteArray value;           // an attribute kept in the record
    bool inFork = false;        // kept in a fork of its own instead
    HfsFork fork;
};

// Appends the inline-data and fork-data records of a leaf node of `nodeSize`
// bytes; false when the node is no leaf. Records that do not fit the node
// are passed over.
bool ReadAttributeLeaf(const unsigned char* node, uint32_t nodeSize, std::vector<HfsAttributeRecord>& records);
