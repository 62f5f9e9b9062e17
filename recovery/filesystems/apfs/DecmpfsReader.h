#pragma once

#include "recovery/filesystems/apfs/Decmpfs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The bytes of a file that its file system keeps compressed (APFS and HFS+
// alike), from its com.apple.decmpfs attribute and, for the kinds that keep
// their data there, its resource fork. The fork is read front to back
// through the two functions the owner gives: `restart` begins the fork's
// reading again from its first byte, `next` gives its next piece (false
// when it has no more).
class DecmpfsReader
{
public:
    using ForkRestart = std::function<void()>;
    using ForkPiece = std::function<bool(const unsigned char**, size_t*)>;

    // `attribute` holds the whole attribute, its header first (ReadHeader()
    // took it); `forkLength` is the resource fork's length. `restart` is
    // called once here for a kind that reads the fork.
    DecmpfsReader(const unsigned char* attribute, size_t length, uint64_t forkLength, ForkRestart restart,
                  ForkPiece next);

    const Decmpfs::Header& Header() const { return m_header; }
    // Whether the kind is one the decoder knows.
    bool Supported() const { return Decmpfs::Supported(m_header.kind); }
    // False once the data cannot give the file's bytes: a kind not decoded,
    // or data that does not decode.
    bool Readable() const { return m_bReadable; }
    // The next piece of the file's bytes, valid until the next call; false
    // when the file is complete or cannot go on.
    bool Next(const unsigned char** data, size_t* size);
    unsigned long long BytesLeft() const { return m_header.size - m_nDelivered; }

private:
    // Bytes [offset, offset + length) of the resource fork into m_piece.
    bool ForkBytes(uint64_t offset, size_t length);
    void RestartFork();
    bool NextFromFork(const unsigned char** data, size_t* size);

    Decmpfs::Header m_header;
    bool m_bReadable = false;
    std::vector<unsigned char> m_attribute;
    uint64_t m_nForkLength = 0;
    ForkRestart m_restart;
    ForkPiece m_next;
    std::vector<Decmpfs::Chunk> m_chunks;
    bool m_bTableRead = false;
    size_t m_nChunk = 0;
    // Fork bytes read so far but not used yet, from m_nWindowStart on.
    std::vector<unsigned char> m_window;
    uint64_t m_nWindowStart = 0;
    std::vector<unsigned char> m_piece;
    std::vector<unsigned char> m_out;
    uint64_t m_nDelivered = 0;
};
