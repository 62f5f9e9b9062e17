#include "recovery/saving/ApfsFileReader.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/saving/ApfsExtentReader.h"

#include <algorithm>

namespace {

constexpr uint64_t kLengthMask = 0x00FFFFFFFFFFFFFFull;

// The bytes the extents of a resource fork cover, holes included.
uint64_t ForkLength(const _APFSFileExtent* extents)
{
    uint64_t end = 0;
    for (const _APFSFileExtent* e = extents; e; e = e->pNext) {
        const uint64_t length = e->qwLengthAndFlags & kLengthMask;
        if (e->qwPhysicalBlock == 0 && length == 0)
            break;
        if (e->qwLogicalOffset <= UINT64_MAX - length)
            end = std::max(end, e->qwLogicalOffset + length);
    }
    return end;
}

} // namespace

ApfsFileReader::ApfsFileReader(const QAPFS& engine, uint64_t entryId, uint64_t size, const QString& sourcePath)
    : m_engine(engine)
    , m_nEntryId(entryId)
    , m_nSize(size)
    , m_strSource(sourcePath)
{
    const _APFSExtentsOfFile* file = pApp.m_hashExtentsById.value(static_cast<uint32_t>(entryId), nullptr);
    if (!file || !file->pDecmpfs || !Decmpfs::ReadHeader(file->pDecmpfs, file->dwDecmpfsLength, &m_header)) {
        m_raw = std::make_unique<ApfsExtentReader>(engine, entryId, size, sourcePath);
        return;
    }
    m_bCompressed = true;
    m_attribute.assign(file->pDecmpfs, file->pDecmpfs + file->dwDecmpfsLength);
    // The attribute's size and the record's must agree on the file.
    m_bReadable = Decmpfs::Supported(m_header.kind) && m_header.size == size;
    if (!m_bReadable)
        return;
    if (Decmpfs::InResourceFork(m_header.kind)) {
        m_nForkLength = ForkLength(file->pExtents);
        RestartFork();
        m_bReadable = size == 0 || m_raw->HasExtents();
    } else {
        m_bReadable = Decmpfs::DecodeInline(m_header, m_attribute.data() + 16, m_attribute.size() - 16, &m_out);
    }
}

ApfsFileReader::~ApfsFileReader() = default;

bool ApfsFileReader::HasExtents() const
{
    return m_bCompressed ? m_bReadable : m_raw->HasExtents();
}

unsigned long long ApfsFileReader::BytesLeft() const
{
    if (!m_bCompressed)
        return m_raw->BytesLeft();
    return m_nSize - m_nDelivered;
}

unsigned long long ApfsFileReader::UnreadableSectors() const
{
    return m_nEarlierUnreadable + (m_raw ? m_raw->UnreadableSectors() : 0);
}

bool ApfsFileReader::Next(const unsigned char** data, size_t* size)
{
    if (!m_bCompressed)
        return m_raw->Next(data, size);
    if (!m_bReadable || m_nDelivered >= m_nSize)
        return false;
    if (Decmpfs::InResourceFork(m_header.kind))
        return NextCompressed(data, size);
    // Decoded whole when the reader was made.
    *data = m_out.data();
    *size = m_out.size();
    m_nDelivered = m_out.size();
    return true;
}

bool ApfsFileReader::NextCompressed(const unsigned char** data, size_t* size)
{
    if (!m_bTableRead) {
        // The table's length shows only once its first words are read.
        size_t want = static_cast<size_t>(std::min<uint64_t>(m_nForkLength, 16));
        size_t tableLength = 0;
        for (;;) {
            if (!ForkBytes(0, want)
                || !Decmpfs::TableLength(m_header, m_piece.data(), m_piece.size(), m_nForkLength, &tableLength)) {
                m_bReadable = false;
                return false;
            }
            if (tableLength != 0)
                break;
            if (want >= m_nForkLength) {
                m_bReadable = false;
                return false;
            }
            want = static_cast<size_t>(std::min<uint64_t>(m_nForkLength, want * 2 + 16));
        }
        if (!ForkBytes(0, tableLength)
            || !Decmpfs::ReadTable(m_header, m_piece.data(), m_piece.size(), m_nForkLength, &m_chunks)) {
            m_bReadable = false;
            return false;
        }
        m_bTableRead = true;
    }
    if (m_nChunk >= m_chunks.size()) {
        m_bReadable = false;
        return false;
    }
    const Decmpfs::Chunk chunk = m_chunks[m_nChunk];
    if (!ForkBytes(chunk.offset, chunk.length)
        || !Decmpfs::DecodeChunk(m_header, m_nChunk, m_piece.data(), m_piece.size(), &m_out)) {
        m_bReadable = false;
        return false;
    }
    ++m_nChunk;
    *data = m_out.data();
    *size = m_out.size();
    m_nDelivered += m_out.size();
    return true;
}

void ApfsFileReader::RestartFork()
{
    if (m_raw)
        m_nEarlierUnreadable += m_raw->UnreadableSectors();
    m_raw = std::make_unique<ApfsExtentReader>(m_engine, m_nEntryId, m_nForkLength, m_strSource);
    m_window.clear();
    m_nWindowStart = 0;
}

bool ApfsFileReader::ForkBytes(uint64_t offset, size_t length)
{
    if (offset > m_nForkLength || length > m_nForkLength - offset)
        return false;
    // The fork is read front to back; a piece listed before the last one
    // read starts the reading again.
    if (offset < m_nWindowStart)
        RestartFork();
    for (;;) {
        if (m_nWindowStart < offset) {
            const uint64_t drop = std::min<uint64_t>(offset - m_nWindowStart, m_window.size());
            m_window.erase(m_window.begin(), m_window.begin() + static_cast<long>(drop));
            m_nWindowStart += drop;
        }
        if (m_nWindowStart == offset && m_window.size() >= length)
            break;
        const unsigned char* piece = nullptr;
        size_t pieceLength = 0;
        if (!m_raw->Next(&piece, &pieceLength))
            return false;
        m_window.insert(m_window.end(), piece, piece + pieceLength);
    }
    m_piece.assign(m_window.begin(), m_window.begin() + static_cast<long>(length));
    return true;
}
