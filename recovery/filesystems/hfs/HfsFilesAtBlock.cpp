#include "recovery/filesystems/hfs/HfsFilesAtBlock.h"

#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/hfs/HfsCatalogRecords.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"

#include <algorithm>

namespace {

constexpr uint32_t kCatalogId = 4;
// A catalog leaf chain longer than this loops or is not one.
constexpr uint32_t kMostLeaves = 1u << 20;

// The blocks of a fork's extents, in order.
uint64_t BlocksOf(const std::vector<HfsExtent>& extents)
{
    uint64_t blocks = 0;
    for (const HfsExtent& extent : extents)
        blocks += extent.count;
    return blocks;
}

std::vector<HfsExtent> RecordExtents(const HfsExtent (&extents)[8])
{
    std::vector<HfsExtent> kept;
    for (const HfsExtent& extent : extents) {
        if (extent.count == 0)
            break;
        kept.push_back(extent);
    }
    return kept;
}

// Reads one fork of the volume through its extents.
class ForkReader
{
public:
    ForkReader(std::vector<HfsExtent> extents, long long volumeStart, unsigned int sectorBytes, uint32_t blockBytes,
               const HfsSectorRead& read)
        : m_extents(std::move(extents)), m_volumeStart(volumeStart), m_sectorBytes(sectorBytes),
          m_blockBytes(blockBytes), m_read(read)
    {
    }

    // `bytes` (a whole number of sectors) from byte `at` of the fork.
    bool Read(uint64_t at, uint32_t bytes, unsigned char* buffer) const
    {
        if (at % m_sectorBytes != 0 || bytes % m_sectorBytes != 0)
            return false;
        const uint64_t spb = m_blockBytes / m_sectorBytes;
        while (bytes > 0) {
            uint64_t block = at / m_blockBytes;
            auto extent = m_extents.begin();
            for (; extent != m_extents.end() && block >= extent->count; ++extent)
                block -= extent->count;
            if (extent == m_extents.end())
                return false;
            const uint64_t into = (at % m_blockBytes) / m_sectorBytes;
            const uint64_t left = (extent->count - block) * spb - into;
            const auto sectors = static_cast<unsigned long>(std::min<uint64_t>(left, bytes / m_sectorBytes));
            const long long sector = m_volumeStart + static_cast<long long>((extent->start + block) * spb + into);
            if (!m_read(sector, sectors, buffer))
                return false;
            buffer += sectors * m_sectorBytes;
            at += sectors * m_sectorBytes;
            bytes -= static_cast<uint32_t>(sectors * m_sectorBytes);
        }
        return true;
    }

    bool ReadNode(uint32_t nodeSize, uint32_t number, unsigned char* buffer) const
    {
        return Read(static_cast<uint64_t>(number) * nodeSize, nodeSize, buffer);
    }

private:
    std::vector<HfsExtent> m_extents;
    long long m_volumeStart;
    unsigned int m_sectorBytes;
    uint32_t m_blockBytes;
    const HfsSectorRead& m_read;
};

// The header record of the tree the fork holds; false where its node size
// is no whole number of sectors.
bool TreeHeader(const ForkReader& fork, unsigned int sectorBytes, BTreeHeaderRecord& header)
{
    std::vector<unsigned char> first(sectorBytes);
    return fork.Read(0, sectorBytes, first.data()) && ReadBTreeHeaderRecord(first.data(), first.size(), header)
           && header.nodeSize >= 512 && header.nodeSize % sectorBytes == 0;
}

} // namespace

std::map<uint32_t, std::vector<HfsExtent>> HfsFilesAt(const HfsPlusVolumeHeader& header, long long volumeStart,
                                                      unsigned int sectorBytes, const HfsSectorRead& read,
                                                      const std::set<uint32_t>& firstBlocks)
{
    std::map<uint32_t, std::vector<HfsExtent>> files;
    if (sectorBytes == 0 || header.blockSize % sectorBytes != 0 || firstBlocks.empty())
        return files;
    const ForkReader extentsFork(RecordExtents(header.extentsFile.extents), volumeStart, sectorBytes, header.blockSize,
                                 read);
    BTreeHeaderRecord extentsTree;
    OverflowTree overflow;
    if (TreeHeader(extentsFork, sectorBytes, extentsTree)) {
        overflow.nodeSize = extentsTree.nodeSize;
        overflow.rootNode = extentsTree.rootNode;
        overflow.readNode = [&](uint32_t number, unsigned char* buffer) {
            return extentsFork.ReadNode(overflow.nodeSize, number, buffer);
        };
        overflow.stopRequested = [] { return false; };
    }
    // The further extents of a fork of `blocks` blocks, where its record's
    // eight do not hold it all.
    const auto complete = [&](uint32_t id, uint64_t blocks, std::vector<HfsExtent>& extents) {
        if (BlocksOf(extents) < blocks && overflow.rootNode != 0)
            FindOverflowExtents(overflow, id, kDataFork, extents);
    };
    std::vector<HfsExtent> catalogExtents = RecordExtents(header.catalogFile.extents);
    complete(kCatalogId, header.catalogFile.totalBlocks, catalogExtents);
    const ForkReader catalog(std::move(catalogExtents), volumeStart, sectorBytes, header.blockSize, read);
    BTreeHeaderRecord catalogTree;
    if (!TreeHeader(catalog, sectorBytes, catalogTree))
        return files;
    std::vector<unsigned char> node(catalogTree.nodeSize);
    std::set<uint32_t> seen;
    std::vector<CatalogRecord> records;
    for (uint32_t number = catalogTree.firstLeaf; number != 0 && seen.size() < kMostLeaves && seen.insert(number).second;) {
        BTreeNodeDescriptor descriptor;
        records.clear();
        if (!catalog.ReadNode(catalogTree.nodeSize, number, node.data())
            || !ReadNodeDescriptor(node.data(), node.size(), descriptor) || !IsCatalogLeaf(node.data(), catalogTree.nodeSize)
            || !ReadCatalogLeaf(node.data(), catalogTree.nodeSize, false, records))
            break;
        for (const CatalogRecord& record : records) {
            const HfsExtent& first = record.dataExtents[0];
            if (record.kind != CatalogRecordKind::File || first.count == 0 || !firstBlocks.count(first.start)
                || files.count(first.start))
                continue;
            std::vector<HfsExtent> extents = RecordExtents(record.dataExtents);
            const uint64_t blocks = (record.dataSize + header.blockSize - 1) / header.blockSize;
            complete(record.id, blocks, extents);
            files.emplace(first.start, std::move(extents));
        }
        number = descriptor.forwardLink;
    }
    return files;
}
