#pragma once

#include "recovery/filesystems/hfs/MacFileSys.h"

#include <cstdint>
#include <optional>

class HfsFragmentCollector;

// Hands the HFS+ catalog nodes that a FAT, exFAT or NTFS deep scan met to the
// program's HFS+ engine, which rebuilds their folders and files into the
// scanning engine (see MacFileSys::RecoverForeignCatalog). Nothing happens
// when no catalog node was met.
void RecoverHfsCatalogFragments(const HfsFragmentCollector& found, const MacFileSys::ForeignVolume& volume,
                                const MacFileSys::ForeignTarget& target);

// The volume of a FAT, exFAT or NTFS engine (`startSector`, absolute, and
// `sectorCount`) as the HFS+ engine takes a former volume's place on it.
template <class Engine>
MacFileSys::ForeignVolume ForeignVolumeOf(const Engine& engine, long long startSector, long long sectorCount)
{
    MacFileSys::ForeignVolume volume;
    volume.startSector = static_cast<uint64_t>(startSector);
    volume.sectorCount = static_cast<uint64_t>(sectorCount);
    volume.sectorMultiplier = engine.m_nSectorMultiplier;
    volume.fromImage = engine.m_bFromImage != 0;
    return volume;
}

// The hand-over as a FAT, exFAT or NTFS engine makes it when its tree is
// built: the fragments its deep scan collected on its volume (`startSector`,
// absolute, and `sectorCount`) go to the HFS+ engine, whose folders at the
// catalog root hang under `rootId` of the engine's tree and whose files reach
// the engine's own hand-over. The collector is then emptied for the next
// scan, assuming `sectorsPerBlock` until a record tells the block size.
template <class Engine>
void RecoverEngineHfsFragments(Engine& engine, long long startSector, long long sectorCount, unsigned long rootId,
                               uint64_t sectorsPerBlock)
{
    MacFileSys::ForeignVolume volume = ForeignVolumeOf(engine, startSector, sectorCount);
    // A volume header of the former volume, met beside its catalog, tells
    // where it began: repartitioning moves volumes, so its blocks need not
    // count from the scanned volume's start.
    if (!engine.m_hfsFragments.m_fragments.empty()) {
        const long long catalog = static_cast<long long>(engine.m_hfsFragments.m_fragments.front().startSector) - startSector;
        if (const std::optional<FormerHfsVolume> former = engine.m_formerVolumes.HfsVolumeHolding(catalog, engine.SectorBytes())) {
            volume.startSector = static_cast<uint64_t>(startSector + former->start);
            volume.sectorCount = former->sectors;
            volume.sectorsPerBlock = former->sectorsPerBlock;
        }
    }
    MacFileSys::ForeignTarget target;
    target.rootId = rootId;
    target.addFolder = [&engine](MyNTDirList* folder) { engine.m_tree.AddFolder(folder); };
    target.addFile = [&engine](tagNTDIR* entry, QChar* name) { engine.AddFilesEntry(entry, name); };
    RecoverHfsCatalogFragments(engine.m_hfsFragments, volume, target);
    engine.m_hfsFragments.Reset(engine.SectorBytes(), 0, 0, sectorsPerBlock);
}
