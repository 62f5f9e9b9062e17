/*
 * Collects the position, size and NTFS record table of a volume as a FAT, exFAT or HFS+ engine
 * holds them, and passes them to the application's NTFS engine. The three Of functions only fill a
 * ForeignNtfsVolume, which borrows the engine's table instead of copying it. GiveNtfsEngine turns
 * that table into rows and hands them over with the geometry. The table must therefore stay
 * unchanged from the Of call until GiveNtfsEngine has returned.
 */
#include "recovery/saving/ForeignNtfsVolume.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/fat/FatRecords.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

#include <vector>

ForeignNtfsVolume ForeignNtfsVolume::OfFat(const CDosPartition& engine)
{
    ForeignNtfsVolume volume;
    volume.sectorsPerCluster = engine.m_nNtfsSectorsPerCluster;
    volume.start = engine.m_nStartSector;
    volume.sectors = engine.m_nTotalSectors;
    volume.table = engine.m_pNtfsRecordTable;
    // Without a table the count is taken as 0, whatever the engine holds, so that the two fields
    // always agree.
    volume.count = engine.m_pNtfsRecordTable ? engine.m_nNtfsRecordCount : 0;
    volume.fromImage = engine.m_bFromImage;
    volume.multiplier = engine.m_nSectorMultiplier;
    return volume;
}

ForeignNtfsVolume ForeignNtfsVolume::OfExFat(const CexFAT& engine)
{
    ForeignNtfsVolume volume;
    volume.sectorsPerCluster = engine.m_nNtfsSectorsPerCluster;
    volume.start = engine.m_nStartSector;
    volume.sectors = engine.m_nTotalSectors;
    // Points into the engine's own list: adding to or clearing the list afterwards can leave the
    // pointer dangling.
    volume.table = engine.m_ntfsRecords.records.data();
    volume.count = engine.m_ntfsRecords.records.size();
    volume.fromImage = engine.m_bFromImage;
    volume.multiplier = engine.m_nSectorMultiplier;
    return volume;
}

ForeignNtfsVolume ForeignNtfsVolume::OfMac(const MacFileSys& engine)
{
    // The HFS+ engine counts sectors from the source's start, the records
    // from the volume's.
    ForeignNtfsVolume volume;
    volume.sectorsPerCluster = engine.m_ntfsRecords.sectorsPerCluster;
    volume.start = static_cast<long long>(engine.m_nStartSector);
    // The larger count is the bound: with 1000 total sectors and 4000 source sectors, 4000 is
    // given.
    volume.sectors = static_cast<long long>(std::max(engine.m_nTotalSectors, engine.m_nSourceSectors));
    volume.table = engine.m_ntfsRecords.records.data();
    volume.count = engine.m_ntfsRecords.records.size();
    volume.fromImage = engine.m_bSourceIsImage;
    volume.multiplier = engine.m_nSectorMultiplier;
    return volume;
}

bool GiveNtfsEngine(const ForeignNtfsVolume& volume)
{
    // The engine is made with the windows at start; making one here would
    // reset what the application keeps of the current source.
    if (!pApp.m_pNTFileSys)
        return false;
    // The rows find the records' extension records by number.
    std::vector<tagSearchedMft> rows;
    rows.reserve(static_cast<size_t>(volume.table ? volume.count : 0));
    for (unsigned long long i = 0; volume.table && i < volume.count; ++i) {
        const NtfsRecordRef& ref = volume.table[i];
        // Zeroed first, so the fields not set below are 0.
        tagSearchedMft row{};
        row.qwSector = ref.Sector;
        row.wOffset = ref.Offset;
        row.dwId = ref.Id;
        row.dwParent = ref.ParentRecord;
        row.dwRecord = ref.OwnRecord;
        row.bNotFolder = ref.NotFolder;
        rows.push_back(row);
    }
    // Also called with no rows; true says that there is an engine, not that it got records.
    pApp.m_pNTFileSys->UseRecordsOfVolume(volume.sectorsPerCluster, volume.start, volume.sectors, rows,
                                          volume.fromImage, volume.multiplier);
    return true;
}
