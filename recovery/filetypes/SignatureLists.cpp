#include "recovery/core/GlobalApp.h"
#include "recovery/core/RecordList.h"
#include "recovery/filetypes/HeaderFileFormat.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/filetypes/SignatureListGeneration.h"
#include "recovery/filetypes/tagAppendHdrFile.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

namespace {

unsigned int g_signatureListGeneration = 0;

// A fresh node holding the fields from the file-type name to the group; text
// fields end at their first zero byte and never run past their width.
tagAppendHdrFile* CopyOf(const tagAppendHdrFile& source, bool withListed)
{
    auto* copy = static_cast<tagAppendHdrFile*>(std::calloc(1, sizeof(tagAppendHdrFile)));
    if (!copy)
        return nullptr;
    std::memcpy(copy->szFileType, source.szFileType, strnlen(source.szFileType, sizeof copy->szFileType));
    copy->dwFileTypeLen = source.dwFileTypeLen;
    std::memcpy(copy->szExtension, source.szExtension, strnlen(source.szExtension, sizeof copy->szExtension));
    copy->dwExtensionLen = source.dwExtensionLen;
    copy->dwSignatureOffset = source.dwSignatureOffset;
    copy->bySignatureLen = source.bySignatureLen;
    std::memcpy(copy->bySignature, source.bySignature, sizeof copy->bySignature);
    copy->bSelected = source.bSelected;
    copy->byReserved = source.byReserved;
    copy->byTypeId = source.byTypeId;
    copy->dwMaxSizeKB = source.dwMaxSizeKB;
    copy->bBuiltIn = source.bBuiltIn;
    copy->byGroup = source.byGroup;
    if (withListed)
        copy->dwListed = source.dwListed;
    return copy;
}

void AppendDoubly(tagAppendHdrFile* node, tagAppendHdrFile*& head, tagAppendHdrFile*& tail)
{
    node->pPrev = tail;
    if (tail)
        tail->pNext = node;
    else
        head = node;
    tail = node;
}

bool EditionTakes(unsigned char edition, unsigned char group)
{
    if (edition == 32)
        return group == 3 || group == 5 || group == 6;
    return edition == 16;
}

unsigned long Key4(const uint8_t* b)
{
    return b[0] + 256UL * b[1] + 65536UL * b[2] + 16777216UL * b[3];
}

}  // namespace

void GlobalApp::CreateList()
{
    FreeList(m_pHeaderFileHead, m_pHeaderFileTail);

    QFile file(m_strHeaderFilePath);
    if (file.size() > 0 && file.open(QIODevice::ReadOnly)) {
        for (;;) {
            auto* record = static_cast<tagAppendHdrFile*>(std::calloc(1, sizeof(tagAppendHdrFile)));
            if (!record)
                break;
            if (file.read(reinterpret_cast<char*>(record), HeaderFileFormat::kRecordSize)
                != HeaderFileFormat::kRecordSize) {
                std::free(record);
                break;
            }
            if (!m_bPowerPCHost)
                ConvertHeader(record);
            record->pNext = nullptr;
            record->pPrev = nullptr;
            if (m_pHeaderFileTail)
                m_pHeaderFileTail->pNext = record;
            else
                m_pHeaderFileHead = record;
            m_pHeaderFileTail = record;
        }
        file.close();
    }

    FreeList(m_pWorkHeaderHead, m_pWorkHeaderTail);
    for (const tagAppendHdrFile* r = m_pHeaderFileHead; r; r = r->pNext) {
        if (!EditionTakes(m_nEdition, r->byGroup))
            continue;
        if (tagAppendHdrFile* copy = CopyOf(*r, false))
            AppendDoubly(copy, m_pWorkHeaderHead, m_pWorkHeaderTail);
    }
    CreateHeaderHash();
}

void GlobalApp::ConvertHeader(void* record)
{
    HeaderFileFormat::SwapFileFields(static_cast<tagAppendHdrFile*>(record));
}

unsigned int SignatureListGeneration()
{
    return g_signatureListGeneration;
}

void GlobalApp::CreateHeaderHash()
{
    FreeList(m_pSignatureListHead, m_pSignatureListTail);
    m_hashHeaderBy3Bytes.clear();
    m_hashHeaderBy2Bytes.clear();
    m_hashHeaderAtOffset4.clear();
    m_hashHeaderAtOffset8.clear();
    m_hashHeaderByTypeId.clear();
    ++g_signatureListGeneration;

    for (tagAppendHdrFile* r = m_pWorkHeaderHead; r; r = r->pNext) {
        const uint8_t* b = r->bySignature;
        const unsigned int offset = r->dwSignatureOffset;
        const unsigned int length = r->bySignatureLen;
        // An index key is made of sector bytes: a signature shorter than its
        // key would be found only where zeros follow it, and a one-byte one
        // at the start would have no key at all. Those the Preferences accept
        // (learned ones of three bytes at 4 or 8, typed ones of one or two)
        // are tried entry by entry with the signatures at other offsets.
        if ((offset == 4 || offset == 8) && length >= 4)
            MultiInsert(offset == 4 ? m_hashHeaderAtOffset4 : m_hashHeaderAtOffset8, Key4(b), r);
        else if (offset == 0 && length >= 3)
            MultiInsert(m_hashHeaderBy3Bytes, b[0] + 256UL * b[1] + 65536UL * b[2], r);
        else if (offset == 0 && length == 2)
            MultiInsert(m_hashHeaderBy2Bytes, static_cast<unsigned short>(b[0] + 256 * b[1]), r);
        else if (tagAppendHdrFile* copy = CopyOf(*r, true))
            AppendDoubly(copy, m_pSignatureListHead, m_pSignatureListTail);
        MultiInsert(m_hashHeaderByTypeId, static_cast<unsigned char>(r->byTypeId), r);
    }
}
