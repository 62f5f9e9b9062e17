#pragma once

#include <cstdint>

class QByteArray;
struct _APFSVolumeEntry;

// A volume entry (calloc'd, freed by the caller) filled from a volume
// superblock found at block `address` of its container.
_APFSVolumeEntry* EntryFromVolumeSuperblock(const QByteArray& block, uint64_t address, uint32_t blockSize);
