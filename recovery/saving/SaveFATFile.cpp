// The saver of files found by the FAT engine.
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

bool QSavingFilesThread::SaveFATFile(tagNTDIR* entry, unsigned char parentDeleted)
{
    const bool placed = entry->bEntryFlags & EntryFlag::SecondarySource;
    m_lastOutcome = Outcome::NotSupported;
    // Camcorder movies of removable media are rebuilt from their two pieces.
    if (CamcorderMovie(*entry))
        return SaveHDMOVFiles_Removable(entry, 0);
    if (pApp.m_nEdition == 32 && !pApp.m_bCDMode && WholeDiskSource() && placed)
        return SaveMacRawFile(entry, 0);
    CDosPartition* engine = pApp.m_pDosPartition;
    if (entry->qwDataAreaStart == kNtfsRecordFromOtherEngine) {
        m_lastOutcome = Outcome::Failed;
        if (!engine)
            return false;
        return SaveForeignNtfsRecord(entry, parentDeleted, ForeignNtfsVolume::OfFat(*engine));
    }
    // Files of a former HFS+ catalog the deep scan met: the HFS+ engine was
    // set up on that volume when they were found.
    if (entry->bFileSystem == static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return SaveMacFile(entry, parentDeleted);

    m_lastOutcome = Outcome::Failed;
    if (!engine || pApp.m_bStopProcess)
        return false;
    // Files of a former exFAT volume the deep scan met lie in one run from
    // their first cluster, counted from the cluster base they carry (a
    // carved file carries none).
    if (placed && entry->qwDataAreaStart != 0) {
        const auto read = [engine](long long sector, unsigned long count, void* buffer) {
            return engine->ReadSectors(sector, count, buffer, 0);
        };
        return SaveFormerFatFile(entry, engine->m_formerVolumes, read, engine->SectorBytes(),
                                 engine->m_nSectorMultiplier);
    }
    m_nFatSectorsPerCluster = engine->m_nSectorsPerCluster;
    m_nLinkingMode = engine->m_nLinkingMode;
    const QString name = SavingEntries::Name(*entry);
    emit StepPrgValue();
    emit ShowHideProgressTemp(true);
    ShowFile(name);

    const bool contiguous = FatClusterReader::ReadsContiguous(*engine, *entry, parentDeleted);
    FatClusterReader reader(*engine, *entry, contiguous);
    return SaveClusterFile(entry, name, &reader);
}
