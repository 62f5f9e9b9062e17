#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/HfsFragmentCollector.h"
#include "recovery/filesystems/common/HfsNodeTests.h"
#include "recovery/filetypes/MultiHash.h"

#include <algorithm>

namespace {

// Block size assumed when no file record tells it: 4 KiB of 512-byte sectors.
constexpr uint64_t kDefaultSectorsPerBlock = 8;

}  // namespace

uint64_t MacFileSys::ForeignId(uint32_t catalogId)
{
    // Folder ids of a result tree are 32-bit: the recovered ones keep the
    // top quarter of that range, which no FAT, exFAT or NTFS id reaches.
    return kForeignIdBase | (catalogId & kForeignIdMask);
}

bool MacFileSys::AdoptForeignCatalog(const ForeignVolume& volume, const std::vector<HfsCatalogFragment>& fragments,
                                     const std::vector<HfsExtentsLeaf>& leaves, uint64_t sectorsPerBlock)
{
    CleanList();
    OnInit();
    m_bSourceIsImage = volume.fromImage ? 1 : 0;
    m_byVolumeKind = 0;
    m_nSectorMultiplier = volume.sectorMultiplier ? volume.sectorMultiplier : 1;
    m_nStartSector = volume.startSector;
    m_nTotalSectors = volume.sectorCount;
    m_nSourceSectors = 0;
    m_nFirstBlockSector = 0;

    // The walk reads nodes of one size, that of the first fragment with
    // HFS+ keys; classic HFS keys cannot come from an HFS+ catalog.
    const unsigned int bytes = SectorBytes();
    uint16_t nodeSize = 0;
    for (const HfsCatalogFragment& f : fragments) {
        if (f.keyKind != kClassicHfsKeys && f.nodeSize >= bytes && f.nodeSize % bytes == 0) {
            nodeSize = f.nodeSize;
            break;
        }
    }
    if (nodeSize == 0)
        return false;
    const uint64_t end = m_nStartSector + m_nTotalSectors;
    for (const HfsCatalogFragment& f : fragments) {
        if (f.keyKind == kClassicHfsKeys || f.nodeSize != nodeSize || f.startSector >= end
            || f.startSector < m_nStartSector)
            continue;
        uint64_t start = f.startSector;
        uint64_t left = std::min(f.sectorCount, end - start);
        while (left > 0) {
            const auto part = static_cast<uint32_t>(std::min<uint64_t>(left, 0xFFFF0000u));
            m_catalogFragments.Append(start, part);
            start += part;
            left -= part;
        }
    }
    m_nFragmentNodeSize = m_nCatalogNodeSize = nodeSize;
    m_nSectorsPerBlock = sectorsPerBlock ? sectorsPerBlock : Find_HFSPLUS_BlockSize();
    if (m_nSectorsPerBlock == 0)
        m_nSectorsPerBlock = kDefaultSectorsPerBlock;
    m_nBlockSize = static_cast<uint32_t>(m_nSectorsPerBlock * bytes);
    for (const HfsExtentsLeaf& leaf : leaves)
        if (leaf.startSector < end)
            m_extentsLeaves.push_back(leaf);
    m_bForeignIds = true;
    return true;
}

void MacFileSys::RecoverForeignCatalog(const HfsFragmentCollector& found, const ForeignVolume& volume,
                                       const ForeignTarget& target)
{
    if (!AdoptForeignCatalog(volume, found.m_fragments, found.m_extentsLeaves, volume.sectorsPerBlock))
        return;
    // Not placed by a volume header of its own: the former volume's files
    // tell where its blocks count from, or none of them is read.
    if (volume.sectorsPerBlock == 0) {
        const std::optional<ProvedStart> start = StartProvedByFiles();
        m_bStartUnproved = !start;
        if (start) {
            m_nStartSector += start->sector;
            m_nTotalSectors -= std::min(m_nTotalSectors, start->sector);
            m_nSectorsPerBlock = start->sectorsPerBlock;
            m_nBlockSize = static_cast<uint32_t>(m_nSectorsPerBlock * SectorBytes());
        }
    }
    ArrangeExtentsAsFLink(m_extentsLeaves, found.m_nExtentsHeaderSector);
    pApp.m_hashFileLinkInode.clear();
    pApp.m_hashDirLinkInode.clear();
    m_pForeign = &target;
    WalkForeignFragments();
    // Hard links name their inode by its catalog id, which the walk moved
    // into the recovered range like every other id.
    if (!pApp.m_hashFileLinkInode.isEmpty()) {
        QHash<unsigned long, unsigned long> links;
        for (auto it = pApp.m_hashFileLinkInode.constBegin(); it != pApp.m_hashFileLinkInode.constEnd(); ++it)
            MultiInsert(links, it.key(), static_cast<unsigned long>(ForeignId(static_cast<uint32_t>(it.value()))));
        pApp.m_hashFileLinkInode = links;
        UpdateFileEntriesSize();
    }
    m_pForeign = nullptr;
    pApp.m_nProgressCount = 0;
    pApp.m_bStopProcess = 0;   // the other engine's tree building still runs
}

void RecoverHfsCatalogFragments(const HfsFragmentCollector& found, const MacFileSys::ForeignVolume& volume,
                                const MacFileSys::ForeignTarget& target)
{
    if (found.Empty())
        return;
    if (!pApp.m_pMacFileSys)
        pApp.m_pMacFileSys = new MacFileSys;
    pApp.m_pMacFileSys->RecoverForeignCatalog(found, volume, target);
}
