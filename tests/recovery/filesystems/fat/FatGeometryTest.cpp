/*
 * Deep scans copies of FAT volumes that have lost their boot sectors and checks what the engine
 * works out against the intact twin. The boot sector of the intact image gives the expected
 * geometry, and fls and icat run on that same image give the expected files and bytes. The engine
 * sees the damaged copy alone, so a match must come from its own search. A separate test feeds it
 * noise and expects the search to fail with the geometry fields left at zero.
 */
#include "FatScanHarness.h"

#include "recovery/core/GlobalApp.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

// The deep scan of volumes whose boot sectors are gone, over every layout
// mkfs.fat makes: the geometry comes back from the directory clusters and the
// FAT copies alone, and every file is found with its bytes.

namespace {

QString LayoutImage(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/fat-layouts/") + name;
}

struct Geometry
{
    unsigned int sectorBytes = 0;
    unsigned int sectorsPerCluster = 0;
    unsigned int reserved = 0;
    unsigned int fatCount = 0;
    unsigned long long fatSectors = 0;
};

Geometry ReadGeometry(const QString& image)
{
    QFile file(image);
    file.open(QIODevice::ReadOnly);
    const QByteArray boot = file.read(512);
    const auto* b = reinterpret_cast<const unsigned char*>(boot.constData());
    Geometry g;
    g.sectorBytes = b[11] | (b[12] << 8);
    g.sectorsPerCluster = b[13];
    g.reserved = b[14] | (b[15] << 8);
    g.fatCount = b[16];
    const unsigned int fat16 = b[22] | (b[23] << 8);
    // FAT32 keeps 0 in the 16-bit field at 22 and its FAT length in the four bytes at 36. The top
    // byte is widened before the shift, since as an int a value of 0x80 or more would turn
    // negative and spread into the upper half.
    g.fatSectors = fat16 ? fat16 : (b[36] | (b[37] << 8) | (b[38] << 16) | (static_cast<unsigned long long>(b[39]) << 24));
    return g;
}

class FatLayouts : public ::testing::TestWithParam<const char*>
{
};

TEST_P(FatLayouts, DeepScanRebuildsTheGeometryAndFindsEveryFile)
{
    const QString name = QString::fromLatin1(GetParam());
    const QString original = LayoutImage(name + QStringLiteral(".img"));
    const Geometry made = ReadGeometry(original);
    ASSERT_NE(made.sectorBytes, 0u) << "mkfs.fat made no volume";
    // The engine counts in sectors of multiplier x 512 bytes: a 4096-byte sector gives 8.
    const unsigned int multiplier = made.sectorBytes / 512;

    FatScanHarness harness;
    const QList<FoundItem> found = harness.Scan(LayoutImage(name + QStringLiteral("-noboot.img")), true, multiplier);
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, made.sectorsPerCluster);
    EXPECT_EQ(harness.engine.m_nFatSectors, made.fatSectors);
    EXPECT_EQ(static_cast<unsigned int>(harness.engine.m_nReservedSectors), made.reserved);
    EXPECT_EQ(harness.engine.m_nFatCount, made.fatCount);

    // The map points into found, which must stay unchanged while the map is used.
    QHash<QString, const FoundItem*> byPath;
    for (const FoundItem& item : found)
        if (!item.folder)
            byPath.insert(item.path, &item);
    int files = 0;
    for (const ListedItem& listed : ListWithFls(original)) {
        if (listed.folder || listed.deleted)
            continue;
        ++files;
        const FoundItem* item = byPath.value(listed.path);
        ASSERT_NE(item, nullptr) << listed.path.toStdString();
        EXPECT_EQ(harness.Read(*item), ReadWithIcat(original, listed.inode)) << listed.path.toStdString();
    }
    // Without this count, an empty fls listing would pass with nothing compared.
    EXPECT_EQ(files, 5);
}

INSTANTIATE_TEST_SUITE_P(
    MkfsFat, FatLayouts,
    ::testing::Values("fat32-256m-s1", "fat32-540m-s1", "fat32-1024m-s1", "fat32-256m-s2", "fat32-540m-s2",
                      "fat32-1024m-s2", "fat32-256m-s4", "fat32-540m-s4", "fat32-1024m-s4", "fat32-300m-s8",
                      "fat32-540m-s8", "fat32-2100m-s32", "fat32-256m-s1-onefat", "fat32-300m-4k-s1",
                      "fat32-600m-4k-s2", "fat16-16m-s1", "fat16-32m-s2", "fat16-64m-s4", "fat16-256m-s16",
                      "fat16-2048m-s128", "fat16-8m-s2-onefat", "fat16-32m-4k-s1", "fat12-2m-s1", "fat12-4m-s2",
                      "fat12-6m-s4", "fat12-3m-s2-onefat", "fat12-8m-4k-s1"),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so fat32-256m-s1 becomes
        // fat32_256m_s1.
        std::string name = info.param;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// Noise holds no directory cluster and no boot sector: no geometry at all.
TEST(FatLayoutNoise, RandomDataYieldsNoGeometry)
{
    const QString noise = LayoutImage(QStringLiteral("noise.img"));
    FatScanHarness harness;
    pApp.m_pCurrentDrive = harness.drive;
    pApp.m_bStopProcess = 0;
    // The same preparation order as in Scan, done by hand because the return values of the
    // engine's single steps are what this test checks.
    harness.engine.CleanUp();
    harness.engine.OnInitialize();
    harness.engine.SetParameters(0, QFileInfo(noise).size() / 512, noise, 1);
    EXPECT_FALSE(harness.engine.SearchDisk());
    EXPECT_EQ(harness.engine.m_nSectorsPerCluster, 0);
    EXPECT_EQ(harness.engine.m_nFatSectors, 0u);
    EXPECT_FALSE(harness.engine.GetInitialInfoAndValidate());
    pApp.m_pCurrentDrive = nullptr;
}

}  // namespace
