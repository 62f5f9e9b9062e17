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

// The pieces a search's chunk that cannot be read whole is read again in.
constexpr unsigned long kReadAroundPieceSectors = 128;

// The same for a long run (a search's chunk): a read that fails is read again
// in pieces of `pieceSectors`, and a piece that fails sector by sector, so
// that an unreadable sector is asked for a few times only, whatever the
// run's length, and costs nothing but itself.
bool ReadSectorsAround(const DirectorySectorRead& read, long long sector, unsigned long count,
                       unsigned long pieceSectors, unsigned int sectorBytes, unsigned char* buffer,
                       std::vector<bool>& unreadable);
