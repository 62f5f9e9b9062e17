// NTFS FILE records that the FAT or exFAT deep scan met on its volume are
// written by the NTFS saver, with the NTFS engine reading that volume.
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
    return SaveFileNT(entry, parentDeleted);
}
