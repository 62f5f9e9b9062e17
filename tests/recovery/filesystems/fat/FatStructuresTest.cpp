#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/fat/FatRecords.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<unsigned char> BootSector(unsigned int spc, unsigned int reserved, unsigned int fats, unsigned int rootEntries,
                                      unsigned int total16, unsigned int fat16, unsigned int fat32 = 0,
                                      unsigned int bytesPerSector = 512)
{
    std::vector<unsigned char> b(512, 0);
    b[11] = bytesPerSector & 0xFF;
    b[12] = bytesPerSector >> 8;
    b[13] = static_cast<unsigned char>(spc);
    b[14] = reserved & 0xFF;
    b[15] = reserved >> 8;
    b[16] = static_cast<unsigned char>(fats);
    b[17] = rootEntries & 0xFF;
    b[18] = rootEntries >> 8;
    b[19] = total16 & 0xFF;
    b[20] = total16 >> 8;
    b[22] = fat16 & 0xFF;
    b[23] = fat16 >> 8;
    std::memcpy(&b[36], &fat32, 4);
    const unsigned int root = 2;
    std::memcpy(&b[44], &root, 4);
    return b;
}

TEST(FillBPB, DecidesTheKindByTheStandardRule)
{
    struct Case
    {
        std::vector<unsigned char> boot;
        bool accepted;
        unsigned char type;
        unsigned int rootDirSectors;
    };
    const Case cases[] = {
        {BootSector(4, 1, 2, 512, 20000, 20), true, 1, 32},     // FAT16 by cluster count
        {BootSector(4, 40, 2, 512, 4000, 3), true, 0, 32},      // many reserved sectors, still FAT12
        {BootSector(1, 32, 2, 0, 0, 0, 640), true, 2, 0},       // FAT size 0 at 22: FAT32
        {BootSector(1, 32, 2, 0, 0, 0, 266), false, 2, 0},      // FAT32 with a FAT too small
        {BootSector(1, 1, 2, 512, 65000, 266), false, 1, 32},
        {BootSector(3, 1, 2, 512, 20000, 20), false, 1, 0},     // 3 sectors per cluster
        {BootSector(1, 1, 0, 512, 20000, 20), false, 1, 32},    // no FAT copy
        {BootSector(1, 1, 2, 512, 65000, 33, 0, 4096), false, 1, 4},   // 4096-byte sectors: root of 4 sectors
    };
    for (const Case& c : cases) {
        BpbInfo bpb{};
        std::vector<unsigned char> boot = c.boot;
        EXPECT_EQ(FillBPB(boot.data(), &bpb), c.accepted);
        EXPECT_EQ(bpb.FatType, c.type);
        if (bpb.FatCount) {
            EXPECT_EQ(bpb.RootDirSectors, c.rootDirSectors);
        }
    }
}

// A FAT held in memory for the chain tests.
struct EngineWithFat
{
    explicit EngineWithFat(unsigned char type, std::vector<unsigned char> fat)
    {
        engine.m_nFatType = type;
        engine.m_nSectorsPerCluster = 1;
        engine.m_nLinkingMode = 0;
        engine.m_nFatEntryCount = 1000;
        engine.m_nFatBytes = fat.size();
        engine.m_pFat = static_cast<unsigned char*>(std::malloc(fat.size()));
        std::memcpy(engine.m_pFat, fat.data(), fat.size());
    }
    std::vector<uint32_t> Chain(unsigned long first, bool bounded = false, long long size = 0)
    {
        unsigned long length = 0;
        uint32_t* list = engine.GetClusterList(first, length, bounded, size);
        std::vector<uint32_t> chain(list, list + length / 4);
        std::free(list);
        return chain;
    }
    CDosPartition engine;
};

TEST(FatChains, StopAtALoopAndDecodeEveryKind)
{
    std::vector<unsigned char> fat16(64, 0);
    fat16[10] = 6;    // 5 -> 6
    fat16[12] = 5;    // 6 -> 5
    EngineWithFat loop(1, fat16);
    EXPECT_EQ(loop.Chain(5), (std::vector<uint32_t>{5, 6}));

    std::vector<unsigned char> fat12(64, 0);
    // Entries 2 and 3 in bytes 3 to 5: 2 -> 3, 3 -> end of chain.
    fat12[3] = 0x03;
    fat12[4] = 0xF0;
    fat12[5] = 0xFF;
    EngineWithFat twelve(0, fat12);
    EXPECT_EQ(twelve.Chain(2), (std::vector<uint32_t>{2, 3}));

    std::vector<unsigned char> fat32(64, 0);
    const uint32_t next = 0x1000000A;   // the top four bits are not part of the cluster
    std::memcpy(&fat32[4 * 3], &next, 4);
    const uint32_t end = 0x0FFFFFFF;
    std::memcpy(&fat32[4 * 10], &end, 4);
    EngineWithFat thirtyTwo(2, fat32);
    EXPECT_EQ(thirtyTwo.Chain(3), (std::vector<uint32_t>{3, 10}));

    std::vector<unsigned char> run(64, 0);
    for (int c = 2; c < 20; ++c)
        run[2 * c] = static_cast<unsigned char>(c + 1);
    EngineWithFat bounded(1, run);
    bounded.engine.m_nSectorMultiplier = 1;
    EXPECT_EQ(bounded.Chain(2, true, 1024).size(), 2u) << "two clusters of 512 bytes cover 1024 bytes";
}

TEST(DotEntryVote, ElectsTheClusterSizeOfTheHits)
{
    CDosPartition engine;
    auto hits = [&](std::vector<std::pair<uint32_t, uint32_t>> list) {
        std::free(engine.m_pDotHits);
        engine.m_pDotHits = static_cast<unsigned char*>(std::calloc(list.size() + 1, sizeof(DotEntryHit)));
        engine.m_nDotHitsLength = list.size() * sizeof(DotEntryHit);
        for (size_t i = 0; i < list.size(); ++i) {
            DotEntryHit hit{};
            hit.dwSector = list[i].first;
            hit.dwCluster = list[i].second;
            std::memcpy(engine.m_pDotHits + i * sizeof hit, &hit, sizeof hit);
        }
        return engine.ParseDirsLists();
    };
    EXPECT_EQ(hits({{100, 5}, {108, 7}}), 4);
    EXPECT_EQ(hits({{100, 7}, {108, 5}}), 0) << "decreasing clusters cast no vote";
    EXPECT_EQ(hits({{0, 2}, {2, 3}, {100, 10}, {180, 20}}), 2) << "a tie goes to the smaller size";
}

}  // namespace
