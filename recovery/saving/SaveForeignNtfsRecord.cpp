// NTFS FILE records that the FAT or exFAT deep scan met on its volume are
// written by the NTFS saver, with the NTFS engine reading that volume.
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/saving/QSavingFilesThread.h"

bool QSavingFilesThread::SaveForeignNtfsRecord(tagNTDIR* entry, unsigned char parentDeleted,
                                               const ForeignNtfsVolume& volume)
{
    if (!m_bNtfsViewGiven || !(m_ntfsView == volume)) {
        if (!GiveNtfsEngine(volume))
            return false;
        m_ntfsView = volume;
        m_bNtfsViewGiven = true;
    }
    // Data runs whose clusters cannot be placed would give another volume's
    // bytes under this file's name: the file is not saved and keeps its mark.
    if (!pApp.m_pNTFileSys->DataPlaced(*entry)) {
        m_lastOutcome = Outcome::Failed;
        emit StepPrgValue();
        return false;
    }
    return SaveFileNT(entry, parentDeleted);
}
