/*
 * Fills the program's working list of file signatures by hand, so that a test decides which types
 * the deep scan looks for. Records are appended at the tail of a doubly linked list in pApp, and
 * CreateHeaderHash() then has to run before they count. LoadJpegSignature() does the whole round;
 * after direct calls of AddSignature() the caller rebuilds the hash.
 */
#include "tests/support/JpegSignature.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <cstdlib>
#include <cstring>

void AddSignature(const char* extension, unsigned char typeId, unsigned char group, const QByteArray& signature,
                  unsigned int offset, unsigned int maxKiB)
{
    // Zeroed memory leaves pNext null, which ends the list, and sets the fields not named below to
    // 0. It comes from calloc because UnloadSignatures() gives it back with free().
    auto* r = static_cast<tagAppendHdrFile*>(std::calloc(1, sizeof(tagAppendHdrFile)));
    std::strncpy(r->szExtension, extension, sizeof r->szExtension);
    r->dwExtensionLen = static_cast<uint32_t>(std::strlen(extension));
    r->dwSignatureOffset = offset;
    r->bySignatureLen = static_cast<uint8_t>(signature.size());
    std::memcpy(r->bySignature, signature.constData(), static_cast<size_t>(signature.size()));
    r->byTypeId = typeId;
    r->byGroup = group;
    r->dwMaxSizeKB = maxKiB;
    r->bSelected = 1;
    r->byReserved = 1;
    // Links the record behind the present tail; in an empty list it becomes the head as well.
    r->pPrev = pApp.m_pWorkHeaderTail;
    if (pApp.m_pWorkHeaderTail)
        pApp.m_pWorkHeaderTail->pNext = r;
    else
        pApp.m_pWorkHeaderHead = r;
    pApp.m_pWorkHeaderTail = r;
}

void UnloadSignatures()
{
    while (tagAppendHdrFile* r = pApp.m_pWorkHeaderHead) {
        // The next record is taken before the free, as its address lies in the record being freed.
        pApp.m_pWorkHeaderHead = r->pNext;
        std::free(r);
    }
    // Without this the next AddSignature() would link its record to freed memory. The hash is then
    // made anew from the empty list.
    pApp.m_pWorkHeaderTail = nullptr;
    pApp.CreateHeaderHash();
}

void LoadJpegSignature()
{
    // Clears the list first, so a second call does not leave the JPEG record in it twice.
    UnloadSignatures();
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF", 3));
    pApp.CreateHeaderHash();
}
