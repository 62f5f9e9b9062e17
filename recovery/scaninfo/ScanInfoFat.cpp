// The FAT engine's part of a scan-information file.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"
#include "recovery/scaninfo/ScanInfoForeignCatalog.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <cstdlib>
#include <cstring>

using namespace ScanInfoFormat;

// Fills the header from the FAT engine first, then writes the blocks in one fixed order: head,
// foreign catalog records, FAT, cluster map, 24-byte records, nodes. The sizes and counts put in
// the header are the ones used for writing below, so changing one side means changing the other.
bool ThreadForSavingScanInfo::SaveScanInformation()
{
    const CDosPartition* engine = pApp.m_pDosPartition;
    ScanInfoWriter writer(m_strPath);
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    if (!engine || !BeginFile(writer, header, details, kEngineFat))
        return false;

    // A block the engine does not hold is announced as absent, so that the
    // header and what follows it always agree.
    const quint64 fatBytes = engine->m_nFatSectors * 512ULL;
    // Linking mode 2 stands for no FAT: it is also what field 89 gets when the pointer is null,
    // whatever mode the engine is in.
    const bool withFat = engine->m_nLinkingMode != 2 && engine->m_pFat;
    const quint64 mapBytes = engine->m_pClusterMap ? engine->m_nClusterMapSize : 0;
    const quint64 records = engine->m_pNtfsRecordTable ? engine->m_nNtfsRecordCount : 0;

    PutField32(header, 0, static_cast<quint32>(engine->m_nFatSectors));
    PutField32(header, 4, static_cast<quint32>(engine->m_nRootCluster));
    PutField32(header, 8, static_cast<quint32>(mapBytes));
    PutField32(header, 20, static_cast<quint32>(records));
    PutField8(header, 87, engine->m_nSectorsPerCluster);
    PutField8(header, 88, engine->m_nFatType);
    PutField8(header, 89, withFat ? engine->m_nLinkingMode : 2);
    PutField8(header, 91, engine->m_bFromImage);
    PutField32(header, 107, engine->m_nSectorMultiplier ? engine->m_nSectorMultiplier : 1);
    PutField32(header, 111, static_cast<quint32>(engine->m_nReservedSectors));
    PutField32(header, 115, static_cast<quint32>(engine->m_nRootDirSectors));
    PutField64(header, 155, static_cast<quint64>(engine->m_nStartSector));
    PutField64(header, 163, static_cast<quint64>(engine->m_nEndSector));
    PutField64(header, 171, static_cast<quint64>(engine->m_nTotalSectors));
    PutField16(header, 205, engine->m_nNtfsSectorsPerCluster);
    // Must come before the head is written, since it sets the counts of the records that
    // WriteForeignCatalog puts right after it. The 8 is used only when no foreign catalog is held.
    PutForeignCatalogFields(header, 8, static_cast<quint64>(engine->m_nStartSector));
    std::memcpy(header.byEngineBuffer, engine->m_byBootSectorWork, sizeof header.byEngineBuffer);

    writer.WriteHead(header, *pApp.m_pCurrentDrive, details);
    WriteForeignCatalog(writer);
    if (withFat) {
        // The block must be as long as the sector count in field 0 says, even if the engine holds
        // less. With 8 sectors, 4096 bytes are due; if 4000 are held, 96 zeros follow.
        const quint64 held = qMin<quint64>(fatBytes, engine->m_nFatBytes);
        writer.Write(engine->m_pFat, held);
        writer.WriteZeros(fatBytes - held);
    }
    writer.Write(engine->m_pClusterMap, mapBytes);
    writer.Write(engine->m_pNtfsRecordTable, records * kRecord24Bytes);
    WriteNodes(writer);
    return writer.Finish();
}

// The FAT engine must exist already. Its parameters are set first because the start and size
// handed to RestoreForeignCatalog are read from it afterwards. A failure part way returns false
// but keeps the blocks already taken over.
bool ThreadForSavingScanInfo::RestoreFat(ScanInfoReader& reader)
{
    auto* engine = pApp.m_pDosPartition;
    unsigned char head[kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    engine->SetParametersFromScanFile(head);
    if (!RestoreForeignCatalog(reader, ForeignVolumeOf(*engine, engine->m_nStartSector, engine->m_nTotalSectors)))
        return false;
    if (reader.fatTable.bytes != 0) {
        auto* fat = static_cast<unsigned char*>(std::malloc(reader.fatTable.bytes));
        if (!fat || !reader.ReadBlock(reader.fatTable, fat)) {
            std::free(fat);
            return false;
        }
        // The old buffer is freed only once the new one has been read in full, so a failed read
        // leaves the engine's pointer and size matching. The engine owns the malloc'd block from
        // here on.
        std::free(engine->m_pFat);
        engine->m_pFat = fat;
        engine->m_nFatBytes = reader.fatTable.bytes;
    }
    if (reader.clusterMap.bytes != 0) {
        auto* map = static_cast<unsigned char*>(std::malloc(reader.clusterMap.bytes));
        if (!map || !reader.ReadBlock(reader.clusterMap, map)) {
            std::free(map);
            return false;
        }
        std::free(engine->m_pClusterMap);
        engine->m_pClusterMap = map;
        engine->m_nClusterMapSize = reader.clusterMap.bytes;
    }
    // Reset before the read, so an absent or unreadable table leaves a count of zero and a former
    // table's records are not counted as this scan's.
    engine->m_nNtfsRecordCount = 0;
    if (reader.list24.bytes != 0) {
        auto* table = static_cast<NtfsRecordRef*>(std::malloc(reader.list24.bytes));
        if (!table || !reader.ReadBlock(reader.list24, table)) {
            std::free(table);
            return false;
        }
        std::free(engine->m_pNtfsRecordTable);
        engine->m_pNtfsRecordTable = table;
        engine->m_nNtfsTableBytes = reader.list24.bytes;
        engine->m_nNtfsRecordCount = reader.list24.count;
    }
    return true;
}
