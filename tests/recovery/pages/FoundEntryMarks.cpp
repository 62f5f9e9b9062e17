/*
 * Marks the global entry list directly, without clicks, then sets the global totals to match and
 * enables the Recover button.
 */
#include "tests/recovery/pages/FoundEntryMarks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QPushButton>

unsigned long long MarkEveryFoundEntry(ScanResults* results)
{
    unsigned long long files = 0;
    unsigned long long bytes = 0;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext) {
        r->bTreeCheck = 2;
        // Entries with the directory bit 0x10 are marked too, but add nothing to either total.
        if (!(r->bAttributes & 0x10)) {
            ++files;
            bytes += static_cast<unsigned long long>(r->llFileSize);
        }
    }
    // Must follow the loop, which gives the head 2 as well.
    pApp.m_pNTDirHead->bTreeCheck = 3;
    pApp.m_nMarkedFiles = files;
    pApp.m_nMarkedBytes = bytes;
    pApp.m_nMarkedFolders = 1;
    results->RecoverButton->setEnabled(true);
    return files;
}
