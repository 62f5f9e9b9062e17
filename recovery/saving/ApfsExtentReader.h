#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QAPFS;
struct _APFSExtentsOfFile;

// Reads a file found by the APFS engine, piece by piece in file order,
// through the extents the engine kept for its id and the engine's geometry
// (container start, block size, sector size). A sparse extent (no physical
// block) and a gap between two extents are given as zeros. A piece whose
// read fails is read again sector by sector; sectors that still fail are
// given as zeros and counted. Pieces never run past the file's size; extents
// beyond it are not read. An extent on the second device of a Fusion pair is
// read from that device when the drive list holds it; without it the file
// ends there, as its bytes are not on this source. The source is opened
// read-only for the reader's lifetime, unless the thread's reader scope keeps
// it open.
class ApfsExtentReader
{
public:
    ApfsExtentReader(const QAPFS& engine, uint64_t entryId, uint64_t size, const QString& sourcePath);
    // The container geometry given apart: the T2/Apple-silicon engine keeps
    // its own extents and block size, and its blocks are read as they lie.
    struct Geometry
    {
        uint64_t blockSize = 0;
        unsigned int multiplier = 1;
        long long startSector = 0;
        bool decrypt = true;
        // The container's end in the source in bytes; 0 when not known,
        // then every piece is read on its own.
        uint64_t endByte = 0;
        // The second device of a Fusion container; no path: not known.
        struct Device
        {
            QString path;
            uint64_t blockSize = 0;
            unsigned int multiplier = 1;
            long long startSector = 0;
        } secondDevice;
    };
    // The geometry of the container the APFS engine scanned.
    static Geometry GeometryOf(const QAPFS& engine);
    // The second device of the Fusion container the current drive belongs
    // to: the hidden volume record of the drive list that carries the pair's
    // identifier as its second device. No path when the current drive is no
    // Fusion volume or the list holds no such record.
    static Geometry::Device FusionSecondDevice();
    ApfsExtentReader(const _APFSExtentsOfFile* file, const Geometry& geometry, uint64_t size,
                     const QString& sourcePath);
    ~ApfsExtentReader();
    ApfsExtentReader(const ApfsExtentReader&) = delete;
    ApfsExtentReader& operator=(const ApfsExtentReader&) = delete;

    // False when the file has bytes but the engine kept no extents for it.
    bool HasExtents() const { return !m_extents.empty() || m_nSize == 0; }
    // The next piece, valid until the next call; false when the file is
    // complete or its extents ended (then BytesLeft() tells how much is missing).
    bool Next(const unsigned char** data, size_t* size);
    unsigned long long BytesLeft() const { return m_nSize - m_nOffset; }
    unsigned long long UnreadableSectors() const { return m_nUnreadableSectors; }

private:
    struct Extent
    {
        uint64_t offset;   // in the file
        uint64_t length;   // bytes
        uint64_t block;    // first container block; 0: sparse
        bool secondDevice; // on the second device of a Fusion pair
    };
    // Reads `length` bytes at container byte `address` into the buffer, of
    // the second device of a Fusion pair when `second`.
    void ReadBytes(uint64_t address, size_t length, bool second);
    // Copies `bytes` bytes at source byte `offset` into the buffer from the
    // stretches of the source this thread keeps; false when it cannot.
    bool FromWindow(uint64_t offset, size_t bytes);

    std::vector<Extent> m_extents;
    std::unique_ptr<unsigned char[]> m_buffer;
    size_t m_nExtent = 0;
    uint64_t m_nSize = 0;
    uint64_t m_nOffset = 0;
    uint64_t m_nBlockSize = 0;
    unsigned int m_nMultiplier = 1;
    long long m_nStartSector = 0;
    QString m_strSource;
    bool m_bDecrypt = true;
    uint64_t m_nEndByte = 0;
    int m_nFd = -1;
    bool m_bOwnFd = false;   // opened by the reader, closed with it
    Geometry::Device m_second;
    int m_nSecondFd = 0;     // 0: not opened yet; closed with the reader
    unsigned long long m_nUnreadableSectors = 0;
};
