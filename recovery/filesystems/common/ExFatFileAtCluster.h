#pragma once

#include "recovery/filesystems/common/ExFatEntrySet.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class FormerFatTable;
struct ExFatBootVolume;

// The live file of an exFAT volume whose data begins at `cluster`: its
// folders are walked from the root, each along its FAT chain or, kept
// without one, in one run, as the exFAT engine reads them. Nothing when no
// live file begins there (the file was deleted, or its folder cannot be
// read). `read` reads `count` sectors of `sectorBytes` from `sector` on.
// The clusters of an exFAT folder from `cluster`, up to 65,536 entries: in
// one run of the clusters `length` bytes need where it is kept without a
// chain (`inOneRun`), else along its chain.
std::vector<uint32_t> ExFatFolderClusters(FormerFatTable& table, uint32_t cluster, bool inOneRun,
                                          unsigned long long length, unsigned long long clusterBytes);

using ExFatSectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;
std::optional<ExFatEntrySet> ExFatLiveFileAt(const ExFatBootVolume& volume, FormerFatTable& table,
                                             unsigned int sectorBytes, const ExFatSectorRead& read, uint32_t cluster);
