// The exFAT engine's part of a scan-information file.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"
#include "recovery/scaninfo/ScanInfoForeignCatalog.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <algorithm>
#include <cstring>

using namespace ScanInfoFormat;

bool ThreadForSavingScanInfo::SaveScanInformationEXFAT()
{
    const CexFAT* engine = pApp.m_pExFAT;
    ScanInfoWriter writer(m_strPath);
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    if (!engine || !BeginFile(writer, header, details, kEngineExFat))
        return false;

    // The engine keeps its FAT in memory and no cluster map: the FAT block
    // is announced only when the engine holds one, the map never.
    const bool withFat = engine->m_nLinkingMode != 2 && !engine->m_fat.empty();
    const quint64 fatBytes = engine->m_nFatLength * 512ULL;
    const quint64 records = engine->m_ntfsRecords.records.size();

    PutField32(header, 0, static_cast<quint32>(engine->m_nFatLength));
    PutField32(header, 4, static_cast<quint32>(engine->m_nRootCluster));
    PutField32(header, 20, static_cast<quint32>(records));
    PutField32(header, 44, static_cast<quint32>(engine->m_nClusterCount));
    PutField16(header, 60, engine->m_nNtfsSectorsPerCluster);
    PutField8(header, 87, engine->m_nForeignFATSectorsPerCluster);
    PutField8(header, 88, engine->m_nBootKind);
    PutField8(header, 89, withFat ? engine->m_nLinkingMode : 2);
    PutField8(header, 91, engine->m_bFromImage);
    PutField64(header, 98, static_cast<quint64>(engine->m_nDataAreaStart));
    PutField32(header, 107, engine->m_nSectorMultiplier ? engine->m_nSectorMultiplier : 1);
    PutField32(header, 111, static_cast<quint32>(engine->m_nFatOffset));
    PutField64(header, 131, engine->m_nHeaderValue);
    PutField64(header, 155, static_cast<quint64>(engine->m_nStartSector));
    PutField64(header, 163, static_cast<quint64>(engine->m_nEndSector));
    PutField64(header, 171, static_cast<quint64>(engine->m_nTotalSectors));
    // The 16-bit field read by every version stays as it was.
    PutField32(header, kWideSectorsPerClusterField, static_cast<quint32>(engine->m_nSectorsPerCluster));
    PutField16(header, 205, static_cast<quint16>(engine->m_nSectorsPerCluster));
    PutField16(header, 267, engine->m_nHFSCatalogNodeSize);
    PutForeignCatalogFields(header, static_cast<quint16>(engine->m_nHFSSectorsPerBlock),
                            static_cast<quint64>(engine->m_nStartSector));
    std::memcpy(header.byEngineBuffer, engine->m_HFSRecoveryBlock, sizeof header.byEngineBuffer);

    writer.WriteHead(header, *pApp.m_pCurrentDrive, details);
    WriteForeignCatalog(writer);
    if (withFat) {
        // The entries in volume byte order, as the FAT lies on the volume.
        const quint64 held = qMin<quint64>(fatBytes, engine->m_fat.size() * sizeof(uint32_t));
        writer.Write(engine->m_fat.data(), held);
        writer.WriteZeros(fatBytes - held);
    }
    writer.Write(engine->m_ntfsRecords.records.data(), records * kRecord24Bytes);
    WriteNodes(writer);
    return writer.Finish();
}

bool ThreadForSavingScanInfo::RestoreExFat(ScanInfoReader& reader)
{
    CexFAT* engine = pApp.m_pExFAT;
    unsigned char head[kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    engine->SetParametersFromScanFile(head);
    if (!RestoreForeignCatalog(reader, ForeignVolumeOf(*engine, engine->m_nStartSector, engine->m_nTotalSectors)))
        return false;
    // A cluster map is not kept by this engine: such a block of a file is
    // passed over.
    engine->m_fat.clear();
    if (reader.fatTable.bytes != 0) {
        // Only the entries of the volume's clusters are kept, as a scan does.
        const quint64 entries = std::min<quint64>(reader.fatTable.bytes / sizeof(uint32_t),
                                                  engine->m_nClusterCount + 2);
        engine->m_fat.assign(entries, 0);
        if (!reader.ReadBlock(reader.fatTable, engine->m_fat.data(), entries * sizeof(uint32_t))) {
            engine->m_fat.clear();
            return false;
        }
    }
    engine->m_ntfsRecords.records.clear();
    engine->m_nNtfsRecordCount = 0;
    if (reader.list24.count != 0) {
        engine->m_ntfsRecords.records.resize(reader.list24.count);
        if (!reader.ReadBlock(reader.list24, engine->m_ntfsRecords.records.data())) {
            engine->m_ntfsRecords.records.clear();
            return false;
        }
        engine->m_nNtfsRecordCount = engine->m_ntfsRecords.records.size();
    }
    return true;
}
