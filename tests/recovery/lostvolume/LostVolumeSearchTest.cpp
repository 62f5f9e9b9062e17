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

    // Searches m_image afresh as a disk of `multiplier` × 512-byte sectors.
    void SearchWithSectors(unsigned int multiplier)
    {
        FreeDriveList();
        dwGlobalId = 1;
        tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
        disk->dwSectorMultiplier = multiplier;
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
        const char* name; // the label the volume carries, else the numbered name
    };
    const Expected table[] = {
        {"FAT", "FAT16", 2048, "LOSTFAT16"},     {"FAT32", "FAT32", 133120, "LOSTFAT32"},
        {"ExFAT", "exFAT", 329728, "LOSTEXFAT"}, {"NTFS", "NTFS", 397312, "LOSTNTFS"},
        {"HFS+", "HFS+", 530432, "Lost Volume 5"},
    };
    const std::vector<long long> starts = MmlsStarts(m_image);
    ASSERT_EQ(starts.size(), 5u);
    for (const Expected& row : table) {
        SCOPED_TRACE(row.fileSystem);
        EXPECT_NE(std::find(starts.begin(), starts.end(), row.start), starts.end());
        const tagDriveInfo* record = Found(static_cast<unsigned long long>(row.start), QLatin1String(row.fileSystem));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(NameOf(record), QLatin1String(row.name));
        // The labels as fsstat read them when the disk was made.
        if (!NameOf(record).startsWith(QLatin1String("Lost Volume ")))
            EXPECT_TRUE(Recorded(m_image, row.start).contains(QLatin1String(row.name)));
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
    // The labels in the order of the finds; the unnamed volume's number
    // counts every find before it.
    QStringList names;
    for (const tagDriveInfo* record : LostRecords())
        names << NameOf(record);
    EXPECT_EQ(names, QStringList({QStringLiteral("LOSTFAT16"), QStringLiteral("LOSTFAT32"), QStringLiteral("LOSTEXFAT"),
                                  QStringLiteral("LOSTNTFS"), QStringLiteral("Lost Volume 5")}));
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
        {"backups.img", "ExFAT", 329728, "LOSTEXFAT", 0},
        // The master file table lies before the backup boot sector at the
        // volume's end, so the walk meets it first.
        {"backups.img", "NTFS", 397312, "Advance Volume ", 1},
        // Both boot sectors zeroed: the first record of the master file table.
        {"nontfsboot.img", "NTFS", 397312, "Advance Volume ", 1},
        // Boot sector and FATs zeroed: the directory clusters.
        {"fatgone.img", "FAT", 63, "Advance Volume ", 1},
        // Only the backup boot sector in the disk's last sector and the MFT
        // mirror are left.
        {"ntfslast.img", "NTFS", 2048, "ENDNTFS", 0},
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

// The same disk read as one of larger logical sectors: the HFS+ volume header
// sits 1024 bytes into the volume whatever the sector size, so it is found at
// the same byte and counted in the disk's own sectors.
TEST_F(LostVolumeSearch, FindsTheHfsPlusVolumeAtEverySectorSize)
{
    m_image = LostVolumeImage(QStringLiteral("wiped.img"));
    const long long hfsBytes = 530432ll * 512;
    const long long hfsLength = (RangeEnd(Recorded(m_image, 530432), QStringLiteral("Block Range")) + 1) * 2048;
    for (const unsigned int multiplier : {2u, 4u}) {
        SCOPED_TRACE(multiplier * 512);
        SearchWithSectors(multiplier);
        const long long sector = multiplier * 512ll;
        const tagDriveInfo* hfs = Found(static_cast<unsigned long long>(hfsBytes / sector), QStringLiteral("HFS+"));
        ASSERT_NE(hfs, nullptr);
        EXPECT_EQ(int64_t{hfs->llSectorCount}, hfsLength / sector);
    }
}

// An HFS+ volume whose primary header is zeroed is placed by its alternate
// header, 1024 bytes before its end, and the volume size that header states:
// at 512- and 1024-byte sectors it is met where a primary header would lie, at
// 4096 bytes past that place.
TEST_F(LostVolumeSearch, PlacesAnHfsPlusVolumeByItsAlternateHeader)
{
    m_image = QStringLiteral(SUITE_FIXTURE_DIR "/damaged-disks/hfsprimary.img");
    const long long hfsBytes = 2048ll * 512;
    const long long hfsLength = 131072ll * 512;
    for (const unsigned int multiplier : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(multiplier * 512);
        SearchWithSectors(multiplier);
        ASSERT_EQ(LostRecords().size(), 1u);
        const long long sector = multiplier * 512ll;
        const tagDriveInfo* hfs = Found(static_cast<unsigned long long>(hfsBytes / sector), QStringLiteral("HFS+"));
        ASSERT_NE(hfs, nullptr);
        EXPECT_EQ(int64_t{hfs->llSectorCount}, hfsLength / sector);
    }
}

// A FAT16 volume of 4096-byte sectors without its boot sector, on a disk of
// 4096-byte sectors: its folders give it back with the FAT where mkfs.fat
// put it (four root-directory sectors, not the 32 of 512-byte sectors).
TEST_F(LostVolumeSearch, RebuildsAFatVolumeOf4096ByteSectorsFromItsFolders)
{
    m_image = LostVolumeImage(QStringLiteral("fat4k.img"));
    QFile geometry(m_image + QStringLiteral(".geometry"));
    ASSERT_TRUE(geometry.open(QIODevice::ReadOnly));
    const QStringList facts = QString::fromLatin1(geometry.readAll()).simplified().split(QLatin1Char(' '));
    ASSERT_EQ(facts.size(), 2);
    tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
    disk->dwSectorMultiplier = 8;
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    m_thread.PrepareSearch();
    m_thread.SearchVolume(m_thread.DiskSectorCount());
    const tagDriveInfo* fat = Found(2048, QStringLiteral("FAT"));
    ASSERT_NE(fat, nullptr);
    EXPECT_TRUE(NameOf(fat).startsWith(QLatin1String("Advance Volume "))) << NameOf(fat).toStdString();
    EXPECT_EQ(uint64_t{fat->llFATSectors}, facts[1].toULongLong());
    EXPECT_EQ(fat->dwFATStart, facts[0].toUInt());
    EXPECT_EQ(fat->wRootEntries, 4);
}

// An NTFS volume of 4096-byte sectors and records without either boot
// sector, on a disk of 4096-byte sectors: its $MFT record places it.
TEST_F(LostVolumeSearch, PlacesAnNtfsVolumeOf4096ByteSectorsByItsMft)
{
    m_image = LostVolumeImage(QStringLiteral("ntfs4k.img"));
    tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
    disk->dwSectorMultiplier = 8;
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    m_thread.PrepareSearch();
    m_thread.SearchVolume(m_thread.DiskSectorCount());
    const tagDriveInfo* ntfs = Found(256, QStringLiteral("NTFS"));
    ASSERT_NE(ntfs, nullptr);
    EXPECT_TRUE(NameOf(ntfs).startsWith(QLatin1String("Advance Volume "))) << NameOf(ntfs).toStdString();
    EXPECT_EQ(ntfs->wSectorsPerCluster, 1);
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

namespace {

// Start and length of the one volume mmls listed on an image.
std::pair<long long, long long> MmlsVolume(const QString& image)
{
    QFile file(image + QStringLiteral(".mmls"));
    if (!file.open(QIODevice::ReadOnly))
        return {-1, -1};
    static const QRegularExpression row(QStringLiteral("^\\d+:\\s+\\d+:\\d+\\s+(\\d+)\\s+\\d+\\s+(\\d+)\\s"));
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = row.match(QString::fromLatin1(line));
        if (match.hasMatch())
            return {match.captured(1).toLongLong(), match.captured(2).toLongLong()};
    }
    return {-1, -1};
}

QString MountPathOf(const tagDriveInfo* record)
{
    return QString::fromUtf16(record->wszMountPoint, static_cast<int>(record->dwMountPointLength / 2));
}

} // namespace

// An APFS container is placed from its checkpoint copies; each of its volumes
// becomes a lost volume, on an ordinary disk at the container's start, on a
// T2 or Apple-silicon disk as the whole disk with its system mount path.
TEST_F(LostVolumeSearch, PlacesTheApfsContainerWhereMmlsPutIt)
{
    struct Case
    {
        unsigned char hardware;
        unsigned char bootMode;
        unsigned char code;
        bool wholeDisk;
        const char* mount;
    };
    const Case cases[] = {
        {0, 16, 6, false, ""},
        {32, 16, 7, true, "/Volumes/LOSTAPFS"},
        {16, 32, 7, true, "/Volumes/LOSTAPFS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.hardware));
        SetUp();
        m_image = LostVolumeImage(QStringLiteral("apfslost.img"));
        tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
        disk->bHardwareEncryption = c.hardware;
        AppendToDriveList(disk);
        pApp.m_pCurrentDrive = disk;
        pApp.m_nBootMode = c.bootMode;
        const uint32_t container = pApp.m_apfsVol.m_nContainerCounter;
        m_thread.PrepareSearch();
        m_thread.SearchVolume(m_thread.DiskSectorCount());
        pApp.m_nBootMode = 16;

        const auto [start, length] = MmlsVolume(m_image);
        ASSERT_EQ(start, 2048);
        const std::vector<tagDriveInfo*> lost = LostRecords();
        ASSERT_EQ(lost.size(), 1u);
        const tagDriveInfo* record = lost.front();
        EXPECT_EQ(FileSystemOf(record), QStringLiteral("APFS"));
        EXPECT_EQ(NameOf(record), QStringLiteral("LOSTAPFS"));
        EXPECT_EQ(+record->bFileSystem, +c.code);
        EXPECT_EQ(static_cast<int64_t>(record->llStartSector), c.wholeDisk ? 0 : start);
        EXPECT_EQ(int64_t{record->llSectorCount}, c.wholeDisk ? m_thread.DiskSectorCount() : length);
        EXPECT_EQ(+record->bHardwareEncryption, +c.hardware);
        EXPECT_EQ(MountPathOf(record), QLatin1String(c.mount));
        EXPECT_EQ(+record->bAPFSVolume, 1);
        EXPECT_EQ(uint32_t{record->dwAPFSVolume}, 0u);
        EXPECT_EQ(uint32_t{record->dwAPFSContainer}, container);
        EXPECT_EQ(uint32_t{record->APFSVolumeEntry.dwContainerId}, container);
        EXPECT_EQ(pApp.m_apfsVol.m_nContainerCounter, container + 1);
        // The entry the APFS engine reads: name, block size, where the
        // volume superblock and its object map lie in the container.
        const _APFSVolumeEntry& entry = record->APFSVolumeEntry;
        EXPECT_EQ(QByteArray(entry.szVolumeName), QByteArray("LOSTAPFS"));
        EXPECT_EQ(uint32_t{entry.dwVolumeNameLength}, 8u);
        EXPECT_EQ(uint32_t{entry.dwBlockSize}, 4096u);
        EXPECT_EQ(+entry.bKind, 5);
        QFile image(m_image);
        ASSERT_TRUE(image.open(QIODevice::ReadOnly));
        ASSERT_TRUE(image.seek(start * 512 + static_cast<long long>(entry.qwVolumeSuperBlock) * 4096));
        EXPECT_EQ(image.read(36).mid(32), QByteArray("APSB"));
        ASSERT_TRUE(image.seek(start * 512 + static_cast<long long>(entry.qwOmapOid) * 4096 + 8));
        uint64_t omap = 0;
        ASSERT_EQ(image.read(reinterpret_cast<char*>(&omap), 8), 8);
        EXPECT_EQ(omap, uint64_t{entry.qwOmapOid});
        if (!c.wholeDisk) {
            // An outside reader opens the container where the record starts.
            QProcess info;
            info.start(QStringLiteral("fsapfsinfo"),
                       {QStringLiteral("-o"), QString::number(static_cast<long long>(record->llStartSector) * 512), m_image});
            ASSERT_TRUE(info.waitForFinished(60000));
            const QString text = QString::fromUtf8(info.readAllStandardOutput());
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Number of volumes\\s*:\\s*1")))) << text.toStdString();
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Name\\s*:\\s*LOSTAPFS")))) << text.toStdString();
        }
        TearDown();
    }
}

// A container met through fewer than three pairs of superblock copies two
// blocks apart is not placed, and its finds wait for more.
TEST_F(LostVolumeSearch, ApfsContainerNeedsThreePairsOfCheckpointCopies)
{
    m_image = LostVolumeImage(QStringLiteral("apfslost.img"));
    tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    m_thread.PrepareSearch();
    const unsigned char uuid[16] = {1, 2, 3};
    const uint32_t before = pApp.m_apfsVol.m_nContainerCounter;
    // Blocks 0, 2, 4 and 7 of the container at 2048: two pairs.
    for (long long block : {0, 2, 4, 7})
        m_thread.CreateAPFSNXSBList(2048 + block * 8, 32768, uuid);
    m_thread.ProcessforAPFSLostVolume();
    EXPECT_EQ(pApp.m_apfsVol.m_nContainerCounter, before);
    // Copies at blocks 0, 2, 4 and 6 make three pairs: the block after 4 is
    // a checkpoint map whose id (5) places the container at 2048.
    m_thread.SearchVolume(0);
    for (long long block : {0, 2, 4, 6})
        m_thread.CreateAPFSNXSBList(2048 + block * 8, 32768, uuid);
    m_thread.ProcessforAPFSLostVolume();
    EXPECT_EQ(pApp.m_apfsVol.m_nContainerCounter, before + 1);
    EXPECT_TRUE(LostRecords().empty());   // no volume superblock was met
}

TEST(LostApfsMountPath, FollowsTheVolumeNameUnlessBootedFromRecovery)
{
    const struct
    {
        const char* name;
        bool recovery;
        const char* path;
    } cases[] = {
        {"Preboot", false, "/System/Volumes/Preboot"}, {"preboot", false, "/System/Volumes/Preboot"},
        {"Preboot", true, "/Volumes/Preboot"},         {"Macintosh HD", false, "/System/Volumes/Data"},
        {"Data", false, "/System/Volumes/Data"},       {"xART", false, "/System/Volumes/xarts"},
        {"VM", false, "/System/Volumes/VM"},           {"iSCPreboot", false, "/System/Volumes/iSCPreboot"},
        {"Photos", false, "/Volumes/Photos"},          {"", false, "/Volumes/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QSearchVolumeThread::LostApfsMountPath(QLatin1String(c.name), c.recovery), QLatin1String(c.path))
            << c.name << ' ' << c.recovery;
}

// Both boot sectors gone and the table's runs continued in extension
// records: the runs of all of them give the cluster size and the start.
TEST_F(LostVolumeSearch, MeasuresAMasterFileTableSpreadOverExtensionRecords)
{
    Search(QStringLiteral("brokenmft.img"));
    // The outside reader saw the attribute list the fixture wrote.
    QFile istat(m_image + QStringLiteral(".2048.istat"));
    ASSERT_TRUE(istat.open(QIODevice::ReadOnly));
    EXPECT_TRUE(istat.readAll().contains("$ATTRIBUTE_LIST"));
    const std::vector<long long> starts = MmlsStarts(m_image);
    ASSERT_EQ(starts, std::vector<long long>{2048});
    const tagDriveInfo* record = Found(2048, QStringLiteral("NTFS"));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(NameOf(record).startsWith(QLatin1String("Advance Volume ")));
    EXPECT_EQ(+record->bLostVerified, 1);
    const QString fsstat = Recorded(m_image, 2048);
    const QRegularExpression clusterSize(QStringLiteral("Cluster Size: (\\d+)"));
    const QRegularExpression mftCluster(QStringLiteral("First Cluster of MFT: (\\d+)"));
    const long long clusterBytes = clusterSize.match(fsstat).captured(1).toLongLong();
    ASSERT_GT(clusterBytes, 0);
    EXPECT_EQ(uint16_t{record->wSectorsPerCluster}, clusterBytes / 512);
    EXPECT_EQ(uint64_t{record->llMFTSector},
              static_cast<uint64_t>(mftCluster.match(fsstat).captured(1).toLongLong() * clusterBytes / 512));
    EXPECT_EQ(LostRecords().size(), 1u);
}

// Where a record of a fragmented table lies, from the runs known so far.
TEST(BrokenMftMapping, FindsRecordsAcrossRuns)
{
    using Run = QSearchVolumeThread::MftRun;
    struct Case
    {
        const char* what;
        std::vector<Run> runs;
        unsigned int clusterSize;
        unsigned int multiplier;
        unsigned char perSector;
        unsigned long record;
        long long sector;
        long long secondHalf;        // 512-byte sectors
        unsigned short byteOffset;   // several records per sector
    };
    const Case cases[] = {
        {"inside the first run", {{3, 100, 1, 'S'}, {4, 10, 1, 'M'}}, 1, 1, 1, 0, 100, 0, 0},
        {"first half ends the run", {{3, 100, 1, 'S'}, {4, 10, 1, 'M'}}, 1, 1, 1, 1, 102, 110, 0},
        {"inside the second run", {{3, 100, 1, 'S'}, {4, 10, 1, 'M'}}, 1, 1, 1, 2, 111, 0, 0},
        {"begins a one-sector run", {{2, 100, 1, 'S'}, {1, 10, 1, 'M'}, {3, 10, 1, 'M'}}, 1, 1, 1, 1, 110, 120, 0},
        {"a run back towards the start", {{2, 100, 1, 'S'}, {4, 0xF6, 1, 'M'}}, 2, 1, 1, 3, 182, 0, 0},
        {"past the runs", {{2, 100, 1, 'S'}}, 2, 1, 1, 2, -1, 0, 0},
        {"four per 4096-byte sector", {{4, 50, 1, 'S'}}, 1, 8, 4, 9, 52, 0, 1024},
        {"second run, 4096-byte sectors", {{2, 50, 1, 'S'}, {4, 20, 1, 'M'}}, 1, 8, 4, 10, 70, 0, 2048},
        {"first record of the second run", {{2, 50, 1, 'S'}, {4, 20, 1, 'M'}}, 1, 8, 4, 8, 70, 0, 0},
    };
    QSearchVolumeThread thread;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thread.SetMftRuns(c.runs, c.clusterSize, c.multiplier, c.perSector);
        if (c.perSector == 1) {
            long long second = 0;
            EXPECT_EQ(thread.FindNextMFTSectorOFTheBreakMFT(c.record, &second), c.sector);
            if (c.sector >= 0) {
                EXPECT_EQ(second, c.secondHalf);
            }
        } else {
            unsigned short offset = 0;
            EXPECT_EQ(thread.FindNextMFTSectorOFTheBreakMFT_MftSectorCountMoreThanOne(c.record, &offset), c.sector);
            EXPECT_EQ(offset, c.byteOffset);
        }
    }
}

// A container mkapfs has just made holds one checkpoint: its block-0
// superblock, whose checksum and checkpoint agree, places it.
TEST_F(LostVolumeSearch, PlacesAContainerWithOneCheckpointFromItsBlockZero)
{
    m_image = QStringLiteral(SUITE_FIXTURE_DIR "/damaged-disks/apfsfresh.img");
    tagDriveInfo* disk = MakeDiskRecord(m_image, dwGlobalId++);
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    m_thread.PrepareSearch();
    m_thread.SearchVolume(m_thread.DiskSectorCount());
    const auto [start, length] = MmlsVolume(m_image);
    ASSERT_EQ(start, 2048);
    const std::vector<tagDriveInfo*> lost = LostRecords();
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(NameOf(lost.front()), QStringLiteral("FRESHAPFS"));
    EXPECT_EQ(static_cast<int64_t>(lost.front()->llStartSector), start);
    EXPECT_EQ(static_cast<int64_t>(lost.front()->llSectorCount), length);

    // A block 0 whose checksum no longer matches places nothing.
    QTemporaryDir folder;
    const QString broken = folder.filePath(QStringLiteral("broken.img"));
    ASSERT_TRUE(QFile::copy(m_image, broken));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(2048 * 512 + 200));
    file.write("x", 1);
    file.close();
    TearDown();
    SetUp();
    disk = MakeDiskRecord(broken, dwGlobalId++);
    AppendToDriveList(disk);
    pApp.m_pCurrentDrive = disk;
    m_thread.PrepareSearch();
    m_thread.SearchVolume(m_thread.DiskSectorCount());
    EXPECT_TRUE(LostRecords().empty());
}
