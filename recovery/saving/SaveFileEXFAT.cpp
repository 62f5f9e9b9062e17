// The saver of files found by the exFAT engine.
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <optional>

bool QSavingFilesThread::SaveFileEXFAT(tagNTDIR* entry, unsigned char parentDeleted)
{
    m_lastOutcome = Outcome::NotSupported;
    // Camcorder movies of removable media are rebuilt from their two pieces.
    if (CamcorderMovie(*entry))
        return SaveHDMOVFiles_Removable(entry, 0);
    m_lastOutcome = Outcome::Failed;
    if (pApp.m_bStopProcess)
        return false;
    CexFAT* engine = pApp.m_pExFAT;
    if (!engine)
        return false;
    if (entry->qwDataAreaStart == kNtfsRecordFromOtherEngine)
        return SaveForeignNtfsRecord(entry, parentDeleted, ForeignNtfsVolume::OfExFat(*engine));
    // Files of a former HFS+ catalog the deep scan met, read through the
    // HFS+ engine set up on that volume.
    if (entry->bFileSystem == static_cast<uint8_t>(EntryFsCode::HfsPlus))
        return SaveMacFile(entry, parentDeleted);

    // Files of a former FAT volume met by the deep scan.
    if (entry->bFileSystem == static_cast<uint8_t>(EntryFsCode::Fat)) {
        const auto read = [engine](long long sector, unsigned long count, void* buffer) {
            return engine->ReadSectors(sector, count, buffer, 0);
        };
        return SaveFormerFatFile(entry, engine->m_formerVolumes, read, engine->SectorBytes(),
                                 engine->m_nSectorMultiplier);
    }

    m_lastOutcome = Outcome::Failed;
    // The thread keeps the low 16 bits as its record of the geometry; the
    // reader takes the engine's whole value, so that clusters of 65536
    // sectors are read whole.
    m_nSectorsPerCluster = static_cast<uint16_t>(engine->m_nSectorsPerCluster);
    m_nLinkingMode = engine->m_nLinkingMode;
    const QString name = SavingEntries::Name(*entry);
    const long long size = SavingEntries::Size(*entry);
    const uint64_t first = entry->qwStartLocation;
    const uint64_t base = entry->qwDataAreaStart;
    const uint8_t clusterSectors = entry->bSectorsPerCluster;

    // An entry placed at a base sector lies in one run counted in that
    // volume's clusters; exFAT entries follow their chain or their
    // contiguous run; anything else has no data here and leaves an empty
    // target.
    const bool exfat = entry->bFileSystem == static_cast<uint8_t>(EntryFsCode::ExFat);
    std::optional<FatClusterReader> reader;
    if (exfat && base != 0)
        reader = FatClusterReader::SectorRun(*engine, static_cast<long long>(base + clusterSectors * first), size);
    else if (exfat)
        reader.emplace(*engine, first, size, entry->wSectorInCluster,
                       FatClusterReader::ReadsContiguous(*engine, entry->bEntryFlags, parentDeleted));
    emit StepPrgValue();
    emit ShowHideProgressTemp(true);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    ShowFile(name);
    return SaveClusterFile(entry, name, reader ? &*reader : nullptr);
}
