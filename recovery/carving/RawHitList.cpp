/*
 * Keeps raw hits in a linked list that owns its nodes and their long names.
 */
#include "recovery/carving/tagRawHit.h"

#include "recovery/core/RecordList.h"

void RawHitList::Append(tagRawHit* node)
{
    AppendListRecord(m_pRawHitHead, m_pRawHitTail, node);
    ++m_nRawHitCount;
}

void RawHitList::Free()
{
    while (tagRawHit* node = m_pRawHitHead) {
        // The head moves on first, because pNext lies in the node being deleted.
        m_pRawHitHead = node->pNext;
        delete[] node->pLongName;
        delete node;
    }
    m_pRawHitTail = nullptr;
}
