#include "recovery/DiskManager/HfsHeaderConversion.h"

#include <utility>

namespace {

void Swap16(unsigned char* p)
{
    std::swap(p[0], p[1]);
}

void Swap32(unsigned char* p)
{
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}

void Swap64(unsigned char* p)
{
    for (int i = 0; i < 4; ++i)
        std::swap(p[i], p[7 - i]);
}

// HFS+ fork data: logicalSize (8), clumpSize (4), totalBlocks (4), then eight
// extents of startBlock and blockCount (4 each): 80 bytes.
void SwapForkData(unsigned char* fork)
{
    Swap64(fork);
    Swap32(fork + 8);
    Swap32(fork + 12);
    for (int i = 0; i < 16; ++i)
        Swap32(fork + 16 + i * 4);
}

} // namespace

void Convert_Vib(unsigned char* header)
{
    // attributes (4) .. writeCount (68): seventeen 32-bit fields.
    for (int offset = 4; offset < 72; offset += 4)
        Swap32(header + offset);
    Swap64(header + 72); // encodingsBitmap
    // 80..111 finderInfo stays. Five forks from 112: allocation, extents,
    // catalog, attributes, startup.
    for (int fork = 0; fork < 5; ++fork)
        SwapForkData(header + 112 + fork * 80);
}

void Convert_MDB(void* block)
{
    auto* mdb = static_cast<unsigned char*>(block);
    Swap32(mdb + 2);   // drCrDate
    Swap32(mdb + 6);   // drLsMod
    Swap16(mdb + 10);  // drAtrb
    Swap16(mdb + 12);  // drNmFls
    Swap16(mdb + 14);  // drVBMSt
    Swap16(mdb + 16);  // drAllocPtr
    Swap16(mdb + 18);  // drNmAlBlks
    Swap32(mdb + 20);  // drAlBlkSiz
    Swap32(mdb + 24);  // drClpSiz
    Swap16(mdb + 28);  // drAlBlSt
    Swap32(mdb + 30);  // drNxtCNID
    Swap16(mdb + 34);  // drFreeBks
    // 36..63 drVN stays.
    Swap32(mdb + 64);  // drVolBkUp
    Swap16(mdb + 68);  // drVSeqNum
    Swap32(mdb + 70);  // drWrCnt
    Swap32(mdb + 74);  // drXTClpSiz
    Swap32(mdb + 78);  // drCTClpSiz
    Swap16(mdb + 82);  // drNmRtDirs
    Swap32(mdb + 84);  // drFilCnt
    Swap32(mdb + 88);  // drDirCnt
    // 92..123 drFndrInfo stays.
    Swap16(mdb + 124); // drEmbedSigWord
    Swap16(mdb + 126); // drEmbedExtent.startBlock
    Swap16(mdb + 128); // drEmbedExtent.blockCount
    Swap32(mdb + 130); // drXTFlSize
    for (int i = 0; i < 6; ++i)
        Swap16(mdb + 134 + i * 2); // drXTExtRec
    Swap32(mdb + 146); // drCTFlSize
    for (int i = 0; i < 6; ++i)
        Swap16(mdb + 150 + i * 2); // drCTExtRec
}
