#include "tests/support/JpegSignature.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <cstdlib>
#include <cstring>

void AppendSignature(const char* extension, const QByteArray& signature, uint8_t typeId, uint8_t group,
                     uint32_t maxSizeKB)
{
    auto* r = static_cast<tagAppendHdrFile*>(std::calloc(1, sizeof(tagAppendHdrFile)));
    std::strncpy(r->szExtension, extension, sizeof r->szExtension);
    r->dwExtensionLen = static_cast<uint32_t>(strnlen(r->szExtension, sizeof r->szExtension));
    r->bySignatureLen = static_cast<uint8_t>(signature.size());
    std::memcpy(r->bySignature, signature.constData(), static_cast<size_t>(signature.size()));
    r->byTypeId = typeId;
    r->byGroup = group;
    r->dwMaxSizeKB = maxSizeKB;
    r->bSelected = 1;
    r->byReserved = 1;
    r->pPrev = pApp.m_pWorkHeaderTail;
    if (pApp.m_pWorkHeaderTail)
        pApp.m_pWorkHeaderTail->pNext = r;
    else
        pApp.m_pWorkHeaderHead = r;
    pApp.m_pWorkHeaderTail = r;
    pApp.CreateHeaderHash();
}

void LoadJpegSignature()
{
    AppendSignature("JPEG, JPG", QByteArray("\xFF\xD8\xFF", 3), 14, 6, 10240);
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
