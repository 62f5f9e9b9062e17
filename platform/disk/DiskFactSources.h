#pragma once

#include "platform/disk/DiskFacts.h"

#include <QHash>

// The two sources of disk facts, without names: each whole disk is followed
// by its partitions. `only`, when not empty, names the block devices listed.
QList<DiskFact> ReadSystemDisks(const QStringList& only = {});
QList<DiskFact> ReadImageFolder(const QString& folder);

// Helpers shared by both sources and their tests.

// The partition table of a disk or image as sfdisk reads it: the table kind
// ("gpt", "dos", "mac") and one partition fact per entry (number, start,
// size in bytes, type). Empty when the disk has no table. Ordinary MBR and
// GPT tables and Apple partition maps are read here; sfdisk is asked only
// about the tables this reading does not vouch for.
QString ReadPartitionTable(const QString& node, QList<DiskFact>* partitions);

// Numbers the partitions of an MBR disk as the macOS tools do: the entries up
// to the first extended entry keep their slot, every later partition (the
// primaries after it, then the logical ones in chain order) is numbered on
// from the extended entry's slot. Takes the partitions in Linux's order.
void NumberMbrPartitions(QList<DiskFact>* partitions);

// The "KEY=value" properties of a block device in the udev database, empty
// when udev keeps none.
QHash<QString, QString> UdevProperties(const QString& majorMinor);

// Mount point of every mounted block device, by "major:minor", from the text
// of /proc/self/mountinfo; the first mount of a device wins.
QHash<QString, QString> MountPointsByDevice(const QByteArray& mountinfo);
