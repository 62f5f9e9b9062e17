#pragma once

#include "platform/disk/DiskFacts.h"

// MBR and GPT partition tables of a disk of 512-byte sectors, read in this
// process with the numbers, starts, sizes and types sfdisk gives them: the
// four primary slots numbered 1 to 4, logical partitions from 5 in chain
// order, GPT entries by their slot. Starting sfdisk for every disk costs more
// than the whole rest of the drive list.
enum class TableRead
{
    Found,   // `kind` is "dos" or "gpt", the partitions listed
    None,    // neither table is there (a file system's boot sector may be)
    Unclear, // something this reader does not vouch for: ask sfdisk
};

TableRead ReadMbrOrGpt(const QString& node, QString* kind, QList<DiskFact>* partitions);
