#include "recovery/saving/ApfsExtentReader.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/ApfsRecords.h"
#include "recovery/filesystems/apfs/QAPFS.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kPieceBytes = 1 << 20;
constexpr uint64_t kLengthMask = 0x00FFFFFFFFFFFFFFull;

// Small files lie near one another in the container, but a save meets them in
// the order of the tree: their pieces are copied from a few stretches of the
// source the saving thread keeps, each read whole once, instead of each taking
// a read of its own. Larger pieces are read as they are.
constexpr uint64_t kWindowBytes = 256 << 10;
constexpr size_t kWindows = 8;
constexpr uint64_t kWindowedPiece = 16 << 10;

struct SourceWindows
{
    struct Window
    {
        uint64_t start = 0;
        uint64_t lastUse = 0;   // 0: empty
        std::unique_ptr<unsigned char[]> bytes;
    };
    // What they were read through: valid for that source, descriptor and
    // reader scope only.
    QString source;
    int fd = -1;
    unsigned long long scope = 0;
    uint64_t uses = 0;
    std::array<Window, kWindows> windows;
};

thread_local SourceWindows t_windows;

}

ApfsExtentReader::Geometry ApfsExtentReader::GeometryOf(const QAPFS& engine)
{
    ApfsExtentReader::Geometry geometry;
    geometry.blockSize = engine.m_nBlockSize;
    geometry.multiplier = engine.m_nSectorMultiplier;
    geometry.startSector = engine.m_nStartSector;
    const uint64_t sectorBytes = geometry.multiplier * 512ull;
    const uint64_t blocks = engine.m_nContainerBlocks > 0 ? static_cast<uint64_t>(engine.m_nContainerBlocks) : 0;
    const uint64_t start = engine.m_nStartSector > 0 ? static_cast<uint64_t>(engine.m_nStartSector) : 0;
    constexpr uint64_t kFar = uint64_t(1) << 60;
    if (geometry.blockSize != 0 && blocks < kFar / geometry.blockSize && start < kFar / sectorBytes)
        geometry.endByte = start * sectorBytes + blocks * geometry.blockSize;
    geometry.secondDevice = FusionSecondDevice();
    return geometry;
}

ApfsExtentReader::Geometry::Device ApfsExtentReader::FusionSecondDevice()
{
    Geometry::Device device;
    const tagDriveInfo* current = pApp.m_pCurrentDrive;
    if (!current || current->APFSVolumeEntry.bFusion == 0)
        return device;
    // The pair's identifier is the first 15 bytes; the last one tells the
    // two devices apart.
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        const _APFSVolumeEntry& entry = record->APFSVolumeEntry;
        if (record == current || record->dwParentId == 0 || record->bHidden != 1 || entry.bFusion == 0
            || entry.bFusionRole != 2
            || std::memcmp(entry.abyFusionUuid, current->APFSVolumeEntry.abyFusionUuid, 15) != 0)
            continue;
        device.path = Utf16Text(record->wszDevicePath, record->dwDevicePathLength, 64);
        device.blockSize = entry.dwBlockSize;
        device.multiplier = record->dwSectorMultiplier ? record->dwSectorMultiplier : 1;
        device.startSector = static_cast<long long>(record->llStartSector);
        break;
    }
    return device;
}

ApfsExtentReader::ApfsExtentReader(const QAPFS& engine, uint64_t entryId, uint64_t size, const QString& sourcePath)
    : ApfsExtentReader(pApp.m_hashExtentsById.value(static_cast<uint32_t>(entryId), nullptr), GeometryOf(engine), size,
                       sourcePath)
{
}

ApfsExtentReader::ApfsExtentReader(const _APFSExtentsOfFile* file, const Geometry& geometry, uint64_t size,
                                   const QString& sourcePath)
    : m_nSize(size)
    , m_nBlockSize(geometry.blockSize)
    , m_nMultiplier(geometry.multiplier ? geometry.multiplier : 1)
    , m_nStartSector(geometry.startSector)
    , m_strSource(sourcePath)
    , m_bDecrypt(geometry.decrypt)
    , m_nEndByte(geometry.endByte)
    , m_second(geometry.secondDevice)
{
    if (m_second.blockSize == 0)
        m_second.blockSize = m_nBlockSize;
    if (m_second.multiplier == 0)
        m_second.multiplier = 1;
    if (size == 0 || !file || m_nBlockSize == 0)
        return;
    // The engine keeps them in file order; a node without block and length
    // ends the list, and nothing past the file's size is needed.
    for (const _APFSFileExtent* e = file->pExtents; e; e = e->pNext) {
        const uint64_t length = e->qwLengthAndFlags & kLengthMask;
        if (e->qwPhysicalBlock == 0 && length == 0)
            break;
        if (length == 0 || e->qwLogicalOffset >= size)
            continue;
        m_extents.push_back({e->qwLogicalOffset, length, e->qwPhysicalBlock, e->bDevice == 2});
    }
    std::stable_sort(m_extents.begin(), m_extents.end(),
                     [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
    if (m_extents.empty())
        return;
    // A piece is read in whole sectors from the one its first byte lies in:
    // the largest piece rounded up to sectors, and one sector more. Most
    // files are far smaller than a piece, and the buffer is not cleared: only
    // what a read did not fill is zeroed.
    const uint64_t sectorBytes = std::max(m_nMultiplier, m_second.multiplier) * 512ull;
    const uint64_t largest = std::min(kPieceBytes, size);
    m_buffer.reset(new unsigned char[static_cast<size_t>((largest + sectorBytes - 1) / sectorBytes * sectorBytes
                                                         + sectorBytes)]);
    // A save keeps its source open on its thread; a descriptor of the
    // reader's own for every file costs more than most files' reads.
    m_nFd = KeptSourceReader(m_strSource, [](const QString& path) { return OpenDisk(path); });
    if (m_nFd == 0) {
        m_nFd = OpenDisk(m_strSource);
        m_bOwnFd = m_nFd >= 0;
    }
}

ApfsExtentReader::~ApfsExtentReader()
{
    if (m_bOwnFd)
        CloseDisk(m_nFd);
    if (m_nSecondFd > 0)
        CloseDisk(m_nSecondFd);
}

bool ApfsExtentReader::Next(const unsigned char** data, size_t* size)
{
    // Extents that end before the position (also overlapping ones of a
    // damaged list) give nothing more.
    while (m_nExtent < m_extents.size()
           && m_extents[m_nExtent].offset + std::min(m_extents[m_nExtent].length, m_nSize) <= m_nOffset)
        ++m_nExtent;
    if (m_nOffset >= m_nSize || m_nExtent >= m_extents.size())
        return false;

    const Extent& extent = m_extents[m_nExtent];
    // An extent on the second device of a Fusion pair that the drive list
    // does not hold: the same block of this one holds other bytes. The file
    // ends where such an extent begins, and is left incomplete.
    if (extent.secondDevice && extent.offset <= m_nOffset && m_second.path.isEmpty())
        return false;
    const uint64_t left = m_nSize - m_nOffset;
    size_t piece = 0;
    const unsigned char* at = m_buffer.get();
    if (extent.offset > m_nOffset) {
        // No extent covers these bytes: a hole of the file.
        piece = static_cast<size_t>(std::min({kPieceBytes, extent.offset - m_nOffset, left}));
        std::memset(m_buffer.get(), 0, piece);
    } else {
        const uint64_t within = m_nOffset - extent.offset;
        piece = static_cast<size_t>(std::min({kPieceBytes, extent.length - within, left}));
        const bool second = extent.secondDevice;
        const uint64_t blockSize = second ? m_second.blockSize : m_nBlockSize;
        const unsigned int sectorBytes = (second ? m_second.multiplier : m_nMultiplier) * 512u;
        if (extent.block == 0) {
            std::memset(m_buffer.get(), 0, piece);
        } else if (extent.block > (std::numeric_limits<uint64_t>::max() - within) / blockSize) {
            std::memset(m_buffer.get(), 0, piece);
            m_nUnreadableSectors += (piece + sectorBytes - 1) / sectorBytes;
        } else {
            const uint64_t address = extent.block * blockSize + within;
            ReadBytes(address, piece, second);
            at += address % sectorBytes;
        }
    }
    m_nOffset += piece;
    *data = at;
    *size = piece;
    return true;
}

void ApfsExtentReader::ReadBytes(uint64_t address, size_t length, bool second)
{
    const unsigned int multiplier = second ? m_second.multiplier : m_nMultiplier;
    const QString& source = second ? m_second.path : m_strSource;
    const unsigned int sectorBytes = multiplier * 512u;
    const long long start = second ? m_second.startSector : m_nStartSector;
    const long long first = start + static_cast<long long>(address / sectorBytes);
    const uint64_t skip = address % sectorBytes;
    const unsigned int sectors = static_cast<unsigned int>((skip + length + sectorBytes - 1) / sectorBytes);
    const unsigned int bytes = sectors * sectorBytes;
    if (!second && bytes <= kWindowedPiece && first >= 0
        && FromWindow(static_cast<uint64_t>(first) * sectorBytes, bytes))
        return;
    // The second device is opened with its first extent read and kept for the file.
    if (second && m_nSecondFd == 0)
        m_nSecondFd = OpenDisk(source);
    const int fd = second ? m_nSecondFd : m_nFd;
    if (_ReadDisk(multiplier, m_bDecrypt, source, first, m_buffer.get(), bytes, fd) == static_cast<int>(bytes))
        return;
    // Sector by sector, each read whole or zeroed.
    for (unsigned int i = 0; i < sectors; ++i) {
        unsigned char* out = m_buffer.get() + static_cast<size_t>(i) * sectorBytes;
        if (_ReadDisk(multiplier, m_bDecrypt, source, first + i, out, sectorBytes, fd)
            != static_cast<int>(sectorBytes)) {
            std::memset(out, 0, sectorBytes);
            ++m_nUnreadableSectors;
        }
    }
}

bool ApfsExtentReader::FromWindow(uint64_t offset, size_t bytes)
{
    // Only the plain bytes of a source the thread's scope keeps open, whose
    // reads are not made to fail on purpose nor go through a volume's
    // fragments, and within the container.
    const unsigned long long scope = SourceReaderScopeSerial();
    if (scope == 0 || m_bOwnFd || m_nFd <= 0 || (m_bDecrypt && CurrentApfsSectorDecryptor())
        || ReadsOnlyThroughFamily(m_strSource))
        return false;
    const uint64_t start = offset / kWindowBytes * kWindowBytes;
    if (offset + bytes > start + kWindowBytes || start + kWindowBytes > m_nEndByte)
        return false;
    SourceWindows& kept = t_windows;
    if (kept.scope != scope || kept.fd != m_nFd || kept.source != m_strSource) {
        for (SourceWindows::Window& w : kept.windows)
            w.lastUse = 0;
        kept.scope = scope;
        kept.fd = m_nFd;
        kept.source = m_strSource;
    }
    SourceWindows::Window* window = nullptr;
    for (SourceWindows::Window& w : kept.windows) {
        if (w.lastUse != 0 && w.start == start) {
            window = &w;
            break;
        }
        if (!window || w.lastUse < window->lastUse)
            window = &w;
    }
    if (window->lastUse == 0 || window->start != start) {
        // The stretch used longest ago gives way.
        if (!window->bytes)
            window->bytes.reset(new unsigned char[kWindowBytes]);
        window->lastUse = 0;
        const long long sector = static_cast<long long>(start / (m_nMultiplier * 512ull));
        if (_ReadDisk(m_nMultiplier, false, m_strSource, sector, window->bytes.get(),
                      static_cast<unsigned int>(kWindowBytes), m_nFd)
            != static_cast<int>(kWindowBytes))
            return false;
        window->start = start;
    }
    window->lastUse = ++kept.uses;
    std::memcpy(m_buffer.get(), window->bytes.get() + (offset - start), bytes);
    return true;
}
