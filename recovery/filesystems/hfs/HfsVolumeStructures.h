#pragma once

#include <cstddef>
#include <cstdint>

// The fields of the HFS+ volume header and of the classic HFS master
// directory block that the engine uses, read from their big-endian form.

struct HfsExtent
{
    uint32_t start = 0;
    uint32_t count = 0;
};

struct HfsFork
{
    uint64_t logicalSize = 0;
    uint32_t totalBlocks = 0;
    HfsExtent extents[8];
};

struct HfsPlusVolumeHeader
{
    bool hfsx = false;
    uint16_t version = 0;
    uint32_t attributes = 0;
    uint32_t journalInfoBlock = 0;
    uint32_t blockSize = 0;
    uint32_t totalBlocks = 0;
    HfsFork allocationFile;
    HfsFork extentsFile;
    HfsFork catalogFile;
};

struct HfsMasterDirectoryBlock
{
    uint32_t blockSize = 0;
    uint16_t bitmapSector = 0;       // sector of the volume bitmap, from the volume start
    uint16_t firstBlockSector = 0;   // sector of allocation block 0, from the volume start
    uint16_t totalBlocks = 0;
    uint16_t embedSignature = 0;     // "H+" (0x482B) where the volume wraps an HFS+ one
    uint32_t extentsBytes = 0;
    uint32_t catalogBytes = 0;
    HfsExtent extentsFile[3];
    HfsExtent catalogFile[3];
};

constexpr int kHfsPlusVolumeHeaderBytes = 512;
// The attributes bit of a volume that keeps a journal.
constexpr uint32_t kHfsVolumeJournaled = 0x2000;
constexpr int kHfsMdbBytes = 162;
// Both headers lie at byte 1024 of their volume.
constexpr int kHfsHeaderOffset = 1024;

// True when `bytes` (at least 512) begin with "H+" or "HX" and a block size
// that is a non-zero multiple of 512.
bool ParseHfsPlusVolumeHeader(const unsigned char* bytes, size_t size, HfsPlusVolumeHeader& header);
// True when `bytes` (at least 162) begin with "BD" and a block size that is a
// non-zero multiple of 512.
bool ParseHfsMasterDirectoryBlock(const unsigned char* bytes, size_t size, HfsMasterDirectoryBlock& mdb);
