// The lost-volume search on disks whose partition table is gone, checked
// against what mmls and fsstat said of each volume before the wipe.
#include "recovery/DiskManager/DriveList.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/lostvolume/QSearchVolumeThread.h"
#include "tests/recovery/lostvolume/LostVolumeImages.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The highest sector (or block) number of an fsstat range line.
long long RangeEnd(const QString& fsstat, const QString& label)
{
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(label)
                                      + QStringLiteral(":\\s*\\d+\\s*-\\s*(\\d+)"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(fsstat);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

QString Recorded(const QString& image, long long start)
{
    QFile file(image + QLatin1Char('.') + QString::number(start) + QStringLiteral(".fsstat"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The file-system type fsstat reads at a sector of the image now.
QString TypeNow(const QString& image, unsigned long long start)
{
    QProcess fsstat;
    fsstat.start(QStringLiteral("fsstat"), {QStringLiteral("-o"), QString::number(start), image});
    fsstat.waitForFinished();
    const QRegularExpression type(QStringLiteral("File System Type: (\\S+)"));
    const QRegularExpressionMatch match = type.match(QString::fromUtf8(fsstat.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1) : QString();
}

class LostVolumeSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FreeDriveList();
        dwGlobalId = 1;
        pApp.m_bStopProcess = 0;
    }
    void TearDown() override
    {
        pApp.m_pCurrentDrive = nullptr;
        FreeDriveList();
    }

    // Lists the disk as the only drive and searches it in this thread.
    void Search(const QString& image)
    {
        m_image = LostVolumeImage(image);
        ASSERT_TRUE(QFile::exists(m_image));
        tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
        AppendToDriveList(disk);
        pApp.m_pCurrentDrive = disk;
        m_thread.PrepareSearch();
        m_thread.SearchVolume(m_thread.DiskSectorCount());
    }

    const tagDriveInfo* Found(unsigned long long start, const QString& fileSystem) const
    {
        for (const tagDriveInfo* record : LostRecords()) {
            if (record->llStartSector == start && FileSystemOf(record) == fileSystem)
                return record;
        }
        return nullptr;
    }

    QString m_image;
    QSearchVolumeThread m_thread;
};

TEST_F(LostVolumeSearch, FindsEveryVolumeOfAWipedDiskWhereMmlsPutIt)
{
    Search(QStringLiteral("wiped.img"));
    struct Expected
    {
        const char* fileSystem;
        const char* fsstatType;
        long long start;
    };
    const Expected table[] = {
        {"FAT", "FAT16", 2048}, {"FAT32", "FAT32", 133120}, {"ExFAT", "exFAT", 329728},
        {"NTFS", "NTFS", 397312}, {"HFS+", "HFS+", 530432},
    };
    const std::vector<long long> starts = MmlsStarts(m_image);
    ASSERT_EQ(starts.size(), 5u);
    for (const Expected& row : table) {
        SCOPED_TRACE(row.fileSystem);
        EXPECT_NE(std::find(starts.begin(), starts.end(), row.start), starts.end());
        const tagDriveInfo* record = Found(static_cast<unsigned long long>(row.start), QLatin1String(row.fileSystem));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(NameOf(record).startsWith(QLatin1String("Lost Volume ")));
        EXPECT_EQ(+record->bLostVerified, 0);
        EXPECT_EQ(uint32_t{record->dwParentId}, 1u);
        EXPECT_EQ(TypeNow(m_image, record->llStartSector), QLatin1String(row.fsstatType));
    }
    // Sector counts as the volumes describe themselves.
    const QString ntfs = Recorded(m_image, 397312);
    EXPECT_EQ(int64_t{Found(397312, QStringLiteral("NTFS"))->llSectorCount}, RangeEnd(ntfs, QStringLiteral("Total Sector Range")) + 1);
    EXPECT_EQ(int64_t{Found(329728, QStringLiteral("ExFAT"))->llSectorCount}, RangeEnd(Recorded(m_image, 329728), QStringLiteral("Range")) + 1);
    const QString hfs = Recorded(m_image, 530432);
    EXPECT_EQ(int64_t{Found(530432, QStringLiteral("HFS+"))->llSectorCount},
              (RangeEnd(hfs, QStringLiteral("Block Range")) + 1) * 2048 / 512);
    // A FAT volume's size is what its FAT can address: at least its clusters.
    for (long long start : {2048ll, 133120ll}) {
        const tagDriveInfo* fat = Found(static_cast<unsigned long long>(start), start == 2048 ? QStringLiteral("FAT") : QStringLiteral("FAT32"));
        const long long clusters = RangeEnd(Recorded(m_image, start), QStringLiteral("Total Cluster Range")) - 1;
        EXPECT_GE(int64_t{fat->llSectorCount}, clusters * fat->bSectorsPerCluster);
    }
    EXPECT_EQ(LostRecords().size(), 5u);
    EXPECT_EQ(pApp.m_nLostVolumeCount, 5u);
    // The names are numbered in the order of the finds.
    QStringList names;
    for (const tagDriveInfo* record : LostRecords())
        names << NameOf(record);
    EXPECT_EQ(names, QStringList({QStringLiteral("Lost Volume 1"), QStringLiteral("Lost Volume 2"),
                                  QStringLiteral("Lost Volume 3"), QStringLiteral("Lost Volume 4"),
                                  QStringLiteral("Lost Volume 5")}));
}

// Damaged volumes are found through the traces that are left.
TEST_F(LostVolumeSearch, FindsDamagedVolumesThroughWhatIsLeft)
{
    struct Case
    {
        const char* image;
        const char* fileSystem;
        long long start;
        const char* namePrefix;
        unsigned char reconstructed;
    };
    const Case cases[] = {
        // First boot sector zeroed: the backup boot sector.
        {"backups.img", "ExFAT", 329728, "Lost Volume ", 0},
        // The master file table lies before the backup boot sector at the
        // volume's end, so the walk meets it first.
        {"backups.img", "NTFS", 397312, "Advance Volume ", 1},
        // Both boot sectors zeroed: the first record of the master file table.
        {"nontfsboot.img", "NTFS", 397312, "Advance Volume ", 1},
        // Boot sector and FATs zeroed: the directory clusters.
        {"fatgone.img", "FAT", 63, "Advance Volume ", 1},
        // Only the backup boot sector in the disk's last sector and the MFT
        // mirror are left.
        {"ntfslast.img", "NTFS", 2048, "Lost Volume ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image + std::string(" ") + c.fileSystem);
        SetUp();
        Search(QLatin1String(c.image));
        const std::vector<long long> starts = MmlsStarts(m_image);
        EXPECT_NE(std::find(starts.begin(), starts.end(), c.start), starts.end());
        const tagDriveInfo* record = Found(static_cast<unsigned long long>(c.start), QLatin1String(c.fileSystem));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(NameOf(record).startsWith(QLatin1String(c.namePrefix))) << NameOf(record).toStdString();
        EXPECT_EQ(+record->bLostVerified, +c.reconstructed);
        TearDown();
    }
}

TEST_F(LostVolumeSearch, DirectoryRebuildTakesTheFatGeometryAndKeepsTheClusters)
{
    Search(QStringLiteral("fatgone.img"));
    const tagDriveInfo* record = Found(63, QStringLiteral("FAT"));
    ASSERT_NE(record, nullptr);
    const QString fsstat = Recorded(m_image, 63);
    // "* FAT 0: 1 - 128" : the sectors of the first FAT before the damage.
    const QRegularExpression fat(QStringLiteral("\\* FAT 0: (\\d+) - (\\d+)"));
    const QRegularExpressionMatch match = fat.match(fsstat);
    ASSERT_TRUE(match.hasMatch());
    // Packed fields are copied before the checks take them by reference.
    const unsigned long long fatSectors = record->llFATSectors;
    EXPECT_EQ(fatSectors, static_cast<unsigned long long>(match.captured(2).toLongLong() - match.captured(1).toLongLong() + 1));
    EXPECT_EQ(+record->bPartitionType, 1); // FAT16
    EXPECT_EQ(+record->bSectorsPerCluster, 4);
    EXPECT_EQ(uint32_t{record->dwFATStart}, 1u);
    EXPECT_EQ(uint16_t{record->wRootEntries}, 32);
    // One cluster number per folder found (24 folders).
    const unsigned long long count = record->llAttachedCount;
    const unsigned long long bytes = record->llAttachedSize;
    const uint32_t* clusters = record->pAttachedData;
    ASSERT_GE(count, 24u);
    EXPECT_EQ(bytes, count * 4);
    ASSERT_NE(clusters, nullptr);
    EXPECT_GE(clusters[0], 2u);
}

TEST_F(LostVolumeSearch, SearchingAgainAddsNothingNew)
{
    Search(QStringLiteral("wiped.img"));
    const size_t first = LostRecords().size();
    ASSERT_EQ(first, 5u);
    m_thread.SearchVolume(m_thread.DiskSectorCount());
    EXPECT_EQ(LostRecords().size(), first);
    EXPECT_EQ(pApp.m_nLostVolumeCount, 0u);
}

TEST_F(LostVolumeSearch, ThreadReportsCompletionAndAbort)
{
    m_image = LostVolumeImage(QStringLiteral("wiped.img"));
    tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    QSignalSpy completed(&m_thread, &QSearchVolumeThread::ShowSearchVolTreeCompleted);
    QSignalSpy aborted(&m_thread, &QSearchVolumeThread::ShowSearchVolTreeAborted);
    QSignalSpy progress(&m_thread, &QSearchVolumeThread::SectorRead);
    m_thread.SetInitialSettings();
    ASSERT_TRUE(m_thread.wait(120000));
    QCoreApplication::processEvents();
    ASSERT_EQ(completed.count(), 1);
    EXPECT_EQ(completed.at(0).at(0).toUInt(), 5u);
    EXPECT_EQ(aborted.count(), 0);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_TRUE(progress.last().at(0).toString().startsWith(QLatin1String("Reading Sector ")));
    EXPECT_EQ(pApp.m_bThreadBusy, 0);

    // A stop requested before the run ends it at once, with what was found so far.
    FreeDriveList();
    dwGlobalId = 1;
    disk = MakeDiskRecord(m_image, dwGlobalId++);
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    pApp.m_nLostVolumeCount = 0;
    pApp.m_bStopProcess = 1;
    m_thread.SetInitialSettings();
    ASSERT_TRUE(m_thread.wait(120000));
    QCoreApplication::processEvents();
    ASSERT_EQ(aborted.count(), 1);
    EXPECT_EQ(aborted.at(0).at(0).toUInt(), 0u);
    EXPECT_TRUE(LostRecords().empty());
    EXPECT_EQ(pApp.m_bStopProcess, 0);
}

// Candidates of a directory group: counted per start and cluster size, most
// hits first, then the larger cluster.
TEST(SystemAreaList, CountsAndOrdersCandidates)
{
    unsigned char list[12 * 8] = {};
    unsigned long length = 0;
    const struct { unsigned long long start; int size; } adds[] = {
        {1000, 4}, {2000, 8}, {1000, 4}, {3000, 2}, {2000, 8}, {1000, 4}, {3000, 16}, {3000, 16},
    };
    for (const auto& add : adds)
        QSearchVolumeThread::CreateSystemAreasList(list, length, add.start, add.size);
    ASSERT_EQ(length, 4u * 12);
    QSearchVolumeThread::SortSystemAreaList(list, length);
    const uint32_t expected[4][3] = {{1000, 3, 4}, {3000, 2, 16}, {2000, 2, 8}, {3000, 1, 2}};
    for (int i = 0; i < 4; ++i) {
        uint32_t entry[3];
        std::memcpy(entry, list + i * 12, sizeof entry);
        EXPECT_EQ(entry[0], expected[i][0]) << i;
        EXPECT_EQ(entry[1], expected[i][1]) << i;
        EXPECT_EQ(entry[2], expected[i][2]) << i;
    }
}

} // namespace

// An exFAT boot sector whose cluster count is 0 describes no volume (and the
// check divides the volume length by that count); a sound one is taken.
TEST_F(LostVolumeSearch, ExfatBootSectorWithoutClustersIsNoVolume)
{
    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("exfat-boot.img"));
    QByteArray disk(64 * 512, '\0');
    auto* boot = reinterpret_cast<unsigned char*>(disk.data());
    std::memcpy(boot + 3, "EXFAT   ", 8);
    const auto put32 = [](unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); };
    const auto put64 = [](unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); };
    put64(boot + 72, 8192);   // volume length
    put32(boot + 80, 24);     // FAT offset
    put32(boot + 84, 8);      // FAT length
    put32(boot + 96, 4);      // root cluster
    boot[510] = 0x55;
    boot[511] = 0xAA;
    // The FAT's first entry, where the boot sector puts it.
    boot[24 * 512] = 0xF8;
    boot[24 * 512 + 1] = 0xFF;
    boot[24 * 512 + 2] = 0xFF;
    const struct { uint32_t clusters; bool volume; } cases[] = {{0, false}, {1024, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clusters);
        SetUp();
        put32(boot + 92, c.clusters);
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(disk);
        file.close();
        tagDriveInfo* record = MakeDiskRecord(image, dwGlobalId++);
        AppendToDriveList(record);
        pApp.m_pCurrentDrive = record;
        m_thread.PrepareSearch();
        std::vector<unsigned char> sector(boot, boot + 512);
        EXPECT_EQ(m_thread.CheckDriveValidity_EXFAT(sector.data(), 0), c.volume);
        EXPECT_EQ(LostRecords().size(), c.volume ? 1u : 0u);
        TearDown();
    }
}
