// Where the blocks of a UDF volume's partitions lie. A physical (or
// sparable) partition is read as it stands; a virtual partition, written on
// discs that can only be appended to, maps its blocks through the virtual
// allocation table recorded last in the session; a metadata partition keeps
// its blocks in the extents of the metadata file (or of its mirror).
#include "recovery/filesystems/optical/UDFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"
#include "recovery/filesystems/optical/IsoBytes.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint16_t kFileSetTag = 256;
constexpr uint16_t kFileEntryTag = 261;
constexpr uint16_t kExtendedFileEntryTag = 266;
constexpr uint8_t kVatType = 248;
constexpr uint64_t kVatSearch = 51;             // blocks looked at before the session end first
constexpr uint32_t kFileSetSearch = 100;        // blocks after the expected file set
constexpr uint64_t kLargestTable = 64u << 20;   // bytes of a VAT or metadata file read at most
constexpr uint16_t kPhysical = 0xFFFF;          // the physical partition itself
constexpr size_t kOldVatTrailer = 36;           // identifier and previous VAT of a 1.50 table

} // namespace

bool UDFileSys::MapBlock(uint16_t reference, uint32_t block, uint64_t* onDisc) const
{
    MapKind kind = MapKind::Physical;
    if (reference != kPhysical && !m_maps.empty()) {
        if (reference >= m_maps.size())
            return false;
        kind = m_maps[reference];
    }
    switch (kind) {
    case MapKind::Physical:
    case MapKind::Sparable:
        *onDisc = m_nPartitionStart + block;
        return true;
    case MapKind::Virtual:
        // Without its table the partition is read as the physical one.
        if (m_bVatMissing) {
            *onDisc = m_nPartitionStart + block;
            return true;
        }
        if (block >= m_vat.size() || m_vat[block] == 0xFFFFFFFFu)
            return false;
        *onDisc = m_nPartitionStart + m_vat[block];
        return true;
    case MapKind::Metadata: {
        uint64_t offset = uint64_t(block) * m_nBlockSize;
        for (const Extent& extent : m_metadataExtents) {
            const uint64_t bytes = (extent.length + m_nBlockSize - 1) / m_nBlockSize * m_nBlockSize;
            if (offset < bytes) {
                *onDisc = (extent.position + offset) / m_nBlockSize;
                return true;
            }
            offset -= bytes;
        }
        return false;
    }
    }
    return false;
}

uint16_t UDFileSys::DataReference(uint16_t icbReference) const
{
    // Files whose entries lie in the metadata partition keep their data in
    // the physical partition.
    if (icbReference < m_maps.size() && m_maps[icbReference] == MapKind::Metadata)
        return kPhysical;
    return icbReference;
}

uint64_t UDFileSys::FindVATEntry()
{
    const _CD_SESSION_INFO& s = m_pReader->CurrentSession()->session;
    // The session's sectors in the volume's blocks.
    const uint64_t perBlock = m_nBlockSize;
    const uint64_t end = uint64_t(s.dwEnd) * kSectorBytes / perBlock;
    const uint64_t start = uint64_t(s.dwStart) * kSectorBytes / perBlock;
    uint64_t from = end ? end - 1 : 0;
    // The table is written last, but an open track's size reaches past what
    // was written: beyond the blocks next to the end, the search goes back
    // five times the last recorded address (the next writable one when none
    // is known), never past the session's start.
    const uint64_t recorded = (s.dwLastRecorded ? s.dwLastRecorded : s.dwNextWritable) * kSectorBytes / perBlock;
    const uint64_t limit = kVatSearch + 5 * recorded;
    std::vector<unsigned char> block;
    for (uint64_t i = 0; i < limit && from >= start && !pApp.m_bStopProcess; ++i, --from) {
        if (ReadBlock(from, &block)) {
            const uint16_t tag = IsoLe16(block.data());
            const uint8_t type = block[16 + 11];
            if ((tag == kFileEntryTag || tag == kExtendedFileEntryTag) && (type == 0 || type == kVatType))
                return from;
        }
        if (from == 0)
            break;
    }
    return 0;
}

bool UDFileSys::ReadVirtualTable(uint64_t block)
{
    std::vector<unsigned char> s;
    FileEntry table;
    if (!ReadBlock(block, &s) || block < m_nPartitionStart
        || !ParseFileEntry(s.data(), block, kPhysical, uint32_t(block - m_nPartitionStart), &table))
        return false;
    const QByteArray bytes = ReadWhole(table, kLargestTable);
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.constData());
    size_t first = 0, end = size_t(bytes.size());
    if (table.type == kVatType) {
        // A table of revision 2.00 on: a header of its own length first.
        if (end < 2)
            return false;
        first = IsoLe16(d);
    } else {
        // Revision 1.50: the entries, then the table's identifier.
        if (end < kOldVatTrailer || std::memcmp(d + end - kOldVatTrailer + 1, "*UDF Virtual Alloc Tbl", 22) != 0)
            return false;
        end -= kOldVatTrailer;
    }
    if (first > end)
        return false;
    m_vat.clear();
    for (size_t at = first; at + 4 <= end; at += 4)
        m_vat.push_back(IsoLe32(d + at));
    return !m_vat.empty();
}

bool UDFileSys::ReadMetadataFragments()
{
    m_metadataExtents.clear();
    for (uint64_t location : {m_nMetadataFile, m_nMetadataMirror}) {
        FileEntry file;
        std::vector<unsigned char> s;
        const uint64_t block = m_nPartitionStart + location;
        if (!ReadBlock(block, &s) || !ParseFileEntry(s.data(), block, kPhysical, uint32_t(location), &file)
            || file.embedded)
            continue;
        m_metadataExtents = file.extents;
        if (!m_metadataExtents.empty())
            return true;
    }
    return false;
}

void UDFileSys::FindVAT_FSD()
{
    m_bVatMissing = false;
    if (m_nVirtualMap) {
        const uint64_t entry = FindVATEntry();
        if (entry && ReadVirtualTable(entry)) {
            m_nVatEntry = entry;
        } else {
            // No table: the volume is read as a plain partition.
            m_bVatMissing = true;
            m_nVirtualMap = 0;
        }
    }
    if (m_nMetadataMap && !ReadMetadataFragments())
        m_nMetadataMap = 0;
}

bool UDFileSys::ReadFSDandRootDir(uint64_t* rootBlock, uint16_t* rootReference, uint32_t* rootInPartition)
{
    std::vector<unsigned char> s;
    uint64_t fileSet = 0;
    if (!MapBlock(m_nFileSetReference, uint32_t(m_nFileSetBlock), &fileSet))
        return false;
    bool found = ReadBlock(fileSet, &s) && IsoLe16(s.data()) == kFileSetTag;
    // A file set that is not where the volume says: the blocks after it.
    for (uint32_t i = 1; !found && i <= kFileSetSearch && !pApp.m_bStopProcess; ++i)
        if (ReadBlock(fileSet + i, &s) && IsoLe16(s.data()) == kFileSetTag) {
            fileSet += i;
            found = true;
        }
    if (!found)
        return false;
    m_nFileSetSector = fileSet;
    *rootInPartition = IsoLe32(s.data() + 404);
    *rootReference = IsoLe16(s.data() + 408);
    return MapBlock(*rootReference, *rootInPartition, rootBlock);
}
