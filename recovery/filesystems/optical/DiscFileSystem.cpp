/*
 * Picks the first session with a file system name by walking the list; the drive must not be null.
 */
#include "recovery/filesystems/optical/DiscFileSystem.h"

#include "recovery/filesystems/optical/OpticalRecords.h"

const _CD_SESSION_INFO* DiscFileSystemOf(const _CD_DRIVE_RECORD* drive)
{
    for (const _CD_SESSION_INFO* s = drive->pSessions; s; s = s->pNext) {
        if (s->szFileSystemName[0])
            return s;
    }
    return nullptr;
}
