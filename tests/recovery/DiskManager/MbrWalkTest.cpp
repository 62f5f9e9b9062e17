/*
 * Writes small disk images by hand, runs ReturnLogicalDrivesInfo on them from sector 0 and
 * compares the volumes it leaves in the StartEfs list with the expected start, end, kind, type and
 * name. The walk keeps its position and its name counter in globals, so Walk resets them before a
 * run and frees the list after copying it. The images cover ordinary tables, a chain of extended
 * partitions, large sectors, links that loop and a chain longer than the depth bound.
 */
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/FoundVolume.h"
#include "recovery/DiskManager/MbrWalk.h"
#include "tests/support/TestTree.h"

#include <QElapsedTimer>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// A hand-made disk image of `sectors` sectors of `unit` bytes.
class HandMadeDisk
{
public:
    explicit HandMadeDisk(int sectors, int unit = 512) : m_unit(unit), m_bytes(sectors * unit, '\0') {}

    // Writes one 16-byte partition entry, its numbers in the host's byte order, and the 55 AA
    // signature. The table sits at byte 446 and the signature at 510 whatever the unit, so a
    // 4,096-byte sector keeps both in its first 512 bytes. Slot 1, for example, starts at byte
    // 462.
    void Entry(long long sector, int slot, uint8_t type, uint32_t first, uint32_t count)
    {
        unsigned char* entry = Sector(sector) + 446 + slot * 16;
        entry[4] = type;
        memcpy(entry + 8, &first, 4);
        memcpy(entry + 12, &count, 4);
        Sector(sector)[510] = 0x55;
        Sector(sector)[511] = 0xAA;
    }
    unsigned char* Sector(long long sector) { return reinterpret_cast<unsigned char*>(m_bytes.data()) + sector * m_unit; }
    QString Save(TestTree& tree, const QString& name) { return tree.Write(name, m_bytes); }

private:
    int m_unit;
    QByteArray m_bytes;
};

struct Found
{
    unsigned long long start;
    // One past the last sector: an entry at 8 with 8 sectors ends at 16.
    unsigned long long end;
    int kind;
    int type;
    QString name;
    bool operator==(const Found& o) const
    {
        return start == o.start && end == o.end && kind == o.kind && type == o.type && name == o.name;
    }
};

void PrintTo(const Found& f, std::ostream* os)
{
    *os << f.start << "-" << f.end << " kind " << f.kind << " type " << f.type << " " << f.name.toStdString();
}

// One walk from sector 0, as the partition-map search starts it.
QList<Found> Walk(const QString& path, unsigned int multiplier, bool* result = nullptr)
{
    // Volumes or counters left by an earlier walk would change this one: with DriveCounter back at
    // 1, the first volume is "Drive 1" again.
    FreeFoundVolumes();
    dwSectorNo = 0;
    dwFirstExtendedOffset = 0;
    myExtended = 0;
    DriveCounter = 1;
    QString p = path;
    const bool recognised = ReturnLogicalDrivesInfo(multiplier, p.data(), 0);
    if (result)
        *result = recognised;
    QList<Found> found;
    for (const tagFoundVolume* v = StartEfs; v; v = v->pNext)
        found << Found{v->dwStartSector, v->dwEndSector, v->bFsKind, v->bPartitionType, FoundVolumeName(v)};
    FreeFoundVolumes();
    return found;
}

TEST(MbrWalk, EmptyTableRecognisesNothing)
{
    TestTree tree;
    HandMadeDisk disk(4);
    disk.Entry(0, 0, 0, 0, 0);
    // Starts as true, so the check below shows that the walk itself reported false.
    bool result = true;
    EXPECT_TRUE(Walk(disk.Save(tree, QStringLiteral("empty.img")), 1, &result).isEmpty());
    EXPECT_FALSE(result);
    EXPECT_FALSE(Walk(tree.Path(QStringLiteral("missing.img")), 1, &result).size());
    EXPECT_FALSE(result);
}

TEST(MbrWalk, NtfsTypeHoldingExfatIsExfat)
{
    TestTree tree;
    HandMadeDisk disk(16);
    disk.Entry(0, 0, 0x07, 8, 8);
    memcpy(disk.Sector(8) + 3, "EXFAT   ", 8);
    EXPECT_EQ(Walk(disk.Save(tree, QStringLiteral("exfat.img")), 1),
              (QList<Found>{{8, 16, 3, 3, QStringLiteral("Drive 1")}}));
}

TEST(MbrWalk, LogicalVolumesAreRelativeToTheirBootRecordAndLinksToTheFirstExtended)
{
    TestTree tree;
    HandMadeDisk disk(1200);
    disk.Entry(0, 0, 0x0C, 2, 50);
    disk.Entry(0, 1, 0x0F, 100, 1100);
    // This entry comes after the extended one in the table, so it is named only once the whole
    // chain has been walked, hence Drive 4.
    disk.Entry(0, 2, 0xAF, 60, 20);
    disk.Entry(100, 0, 0x06, 63, 30);
    disk.Entry(100, 1, 0x05, 1000, 100);
    // The link of 1000 counts from the first extended partition at 100, so this record is at 1100
    // and its volume at 1110. The volume before it counts from its own record: 100 + 63 = 163.
    disk.Entry(1100, 0, 0x0B, 10, 40);
    const QString path = disk.Save(tree, QStringLiteral("chain.img"));
    const QList<Found> expected{{2, 52, 2, 0x0C, QStringLiteral("Drive 1")},
                                {163, 193, 2, 0x06, QStringLiteral("Drive 2")},
                                {1110, 1150, 2, 0x0B, QStringLiteral("Drive 3")},
                                {60, 80, 0, 0, QStringLiteral("Drive 4")}};
    EXPECT_EQ(Walk(path, 1), expected);
    EXPECT_EQ(Walk(path, 1), expected); // a second walk gives the same names
}

TEST(MbrWalk, LargeSectorsReadOnlyTheFourEntries)
{
    TestTree tree;
    HandMadeDisk disk(4, 4096);
    disk.Entry(0, 0, 0x0B, 1, 3);
    // Bytes beyond the first 512 of the sector look like further entries.
    disk.Sector(0)[446 + 512 + 4] = 0x0B;
    // Multiplier 8 means sectors of 8 * 512 = 4,096 bytes. The stray type byte is at 962, behind
    // the end of the table at 510.
    EXPECT_EQ(Walk(disk.Save(tree, QStringLiteral("4k.img")), 8),
              (QList<Found>{{1, 4, 2, 0x0B, QStringLiteral("Drive 1")}}));
}

TEST(MbrWalk, LoopingOrEndlessExtendedChainsEndWithTheVolumesRead)
{
    TestTree tree;
    struct Case
    {
        const char* name;
        int linkFrom;  // boot record holding the looping link
        uint32_t link; // relative to the first extended partition
    };
    // self.img links 100 to itself (100 + 0), pair.img links 300 back to 200 (100 + 100), and
    // back.img links 300 to 100.
    for (const Case c : {Case{"self.img", 100, 0}, Case{"pair.img", 300, 100}, Case{"back.img", 300, 0}}) {
        HandMadeDisk disk(600);
        disk.Entry(0, 0, 0x06, 10, 20);
        disk.Entry(0, 1, 0x05, 100, 400);
        disk.Entry(100, 0, 0x0B, 5, 10);
        if (c.linkFrom == 100) {
            disk.Entry(100, 1, 0x05, c.link, 10);
        } else {
            disk.Entry(100, 1, 0x05, 100, 100);  // to 200
            disk.Entry(200, 0, 0x0C, 5, 10);
            disk.Entry(200, 1, 0x05, 200, 100);  // to 300
            disk.Entry(300, 0, 0x0E, 5, 10);
            disk.Entry(300, 1, 0x05, c.link, 10); // back into the chain
        }
        QElapsedTimer timer;
        timer.start();
        const QList<Found> found = Walk(disk.Save(tree, QString::fromLatin1(c.name)), 1);
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
        ASSERT_GE(found.size(), 2) << c.name;
        EXPECT_EQ(found.at(0), (Found{10, 30, 2, 0x06, QStringLiteral("Drive 1")})) << c.name;
        EXPECT_EQ(found.at(1), (Found{105, 115, 2, 0x0B, QStringLiteral("Drive 2")})) << c.name;
        if (c.linkFrom == 300) {
            ASSERT_EQ(found.size(), 4) << c.name;
            EXPECT_EQ(found.at(3).start, 305u) << c.name;
        } else {
            EXPECT_EQ(found.size(), 2) << c.name;
        }
    }
}

TEST(MbrWalk, ChainLongerThanTheDepthBoundStops)
{
    // A chain of distinct boot records, each linking one further: it never
    // repeats, so only the depth bound ends it.
    TestTree tree;
    const int records = kMaxExtendedDepth + 20;
    HandMadeDisk disk(10 + records * 2);
    disk.Entry(0, 0, 0x05, 10, static_cast<uint32_t>(records * 2));
    // Record i is at 10 + 2i with its one-sector volume right behind it. Links count from sector
    // 10, so record 0 links to 10 + 2 = 12.
    for (int i = 0; i < records; ++i) {
        disk.Entry(10 + i * 2, 0, 0x06, 1, 1);
        disk.Entry(10 + i * 2, 1, 0x05, static_cast<uint32_t>((i + 1) * 2), 2);
    }
    // Each record read adds one volume, so the number of volumes equals the number of records
    // followed.
    EXPECT_EQ(Walk(disk.Save(tree, QStringLiteral("deep.img")), 1).size(), kMaxExtendedDepth);
}

} // namespace
