/*
 * Supplies file content for a save from two places: a file opened by path and handed out in
 * buffer-sized pieces, or the extents a scan stored under an entry id, wrapped in an extent
 * reader.
 */
#include "recovery/saving/T2M1FileReaders.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"

#include <algorithm>

ExistingFileReader::ExistingFileReader(const QString& path, uint64_t size, unsigned int multiplier)
    : m_nSize(size)
{
    // A multiplier of 8 gives 4096 bytes; 0 and 1 both give 8192.
    m_buffer.resize(multiplier <= 1 ? 0x2000 : 0x200 * static_cast<size_t>(multiplier));
    if (!path.isEmpty()) {
        m_file.setFileName(path);
        m_file.open(QIODevice::ReadOnly);
    }
}

bool ExistingFileReader::Next(const unsigned char** data, size_t* size)
{
    if (m_nOffset >= m_nSize || !m_file.isOpen())
        return false;
    // The last piece is cut to what remains: 20000 bytes through an 8192-byte buffer come as 8192,
    // 8192 and 3616.
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(m_buffer.size(), m_nSize - m_nOffset));
    // A short read leaves zeros where the file ends now.
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    if (m_file.seek(static_cast<qint64>(m_nOffset)))
        m_file.read(reinterpret_cast<char*>(m_buffer.data()), static_cast<qint64>(piece));
    m_nOffset += piece;
    *data = m_buffer.data();
    *size = piece;
    return true;
}

std::unique_ptr<ApfsExtentReader> T2M1ExtentReader(const T2M1ChipEngine& engine, uint64_t entryId, uint64_t size,
                                                   const QString& sourcePath)
{
    ApfsExtentReader::Geometry geometry;
    geometry.blockSize = static_cast<uint64_t>(engine.m_nBlockSize);
    geometry.multiplier = engine.m_nSectorMultiplier;
    geometry.startSector = engine.m_nStartSector;
    geometry.decrypt = false;
    geometry.secondDevice = ApfsExtentReader::FusionSecondDevice();
    // An id with no stored extents hands the reader a null list.
    return std::make_unique<ApfsExtentReader>(
        pApp.m_hashT2M1ExtentsById.value(static_cast<unsigned int>(entryId), nullptr), geometry, size, sourcePath);
}
