// The reader on files this program did not write: one per engine, from the
// published layout.
#include "recovery/core/GlobalApp.h"
#include "recovery/scaninfo/ScanInfoReader.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct SeedCase
{
    const char* file;
    quint8 engine;
    quint64 fat, clusterMap, list24, list18, hfsExtents, catalogExtents, extentEntries;
    quint64 compressionEntries = 0;
    quint64 keptEntries = 0;
};

class ScanInfoSeeds : public ::testing::TestWithParam<SeedCase>
{
};

TEST_P(ScanInfoSeeds, ReadsEveryBlockAndNode)
{
    const SeedCase c = GetParam();
    pApp.m_nEdition = 16;
    QFile file(QStringLiteral(SUITE_FIXTURE_DIR "/scaninfo-seeds/") + QLatin1String(c.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ScanInfoReader reader(file);
    ASSERT_TRUE(reader.ReadHeader(ScanInfoIdentity()));
    ASSERT_TRUE(reader.ReadDriveAndDetails());
    const quint16 kind = reader.Details().wKind;
    EXPECT_EQ(kind, ScanInfoFormat::kKindScanInfo);
    ASSERT_TRUE(reader.MapEngineLists());
    EXPECT_EQ(reader.Engine(), c.engine);
    EXPECT_EQ(reader.fatTable.bytes, c.fat);
    EXPECT_EQ(reader.clusterMap.bytes, c.clusterMap);
    EXPECT_EQ(reader.list24.count, c.list24);
    EXPECT_EQ(reader.list18.count, c.list18);
    EXPECT_EQ(reader.hfsExtents.count, c.hfsExtents);
    EXPECT_EQ(reader.catalogExtents.count, c.catalogExtents);
    EXPECT_EQ(reader.extentEntries.count, c.extentEntries);
    EXPECT_EQ(reader.compressionEntries.count, c.compressionEntries);
    reader.SeekTo(reader.compressionEntries);
    for (quint64 i = 0; i < c.compressionEntries; ++i) {
        quint32 id;
        QByteArray attribute;
        ASSERT_TRUE(reader.NextCompressionEntry(id, attribute));
        // Each holds a whole compression header.
        EXPECT_TRUE(attribute.startsWith("fpmc")) << id;
        EXPECT_GE(attribute.size(), 16);
    }

    // What is kept beside the files: each record reads, and the stream's
    // extents come in their order.
    EXPECT_EQ(reader.keptEntries.count, c.keptEntries);
    reader.SeekTo(reader.keptEntries);
    QStringList kept;
    for (quint64 i = 0; i < c.keptEntries; ++i) {
        ScanInfoReader::KeptEntry entry;
        ASSERT_TRUE(reader.NextKeptEntry(entry));
        kept << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(entry.id)
                    .arg(entry.kind)
                    .arg(QString::fromLatin1(entry.name), QString::fromLatin1(entry.value))
                    .arg(entry.streamSize)
                    .arg(entry.extents.size() == 2 ? entry.extents[1].start : 0);
    }
    if (c.keptEntries)
        EXPECT_EQ(kept, QStringList({"8 1  a/b/c.txt 0 0", "6 2 com.example.note hello 0 0",
                                     "6 3 com.apple.ResourceFork  70000 400"}));

    QStringList names;
    ScanInfoNode node;
    while (reader.NextNode(node)) {
        names << QString::fromUtf16(node.name, static_cast<int>(node.nameUnits));
        // The writer's addresses never come back.
        const void* pointers[] = {node.record.pName, node.record.pHfsExtra, node.record.pCarveExtra,
                                  node.record.pNext, node.record.pTreeItem};
        for (const void* p : pointers)
            EXPECT_EQ(p, nullptr);
        const bool folder = node.record.bAttributes & 0x10;
        EXPECT_EQ(node.hasFork, !folder && c.engine == ScanInfoFormat::kEngineHfsPlus);
    }
    EXPECT_EQ(names, QStringList({QString(), "DOCS", "README.TXT", "A.JPG", QString(255, QLatin1Char('B'))}));
}

INSTANTIATE_TEST_SUITE_P(Engines, ScanInfoSeeds,
                         ::testing::Values(SeedCase{"fat.scan", 2, 1024, 100, 1, 0, 0, 0, 0},
                                           SeedCase{"exfat.scan", 3, 512, 1024, 0, 0, 0, 0, 0},
                                           SeedCase{"ntfs.scan", 4, 0, 0, 0, 2, 0, 0, 0},
                                           SeedCase{"hfsplus.scan", 0, 0, 0, 1, 0, 1, 2, 0},
                                           SeedCase{"apfs.scan", 6, 0, 0, 0, 0, 0, 0, 2},
                                           SeedCase{"t2m1.scan", 7, 0, 0, 0, 0, 0, 0, 2},
                                           SeedCase{"apfs-compressed.scan", 6, 0, 0, 0, 0, 0, 0, 2, 2},
                                           SeedCase{"apfs-kept.scan", 6, 0, 0, 0, 0, 0, 0, 2, 0, 3}));

// A file of the other edition, or without the company line, is refused at
// its header.
TEST(ScanInfoIdentityCheck, OtherEditionIsRefused)
{
    QFile file(QStringLiteral(SUITE_FIXTURE_DIR "/scaninfo-seeds/fat.scan"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ScanInfoReader reader(file);
    EXPECT_FALSE(reader.ReadHeader(ScanInfoFormat::kPhotoIdentity));
}

}  // namespace
