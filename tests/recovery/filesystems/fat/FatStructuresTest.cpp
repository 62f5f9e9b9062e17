/*
 * Checks the engine's FAT structures on data built in memory, apart from one test that reads a
 * real boot sector. The tests go through the steps a scan depends on: judging a boot sector,
 * following cluster chains, electing a cluster size from dot entries and taking the geometry from
 * a saved scan's header. They fill the engine's public fields directly instead of running a scan,
 * so each test has to set the fields its call reads.
 */
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/common/FatBootParameters.h"
#include "recovery/filesystems/fat/CDosPartition.h"

#include <QFile>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds just the fields at 11 to 47 that the cases vary; the rest stays zero, the boot signature
// included. A fat16 of 0 makes the sector look like FAT32, whose FAT length is then taken from
// fat32.
std::vector<unsigned char> BootSector(unsigned int spc, unsigned int reserved, unsigned int fats, unsigned int rootEntries,
                                      unsigned int total, unsigned int fat16, unsigned int fat32 = 0,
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
    // The 16-bit count where it fits, otherwise the 32-bit one.
    if (total < 0x10000) {
        b[19] = total & 0xFF;
        b[20] = static_cast<unsigned char>(total >> 8);
    } else {
        std::memcpy(&b[32], &total, 4);
    }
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
    // First case: the root takes 512 x 32 / 512 = 32 sectors, leaving 20000 - 1 - 40 - 32 = 19927
    // for data, or 4981 clusters, above the FAT12 limit of 4084. The second leaves 3922 sectors,
    // 980 clusters. The FAT32 pair differs in FAT length alone: 640 sectors hold 81920 entries,
    // 266 hold 34048, fewer than the 65525 clusters where FAT32 begins. FAT16 can number 65536
    // entries, which fill 256 sectors of 512 bytes or 32 of 4096, so 266 and 33 are too long. The
    // last case's 64 is 32 rounded up to its 64-sector cluster.
    const Case cases[] = {
        {BootSector(4, 1, 2, 512, 20000, 20), true, 1, 32},     // FAT16 by cluster count
        {BootSector(4, 40, 2, 512, 4000, 3), true, 0, 32},      // many reserved sectors, still FAT12
        {BootSector(1, 32, 2, 0, 0, 0, 640), true, 2, 0},       // FAT size 0 at 22: FAT32
        {BootSector(1, 32, 2, 0, 0, 0, 266), false, 2, 0},      // FAT32 with a FAT too small
        {BootSector(1, 1, 2, 512, 65000, 266), false, 1, 32},
        {BootSector(3, 1, 2, 512, 20000, 20), false, 1, 0},     // 3 sectors per cluster
        {BootSector(1, 1, 0, 512, 20000, 20), false, 1, 32},    // no FAT copy
        {BootSector(1, 1, 2, 512, 65000, 33, 0, 4096), false, 1, 4},   // 4096-byte sectors: root of 4 sectors
        // mkfs.fat pads a FAT16 FAT and the root to a 256 KiB cluster.
        {BootSector(64, 64, 2, 8192, 268992, 64, 0, 4096), true, 1, 64},
    };
    for (const Case& c : cases) {
        // Zeroed first, so a field FillBPB leaves alone reads 0, as the refused case of 3 sectors
        // per cluster expects for its root.
        BpbInfo bpb{};
        std::vector<unsigned char> boot = c.boot;
        EXPECT_EQ(FillBPB(boot.data(), &bpb), c.accepted);
        EXPECT_EQ(bpb.FatType, c.type);
        // The case without a FAT copy has 0 here, so its root size is not compared.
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
        // Far more entries than the 64-byte FATs of these tests hold (32 in FAT16); m_nFatBytes
        // gives the real length of the buffer.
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
    // A FAT16 entry takes two bytes, so cluster 5 is at byte 10 and 6 at byte 12. The chain must
    // end when 6 leads back to 5, with each cluster listed once.
    std::vector<unsigned char> fat16(64, 0);
    fat16[10] = 6;    // 5 -> 6
    fat16[12] = 5;    // 6 -> 5
    EngineWithFat loop(1, fat16);
    EXPECT_EQ(loop.Chain(5), (std::vector<uint32_t>{5, 6}));

    std::vector<unsigned char> fat12(64, 0);
    // Entries 2 and 3 in bytes 3 to 5: 2 -> 3, 3 -> end of chain.
    fat12[3] = 0x03;
    // Both entries share this byte: its low half 0 completes 0x003 for cluster 2, its high half F
    // begins 0xFFF for cluster 3.
    fat12[4] = 0xF0;
    fat12[5] = 0xFF;
    EngineWithFat twelve(0, fat12);
    EXPECT_EQ(twelve.Chain(2), (std::vector<uint32_t>{2, 3}));

    std::vector<unsigned char> fat32(64, 0);
    // Masked, this is cluster 10; unmasked it would point far beyond the FAT.
    const uint32_t next = 0x1000000A;   // the top four bits are not part of the cluster
    std::memcpy(&fat32[4 * 3], &next, 4);
    const uint32_t end = 0x0FFFFFFF;
    std::memcpy(&fat32[4 * 10], &end, 4);
    EngineWithFat thirtyTwo(2, fat32);
    EXPECT_EQ(thirtyTwo.Chain(3), (std::vector<uint32_t>{3, 10}));

    // Clusters 2 to 19 each lead to the next, so the links themselves give no reason to stop after
    // two.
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
    // Replaces the engine's hit list and returns the elected sectors per cluster, 0 for none. The
    // spare element keeps the allocation from being empty and is not counted in the length.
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
    // Eight sectors apart and two clusters apart: 8 / 2 = 4 sectors per cluster.
    EXPECT_EQ(hits({{100, 5}, {108, 7}}), 4);
    EXPECT_EQ(hits({{100, 7}, {108, 5}}), 0) << "decreasing clusters cast no vote";
    // The first pair gives 2 / 1 = 2 and the last 80 / 10 = 8, one vote each. The middle pair
    // gives 98 / 7 = 14, which is no power of two and so no cluster size.
    EXPECT_EQ(hits({{0, 2}, {2, 3}, {100, 10}, {180, 20}}), 2) << "a tie goes to the smaller size";
}

}  // namespace

namespace {

// A saved scan gives the engine back its geometry and source.
TEST(FatScanFile, RestoresTheGeometryAndTheImagePath)
{
    std::vector<unsigned char> header(2267, 0);
    // Many fields lie at odd offsets, so they are copied bytewise and not written through a wider
    // pointer.
    auto put32 = [&](size_t at, uint32_t value) { std::memcpy(&header[at], &value, 4); };
    auto put64 = [&](size_t at, uint64_t value) { std::memcpy(&header[at], &value, 8); };
    put32(0, 245);        // FAT sectors
    put32(4, 2);          // root cluster
    header[87] = 4;       // sectors per cluster
    header[88] = 1;       // FAT16
    header[89] = 1;       // second FAT copy
    header[91] = 1;       // from an image
    header[97] = 2;       // deep scan
    put32(107, 1);
    put32(111, 4);        // reserved sectors
    put32(115, 32);       // root-directory sectors
    // First sector, end sector and length of the volume; the end is the start plus the length.
    put64(155, 2048);
    put64(163, 2048 + 40960);
    put64(171, 40960);
    const QString path = QStringLiteral("/images/card.img");
    // The length is in bytes, two for each UTF-16 unit: 16 characters give 32.
    put32(301, static_cast<uint32_t>(path.size() * 2));
    std::memcpy(&header[1337], path.utf16(), static_cast<size_t>(path.size()) * 2);

    CDosPartition engine;
    ASSERT_TRUE(engine.SetParametersFromScanFile(header.data()));
    EXPECT_EQ(engine.m_nFatSectors, 245u);
    EXPECT_EQ(engine.m_nSectorsPerCluster, 4);
    EXPECT_EQ(engine.m_nLinkingMode, 1);
    EXPECT_EQ(engine.m_nReservedSectors, 4);
    EXPECT_EQ(engine.m_nStartSector, 2048);
    EXPECT_EQ(engine.m_nTotalSectors, 40960);
    // Two FATs, the reserved sectors and the root leave 40434 sectors, 10108 whole clusters. Two
    // are added because cluster numbers start at 2, so the count is 10110.
    EXPECT_EQ(engine.m_nFatEntryCount, (40960u - 2 * 245 - 4 - 32) / 4 + 2);
    EXPECT_EQ(engine.m_nNextId, 2u);
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_EQ(pApp.m_strSourcePath, path);
    // pApp is shared by the whole test program; the flag must not reach later tests.
    pApp.m_bDeepScan = 0;
}

}  // namespace

namespace {

// A saved scan of a volume with one FAT copy keeps reading its clusters where
// they are: the copy count comes from the volume's boot sector.
TEST(FatScanFile, TakesTheNumberOfFatCopiesFromTheVolume)
{
    const QString image = QStringLiteral(SUITE_FIXTURE_DIR "/fat/fat16-onefat.img");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray boot = file.read(512);
    std::vector<unsigned char> header(2267, 0);
    const auto* b = reinterpret_cast<const unsigned char*>(boot.constData());
    const uint32_t fat = b[22] | (b[23] << 8);
    const uint32_t reserved = b[14] | (b[15] << 8);
    const uint32_t root = 32;
    const uint64_t sectors = static_cast<uint64_t>(file.size() / 512);
    std::memcpy(&header[0], &fat, 4);
    header[87] = b[13];
    header[88] = 1;
    header[91] = 1;
    std::memcpy(&header[111], &reserved, 4);
    std::memcpy(&header[115], &root, 4);
    // The start sector stays 0, so end and length are the same number.
    std::memcpy(&header[163], &sectors, 8);
    std::memcpy(&header[171], &sectors, 8);
    const uint32_t bytes = static_cast<uint32_t>(image.size() * 2);
    std::memcpy(&header[301], &bytes, 4);
    std::memcpy(&header[1337], image.utf16(), bytes);

    CDosPartition engine;
    engine.SetParametersFromScanFile(header.data());
    EXPECT_EQ(engine.m_nFatCount, 1);
    // Cluster 2 is the first data cluster, straight after the root. Counting a second FAT would
    // move this and every later cluster by one FAT length.
    EXPECT_EQ(engine.GetSectorNoForClusterNo(2), static_cast<long long>(reserved + fat + root));
}

}  // namespace
