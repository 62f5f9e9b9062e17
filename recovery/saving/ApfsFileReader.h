#pragma once

#include "recovery/filesystems/apfs/DecmpfsReader.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ApfsExtentReader;
class QAPFS;

// The bytes of a file found by the APFS engine, as the user had them: a
// plain file's bytes through its extents, a compressed file's decoded from
// its compression attribute and resource fork. Same use as ApfsExtentReader.
class ApfsFileReader
{
public:
    ApfsFileReader(const QAPFS& engine, uint64_t entryId, uint64_t size, const QString& sourcePath);
    ~ApfsFileReader();
    ApfsFileReader(const ApfsFileReader&) = delete;
    ApfsFileReader& operator=(const ApfsFileReader&) = delete;

    // False when the file has bytes that cannot be read: no extents kept for
    // them, or a compression this reader does not decode.
    bool HasExtents() const;
    // The next piece, valid until the next call; false when the file is
    // complete or cannot go on (then BytesLeft() tells how much is missing).
    bool Next(const unsigned char** data, size_t* size);
    unsigned long long BytesLeft() const;
    unsigned long long UnreadableSectors() const;

    // A compressed file whose kind the decoder does not know (its number),
    // or 0.
    uint32_t UnknownCompression() const;

private:
    void RestartFork();

    const QAPFS& m_engine;
    uint64_t m_nEntryId;
    uint64_t m_nSize;
    QString m_strSource;
    std::unique_ptr<ApfsExtentReader> m_raw;

    // Compressed files.
    std::unique_ptr<DecmpfsReader> m_compressed;
    bool m_bReadable = true;
    uint64_t m_nForkLength = 0;
    unsigned long long m_nEarlierUnreadable = 0;
};
