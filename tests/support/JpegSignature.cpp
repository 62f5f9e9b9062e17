#include "tests/support/JpegSignature.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <cstdlib>
#include <cstring>

void LoadJpegSignature()
{
    auto* r = static_cast<tagAppendHdrFile*>(std::calloc(1, sizeof(tagAppendHdrFile)));
    std::strncpy(r->szExtension, "JPEG, JPG", sizeof r->szExtension);
    r->dwExtensionLen = 9;
    r->bySignatureLen = 3;
    std::memcpy(r->bySignature, "\xFF\xD8\xFF", 3);
    r->byTypeId = 14;
    r->byGroup = 6;
    r->dwMaxSizeKB = 10240;
    r->bSelected = 1;
    r->byReserved = 1;
    pApp.m_pWorkHeaderHead = pApp.m_pWorkHeaderTail = r;
    pApp.CreateHeaderHash();
}

void UnloadSignatures()
{
    while (tagAppendHdrFile* r = pApp.m_pWorkHeaderHead) {
        pApp.m_pWorkHeaderHead = r->pNext;
        std::free(r);
    }
    pApp.m_pWorkHeaderTail = nullptr;
    pApp.CreateHeaderHash();
}
