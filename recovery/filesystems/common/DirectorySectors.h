#pragma once

#include <functional>
#include <vector>

// Reads `count` directory sectors from `sector` into `buffer` through
// `read`. A read that fails is read again sector by sector, so that one bad
// sector costs only its own entries: sectors that still fail are zeros and
// marked in `unreadable`. False when no sector could be read.
using DirectorySectorRead = std::function<bool(long long sector, unsigned long count, unsigned char* buffer)>;
bool ReadDirectorySectorsAround(const DirectorySectorRead& read, long long sector, unsigned long count,
                                unsigned int sectorBytes, unsigned char* buffer, std::vector<bool>& unreadable);
