#pragma once

#include "recovery/filesystems/optical/CAIFF_FileHeader.h"
#include "recovery/filesystems/optical/CDFilesys.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// What the reads of one optical entry need to know of it.
struct OpticalFileFacts
{
    uint64_t start = 0;          // first sector
    int64_t size = 0;            // bytes of the file
    uint32_t dataOffset = 0;     // where the data starts in its first sector
    uint8_t attributes = 0;      // kAudioTrack, kWholeTrack
    uint8_t typeFlags = 0;       // kEmbedded, kFragmented
    uint8_t sectorMode = 0;      // the track's sector mode, for the reads

    static constexpr uint8_t kAudioTrack = 0x40;
    static constexpr uint8_t kWholeTrack = 0x80;   // whole mode 2 form 2 track
    static constexpr uint8_t kEmbedded = 0x08;     // data inside its UDF file entry
    static constexpr uint8_t kFragmented = 0x10;   // kept in pieces
};

// The bytes of a file of an optical disc, sector by sector through the
// pieces the optical reader places it in: an audio track as an AIFF file
// (its header, then its samples turned big-endian), any other entry as its
// data.
class OpticalFileReader
{
public:
    // Asked when a sector cannot be read: true goes on with what could be
    // read (zeros in its place), false ends the file.
    using ReadError = std::function<bool(uint32_t sector)>;

    OpticalFileReader(CDFilesys& engine, const OpticalFileFacts& facts);
    ~OpticalFileReader();

    // The sector reads the file takes.
    uint64_t SectorCount() const { return m_sectors; }
    // The next piece of the file; false at its end or when `onError` ended it.
    bool Next(const unsigned char** data, size_t* size, const ReadError& onError = ReadError());
    bool Complete() const { return m_left == 0; }
    bool Ended() const { return m_ended; }
    uint64_t UnreadableSectors() const { return m_unreadable; }

private:
    CDFilesys& m_engine;
    OpticalFileFacts m_facts;
    std::vector<DiscPiece> m_pieces;
    uint64_t m_sectors = 0;
    uint64_t m_unit = 2048;
    size_t m_piece = 0;       // the piece read next
    uint64_t m_done = 0;      // bytes of it read
    uint64_t m_left = 0;
    uint64_t m_unreadable = 0;
    bool m_headerDue = false;
    bool m_ended = false;
    CAIFF_FileHeader m_header;
    unsigned char m_buffer[2352] = {};
};
