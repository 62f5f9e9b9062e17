// The NTFS engine's part of a scan-information file.
#include "recovery/scaninfo/ThreadForSavingScanInfo.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/HfsFragmentRecovery.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/filesystems/ntfs/NtfsStructures.h"
#include "recovery/scaninfo/ScanInfoForeignCatalog.h"
#include "recovery/scaninfo/ScanInfoReader.h"
#include "recovery/scaninfo/ScanInfoWriter.h"

#include <cstdlib>
#include <cstring>

using namespace ScanInfoFormat;

bool ThreadForSavingScanInfo::SaveScanInformationNT()
{
    const NTFileSys* engine = pApp.m_pNTFileSys;
    ScanInfoWriter writer(m_strPath);
    tagScanInfoHeader header;
    tagScanInfoDetails details;
    if (!engine || !BeginFile(writer, header, details, kEngineNtfs))
        return false;

    // One final array: the searched records when there are any, else the
    // MFT runs; the header announces exactly the one written.
    const quint64 searched = engine->m_pSearchedMftTable ? engine->m_nSearchedMftCount : 0;
    // Searched records win over runs, so at most one of the two counts is nonzero. With 100
    // searched records, field 20 holds 100 and byte 90 holds 0, and the reader maps 2400 bytes of
    // 24-byte records. With 5 runs and no searched records, field 16 holds 90 and byte 90 holds 1.
    const quint64 runs = searched == 0 && engine->m_pMftRunTable ? engine->m_nMftRunCount : 0;
    PutField32(header, 12, static_cast<quint32>(runs));
    // The reader sizes the run array from this byte length, not from the count at 12.
    PutField32(header, 16, static_cast<quint32>(runs * kRecord18Bytes));
    PutField32(header, 20, static_cast<quint32>(searched));
    PutField32(header, 24, static_cast<quint32>(engine->m_nSearchedFirstRecord));
    PutField8(header, 87, engine->m_nFatSectorsPerCluster);
    PutField8(header, 88, 7);
    PutField8(header, 90, runs != 0 ? 1 : 0);
    PutField8(header, 91, engine->m_bFromImage);
    PutField8(header, 106, engine->m_nRecordsPerSector);
    // A multiplier of 0 is stored as 1.
    PutField32(header, 107, engine->m_nSectorMultiplier ? engine->m_nSectorMultiplier : 1);
    PutField64(header, 131, engine->m_nExtentsHeaderSector);
    PutField64(header, 139, static_cast<quint64>(engine->m_nMftSector));
    PutField64(header, 147, static_cast<quint64>(engine->m_nMftMirrSector));
    PutField64(header, 155, static_cast<quint64>(engine->m_nVolumeStart));
    PutField64(header, 163, static_cast<quint64>(engine->m_nVolumeEnd));
    PutField64(header, 171, static_cast<quint64>(engine->m_nVolumeSectors));
    PutField16(header, 205, engine->m_nSectorsPerCluster);
    PutField16(header, 267, engine->m_wHfsNodeSize);
    PutForeignCatalogFields(header, static_cast<quint16>(engine->m_nHfsBlockSectors),
                            static_cast<quint64>(engine->m_nVolumeStart));

    writer.WriteHead(header, *pApp.m_pCurrentDrive, details);
    // The reader maps the foreign catalog's lists ahead of the final array, so this call has to
    // stay before it. The nodes come last because they begin where the mapped lists end.
    WriteForeignCatalog(writer);
    if (searched != 0)
        writer.Write(engine->m_pSearchedMftTable, searched * kRecord24Bytes);
    else
        writer.Write(engine->m_pMftRunTable, runs * kRecord18Bytes);
    WriteNodes(writer);
    return writer.Finish();
}

// Sets the parameters first, because the foreign catalog's restore is given the volume start and
// size they establish. The final array then replaces the engine's own.
bool ThreadForSavingScanInfo::RestoreNtfs(ScanInfoReader& reader)
{
    NTFileSys* engine = pApp.m_pNTFileSys;
    unsigned char head[kEngineHeaderBytes];
    std::memcpy(head, &reader.Header(), sizeof head);
    engine->SetParametersFromScanFile(head);
    if (!RestoreForeignCatalog(reader, ForeignVolumeOf(*engine, engine->m_nVolumeStart, engine->m_nVolumeSectors)))
        return false;
    // Clearing the counts first means a file with neither array leaves the engine with no records
    // in use, even though the old buffers stay allocated.
    engine->m_nMftRunCount = 0;
    engine->m_nMftRunTableSize = 0;
    engine->m_nSearchedMftCount = 0;
    if (reader.list18.count != 0) {
        // Counts whole records only, so it can be less than list18.bytes: a stored length of 100
        // gives 5 runs and 90 bytes. That is why the length is passed to ReadBlock.
        const quint64 bytes = reader.list18.count * kRecord18Bytes;
        auto* runs = static_cast<tagNTRun*>(std::malloc(bytes));
        if (!runs || !reader.ReadBlock(reader.list18, runs, bytes)) {
            std::free(runs);
            return false;
        }
        // The old table is freed only once the new one has been read in full. The engine then owns
        // the malloc'ed buffer, which a later restore releases with free.
        std::free(engine->m_pMftRunTable);
        engine->m_pMftRunTable = runs;
        engine->m_nMftRunCount = reader.list18.count;
        engine->m_nMftRunTableSize = bytes;
    } else if (reader.list24.count != 0) {
        auto* rows = static_cast<tagSearchedMft*>(std::malloc(reader.list24.bytes));
        if (!rows || !reader.ReadBlock(reader.list24, rows)) {
            std::free(rows);
            return false;
        }
        std::free(engine->m_pSearchedMftTable);
        engine->m_pSearchedMftTable = rows;
        engine->m_nSearchedMftCount = reader.list24.count;
        engine->m_nSearchedCapacityBytes = reader.list24.bytes;
    }
    return true;
}
