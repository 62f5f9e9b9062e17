/*
 * Decodes both kinds of volume header from fixed offsets. Each parser checks length and signature
 * first, fills a local structure and copies it out only once the block size is usable, so a failed
 * parse leaves the caller's structure unchanged.
 */
#include "recovery/filesystems/hfs/HfsVolumeStructures.h"

#include "recovery/DiskManager/ByteOrder.h"

namespace {

// Takes 80 bytes: 16 with the sizes, then eight pairs of start and count.
HfsFork ReadFork(const unsigned char* p)
{
    HfsFork fork;
    fork.logicalSize = LoadBE64(p);
    fork.totalBlocks = LoadBE32(p + 12);
    for (int i = 0; i < 8; ++i) {
        fork.extents[i].start = LoadBE32(p + 16 + 8 * i);
        fork.extents[i].count = LoadBE32(p + 20 + 8 * i);
    }
    return fork;
}

bool UsableBlockSize(uint32_t size)
{
    // Zero needs its own test, as 0 % 512 is 0 too.
    return size != 0 && size % 512 == 0;
}

}  // namespace

bool ParseHfsPlusVolumeHeader(const unsigned char* bytes, size_t size, HfsPlusVolumeHeader& header)
{
    if (!bytes || size < static_cast<size_t>(kHfsPlusVolumeHeaderBytes) || bytes[0] != 'H'
        || (bytes[1] != '+' && bytes[1] != 'X'))
        return false;
    HfsPlusVolumeHeader h;
    h.hfsx = bytes[1] == 'X';
    h.version = LoadBE16(bytes + 2);
    h.attributes = LoadBE32(bytes + 4);
    h.journalInfoBlock = LoadBE32(bytes + 12);
    h.blockSize = LoadBE32(bytes + 40);
    h.totalBlocks = LoadBE32(bytes + 44);
    // The forks lie 80 bytes apart; the last ends at byte 351 of the 512 checked.
    h.allocationFile = ReadFork(bytes + 112);
    h.extentsFile = ReadFork(bytes + 192);
    h.catalogFile = ReadFork(bytes + 272);
    if (!UsableBlockSize(h.blockSize))
        return false;
    header = h;
    return true;
}

bool ParseHfsMasterDirectoryBlock(const unsigned char* bytes, size_t size, HfsMasterDirectoryBlock& mdb)
{
    if (!bytes || size < static_cast<size_t>(kHfsMdbBytes) || bytes[0] != 'B' || bytes[1] != 'D')
        return false;
    HfsMasterDirectoryBlock m;
    m.bitmapSector = LoadBE16(bytes + 14);
    m.totalBlocks = LoadBE16(bytes + 18);
    m.blockSize = LoadBE32(bytes + 20);
    m.firstBlockSector = LoadBE16(bytes + 28);
    m.embedSignature = LoadBE16(bytes + 124);
    m.extentsBytes = LoadBE32(bytes + 130);
    m.catalogBytes = LoadBE32(bytes + 146);
    // Classic extents are 16-bit pairs, widened here; with `i` at 2 the last catalog count ends at
    // byte 161, the last of the 162 required.
    for (int i = 0; i < 3; ++i) {
        m.extentsFile[i] = {LoadBE16(bytes + 134 + 4 * i), LoadBE16(bytes + 136 + 4 * i)};
        m.catalogFile[i] = {LoadBE16(bytes + 150 + 4 * i), LoadBE16(bytes + 152 + 4 * i)};
    }
    if (!UsableBlockSize(m.blockSize))
        return false;
    mdb = m;
    return true;
}
