// The extended attributes of HFS+ files, from the volume's attributes B-tree:
// its leaf nodes are walked once, in their chain, when saving first asks.
#include "recovery/filesystems/hfs/HfsAttributeRecords.h"
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"

#include <QSet>

#include <algorithm>

namespace {

// A value Linux can keep as one attribute, and a tree no larger than a
// volume's attributes file grows in practice.
constexpr uint64_t kMaxValueBytes = 65536;
constexpr uint64_t kMaxTreeBytes = 256ull << 20;
// A compression attribute holds a file of up to 64 MiB compressed inline.
constexpr uint64_t kMaxCompressionBytes = 64ull << 20;
// The attributes file's fork record in the volume header.
constexpr int kAttributesForkAt = 352;

// A fork record of the header as the engine keeps it, in host byte order.
HfsFork ConvertedFork(const unsigned char* p)
{
    HfsFork fork;
    fork.logicalSize = LoadLE64(p);
    fork.totalBlocks = LoadLE32(p + 12);
    for (int i = 0; i < 8; ++i)
        fork.extents[i] = {LoadLE32(p + 16 + 8 * i), LoadLE32(p + 20 + 8 * i)};
    return fork;
}

} // namespace

bool MacFileSys::ReadForkBytes(const HfsFork& fork, uint64_t offset, uint32_t length, unsigned char* out)
{
    if (m_nBlockSize == 0 || m_nSectorsPerBlock == 0)
        return false;
    std::vector<unsigned char> block(m_nBlockSize);
    uint64_t extentStart = 0;   // in blocks of the fork
    int extent = 0;
    while (length > 0) {
        const uint64_t forkBlock = offset / m_nBlockSize;
        while (extent < 8 && forkBlock >= extentStart + fork.extents[extent].count) {
            extentStart += fork.extents[extent].count;
            ++extent;
        }
        if (extent == 8 || fork.extents[extent].count == 0)
            return false;
        const uint64_t volumeBlock = fork.extents[extent].start + (forkBlock - extentStart);
        if (!ReadSectors(SectorOfBlock(volumeBlock), static_cast<unsigned long>(m_nSectorsPerBlock), block.data()))
            return false;
        const uint32_t within = static_cast<uint32_t>(offset % m_nBlockSize);
        const uint32_t take = std::min<uint32_t>(length, m_nBlockSize - within);
        std::copy_n(block.data() + within, take, out);
        out += take;
        offset += take;
        length -= take;
    }
    return true;
}

void MacFileSys::ReadAttributesTree()
{
    // The header as read by the scan or kept in a saved scan, its fields
    // turned to host byte order.
    const unsigned char* volume = m_abyVolumeHeader;
    if (m_byVolumeKind == 1 || volume[0] != 'H' || (volume[1] != '+' && volume[1] != 'X'))
        return;
    const HfsFork tree = ConvertedFork(volume + kAttributesForkAt);
    if (tree.logicalSize == 0 || tree.logicalSize > kMaxTreeBytes)
        return;
    std::vector<unsigned char> node(512);
    BTreeHeaderRecord header;
    if (!ReadForkBytes(tree, 0, 512, node.data()) || !ReadBTreeHeaderRecord(node.data(), node.size(), header)
        || header.nodeSize < 512 || header.nodeSize % 512 != 0)
        return;
    const uint64_t nodes = tree.logicalSize / header.nodeSize;
    node.resize(header.nodeSize);
    std::vector<HfsAttributeRecord> records;
    QSet<uint32_t> walked;
    // The leaves in their chain; a damaged link that leads back ends it.
    for (uint32_t number = header.firstLeaf; number != 0 && number < nodes && !walked.contains(number);) {
        walked.insert(number);
        if (!ReadForkBytes(tree, static_cast<uint64_t>(number) * header.nodeSize, header.nodeSize, node.data()))
            break;
        BTreeNodeDescriptor descriptor;
        if (!ReadNodeDescriptor(node.data(), node.size(), descriptor)
            || !ReadAttributeLeaf(node.data(), header.nodeSize, records))
            break;
        number = descriptor.forwardLink;
    }
    for (const HfsAttributeRecord& r : records) {
        // A file system's own attributes are not the user's: compression is
        // kept apart for the savers to decode, the rest is the volume's
        // bookkeeping.
        const bool compression = r.name == "com.apple.decmpfs";
        if (r.name.startsWith("com.apple.system."))
            continue;
        QByteArray value = r.value;
        if (r.inFork) {
            if (r.fork.logicalSize > (compression ? kMaxCompressionBytes : kMaxValueBytes))
                continue;
            value.resize(static_cast<int>(r.fork.logicalSize));
            if (!ReadForkBytes(r.fork, 0, static_cast<uint32_t>(r.fork.logicalSize),
                               reinterpret_cast<unsigned char*>(value.data())))
                continue;
        }
        if (compression) {
            if (!m_compression.contains(r.fileId))
                m_compression.insert(r.fileId, value);
            continue;
        }
        auto& kept = m_attributes[r.fileId];
        bool seen = false;
        for (const auto& [name, ignored] : kept)
            seen |= name == r.name;
        if (!seen)
            kept.emplace_back(r.name, value);
    }
}

QByteArray MacFileSys::CompressionAttribute(uint32_t fileId)
{
    if (!m_bAttributesRead) {
        m_bAttributesRead = true;
        ReadAttributesTree();
    }
    return m_compression.value(fileId);
}

std::vector<std::pair<QByteArray, QByteArray>> MacFileSys::ExtendedAttributes(uint32_t fileId)
{
    if (!m_bAttributesRead) {
        m_bAttributesRead = true;
        ReadAttributesTree();
    }
    return m_attributes.value(fileId);
}
