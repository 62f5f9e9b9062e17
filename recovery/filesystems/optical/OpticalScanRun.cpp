/*
 * Runs one optical scan on the calling thread, listing audio tracks for volume kind 1 and reading
 * the disc's file systems otherwise.
 */
#include "recovery/filesystems/optical/OpticalScanRun.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/optical/CCDInfo.h"
#include "recovery/filesystems/optical/CDFilesys.h"

bool ReadSelectedDisc(CDFilesys* reader)
{
    const _CD_DRIVE_RECORD* drive = pApp.m_pCDInfo ? pApp.m_pCDInfo->m_pSelectedDrive : nullptr;
    if (!reader || pApp.m_bStopProcess || !drive || drive->dwBlankMedia)
        return false;
    reader->SetParameters(0);
    if (drive->bVolumeKind == 1)
        reader->ReadAudioCD(0, 0, 0);
    else
        reader->ReadCD();
    return true;
}

bool RunOpticalScan(CDFilesys* reader)
{
    pApp.m_bThreadBusy = 1;
    const bool read = ReadSelectedDisc(reader);
    pApp.m_bThreadBusy = 0;
    // Left set, this flag would make the next ReadSelectedDisc return false before reading.
    pApp.m_bStopProcess = 0;
    return read;
}
