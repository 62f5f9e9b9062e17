// The first metadata each engine reads, unreadable: a volume served as a disk
// whose first root-directory sector (FAT12/16/32, exFAT), first MFT sector
// (and its mirror's), catalog header node (HFS+), container superblock or
// first checkpoint block (APFS) fails every read that touches it; and an
// unreadable free sector beside a lost exFAT folder. The results
// window scans it as a person does: the quick scan, then the deep scan where
// the window offers it; everything found is recovered. A read error may cost
// what the sector holds, never more: each scan finds at least what it finds
// when the same sectors hold zeros, every saved file has the bytes the outside
// reader copies out of the undamaged volume, a sector whose contents the
// volume holds again elsewhere costs no file at all, and the end notice says
// what could not be read.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/FoundItems.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <vector>

namespace {

QString Fixture(const char* name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/") + QString::fromUtf8(name);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

uint32_t Le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}
uint16_t Le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<uint16_t>(b.constData() + at);
}
uint64_t Le64(const QByteArray& b, int at)
{
    return qFromLittleEndian<uint64_t>(b.constData() + at);
}
uint32_t Be32(const QByteArray& b, int at)
{
    return qFromBigEndian<uint32_t>(b.constData() + at);
}

// The unreadable sectors of a case, in 512-byte units of the image, worked
// out from the image's own boot sector or volume header.
using BadSectors = std::function<QVector<long long>(const QByteArray& image)>;

long long FatRootSector(const QByteArray& b)
{
    const long long fats = static_cast<uchar>(b[16]) * static_cast<long long>(Le16(b, 22) ? Le16(b, 22) : Le32(b, 36));
    const long long root = Le16(b, 14) + fats;
    if (Le16(b, 22))
        return root;   // FAT12/16: the fixed root after the FATs
    return root + (Le32(b, 44) - 2LL) * static_cast<uchar>(b[13]);
}

long long ExFatRootSector(const QByteArray& b)
{
    const int sectorShift = static_cast<uchar>(b[108]);
    const long long sectors = Le32(b, 88) + ((Le32(b, 96) - 2LL) << static_cast<uchar>(b[109]));
    return sectors << (sectorShift - 9);
}

long long NtfsClusterSector(const QByteArray& b, int lcnAt)
{
    return static_cast<long long>(Le64(b, lcnAt)) * static_cast<uchar>(b[13]) * Le16(b, 11) / 512;
}

long long HfsCatalogSector(const QByteArray& b)
{
    // The volume header at 1024: the block size, and the catalog file's first extent.
    return static_cast<long long>(Be32(b, 1024 + 0x110 + 16)) * Be32(b, 1024 + 40) / 512;
}

// The last sector of an exFAT volume's cluster heap.
long long ExFatLastHeapSector(const QByteArray& b)
{
    const int shift = static_cast<uchar>(b[108]) - 9;
    const long long sectors = Le32(b, 88) + (static_cast<long long>(Le32(b, 92)) << static_cast<uchar>(b[109]));
    return (sectors << shift) - 1;
}

// The first sector of the first partition of a GPT disk.
long long GptFirstPartitionSector(const QByteArray& b)
{
    return static_cast<long long>(Le64(b, 1024 + 32));
}

long long ApfsCheckpointSector(const QByteArray& b)
{
    // nx_block_size and nx_xp_desc_base of the container superblock.
    return static_cast<long long>(Le64(b, 0x70)) * Le32(b, 0x24) / 512;
}

struct Case
{
    const char* label;
    const char* image;       // under the fixture folder
    const char* reference;   // what the outside reader copied out of it, under the fixture folder
    BadSectors bad;
    // Whether every file must come out with the reader's bytes: the sector
    // holds nothing the volume does not keep again elsewhere.
    bool everyFile;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.label;
}

// What one scan through the window gave.
struct Outcome
{
    int quickFound = 0;      // files of the volume the quick scan listed
    int deepFound = -1;      // and the deep scan (-1: it did not run)
    QString quickEnd;        // the end notice of each
    QString deepEnd;
    int saved = 0;           // files of the volume saved after the last scan
    int equal = 0;           // and of them, those with the reader's bytes
    QStringList differing;   // saved files whose bytes are not the reader's
};

class BadSectorScanWindow : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        PrepareDiskScanState();
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
        if (!pApp.m_pExFAT)
            pApp.m_pExFAT = new CexFAT;
        if (!pApp.m_pNTFileSys)
            pApp.m_pNTFileSys = new NTFileSys;
        if (!pApp.m_pMacFileSys)
            pApp.m_pMacFileSys = new MacFileSys;
        if (!pApp.m_pAPFSEngine)
            pApp.m_pAPFSEngine = new QAPFS;
        const QString folder = Fixture(GetParam().reference);
        QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            // The volume's own files, empty ones and links say nothing of a save.
            const QFileInfo info(path);
            if (path.mid(folder.size() + 1).startsWith(QLatin1Char('$')) || info.size() == 0 || info.isSymLink())
                continue;
            m_reference[info.fileName()] << FileBytes(path);
            ++m_files;
        }
    }

    void TearDown() override
    {
        SetUnreadableSectors(QString(), {});
        CloseScanWindow(m_window);
        DeviceNames::Unregister(QStringLiteral("disk912"));
    }

    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadFileSys.isRunning() && !m_window->m_threadExFat.isRunning()
                   && !m_window->m_threadAPFS.isRunning() && !m_window->m_threadMacFileSys.isRunning()
                   && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 300000);
    }

    QString EndNotice()
    {
        const QString text = CompletionDialog() ? CompletionDialog()->DataFoundLabel->text() : m_person.outcome;
        CloseCompletionDialogs();
        m_person.outcome.clear();
        return text;
    }

    // Of `names` (a file name for each file), how many are files of the
    // volume: a lost folder is found under a name of its own, so files are
    // known by their names, each name as often as the volume holds it.
    int OfTheVolume(const QStringList& names) const
    {
        QMap<QString, int> seen;
        int count = 0;
        for (const QString& name : names)
            if (m_reference.contains(name) && ++seen[name] <= m_reference.value(name).size())
                ++count;
        return count;
    }

    int FilesFound() const
    {
        QStringList names;
        for (const FoundItem& item : FoundItems())
            if (!item.folder && !item.deleted)
                names << item.path.section(QLatin1Char('/'), -1);
        return OfTheVolume(names);
    }

    // Lists the disk `image` as the drive list does, with `bad` failing every
    // read, scans the volume quick and then deep where the window offers it,
    // and recovers everything found.
    Outcome ScanAndRecover(const QString& image, const QVector<long long>& bad)
    {
        Outcome outcome;
        // The notice of the save before is no end of this scan.
        m_person.outcome.clear();
        const QString device = QStringLiteral("/dev/rdisk912");
        SetUnreadableSectors(device, bad, UnreadableRead::FailsWhole);
        const QList<tagDriveInfo> volumes = ListImageVolumes(image, 912, 1);
        if (volumes.size() != 1) {
            ADD_FAILURE() << "the drive list shows " << volumes.size() << " volumes";
            return outcome;
        }
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        if (!OpenScanWindow(m_window, &m_drive) || !WaitForEnd()) {
            ADD_FAILURE() << "the quick scan did not end";
            return outcome;
        }
        outcome.quickFound = FilesFound();
        const bool turnedDeep = pApp.m_bDeepScan != 0;
        outcome.quickEnd = EndNotice();
        if (turnedDeep) {
            outcome.deepFound = outcome.quickFound;
            outcome.deepEnd = outcome.quickEnd;
        } else if (m_window->DeepScanButton->isVisible() && m_window->DeepScanButton->isEnabled()) {
            QTest::mouseClick(m_window->DeepScanButton, Qt::LeftButton);
            if (!WaitForEnd()) {
                ADD_FAILURE() << "the deep scan did not end";
                return outcome;
            }
            outcome.deepFound = FilesFound();
            outcome.deepEnd = EndNotice();
        }
        QTemporaryDir destination;
        int count = 0;
        const QMap<QString, QString> saved = RecoverEverything(*m_window, m_person, destination.path(), &count);
        QStringList names;
        QStringList equalNames;
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
            const QString name = QFileInfo(it.key()).fileName();
            if (!m_reference.contains(name) || QFileInfo(it.value()).isSymLink())
                continue;
            names << name;
            if (m_reference.value(name).contains(FileBytes(it.value())))
                equalNames << name;
            else
                outcome.differing << it.key();
        }
        outcome.saved = OfTheVolume(names);
        outcome.equal = OfTheVolume(equalNames);
        CloseScanWindow(m_window);
        SetUnreadableSectors(QString(), {});
        return outcome;
    }

    QMap<QString, QList<QByteArray>> m_reference;   // file name -> the reader's bytes of each file so named
    int m_files = 0;
    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

TEST_P(BadSectorScanWindow, CostsNoMoreThanTheSectorsHoldAndTheEndNoticeSaysWhat)
{
    const Case& c = GetParam();
    const QString image = Fixture(c.image);
    const QByteArray start = FileBytes(image).left(1 << 20);
    ASSERT_GE(start.size(), 4096) << image.toStdString();
    const QVector<long long> bad = c.bad(start);
    ASSERT_FALSE(bad.isEmpty());

    // The same sectors holding zeros: what the volume's other sectors give.
    QTemporaryDir folder;
    const QString zeroed = folder.filePath(QStringLiteral("zeroed.img"));
    ASSERT_TRUE(QFile::copy(image, zeroed));
    {
        QFile file(zeroed);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (long long sector : bad) {
            ASSERT_TRUE(file.seek(sector * 512));
            ASSERT_EQ(file.write(QByteArray(512, '\0')), 512);
        }
    }
    const Outcome twin = ScanAndRecover(zeroed, {});
    const Outcome damaged = ScanAndRecover(image, bad);
    const int files = m_files;
    std::cout << c.label << ": " << files << " files; unreadable: quick " << damaged.quickFound << ", deep "
              << damaged.deepFound << ", saved " << damaged.saved << ", equal " << damaged.equal
              << "; zeros: quick " << twin.quickFound << ", deep "
              << twin.deepFound << ", saved " << twin.saved << "\n  quick end: "
              << damaged.quickEnd.toStdString() << "\n  deep end: " << damaged.deepEnd.toStdString() << std::endl;

    EXPECT_GE(damaged.quickFound, twin.quickFound);
    EXPECT_GE(damaged.deepFound, twin.deepFound);
    EXPECT_GE(damaged.saved, twin.saved);
    EXPECT_TRUE(damaged.differing.isEmpty()) << damaged.differing.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(twin.differing.isEmpty()) << twin.differing.join(QLatin1String(", ")).toStdString();
    if (c.everyFile)
        EXPECT_EQ(damaged.equal, files);
    const QString& last = damaged.deepFound >= 0 ? damaged.deepEnd : damaged.quickEnd;
    EXPECT_TRUE(last.contains(QStringLiteral("could not be read"))) << last.toStdString();
}

const std::vector<Case> kCases = {
    {"Fat32Root", "bad-sector/fat32.img", "bad-sector/fat32.ref", [](const QByteArray& b) {
         return QVector<long long>{FatRootSector(b)};
     }, true},
    {"Fat16Root", "bad-sector/fat16.img", "bad-sector/fat16.ref", [](const QByteArray& b) {
         return QVector<long long>{FatRootSector(b)};
     }, true},
    {"Fat12Root", "bad-sector/fat12.img", "bad-sector/fat12.ref", [](const QByteArray& b) {
         return QVector<long long>{FatRootSector(b)};
     }, true},
    {"ExFatRoot", "bad-sector/exfat.img", "bad-sector/exfat.ref", [](const QByteArray& b) {
         return QVector<long long>{ExFatRootSector(b)};
     }, true},
    // A folder whose entry is gone lies in free space beside the unreadable
    // sector: the search of the free clusters still finds it.
    {"ExFatFreeSpaceBesideLostFolder", "bad-sector/exfat-lost-folder.img", "bad-sector/exfat.ref",
     [](const QByteArray& b) { return QVector<long long>{ExFatLastHeapSector(b)}; }, true},
    {"NtfsFirstMftRecord", "bad-sector/ntfs.img", "bad-sector/ntfs.ref", [](const QByteArray& b) {
         return QVector<long long>{NtfsClusterSector(b, 48)};
     }, true},
    {"NtfsFirstMftRecordAndMirror", "bad-sector/ntfs.img", "bad-sector/ntfs.ref", [](const QByteArray& b) {
         return QVector<long long>{NtfsClusterSector(b, 48), NtfsClusterSector(b, 56)};
     }, true},
    {"HfsPlusCatalogHeader", "bad-sector/hfsplus.img", "bad-sector/hfsplus.ref", [](const QByteArray& b) {
         return QVector<long long>{HfsCatalogSector(b)};
     }, true},
    {"ApfsCheckpointArea", "apfs/clean.img", "macvol/apfs-writer.ref", [](const QByteArray& b) {
         return QVector<long long>{ApfsCheckpointSector(b)};
     }, true},
    // Block 0 holds a copy of a superblock the checkpoint area keeps too.
    {"ApfsContainerSuperblock", "apfs/clean.img", "macvol/apfs-writer.ref", [](const QByteArray&) {
         return QVector<long long>{0};
     }, true},
    {"ApfsContainerSuperblockInGpt", "macvol/apfs-writer-gpt.img", "macvol/apfs-writer.ref",
     [](const QByteArray& b) { return QVector<long long>{GptFirstPartitionSector(b)}; }, true},
    // The deep scan leaves out the system's event log of this container.
    {"ApfsMacContainerSuperblock", "macvol/apfs-mac.img", "macvol/apfs-mac.ref", [](const QByteArray&) {
         return QVector<long long>{0};
     }, false},
};

INSTANTIATE_TEST_SUITE_P(Volumes, BadSectorScanWindow, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The first sector of the folder fls lists at `path` (deleted or not), in
// 512-byte units of the image; -1 when fls or istat cannot tell.
long long FolderSector(const QString& image, const QString& path)
{
    QProcess fls;
    fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-d"), QStringLiteral("-u"),
                                      QStringLiteral("-p"), image});
    fls.waitForFinished(60000);
    QString inode;
    for (const QString& line : QString::fromUtf8(fls.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("d/d ")) && line.section(QLatin1Char('\t'), 1) == path)
            inode = line.mid(4).remove(QLatin1String("* ")).section(QLatin1Char(':'), 0, 0);
    if (inode.isEmpty())
        return -1;
    QProcess istat;
    istat.start(QStringLiteral("istat"), {image, inode});
    istat.waitForFinished(60000);
    const QString text = QString::fromUtf8(istat.readAllStandardOutput());
    const int at = text.indexOf(QLatin1String("Sectors:\n"));
    bool ok = false;
    const long long sector = at < 0 ? -1 : text.mid(at + 9).section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    return ok ? sector : -1;
}

// A folder the deep scan rebuilds from a directory it finds by its entries:
// Docs/Sub of a FAT32 volume, deleted by mdeltree, and the last folder of an
// exFAT volume whose entry was erased and cluster freed. With a sector of
// that directory unreadable the end notice names the folder; with every
// sector read it names none.
struct CarvedFolder
{
    const char* label;
    const char* image;    // under the fixture folder
    const char* listed;   // the image whose fls lists the folder at `folder`
    const char* folder;
    long long sector;     // into the folder's directory; -1: none unreadable
    const char* named;    // the end notice's line for it
};

void PrintTo(const CarvedFolder& c, std::ostream* out)
{
    *out << c.label;
}

class CarvedFolderScanWindow : public ::testing::TestWithParam<CarvedFolder>
{
};

TEST_P(CarvedFolderScanWindow, AFolderReadInPartIsNamedAtTheDeepScansEnd)
{
    const CarvedFolder& c = GetParam();
    PrepareDiskScanState();
    if (!pApp.m_pDosPartition)
        pApp.m_pDosPartition = new CDosPartition;
    if (!pApp.m_pExFAT)
        pApp.m_pExFAT = new CexFAT;
    NoMachineDisks noMachineDisks;
    const long long first = FolderSector(Fixture(c.listed), QString::fromUtf8(c.folder));
    ASSERT_GT(first, 0);
    const QVector<long long> bad = c.sector < 0 ? QVector<long long>{} : QVector<long long>{first + c.sector};
    SetUnreadableSectors(QStringLiteral("/dev/rdisk913"), bad, UnreadableRead::FailsWhole);
    QList<tagDriveInfo> volumes = ListImageVolumes(Fixture(c.image), 913, 1);
    ASSERT_EQ(volumes.size(), 1);
    tagDriveInfo drive = volumes.first();
    const QString notice = DeepScanEndNotice(drive);
    SetUnreadableSectors(QString(), {});
    DeviceNames::Unregister(QStringLiteral("disk913"));
    ASSERT_FALSE(notice.isEmpty());
    ExpectFolderNamed(notice, QString::fromUtf8(c.named));
}

const CarvedFolder kCarvedFolders[] = {
    {"FatEverySectorRead", "fat/fat32-deletedsub.img", "fat/fat32-deletedsub.img", "Docs/Sub", -1, ""},
    {"FatFirstSector", "fat/fat32-deletedsub.img", "fat/fat32-deletedsub.img", "Docs/Sub", 0, "/Docs/Sub"},
    {"FatSecondSector", "fat/fat32-deletedsub.img", "fat/fat32-deletedsub.img", "Docs/Sub", 1, "/Docs/Sub"},
    {"ExFatEverySectorRead", "bad-sector/exfat-lost-folder.img", "bad-sector/exfat.img", "Folder 03", -1, ""},
    {"ExFatSecondSector", "bad-sector/exfat-lost-folder.img", "bad-sector/exfat.img", "Folder 03", 1, "/Lost Folders/Folder 54"},
};

INSTANTIATE_TEST_SUITE_P(Volumes, CarvedFolderScanWindow, ::testing::ValuesIn(kCarvedFolders),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
