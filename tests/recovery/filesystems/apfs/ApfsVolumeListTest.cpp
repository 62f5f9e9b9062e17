#include "ApfsScanHarness.h"
#include "tests/support/ApfsImages.h"

#include "tests/recovery/DiskManager/DiskImages.h"

#include "platform/disk/DeviceNames.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/APFSVol.h"
#include "recovery/filesystems/apfs/ApfsBlock.h"
#include "recovery/filesystems/apfs/QAPFS.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// One volume as an outside reader shows it.
struct ListedVolume
{
    QString uuid;
    QString name;
    QString role;
    long long block = -1;
    bool encrypted = false;
};

QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pstat's volume sections, read with the container's sector size.
QList<ListedVolume> VolumesOfPstat(const QString& image, unsigned int multiplier)
{
    QList<ListedVolume> volumes;
    const QString text =
        Run(QStringLiteral("pstat"), {QStringLiteral("-b"), QString::number(multiplier * 512), image});
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QRegularExpressionMatch m;
        if ((m = QRegularExpression(QStringLiteral("\\+-> Volume ([0-9a-f-]{36})")).match(line)).hasMatch()) {
            volumes.append(ListedVolume{});
            volumes.last().uuid = m.captured(1);
        } else if (volumes.isEmpty()) {
            continue;
        } else if ((m = QRegularExpression(QStringLiteral("APSB Block Number: (\\d+)")).match(line)).hasMatch()) {
            volumes.last().block = m.captured(1).toLongLong();
        } else if ((m = QRegularExpression(QStringLiteral("Name \\(Role\\): (.*) \\((.*)\\)$")).match(line)).hasMatch()) {
            volumes.last().name = m.captured(1);
            volumes.last().role = m.captured(2);
        } else if ((m = QRegularExpression(QStringLiteral("Encrypted: (\\w+)")).match(line)).hasMatch()) {
            volumes.last().encrypted = m.captured(1) != QLatin1String("No");
        }
    }
    return volumes;
}

// fsapfsinfo's volume sections: identifier and name.
QList<ListedVolume> VolumesOfFsapfsinfo(const QString& image)
{
    QList<ListedVolume> volumes;
    bool inVolume = false;
    for (const QString& line : Run(QStringLiteral("fsapfsinfo"), {image}).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Volume: "))) {
            inVolume = true;
            volumes.append(ListedVolume{});
        }
        const int colon = line.indexOf(QLatin1String(": "));
        if (!inVolume || colon < 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 2);
        if (key == QLatin1String("Identifier"))
            volumes.last().uuid = value;
        else if (key == QLatin1String("Name"))
            volumes.last().name = value;
    }
    return volumes;
}

// The identifier as the volume entry keeps it: zero bytes read as 0x11.
QString EntryUuid(const QString& uuid)
{
    QByteArray bytes = QByteArray::fromHex(QString(uuid).remove(QLatin1Char('-')).toLatin1());
    for (char& b : bytes)
        if (b == 0)
            b = 0x11;
    return QString::fromLatin1(bytes.toHex());
}

// The volume entries the enumerator lists for the drive list.
QList<_APFSVolumeEntry> VolumesOfTheEnumerator(const QString& image, unsigned int multiplier)
{
    APFSVol& container = pApp.m_apfsVol;
    container.FillVolumeSuperBlockList();
    container.InitNXSBList(multiplier);
    QString path = image;
    QList<_APFSVolumeEntry> volumes;
    if (container.ValidateContainerSuperBlocks(path.data(), 0))
        for (const _APFSVolumeEntry* e = container.m_pVolumeEntryHead; e; e = e->pNext)
            volumes.append(*e);
    container.FillVolumeSuperBlockList();
    return volumes;
}

// The volume list of mkapfs's, the writer's and a Mac's containers, at 512-
// and 4096-byte sectors, equals what pstat and fsapfsinfo report: name, UUID,
// superblock block, encryption, and the role (pstat names only role 0; the
// writer's other roles are the ones it set).
TEST(ApfsVolumeList, EqualsPstatAndFsapfsinfo)
{
    QTemporaryDir dir;
    const QString empty = MakeEmptyApfsContainer(dir.filePath(QStringLiteral("empty.img")), QStringLiteral("Mixed Name"));
    ASSERT_FALSE(empty.isEmpty());
    const QString mac = UnpackMacApfsContainer(dir.filePath(QStringLiteral("apfs-mac.img")));
    ASSERT_FALSE(mac.isEmpty());
    struct Case
    {
        QString image;
        uint16_t role;
    };
    const Case cases[] = {
        {empty, 0},
        {ApfsImage(QStringLiteral("clean.img")), 0},
        {ApfsImage(QStringLiteral("backup-role.img")), 0x0180},
        {ApfsImage(QStringLiteral("data-role.img")), 0x0040},
        {ApfsImage(QStringLiteral("role-704.img")), 0x02C0},
        {ApfsImage(QStringLiteral("case-sensitive.img")), 0},
        {ApfsImage(QStringLiteral("many.img")), 0},
        {mac, 0},
    };
    for (const Case& c : cases) {
        const QList<ListedVolume> fsapfs = VolumesOfFsapfsinfo(c.image);
        for (unsigned int multiplier : {1u, 8u}) {
            SCOPED_TRACE(c.image.toStdString() + " x" + std::to_string(multiplier));
            const QList<_APFSVolumeEntry> ours = VolumesOfTheEnumerator(c.image, multiplier);
            const QList<ListedVolume> theirs = VolumesOfPstat(c.image, multiplier);
            ASSERT_EQ(theirs.size(), 1);
            ASSERT_EQ(ours.size(), theirs.size());
            ASSERT_EQ(fsapfs.size(), theirs.size());
            for (int i = 0; i < ours.size(); ++i) {
                const _APFSVolumeEntry& v = ours[i];
                const QString uuid = QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(v.abyVolumeUuid), 16).toHex());
                EXPECT_EQ(uuid, EntryUuid(theirs[i].uuid));
                EXPECT_EQ(uuid, EntryUuid(fsapfs[i].uuid));
                EXPECT_EQ(QString::fromUtf8(v.szVolumeName), theirs[i].name);
                EXPECT_EQ(QString::fromUtf8(v.szVolumeName), fsapfs[i].name);
                EXPECT_EQ(static_cast<long long>(v.qwVolumeSuperBlock), theirs[i].block);
                EXPECT_EQ(v.bEncrypted != 0, theirs[i].encrypted);
                EXPECT_EQ(v.wRole, c.role);
                if (c.role == 0) {
                    EXPECT_EQ(theirs[i].role, QStringLiteral("No specific role"));
                }
            }
        }
    }
}

// apfsck finds nothing to report on mkapfs's container nor on the writer's
// tree: folders at several levels, clone, sparse and fragmented files, a file
// compressed inside its attribute; and 1,500 files whose file-system tree
// has three levels and whose object map and extent reference tree have two;
// the tree on a case-sensitive volume.
// (The file compressed into its resource fork is left out of plain.img: see
// make_apfs_images.py.)
TEST(ApfsVolumeList, WriterImagesAreCleanUnderApfsck)
{
    QTemporaryDir dir;
    const QString empty = MakeEmptyApfsContainer(dir.filePath(QStringLiteral("empty.img")), QStringLiteral("Empty"));
    ASSERT_FALSE(empty.isEmpty());
    for (const QString& image : {empty, ApfsImage(QStringLiteral("plain.img")), ApfsImage(QStringLiteral("many.img")),
                                 ApfsImage(QStringLiteral("case-sensitive.img"))}) {
        QProcess apfsck;
        apfsck.start(QStringLiteral("apfsck"), {image});
        ASSERT_TRUE(apfsck.waitForFinished(120000));
        EXPECT_EQ(apfsck.exitCode(), 0) << image.toStdString() << ": "
                                        << apfsck.readAllStandardOutput().constData()
                                        << apfsck.readAllStandardError().constData();
    }
}

} // namespace

// Setting up the scan of a volume the drive list shows (a container mkapfs
// made, on a disk of the machine) reads the volume's superblock afresh, but
// the record keeps the container it was listed in and its allocated blocks,
// by which the drive information finds and sizes the volume. The container's
// only volume has index 1 (its first volume was deleted), the place of the
// volume on its disk in the drive list too.
TEST(ApfsVolumeList, ScanSetUpKeepsTheVolumesContainer)
{
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("second-left.img"));
    ASSERT_TRUE(QFile::copy(ImagePath(QStringLiteral("bare-apfs.img")), image));
    {
        APFSVol& apfs = pApp.m_apfsVol;
        apfs.InitNXSBList(1);
        QString path = image;
        ASSERT_TRUE(apfs.ValidateContainerSuperBlocks(path.data(), 0));
        ASSERT_NE(apfs.m_pVolumeEntryHead, nullptr);
        const qint64 at = qint64(apfs.m_pVolumeEntryHead->qwVolumeSuperBlock) * 4096;
        apfs.FillVolumeSuperBlockList();
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(at));
        QByteArray block = file.read(4096);
        ASSERT_TRUE(block.mid(32, 4) == "APSB");
        const uint32_t index = 1;
        std::memcpy(block.data() + 36, &index, 4);
        // The block's checksum, as APFS forms it.
        constexpr uint64_t modulus = 0xFFFFFFFFull;
        const uint64_t sums = Fletcher64(reinterpret_cast<const uint32_t*>(block.constData() + 8), (4096 - 8) / 4, 0);
        const uint64_t low = modulus - (((sums & modulus) + (sums >> 32)) % modulus);
        const uint64_t high = modulus - (((sums & modulus) + low) % modulus);
        const uint64_t checksum = (high << 32) | low;
        std::memcpy(block.data(), &checksum, 8);
        ASSERT_TRUE(VerifyBlock(block.constData(), 4096));
        ASSERT_TRUE(file.seek(at));
        ASSERT_EQ(file.write(block), 4096);
    }
    // The first container of a run is numbered 0, which a wiped record
    // shows too: this one is given another number.
    pApp.m_apfsVol.m_nContainerCounter += 2;
    tagDriveInfo* disk = NewDiskRecord(image, QStringLiteral("disk907"));
    QList<tagDriveInfo*> volumes = SearchVolumes(disk);
    ASSERT_EQ(volumes.size(), 1);
    tagDriveInfo* volume = volumes[0];
    ASSERT_EQ(+volume->APFSVolumeEntry.dwVolumeIndex, 1u);
    const _APFSVolumeEntry listed = volume->APFSVolumeEntry;
    EXPECT_EQ(listed.dwContainerId, +volume->dwAPFSContainer);
    EXPECT_NE(listed.dwContainerId, 0u);

    tagDriveInfo* saved = pApp.m_pCurrentDrive;
    pApp.m_pCurrentDrive = volume;
    {
        QAPFS engine;
        engine.OnInitialize();
        EXPECT_TRUE(engine.SetParameters(0));
        engine.CleanUp();
    }
    pApp.m_pCurrentDrive = saved;
    EXPECT_STREQ(volume->APFSVolumeEntry.szVolumeName, "Sierra");
    EXPECT_EQ(+volume->APFSVolumeEntry.qwVolumeSuperBlock, listed.qwVolumeSuperBlock);
    EXPECT_EQ(+volume->APFSVolumeEntry.dwContainerId, listed.dwContainerId);
    EXPECT_EQ(+volume->APFSVolumeEntry.qwTotalBlocksAlloced, listed.qwTotalBlocksAlloced);
    FreeVolumes(volumes);
    free(disk);
    DeviceNames::Unregister(QStringLiteral("disk907"));
}
