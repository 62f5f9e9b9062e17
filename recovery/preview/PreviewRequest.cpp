/*
 * Turns a selected found entry into an extracted preview file. One function picks the entry from a
 * list by testing it against the current drive; the other copies it, checks its size and the
 * preview folder, and then calls the extraction passed in. Both read the application's global
 * state, so disc mode and current drive must be set beforehand.
 */
#include "recovery/preview/PreviewRequest.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/SmallDialogs.h"

#include <QCoreApplication>

namespace {

// The tests run from widest to narrowest: disc mode accepts every entry, and an equal file system
// code is enough on its own. Otherwise the parent id decides: with drive code 4, an entry of
// another code passes only if its parent id is 5.
bool FitsCurrentDrive(const tagNTDIR& entry, unsigned int fileSystem)
{
    if (pApp.m_bCDMode)
        return true;
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (!drive)
        return entry.bFileSystem == fileSystem;
    if (pApp.m_nEdition == 32 && drive->dwParentId == 0) {
        const uint32_t type = drive->dwDiskType;
        if (type == 1 || type == 5 || type == 8 || type == 9)
            return true;
    }
    if (entry.bFileSystem == fileSystem)
        return true;
    switch (drive->bFileSystem) {
    case 2:
    case 3:
        return entry.qwParentId == 1;
    case 4:
        return entry.qwParentId == 5;
    case 0:
    case 1:
    case 6:
    case 7:
        return entry.qwParentId == 2;
    default:
        return false;
    }
}

} // namespace

// Null list elements are skipped, and a mask of 0 matches nothing. The result points to the list's
// own entry, not to a copy.
const tagNTDIR* SelectPreviewEntry(const QList<tagNTDIR*>& newestFirst, unsigned long id, unsigned char mask,
                                   unsigned int fileSystem)
{
    for (const tagNTDIR* entry : newestFirst) {
        if (entry && entry->qwEntryId == id && (entry->bAttributes & mask) && FitsCurrentDrive(*entry, fileSystem))
            return entry;
    }
    return nullptr;
}

QString RequestFilePreview(const tagNTDIR* entry, const QString& sourcePath, const PreviewExtract& extract)
{
    if (!entry || entry->llFileSize == 0)
        return QString();
    // A disc entry's data begins inside its first sector: the limits count
    // the bytes read from that sector on, and its names are shorter.
    const bool disc = pApp.m_bCDMode != 0;
    const PreviewEntry copy = PreviewEntry::From(*entry, disc ? 255 : 512);
    // On a disc, 1000 bytes starting at offset 200 are judged as 1200, yet the extraction below
    // still receives 1000.
    if (!ConfirmLargePreview(copy.fileSize + (disc ? copy.dataOffset : 0)))
        return QString();
    PreviewFolder& folder = PreviewFolder::Run();
    if (!folder.IsValid() || folder.LiesOn(sourcePath)) {
        ShowSmallMessage(2, QCoreApplication::translate(
                                "ScanResults", "No preview is made: the temporary folder lies on the disk being scanned."),
                         1);
        return QString();
    }
    return extract(copy, copy.fileSize, copy.name);
}
