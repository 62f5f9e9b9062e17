#pragma once

#include <cstdint>

class SourceWindow;

// What a walk over a ZIP archive's records found: where the last record it
// stepped over ends and which Office Open XML parts the entry names show.
struct ZipWalk
{
    uint64_t end = 0;
    // A central directory header was stepped over.
    bool central = false;
    // The end-of-central-directory record was reached: the archive ends at `end`.
    bool ended = false;
    // A record the walk needed lay beyond what the source gave.
    bool readFailed = false;
    bool word = false;
    bool excel = false;
    bool powerPoint = false;
};

// Walks an archive from its first local header (at offset 0 of the window's
// file): every local header with its data, the central directory headers,
// the Zip64 end record and locator where the archive has them, and the end
// record. Entries whose sizes follow their data in a data
// descriptor (general-purpose flag bit 3, as streaming writers set it) are
// stepped over to the descriptor whose compressed size matches the data
// before it. The walk never reaches past the bytes the source gives.
ZipWalk WalkZipRecords(SourceWindow& w);
