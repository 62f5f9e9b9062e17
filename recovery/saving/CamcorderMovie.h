#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

struct tagNTDIR;

// Movies of some Canon cameras as they lie on a memory card: the header
// (a 24-byte "ftyp" atom and the "moov" atom) where the carving found the
// movie, the media data ("mdat" atom, sometimes followed by a "skip" atom)
// a few 4096-byte blocks in front of it, at a distance that the camera's
// maker data in the header tells. The saver and the preview rebuild the
// movie from both pieces: header, then media data.

// The fields of a found entry that place a camcorder movie on the source.
struct CamcorderEntry
{
    uint64_t startCluster = 0;
    uint64_t foreignDataStart = 0;
    uint8_t foreignClusterSectors = 0;
    uint8_t entryFlags = 0;
    uint8_t typeFlags = 0;
    uint8_t fsCode = 0;
    uint8_t cameraModel = 0;
    uint16_t sectorOffset = 0;

    static CamcorderEntry From(const tagNTDIR& entry);
    // Carved, marked with a camera model of the list, on a removable source.
    bool IsCamcorderMovie() const;
};

// Where the movie's header starts: a sector of `multiplier` x 512 bytes.
struct CamcorderPlace
{
    bool known = false;
    unsigned int multiplier = 1;
    long long start = 0;
};

// The header's place by the current source and its engine. Entries that
// only an NTFS FILE record could place carry no camera model (only carving
// marks one) and give no place.
CamcorderPlace CamcorderMovieStart(const CamcorderEntry& entry);

// The rebuild's reads of the source, all at byte offsets.
class CamcorderCard
{
public:
    static constexpr unsigned int kBlock = 4096;

    CamcorderCard(const QString& source, unsigned int multiplier);
    ~CamcorderCard();
    CamcorderCard(const CamcorderCard&) = delete;
    CamcorderCard& operator=(const CamcorderCard&) = delete;

    // Reads `bytes` at `offset` into the zeroed `out`; the count read, 0 when
    // nothing could be read.
    unsigned int Read(unsigned long long offset, unsigned char* out, unsigned int bytes) const;
    unsigned int SectorBytes() const { return m_nMultiplier * 512u; }

    // The camera's recorded length of the movie, from the header's first
    // block (and a read of its own for the model that keeps it further on).
    uint32_t RecordedLength(uint8_t model, const unsigned char* firstBlock, unsigned long long start) const;

    // The first place to look for the media data: as many blocks before the
    // header as the recorded length holds blocks beyond the movie atom's.
    // False when the header gives no place before itself on the source.
    static bool FirstMediaCandidate(unsigned long long start, uint32_t movieAtom, uint32_t recordedLength,
                                    unsigned long long* candidate);

    // Looks for "mdat" at the candidate and up to four blocks before it, one
    // sector read each; a place before the source's start ends the search.
    enum class Probe { Found, NotFound, ReadFailed };
    Probe FindMedia(unsigned long long candidate, unsigned long long* found) const;

    // Copies `length` bytes from `offset` in blocks; with `followSkip`, a
    // "skip" atom that starts inside the last, partial block is copied to its
    // end too. `sink` gets each block's bytes and the bytes still to copy
    // after them; false from it ends the copy. True when every byte was
    // read and taken.
    using BlockSink = std::function<bool(const unsigned char* data, size_t size, unsigned long long left)>;
    bool Copy(unsigned long long offset, unsigned long long length, bool followSkip, const BlockSink& sink) const;

private:
    QString m_source;
    unsigned int m_nMultiplier;
    int m_fd;
};

// The big-endian 32-bit value at `at`.
uint32_t CamcorderBigEndian(const unsigned char* at);
