#include "recovery/DiskManager/ByteOrder.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The header of an HFS+ journal: its magic number and endian tag, little-endian.
const unsigned char kJournalHeader[8] = {0x78, 0x4C, 0x4E, 0x4A, 0x78, 0x56, 0x34, 0x12};
constexpr unsigned int kExtentsMark = 10000000;

}  // namespace

bool NTFileSys::bCatalogFileLeafNodeValidity(unsigned char*, unsigned short, unsigned char*)
{
    return false;
}

bool NTFileSys::bExtentFileLeafNodeValidity(unsigned char*, unsigned short, unsigned long*, unsigned long*)
{
    return false;
}

bool NTFileSys::bExtentHeaderNodeValidity(unsigned char*, unsigned short)
{
    return false;
}

void NTFileSys::Find_HFSPLUS_BlockSize() {}

void NTFileSys::SetParametersForHFSPLUS() {}

void NTFileSys::SearchForFoldersSequentially() {}

void NTFileSys::StoreCatalogNode(long long first, unsigned int sectors, unsigned int size, unsigned char kind)
{
    tagCatalogFrag* last = m_pCatalogFragTail;
    if (last && last->dwNodeSize == size && static_cast<long long>(last->qwFirstSector + last->dwSectors) == first
        && (last->bKind == 2 || kind == 2 || last->bKind == kind)) {
        last->dwSectors += sectors;
        if (last->bKind == 2)
            last->bKind = kind;
        return;
    }
    auto* frag = static_cast<tagCatalogFrag*>(std::calloc(1, sizeof(tagCatalogFrag)));
    if (!frag)
        return;
    frag->qwFirstSector = static_cast<uint64_t>(first);
    frag->dwSectors = sectors;
    frag->dwNodeSize = size;
    frag->bKind = kind;
    (m_pCatalogFragTail ? m_pCatalogFragTail->pNext : m_pCatalogFragHead) = frag;
    m_pCatalogFragTail = frag;
}

bool NTFileSys::TakeHfsNode(long long s, const unsigned char* sector)
{
    const unsigned int sectorBytes = SectorBytes();
    if (std::memcmp(sector, kJournalHeader, sizeof kJournalHeader) == 0) {
        m_hfsNodes.journalFirst = s;
        m_hfsNodes.journalLast = s + static_cast<long long>(LoadLE64(sector + 24) / sectorBytes) - 8;
    }
    if (s >= m_hfsNodes.journalFirst && s <= m_hfsNodes.journalLast)
        return false;
    // A B-tree node ends with the offset of its record 0, big-endian 14.
    if (sector[sectorBytes - 2] != 0x00 || sector[sectorBytes - 1] != 0x0E)
        return false;
    std::vector<unsigned char> node;
    auto readNode = [&](unsigned int size, long long end, long long* first) {
        const long long k = size / sectorBytes;
        if (k == 0 || s < k - 1)
            return false;
        *first = s - (k - 1) + m_nVolumeStart;
        if (*first < end)
            return false;
        node.assign(size, 0);
        return ReadVolume(*first - m_nVolumeStart, static_cast<unsigned long>(k), node.data());
    };
    for (unsigned int size : {8192u, 4096u}) {
        long long first = 0;
        unsigned char kind = 2;
        if (!readNode(size, m_hfsNodes.catalogEnd, &first)
            || !bCatalogFileLeafNodeValidity(node.data(), static_cast<unsigned short>(size), &kind))
            continue;
        const unsigned int k = size / sectorBytes;
        m_hfsNodes.catalogEnd = first + k;
        StoreCatalogNode(first, k, size, kind);
        return true;
    }
    for (unsigned int size : {4096u, 8192u}) {
        long long first = 0;
        if (!readNode(size, m_hfsNodes.extentsEnd, &first))
            continue;
        unsigned long back = 0, forth = 0;
        const unsigned int k = size / sectorBytes;
        if (bExtentFileLeafNodeValidity(node.data(), static_cast<unsigned short>(size), &back, &forth)) {
            auto* leaf = static_cast<tagExtentNode*>(std::calloc(1, sizeof(tagExtentNode)));
            if (leaf) {
                *leaf = {static_cast<uint64_t>(first), k, static_cast<uint32_t>(back), static_cast<uint32_t>(forth),
                         kExtentsMark, nullptr};
                (m_pExtentNodeTail ? m_pExtentNodeTail->pNext : m_pExtentNodeHead) = leaf;
                m_pExtentNodeTail = leaf;
            }
            m_hfsNodes.extentsEnd = first + k;
            return true;
        }
        if (m_nExtentsHeaderSector == 0 && bExtentHeaderNodeValidity(node.data(), static_cast<unsigned short>(size)))
            m_nExtentsHeaderSector = static_cast<unsigned long long>(first);
    }
    return false;
}

void NTFileSys::FreeForeignRecords()
{
    m_fatDirs.clear();
    m_nFatDirCount = 0;
    FreeChain(m_pCatalogFragHead);
    m_pCatalogFragHead = m_pCatalogFragTail = nullptr;
    FreeChain(m_pExtentNodeHead);
    m_pExtentNodeHead = m_pExtentNodeTail = nullptr;
    m_hfsNodes = HfsNodeState();
}
