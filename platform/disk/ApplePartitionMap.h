#pragma once

#include <QList>
#include <QString>

// The entries of an Apple partition map as the disk holds them.
struct ApplePartitionEntry
{
    int index = 0;            // 1 for the map's own entry
    QString type;             // "Apple_partition_map", "Apple_HFS", ...
    QString name;
    unsigned long long start = 0;  // in map blocks
    unsigned long long blocks = 0;
};

// Reads the map of a disk or image; false when block 0 is no driver
// descriptor or block 1 no map entry. The walk is bounded by the map's own
// entry count and by 256 entries.
bool ReadApplePartitionMap(const QString& node, unsigned int* blockSize, QList<ApplePartitionEntry>* entries);
