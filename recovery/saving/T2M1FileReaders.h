#pragma once

#include "recovery/saving/ApfsExtentReader.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class T2M1ChipEngine;

// The bytes of a file of the mounted volume, in pieces of 8 KiB (one sector
// for larger sectors). Bytes a shrunken file no longer holds come as zeros,
// so the copy has the size the scan listed.
class ExistingFileReader
{
public:
    ExistingFileReader(const QString& path, uint64_t size, unsigned int multiplier);
    // False when the volume no longer holds a readable file there.
    bool IsOpen() const { return m_file.isOpen(); }
    // The next piece, valid until the next call; false at the end.
    bool Next(const unsigned char** data, size_t* size);
    uint64_t Done() const { return m_nOffset; }

private:
    QFile m_file;
    std::vector<unsigned char> m_buffer;
    uint64_t m_nSize;
    uint64_t m_nOffset = 0;
};

// A file the T2/Apple-silicon deep scan met in the leaf records, read through
// the extents the engine kept for it. The chip's volumes are read as they lie
// on the disk: nothing is decrypted.
std::unique_ptr<ApfsExtentReader> T2M1ExtentReader(const T2M1ChipEngine& engine, uint64_t entryId, uint64_t size,
                                                   const QString& sourcePath);
