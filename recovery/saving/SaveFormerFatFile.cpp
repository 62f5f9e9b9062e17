// Files of a former FAT or exFAT volume that the HFS+, exFAT, NTFS or FAT
// deep scan met in its volume's free space or beside it on the disk.
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/FatClusterReader.h"
#include "recovery/saving/QSavingFilesThread.h"
#include "recovery/saving/SavingEntries.h"

#include <optional>

bool QSavingFilesThread::RefusedUnplaced(const tagNTDIR& entry)
{
    if (!SavingEntries::UnplacedFormerFatFile(entry))
        return false;
    // Read from a guessed place it would be another file's bytes, or zeros,
    // under this file's name.
    m_lastOutcome = Outcome::Failed;
    m_strFailReason = tr("where its former volume kept its clusters is not known");
    emit StepPrgValue();
    return true;
}

bool QSavingFilesThread::SaveFormerFatFile(tagNTDIR* entry, const FormerVolumes& volumes,
                                           const std::function<bool(long long, unsigned long, void*)>& read,
                                           unsigned int sectorBytes, unsigned int multiplier)
{
    m_lastOutcome = Outcome::Failed;
    if (RefusedUnplaced(*entry) || pApp.m_bStopProcess)
        return false;
    std::optional<FatClusterReader> reader;
    if (entry->bEntryFlags & EntryFlag::RunListState) {
        // Its clusters lie in pieces: the chain is read in the former
        // volume's FAT, which a scan reopened from a file no longer has.
        reader = FatClusterReader::FormerChain(volumes, read, sectorBytes, static_cast<long long>(entry->qwDataAreaStart),
                                               entry->bSectorsPerCluster, entry->qwStartLocation,
                                               SavingEntries::Size(*entry));
        if (!reader) {
            m_strFailReason = tr("its former volume's FAT, which tells where its pieces lie, is not at hand");
            emit StepPrgValue();
            return false;
        }
    } else {
        reader = FatClusterReader::SectorRun(
            read, sectorBytes, multiplier,
            static_cast<long long>(entry->qwDataAreaStart + entry->bSectorsPerCluster * entry->qwStartLocation),
            SavingEntries::Size(*entry));
    }
    const QString name = SavingEntries::Name(*entry);
    emit StepPrgValue();
    emit ShowHideProgressTemp(true);
    m_strCurrentFolder = CurrentFolder().Path() + QLatin1Char('/');
    ShowFile(name);
    return SaveClusterFile(entry, name, &*reader);
}
