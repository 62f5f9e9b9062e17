/*
 * Settles whether an entry fits a folder in two stages: a folder may accept any file-system code,
 * and otherwise the two codes must be equal. Answers depend on pApp at the moment of the call, so
 * they can change with the current drive.
 */
#include "recovery/results/FileSystemMatch.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

bool IsLostFoldersGroup(unsigned long long folderId)
{
    return folderId == 0x7FFFFFFF;
}

bool FolderTakesEveryCode(unsigned long long folderId)
{
    if (pApp.m_bCDMode)
        return true;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (pApp.m_nEdition == 32 && drive && drive->dwParentId == 0) {
        const uint32_t kind = drive->dwDiskType;
        if (kind == 1 || kind == 5 || kind == 8 || kind == 9)
            return true;
    }
    if (pApp.m_nEdition != 32 && pApp.m_nEdition != 16)
        return false;
    if (IsLostFoldersGroup(folderId))
        return true;
    // With no drive record, 0xFF matches none of the pairs below. Id 5 takes every code while the
    // drive's code is 4, but with code 2 it is an ordinary folder.
    const unsigned int code = drive ? drive->bFileSystem : 0xFF;
    // The volume root ids: 1 FAT and exFAT, 5 NTFS, 2 HFS, HFS+, APFS and T2/M1.
    return (folderId == 1 && (code == 2 || code == 3)) || (folderId == 5 && code == 4)
           || (folderId == 2 && (code == 0 || code == 1 || code == 6 || code == 7));
}

bool FolderHoldsEntry(unsigned long long folderId, unsigned int folderCode, const tagNTDIR& entry)
{
    if (pApp.m_nEdition != 32 && pApp.m_nEdition != 16 && !pApp.m_bCDMode)
        return false;
    return FolderTakesEveryCode(folderId) || entry.bFileSystem == folderCode;
}
