/*
 * Reads the structures that locate everything else on an HFS or HFS+ volume: its header block, the
 * runs of the extents and catalog files, and the header nodes of their B-trees.
 * FillAllStructureTypes chooses the classic or the HFS+ path, and both keep one order: header,
 * sector size, block geometry, runs, header nodes, overflow runs. Each step relies on fields set
 * by the one before, and the catalog's further runs are looked up through the extents tree, so
 * that tree comes first. Where the catalog's header node does not hold up, the node size is
 * measured from the nodes themselves.
 */
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/DiskManager/HfsHeaderConversion.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/HfsBTreeNode.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Ids that HFS reserves for its own two B-tree files; their further runs are filed in the overflow
// tree under these numbers.
constexpr unsigned long kExtentsFileId = 3;
constexpr unsigned long kCatalogFileId = 4;
// Node ends further apart than this many sectors are not counted.
constexpr unsigned int kMaxNodeDistance = 64;

}  // namespace

// The volume header lies at byte 1024 of the volume whatever the sector size:
// in sector 2 of 512-byte sectors, at byte 1024 of the first 2048-byte one.
bool MacFileSys::FillVIB(long long volumeStart)
{
    const unsigned int bytes = SectorBytes();
    std::vector<unsigned char> sector(bytes);
    const long long at = volumeStart + kHfsHeaderOffset / bytes;
    if (!ReadSectors(at, 1, sector.data()))
        return false;
    const unsigned char* header = sector.data() + kHfsHeaderOffset % bytes;
    HfsPlusVolumeHeader parsed;
    if (!ParseHfsPlusVolumeHeader(header, kHfsPlusVolumeHeaderBytes, parsed))
        return false;
    // Stored only after a successful parse, so a failed attempt leaves the former header in place.
    // Parsing works on the sector as read; the converted copy is the one FillScanFileHeader saves.
    m_header = parsed;
    std::memcpy(m_abyVolumeHeader, header, kHfsPlusVolumeHeaderBytes);
    Convert_Vib(m_abyVolumeHeader);
    return true;
}

// Classic counterpart of FillVIB: the master directory block lies at the same byte 1024, and m_mdb
// and m_abyMdb stay untouched unless both the read and the parse succeed.
bool MacFileSys::FillMDB(long long volumeStart)
{
    const unsigned int bytes = SectorBytes();
    std::vector<unsigned char> sector(bytes);
    if (!ReadSectors(volumeStart + kHfsHeaderOffset / bytes, 1, sector.data()))
        return false;
    const unsigned char* block = sector.data() + kHfsHeaderOffset % bytes;
    HfsMasterDirectoryBlock parsed;
    if (!ParseHfsMasterDirectoryBlock(block, kHfsMdbBytes, parsed))
        return false;
    m_mdb = parsed;
    std::memcpy(m_abyMdb, block, kHfsMdbBytes);
    Convert_MDB(m_abyMdb);
    return true;
}

// The alternate header lies 1024 bytes before the end of the volume; the
// sectors around the recorded end are tried, in case the count is a little off.
// The volume it closes begins as many blocks before it as it counts.
bool MacFileSys::FindAlternateHeader(uint64_t* blockZero)
{
    *blockZero = 0;
    if (m_nTotalSectors == 0)
        return false;
    const unsigned int bytes = SectorBytes();
    std::vector<unsigned char> sector(bytes);
    const long long end = static_cast<long long>(m_nStartSector + m_nTotalSectors);
    // `end` is the first sector after the volume, so with 512-byte sectors the header is expected
    // at end - 2; sixteen sectors around that are tried.
    for (long long s = end - 8; s <= end + 7; ++s) {
        if (pApp.m_bStopProcess)
            return false;
        if (s < static_cast<long long>(m_nStartSector) || !ReadSectors(s, 1, sector.data()))
            continue;
        // In large sectors the header can start the sector or lie 1024 bytes before its end:
        // offsets 0 and 3072 for 4096 bytes. With 512-byte sectors both offsets are 0.
        for (unsigned int offset : {0u, bytes >= 1024 ? bytes - 1024 : 0u}) {
            HfsPlusVolumeHeader parsed;
            if (!ParseHfsPlusVolumeHeader(sector.data() + offset, bytes - offset, parsed))
                continue;
            m_header = parsed;
            std::memcpy(m_abyVolumeHeader, sector.data() + offset, kHfsPlusVolumeHeaderBytes);
            Convert_Vib(m_abyVolumeHeader);
            const unsigned long long volumeBytes = static_cast<unsigned long long>(parsed.blockSize) * parsed.totalBlocks;
            // Byte at which the volume ends, judged by this header. Example with 512-byte sectors
            // and a start of 0: a header in sector 10238 closes at byte 5242880; 1024 blocks of
            // 4096 bytes take 4194304, so block zero lies at byte 1048576.
            const unsigned long long closes = static_cast<unsigned long long>(s) * bytes + offset + kHfsHeaderOffset;
            const unsigned long long first = m_nStartSector * static_cast<unsigned long long>(bytes);
            // The values are unsigned: a volume said to be larger than the room before its end
            // would wrap around, so blockZero stays 0 then.
            if (closes >= first + volumeBytes)
                *blockZero = closes - volumeBytes - first;
            return true;
        }
    }
    return false;
}

// Block numbers count from the volume's first allocation block. With start 100, first block sector
// 16 and 8 sectors per block, block 5 is at 100 + 16 + 40 = sector 156.
long long MacFileSys::SectorOfBlock(uint64_t block) const
{
    return static_cast<long long>(m_nStartSector + m_nFirstBlockSector + block * m_nSectorsPerBlock);
}

// In a deep scan an extent already holds a sector number, otherwise a block number. While the
// structures are being read the lists still count blocks in either mode, so the code below calls
// SectorOfBlock directly.
uint64_t MacFileSys::ExtentSector(const ExtentInfo& extent) const
{
    return pApp.m_bDeepScan ? extent.qwStart : static_cast<uint64_t>(SectorOfBlock(extent.qwStart));
}

// Follows the same units as ExtentSector: dwCount is in sectors in a deep scan and in blocks
// otherwise.
uint64_t MacFileSys::ExtentBytes(const ExtentInfo& extent) const
{
    return static_cast<uint64_t>(extent.dwCount) * (pApp.m_bDeepScan ? SectorBytes() : m_nBlockSize);
}

// A damaged header can give a B-tree file of billions of blocks; reads past
// the end of the volume (or of the source, for a hybrid disc) only fail, so
// the sector walks stop there.
uint64_t MacFileSys::SectorsOnSource(uint64_t first, uint64_t sectors) const
{
    const uint64_t span = std::max(m_nTotalSectors, m_nSourceSectors);
    if (span == 0)
        return sectors;
    // Example: with start 100 and a span of 1000 the end is 1100, so 200 sectors from 1050 are cut
    // to 50. A span of 0 means the size is unknown, and nothing is cut.
    const uint64_t end = m_nStartSector + span;
    return first >= end ? 0 : std::min(sectors, end - first);
}

// The header node is the first node of a B-tree file, so the first sector of the first run holds
// its record. If that cannot be read, only firstSector has been set and the other values stay as
// they were.
void MacFileSys::ReadHeaderNode(const ExtentList& file, BTreeGeometry& tree, uint16_t& nodeSize)
{
    if (!file.head)
        return;
    tree.firstSector = static_cast<uint64_t>(SectorOfBlock(file.head->qwStart));
    std::vector<unsigned char> sector(SectorBytes());
    BTreeHeaderRecord h;
    if (!ReadSectorsAroundUnreadable(static_cast<long long>(tree.firstSector), 1, sector.data())
        || !ReadBTreeHeaderRecord(sector.data(), sector.size(), h))
        return;
    tree.backwardLink = h.backwardLink;
    tree.records = h.records;
    tree.rootNode = h.rootNode;
    tree.leafRecords = h.leafRecords;
    tree.firstLeaf = h.firstLeaf;
    tree.lastLeaf = h.lastLeaf;
    tree.maxKeyLength = h.maxKeyLength;
    tree.totalNodes = h.totalNodes;
    nodeSize = h.nodeSize;
}

bool MacFileSys::HeaderNodeValid(const BTreeGeometry& tree, uint16_t nodeSize, uint64_t fileBytes, uint32_t multiple)
{
    BTreeHeaderRecord h;
    h.backwardLink = static_cast<uint32_t>(tree.backwardLink);
    h.records = tree.records;
    h.rootNode = static_cast<uint32_t>(tree.rootNode);
    h.firstLeaf = static_cast<uint32_t>(tree.firstLeaf);
    h.lastLeaf = static_cast<uint32_t>(tree.lastLeaf);
    h.nodeSize = nodeSize;
    h.totalNodes = static_cast<uint32_t>(tree.totalNodes);
    // A node smaller than a sector is refused here because nodeSize / SectorBytes() would be 0
    // below and the sector computed would lie before the node.
    if (!HeaderFitsFile(h, fileBytes, multiple) || nodeSize < SectorBytes())
        return false;
    // The header node must end like every node; an unreadable end fails.
    std::vector<unsigned char> sector(SectorBytes());
    // For a 4096-byte node in 512-byte sectors this is the eighth sector, firstSector + 7.
    const long long last = static_cast<long long>(tree.firstSector + nodeSize / SectorBytes() - 1);
    return ReadSectors(last, 1, sector.data()) && EndsWithFirstRecordOffset(sector.data(), SectorBytes());
}

// Node numbers run on through the file's runs in list order, so each run passed over takes its
// nodes off the number. With runs of 2 and 3 nodes, node 3 is the second node of the second run.
// The buffer must hold m_nExtentsNodeSize bytes.
bool MacFileSys::ReadExtentsNode(uint32_t number, unsigned char* buffer)
{
    const unsigned int bytes = SectorBytes();
    // Also keeps the divisions by the node size below from dividing by zero.
    if (m_nExtentsNodeSize < bytes || m_nBlockSize == 0)
        return false;
    uint64_t n = number;
    for (const ExtentInfo* e = m_extentsFile.head; e; e = e->pNext) {
        const uint64_t nodes = static_cast<uint64_t>(e->dwCount) * m_nBlockSize / m_nExtentsNodeSize;
        if (n < nodes) {
            const uint64_t sector = static_cast<uint64_t>(SectorOfBlock(e->qwStart)) + n * (m_nExtentsNodeSize / bytes);
            if (m_nTotalSectors && sector >= m_nStartSector + m_nTotalSectors)
                return false;
            return ReadSectors(static_cast<long long>(sector), m_nExtentsNodeSize / bytes, buffer);
        }
        n -= nodes;
    }
    return false;
}

// Appends the runs the overflow tree holds for one fork. With a known root the tree is searched
// from there; with none, the leaves collected in m_extentsLeaves are searched instead.
bool MacFileSys::GetFurtherExtents(unsigned long fileId, unsigned char fork, std::vector<HfsExtent>& extents)
{
    OverflowTree tree;
    tree.classic = m_byVolumeKind == 1;
    tree.nodeSize = m_nExtentsNodeSize;
    tree.rootNode = static_cast<uint32_t>(m_extentsTree.rootNode);
    tree.readNode = [this](uint32_t number, unsigned char* buffer) { return ReadExtentsNode(number, buffer); };
    tree.stopRequested = [] { return pApp.m_bStopProcess != 0; };
    // Node 0 of a B-tree is its header node, so a root of 0 means that no root is known.
    if (tree.rootNode == 0 && !m_extentsLeaves.empty()) {
        const uint32_t sectors = m_extentsLeaves.front().sectorCount;
        tree.nodeSize = sectors * SectorBytes();
        // Here `number` is an index into m_extentsLeaves, not a node number of the file. A leaf of
        // another size than the first is refused, since the buffer is sized for the first one's.
        tree.readNode = [this, sectors](uint32_t number, unsigned char* buffer) {
            const HfsExtentsLeaf& leaf = m_extentsLeaves[number];
            return leaf.sectorCount == sectors && ReadSectors(static_cast<long long>(leaf.startSector), sectors, buffer);
        };
        const auto id = static_cast<uint32_t>(m_bForeignIds ? fileId & kForeignIdMask : fileId);
        return FindOverflowExtentsInLeaves(tree, static_cast<uint32_t>(m_extentsLeaves.size()), id, fork, extents);
    }
    if (tree.rootNode == 0)
        return false;
    return FindOverflowExtents(tree, static_cast<uint32_t>(fileId), fork, extents);
}

void MacFileSys::CompleteFromOverflow(ExtentList& list, unsigned long fileId, uint64_t fileBytes)
{
    uint64_t covered = 0;
    for (const ExtentInfo* e = list.head; e; e = e->pNext)
        covered += static_cast<uint64_t>(e->dwCount) * m_nBlockSize;
    if (covered >= fileBytes)
        return;
    // Collected apart and spliced on only at the end: for the extents file itself, the search
    // reads its nodes through this very list.
    std::vector<HfsExtent> further;
    GetFurtherExtents(fileId, kDataFork, further);
    ExtentList tail;
    for (const HfsExtent& e : further)
        tail.Append(e.start, e.count);
    list.Splice(tail);
}

uint16_t MacFileSys::GetCatalogFileNodeSize_BadHeader()
{
    // Every node ends with the offset 14 of its first record, and nodes
    // follow each other: the usual distance between two node ends is the
    // node size.
    m_nCatalogNodeSize = 0;
    unsigned long counts[kMaxNodeDistance + 1] = {};
    emit ProcessInfo(tr("Getting catalog file node size..."));
    // The catalog list still counts allocation blocks here, in a deep scan
    // too: it becomes runs of sectors only after this.
    const unsigned int bytes = SectorBytes();
    const auto first = [this](const ExtentInfo& e) { return static_cast<uint64_t>(SectorOfBlock(e.qwStart)); };
    const auto sectors = [this, bytes, &first](const ExtentInfo& e) {
        return SectorsOnSource(first(e), static_cast<uint64_t>(e.dwCount) * m_nBlockSize / bytes);
    };
    uint64_t total = 0;
    for (const ExtentInfo* e = m_catalogFile.head; e; e = e->pNext)
        total += sectors(*e);
    emit SetMaxProgress(static_cast<unsigned long>(total));
    pApp.m_nProgressCount = 0;
    std::vector<unsigned char> sector(bytes);
    for (const ExtentInfo* e = m_catalogFile.head; e && !pApp.m_bStopProcess; e = e->pNext) {
        const uint64_t start = first(*e);
        const uint64_t count = sectors(*e);
        // Started afresh for each run, because the distance between nodes of two separate runs
        // says nothing about the node size.
        bool seen = false;
        uint64_t previous = 0;
        for (uint64_t i = 0; i < count && !pApp.m_bStopProcess; ++i) {
            if ((++pApp.m_nProgressCount & 0x7F) == 0)
                emit SetProgress(static_cast<unsigned long>(pApp.m_nProgressCount));
            if (!ReadSectors(static_cast<long long>(start + i), 1, sector.data())
                || !EndsWithFirstRecordOffset(sector.data(), bytes))
                continue;
            // The first end in a run is measured from the run's start. Nodes of 8 sectors end at i
            // = 7, 15 and 23, which gives 7 + 1, 8 and 8; an unreadable end in between gives 16,
            // which the others outvote.
            const uint64_t distance = seen ? i - previous : i + 1;
            if (distance <= kMaxNodeDistance)
                ++counts[distance];
            seen = true;
            previous = i;
        }
    }
    unsigned int best = 0;
    // Only a higher count replaces the best, so on a tie the smaller distance wins.
    for (unsigned int d = 1; d <= kMaxNodeDistance; ++d)
        if (counts[d] > counts[best] || (best == 0 && counts[d] > 0))
            best = d;
    // A distance of 8 sectors of 512 bytes gives 4096. No ends found, or a size above 32768, gives
    // 0, which stands for an unknown node size.
    const uint64_t size = static_cast<uint64_t>(best) * bytes;
    m_nCatalogNodeSize = size <= 32768 ? static_cast<uint16_t>(size) : 0;
    return m_nCatalogNodeSize;
}

// HFS counts in 512-byte sectors: its allocation blocks are multiples of
// 512 bytes, and classic HFS gives its first block in 512-byte sectors. On a
// device of larger sectors a volume whose blocks do not fall on them (blocks
// of 512 to 2048 bytes on a 4096-byte device, a first block in mid-sector)
// is read in 512-byte sectors from here on, as the outside readers read it.
void MacFileSys::AdoptFormatSectors(uint64_t blockSize, uint64_t firstBlockBytes)
{
    const unsigned int bytes = SectorBytes();
    if (m_nSectorMultiplier == 1 || (blockSize % bytes == 0 && firstBlockBytes % bytes == 0))
        return;
    // The counts are scaled before the multiplier they depend on becomes 1: with a multiplier of
    // 8, start sector 100 becomes 800.
    m_nStartSector *= m_nSectorMultiplier;
    m_nTotalSectors *= m_nSectorMultiplier;
    m_nSourceSectors *= m_nSectorMultiplier;
    m_nSectorMultiplier = 1;
    MakeCarver();
}

bool MacFileSys::FillClassicStructures()
{
    // The lists are this volume's alone, whatever an earlier scan left.
    m_extentsFile.Free();
    m_catalogFile.Free();
    if (!FillMDB(static_cast<long long>(m_nStartSector)))
        return false;
    // Has to come before SectorBytes() is taken below, as it can change the sector size that all
    // the geometry is computed in.
    AdoptFormatSectors(m_mdb.blockSize, static_cast<uint64_t>(m_mdb.firstBlockSector) * 512);
    const unsigned int bytes = SectorBytes();
    m_nBlockSize = m_mdb.blockSize;
    m_nSectorsPerBlock = m_nBlockSize / bytes;
    m_nFirstBlockSector = static_cast<uint64_t>(m_mdb.firstBlockSector) * 512 / bytes;
    if (m_nSectorsPerBlock == 0)
        return false;
    for (const HfsExtent& e : m_mdb.extentsFile) {
        // Classic HFS numbers its blocks from the first one after the volume's own structures, so
        // a run may start at block 0; only a slot with both values 0 ends the list.
        if (e.start == 0 && e.count == 0)
            break;
        m_extentsFile.Append(e.start, e.count);
    }
    for (const HfsExtent& e : m_mdb.catalogFile) {
        if (e.start == 0 && e.count == 0)
            break;
        m_catalogFile.Append(e.start, e.count);
    }
    m_nExtentsFileExtents = m_extentsFile.Count();
    ReadHeaderNode(m_extentsFile, m_extentsTree, m_nExtentsNodeSize);
    ReadHeaderNode(m_catalogFile, m_catalogTree, m_nCatalogNodeSize);
    // The extents tree is searched only if its header node holds up, and before the catalog, whose
    // further runs may lie in nodes that only the completed list reaches.
    if (HeaderNodeValid(m_extentsTree, m_nExtentsNodeSize, m_mdb.extentsBytes, bytes))
        CompleteFromOverflow(m_extentsFile, kExtentsFileId, m_mdb.extentsBytes);
    const bool catalogValid = HeaderNodeValid(m_catalogTree, m_nCatalogNodeSize, m_mdb.catalogBytes, 512);
    if (catalogValid)
        CompleteFromOverflow(m_catalogFile, kCatalogFileId, m_mdb.catalogBytes);
    else
        GetCatalogFileNodeSize_BadHeader();
    return m_nCatalogNodeSize >= 512 && m_nCatalogNodeSize % 512 == 0;
}

bool MacFileSys::FillHfsPlusStructures()
{
    m_extentsFile.Free();
    m_catalogFile.Free();
    uint64_t blockZero = 0;
    // The alternate header is sought only when the one at the start fails; blockZero stays 0
    // otherwise, meaning that the volume begins at m_nStartSector.
    if (!FillVIB(static_cast<long long>(m_nStartSector)) && !FindAlternateHeader(&blockZero))
        return false;
    AdoptFormatSectors(m_header.blockSize, blockZero);
    const unsigned int bytes = SectorBytes();
    m_nBlockSize = m_header.blockSize;
    m_nSectorsPerBlock = m_nBlockSize / bytes;
    if (blockZero % bytes != 0)
        return false;
    m_nFirstBlockSector = blockZero / bytes;
    if (m_nSectorsPerBlock == 0)
        return false;
    for (const HfsExtent& e : m_header.extentsFile.extents) {
        // Unlike in classic HFS, block 0 is the start of the volume itself and cannot belong to a
        // B-tree file, so a start of 0 ends the list too.
        if (e.start == 0 || e.count == 0)
            break;
        m_extentsFile.Append(e.start, e.count);
    }
    for (const HfsExtent& e : m_header.catalogFile.extents) {
        if (e.start == 0 || e.count == 0)
            break;
        m_catalogFile.Append(e.start, e.count);
    }
    m_nExtentsFileExtents = m_extentsFile.Count();
    if (m_nExtentsFileExtents == 0)
        return false;
    ReadHeaderNode(m_extentsFile, m_extentsTree, m_nExtentsNodeSize);
    ReadHeaderNode(m_catalogFile, m_catalogTree, m_nCatalogNodeSize);
    // Sizes in 64 bits: block size times total blocks of each fork.
    const uint64_t extentsBytes = static_cast<uint64_t>(m_nBlockSize) * m_header.extentsFile.totalBlocks;
    const uint64_t catalogBytes = static_cast<uint64_t>(m_nBlockSize) * m_header.catalogFile.totalBlocks;
    if (HeaderNodeValid(m_extentsTree, m_nExtentsNodeSize, extentsBytes, bytes))
        CompleteFromOverflow(m_extentsFile, kExtentsFileId, extentsBytes);
    // A root node that no extent of the extents file holds: the tree is not this volume's.
    if (m_extentsTree.rootNode != 0 && m_nExtentsNodeSize >= bytes) {
        // The same walk as in ReadExtentsNode, but it keeps the root's sector, which is saved with
        // the scan file.
        uint64_t n = m_extentsTree.rootNode;
        for (const ExtentInfo* e = m_extentsFile.head; e; e = e->pNext) {
            const uint64_t nodes = static_cast<uint64_t>(e->dwCount) * m_nBlockSize / m_nExtentsNodeSize;
            if (n < nodes) {
                m_nExtentsRootSector = static_cast<uint64_t>(SectorOfBlock(e->qwStart)) + n * (m_nExtentsNodeSize / bytes);
                break;
            }
            n -= nodes;
        }
        if (m_nExtentsRootSector == 0)
            return false;
    }
    const bool catalogValid = HeaderNodeValid(m_catalogTree, m_nCatalogNodeSize, catalogBytes, 512);
    if (catalogValid)
        CompleteFromOverflow(m_catalogFile, kCatalogFileId, catalogBytes);
    else
        GetCatalogFileNodeSize_BadHeader();
    // A deep scan goes on even when the catalog's node size remains unknown.
    if (pApp.m_bDeepScan)
        return true;
    return m_nCatalogNodeSize >= 512 && m_nCatalogNodeSize % 512 == 0;
}

bool MacFileSys::FillAllStructureTypes()
{
    return m_byVolumeKind == 1 ? FillClassicStructures() : FillHfsPlusStructures();
}
