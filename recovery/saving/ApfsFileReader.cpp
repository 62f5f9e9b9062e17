/*
 * Serves the bytes of an APFS file by one of two routes. Without a readable decmpfs header, m_raw
 * reads the file's extents directly. With one, a DecmpfsReader gives the bytes and pulls
 * resource-fork pieces through callbacks from m_raw, which RestartFork() builds anew at each
 * start. Whether m_compressed is set tells the methods which route applies.
 */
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
    // The highest end, not the sum: extents of 4096 bytes at 0 and at 8192 give 12288.
    uint64_t end = 0;
    for (const _APFSFileExtent* e = extents; e; e = e->pNext) {
        const uint64_t length = e->qwLengthAndFlags & kLengthMask;
        if (e->qwPhysicalBlock == 0 && length == 0)
            break;
        // An extent whose end would overflow 64 bits is left out.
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
    Decmpfs::Header header;
    if (!file || !file->pDecmpfs || !Decmpfs::ReadHeader(file->pDecmpfs, file->dwDecmpfsLength, &header)) {
        m_raw = std::make_unique<ApfsExtentReader>(engine, entryId, size, sourcePath);
        return;
    }
    // Set before the DecmpfsReader is made, because RestartFork() reads it.
    m_nForkLength = Decmpfs::InResourceFork(header.kind) ? ForkLength(file->pExtents) : 0;
    m_compressed = std::make_unique<DecmpfsReader>(
        file->pDecmpfs, file->dwDecmpfsLength, m_nForkLength, [this] { RestartFork(); },
        [this](const unsigned char** piece, size_t* length) { return m_raw->Next(piece, length); });
    // The attribute's size and the record's must agree on the file.
    m_bReadable = m_compressed->Readable() && header.size == size;
    if (m_bReadable && Decmpfs::InResourceFork(header.kind))
        m_bReadable = size == 0 || m_raw->HasExtents();
}

ApfsFileReader::~ApfsFileReader() = default;

bool ApfsFileReader::HasExtents() const
{
    return m_compressed ? m_bReadable : m_raw->HasExtents();
}

uint32_t ApfsFileReader::UnknownCompression() const
{
    // 0 stands both for a file without compression and for a supported kind.
    return m_compressed && !m_compressed->Supported() ? m_compressed->Header().kind : 0;
}

unsigned long long ApfsFileReader::BytesLeft() const
{
    if (!m_compressed)
        return m_raw->BytesLeft();
    // Next() gives nothing for an unreadable file, so its whole size counts as missing.
    return m_bReadable ? m_compressed->BytesLeft() : m_nSize;
}

unsigned long long ApfsFileReader::UnreadableSectors() const
{
    return m_nEarlierUnreadable + (m_raw ? m_raw->UnreadableSectors() : 0);
}

bool ApfsFileReader::Next(const unsigned char** data, size_t* size)
{
    if (!m_compressed)
        return m_raw->Next(data, size);
    return m_bReadable && m_compressed->Next(data, size);
}

void ApfsFileReader::RestartFork()
{
    // The old reader's count goes with it, so it is added first: 2 sectors before a restart and 1
    // after report 3.
    if (m_raw)
        m_nEarlierUnreadable += m_raw->UnreadableSectors();
    m_raw = std::make_unique<ApfsExtentReader>(m_engine, m_nEntryId, m_nForkLength, m_strSource);
}
