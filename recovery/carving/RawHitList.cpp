#include "recovery/carving/tagRawHit.h"

void RawHitList::Append(tagRawHit* node)
{
    node->pNext = nullptr;
    if (m_pRawHitTail)
        m_pRawHitTail->pNext = node;
    else
        m_pRawHitHead = node;
    m_pRawHitTail = node;
    ++m_nRawHitCount;
}

void RawHitList::Free()
{
    while (tagRawHit* node = m_pRawHitHead) {
        m_pRawHitHead = node->pNext;
        delete[] node->pLongName;
        delete node;
    }
    m_pRawHitTail = nullptr;
}
