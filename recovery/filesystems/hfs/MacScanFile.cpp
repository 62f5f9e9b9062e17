// The HFS+ engine's fields of a scan-information header (host byte order).
#include "recovery/filesystems/hfs/MacFileSys.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/UnitText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned int kVolumeHeaderAt = 1593;
constexpr unsigned int kMdbAt = kVolumeHeaderAt + kHfsPlusVolumeHeaderBytes;

template <class T>
T Get(const unsigned char* h, unsigned int at)
{
    T value;
    std::memcpy(&value, h + at, sizeof value);
    return value;
}

template <class T>
void Put(unsigned char* h, unsigned int at, T value)
{
    std::memcpy(h + at, &value, sizeof value);
}

// One B-tree's header-node values: root, first and last leaf, backward link,
// total nodes and header sector at `at`; node size, key length and record
// count at `sizesAt`.
void PutTree(unsigned char* h, unsigned int at, unsigned int sizesAt, const BTreeGeometry& tree, uint16_t nodeSize)
{
    Put<uint32_t>(h, at, static_cast<uint32_t>(tree.rootNode));
    Put<uint32_t>(h, at + 4, static_cast<uint32_t>(tree.firstLeaf));
    Put<uint32_t>(h, at + 8, static_cast<uint32_t>(tree.lastLeaf));
    Put<uint32_t>(h, at + 12, static_cast<uint32_t>(tree.backwardLink));
    Put<uint32_t>(h, at + 16, static_cast<uint32_t>(tree.totalNodes));
    Put<uint32_t>(h, at + 20, static_cast<uint32_t>(tree.firstSector));
    Put<uint16_t>(h, sizesAt, nodeSize);
    Put<uint16_t>(h, sizesAt + 2, tree.maxKeyLength);
    Put<uint16_t>(h, sizesAt + 4, tree.records);
}

void GetTree(const unsigned char* h, unsigned int at, unsigned int sizesAt, BTreeGeometry& tree, uint16_t& nodeSize)
{
    tree.rootNode = Get<uint32_t>(h, at);
    tree.firstLeaf = Get<uint32_t>(h, at + 4);
    tree.lastLeaf = Get<uint32_t>(h, at + 8);
    tree.backwardLink = Get<uint32_t>(h, at + 12);
    tree.totalNodes = Get<uint32_t>(h, at + 16);
    tree.firstSector = Get<uint32_t>(h, at + 20);
    nodeSize = Get<uint16_t>(h, sizesAt);
    tree.maxKeyLength = Get<uint16_t>(h, sizesAt + 2);
    tree.records = Get<uint16_t>(h, sizesAt + 4);
}

}  // namespace

void MacFileSys::FillScanFileHeader(void* header) const
{
    auto* h = static_cast<unsigned char*>(header);
    // The block size, the first block's sector and the kind of volume are
    // not stored: the restore takes them from the sectors per block and the
    // volume-header and master-directory-block copies.
    Put<uint32_t>(h, 80, static_cast<uint32_t>(m_nExtentsFileExtents));
    h[87] = m_nForeignFATSectorsPerCluster;
    h[91] = m_bSourceIsImage;
    Put<uint32_t>(h, 107, m_nSectorMultiplier ? m_nSectorMultiplier : 1);
    Put<uint64_t>(h, 123, m_nExtentsRootSector);
    Put<uint64_t>(h, 155, m_nStartSector);
    Put<uint64_t>(h, 163, m_nTotalSectors - m_nStartSector);
    Put<uint64_t>(h, 171, m_nTotalSectors);
    Put<uint16_t>(h, 205, m_ntfsRecords.sectorsPerCluster);
    Put<uint16_t>(h, 211, static_cast<uint16_t>(m_nSectorsPerBlock));
    PutTree(h, 213, 261, m_extentsTree, m_nExtentsNodeSize);
    PutTree(h, 237, 267, m_catalogTree, m_nCatalogNodeSize);
    std::memcpy(h + kVolumeHeaderAt, m_abyVolumeHeader, sizeof m_abyVolumeHeader);
    std::memcpy(h + kMdbAt, m_abyMdb, sizeof m_abyMdb);
}

void MacFileSys::SetParametersFromScanFile(const void* header)
{
    const auto* h = static_cast<const unsigned char*>(header);
    CleanList();
    OnInit();
    m_nExtentsFileExtents = Get<uint32_t>(h, 80);
    m_nForeignFATSectorsPerCluster = h[87];
    m_bSourceIsImage = h[91];
    pApp.m_bQuickScan = h[97] == 1 ? 1 : 0;
    pApp.m_bDeepScan = h[97] == 2 ? 1 : 0;
    const uint32_t multiplier = Get<uint32_t>(h, 107);
    m_nSectorMultiplier = multiplier ? multiplier : 1;
    m_nExtentsRootSector = Get<uint64_t>(h, 123);
    m_nStartSector = Get<uint64_t>(h, 155);
    m_nTotalSectors = Get<uint64_t>(h, 171);
    m_ntfsRecords.sectorsPerCluster = Get<uint16_t>(h, 205);
    m_nSectorsPerBlock = Get<uint16_t>(h, 211);
    GetTree(h, 213, 261, m_extentsTree, m_nExtentsNodeSize);
    GetTree(h, 237, 267, m_catalogTree, m_nCatalogNodeSize);
    std::memcpy(m_abyVolumeHeader, h + kVolumeHeaderAt, sizeof m_abyVolumeHeader);
    std::memcpy(m_abyMdb, h + kMdbAt, sizeof m_abyMdb);
    // Byte 84 names the engine (0 for HFS and HFS+ alike), so the kind of
    // volume comes from the header copies: a volume read as classic HFS
    // kept its master directory block and no HFS+ volume header.
    // The copies keep their signatures as the volume has them.
    const bool plus = m_abyVolumeHeader[0] == 'H' && (m_abyVolumeHeader[1] == '+' || m_abyVolumeHeader[1] == 'X');
    const bool classic = !plus && m_abyMdb[0] == 'B' && m_abyMdb[1] == 'D';
    m_byVolumeKind = classic ? 1 : 0;
    m_nBlockSize = static_cast<uint32_t>(m_nSectorsPerBlock * SectorBytes());
    // Classic HFS gives its first allocation block in 512-byte sectors.
    m_nFirstBlockSector = classic ? uint64_t(Get<uint16_t>(m_abyMdb, 28)) * 512 / SectorBytes() : 0;
    const uint32_t pathBytes = m_bSourceIsImage ? Get<uint32_t>(h, 301) : Get<uint32_t>(h, 297);
    const unsigned int pathAt = m_bSourceIsImage ? 1337 : 1081;
    pApp.m_strSourcePath = UnitText(reinterpret_cast<const char16_t*>(h + pathAt),
                                              static_cast<int>(std::min<uint32_t>(pathBytes, 256) / 2));
    pApp.m_nFilesFound = pApp.m_nFoldersFound = pApp.m_nEntriesFound = pApp.m_nBytesFound = 0;
}
