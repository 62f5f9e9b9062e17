// Disks repartitioned over an NTFS volume (made by make_former_ntfs_disks.sh):
// the new exFAT or HFS+ partition starts before or after where the NTFS
// volume did, or a FAT volume was formatted over it from its own start. The deep scan through the results window lists the old files
// under "NTFS Folders"; Recover saves each with the bytes icat reads from the
// NTFS volume as it was, the clusters counted from the old volume's start.
// Where nothing tells that start, a file whose data lies in clusters is not
// saved at all rather than saved with another volume's bytes.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestDiskNames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

namespace {

struct FormerDisk
{
    const char* disk;       // made by make_former_ntfs_disks.sh
    const char* fileSystem; // as the drive list names the new volume
    bool startKnown;        // the old boot sector or the $MFT record's other copy is left
    const char* original = "ntfs-former.img";   // the NTFS volume as it was
    int oldFiles = 5;       // its files, live and of its users
    int fatClusterSectors = 0;   // the old cluster size the FAT deep scan tells, in sectors
};

void PrintTo(const FormerDisk& d, std::ostream* out)
{
    *out << d.disk;
}

QString FixturePath(const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/former-ntfs/") + name;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FormerNtfsScanWindow : public ::testing::TestWithParam<FormerDisk>
{
protected:
    void SetUp() override
    {
        m_image = FixturePath(QLatin1String(GetParam().disk));
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        m_imageBytes = FileBytes(m_image);
        PrepareDiskScanState();
        pApp.m_bRenameAll = 0;
        // The program makes its engines with its windows. Each disk is
        // scanned as by a program just started: a second HFS+ deep scan in
        // one run lists no records of a former NTFS volume (a fault of its
        // own, not this one's).
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
        if (!pApp.m_pExFAT)
            pApp.m_pExFAT = new CexFAT;
        delete pApp.m_pMacFileSys;
        pApp.m_pMacFileSys = new MacFileSys;
        if (!pApp.m_pNTFileSys)
            pApp.m_pNTFileSys = new NTFileSys;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DeviceNames::Unregister(QStringLiteral("disk1010"));
        EXPECT_TRUE(FileBytes(m_image) == m_imageBytes) << "the disk was written";
    }

    QString m_image;
    QByteArray m_imageBytes;
    tagDriveInfo m_drive;
    NoMachineDisks m_noMachineDisks;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

TEST_P(FormerNtfsScanWindow, OldFilesAreSavedWithTheirOwnBytesOrNotAtAll)
{
    const FormerDisk& d = GetParam();
    const long long partition = QString::fromLatin1(FileBytes(m_image + QStringLiteral(".part"))).trimmed().toLongLong();
    bool listed = false;
    QStringList shown;
    for (const tagDriveInfo& volume : ListImageVolumes(m_image, 1010, 1)) {
        shown << QStringLiteral("%1 at %2").arg(QLatin1String(volume.szFileSystemName)).arg(volume.llStartSector);
        if (static_cast<long long>(volume.llStartSector) == partition
            && QLatin1String(volume.szFileSystemName) == QLatin1String(d.fileSystem)) {
            m_drive = volume;
            listed = true;
        }
    }
    ASSERT_TRUE(listed) << "the drive list shows: " << shown.join(", ").toStdString();
    m_drive.pNext = nullptr;
    ASSERT_TRUE(OpenScanWindow(m_window, &m_drive, true));
    ASSERT_TRUE(WaitFor([this] {
        return !m_window->m_threadExFat.isRunning() && !m_window->m_threadMacFileSys.isRunning()
               && !m_window->m_threadFileSys.isRunning() && !pApp.m_bThreadBusy
               && m_window->m_btnStop->isHidden() && (CompletionDialog() || !m_person.outcome.isEmpty());
    }, 180000));
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    CloseCompletionDialogs();
    // The running preview and the scan-information file take the old
    // volume's cluster size from the scan.
    if (d.fatClusterSectors != 0)
        EXPECT_EQ(pApp.m_pDosPartition->m_nNtfsSectorsPerCluster, d.fatClusterSectors);

    QTemporaryDir destination;
    int savedCount = -1;
    const QMap<QString, QString> saved = RecoverEverything(*m_window, m_person, destination.path(), &savedCount);
    const QString notices = m_person.notices.join(QLatin1Char('|'));
    // The old files by name, as saved below "NTFS Folders".
    QMap<QString, QString> old;
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
        if (it.key().contains(QLatin1String("/NTFS Folders/")))
            old.insert(it.key().section(QLatin1Char('/'), -1), it.value());

    const QString original = FixturePath(QLatin1String(d.original));
    int compared = 0, refused = 0;
    for (const ListedItem& listedFile : ListWithFls(original)) {
        if (listedFile.folder || listedFile.deleted || listedFile.path.startsWith(QLatin1Char('$')))
            continue;
        SCOPED_TRACE(listedFile.path.toStdString());
        const QString name = listedFile.path.section(QLatin1Char('/'), -1);
        const QByteArray theirs = ReadWithIcat(original, listedFile.inode);
        // Only the small note is kept in its record, where no start is needed.
        const bool inRecord = theirs.size() < 700;
        if (d.startKnown || inRecord) {
            ASSERT_TRUE(old.contains(name)) << "not saved; notices: " << notices.toStdString();
            EXPECT_TRUE(FileBytes(old.value(name)) == theirs) << "saved with other bytes";
            ++compared;
        } else {
            EXPECT_FALSE(old.contains(name)) << "saved though its clusters cannot be placed";
            ++refused;
        }
    }
    EXPECT_EQ(compared + refused, d.oldFiles);
    if (!d.startKnown) {
        const QRegularExpressionMatch cut =
            QRegularExpression(QStringLiteral("(\\d+) file\\(s\\) could not be saved completely")).match(notices);
        ASSERT_TRUE(cut.hasMatch()) << notices.toStdString();
        EXPECT_GE(cut.captured(1).toInt(), refused) << notices.toStdString();   // the old metadata files too
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FormerNtfsScanWindow,
                         ::testing::Values(FormerDisk{"exfat-before.img", "ExFAT", true},
                                           FormerDisk{"exfat-after.img", "ExFAT", true},
                                           FormerDisk{"hfs-before.img", "HFS+", true},
                                           FormerDisk{"hfs-after.img", "HFS+", true},
                                           FormerDisk{"exfat-lost.img", "ExFAT", false},
                                           // No old file's size is a whole number of clusters.
                                           FormerDisk{"fat-over.img", "FAT", true, "ntfs-fat-former.img", 2, 8}),
                         [](const ::testing::TestParamInfo<FormerDisk>& info) {
                             std::string name = info.param.disk;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

}  // namespace
