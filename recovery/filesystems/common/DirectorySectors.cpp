/*
 * Tries a whole run in one read first and falls back to smaller reads into the same buffer only
 * when that fails. The long-run reader cuts its run into pieces and hands each to the directory
 * reader, then gathers the per-piece flags into one vector for the run.
 */
#include "recovery/filesystems/common/DirectorySectors.h"

#include <algorithm>

bool ReadDirectorySectorsAround(const DirectorySectorRead& read, long long sector, unsigned long count,
                                unsigned int sectorBytes, unsigned char* buffer, std::vector<bool>& unreadable)
{
    unreadable.assign(count, false);
    if (read(sector, count, buffer))
        return true;
    bool any = false;
    for (unsigned long s = 0; s < count; ++s) {
        unsigned char* at = buffer + static_cast<size_t>(s) * sectorBytes;
        if (read(sector + static_cast<long long>(s), 1, at)) {
            any = true;
            continue;
        }
        // Zeros replace whatever the failed reads left here, so that stale bytes are not taken for
        // entries.
        std::fill_n(at, sectorBytes, 0);
        unreadable[s] = true;
    }
    return any;
}

bool ReadSectorsAround(const DirectorySectorRead& read, long long sector, unsigned long count,
                       unsigned long pieceSectors, unsigned int sectorBytes, unsigned char* buffer,
                       std::vector<bool>& unreadable)
{
    unreadable.assign(count, false);
    if (read(sector, count, buffer))
        return true;
    bool any = false;
    std::vector<bool> piece;
    for (unsigned long done = 0; done < count; done += pieceSectors) {
        // The last piece may be shorter: 300 sectors in pieces of 128 are read as 128, 128 and 44.
        const unsigned long n = std::min(pieceSectors, count - done);
        // The call stands before the || so that it runs for every piece; with `any` first, one
        // success would skip the reads that follow.
        any = ReadDirectorySectorsAround(read, sector + static_cast<long long>(done), n, sectorBytes,
                                         buffer + static_cast<size_t>(done) * sectorBytes, piece)
              || any;
        std::copy(piece.begin(), piece.end(), unreadable.begin() + static_cast<long>(done));
    }
    return any;
}
