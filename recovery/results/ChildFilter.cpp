/*
 * Tells by the active list whether an entry belongs under a folder row: lists 1 and 3 test its
 * parent, list 2 its type bits.
 */
#include "recovery/results/ChildFilter.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/FileSystemMatch.h"
#include "recovery/results/tagNTDIR.h"

bool ChildShown(const tagNTDIR& e, unsigned long long folderId, unsigned int folderCode, const QString& level)
{
    switch (pApp.m_nActiveParentHash) {
    case 1:
        return e.qwParentId != 0 && FolderHoldsEntry(folderId, folderCode, e);
    case 3:
        return (e.bTypeFlags & 0x04) && e.qwParentId != 0 && FolderHoldsEntry(folderId, folderCode, e);
    case 2: {
        // An unknown level gives 0 and shows nothing; for level "1", flags 0x64 masked by 0x60
        // leave 0x60, not 0x40, and fail.
        const unsigned char bits = level == QLatin1String("0")   ? 0x20
                                   : level == QLatin1String("1") ? 0x40
                                   : level == QLatin1String("2") ? 0x60
                                                                 : 0;
        return e.qwExtensionId != 0 && bits != 0 && (e.bTypeFlags & 0x60) == bits;
    }
    default:
        return false;
    }
}
