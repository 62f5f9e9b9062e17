// Disks on which a volume of one kind lived before a volume of another kind
// took its place or lay beside it, deep scanned through the results window
// and recovered: every file of the former volume that is saved holds the
// bytes the outside reader reads at that volume's own offset, and one whose
// place cannot be told is not saved at all rather than saved with another
// volume's bytes or zeros.
//  - make_former_ntfs_disks.sh: disks repartitioned over an NTFS volume, the
//    new exFAT or HFS+ partition starting before or after where the NTFS
//    volume did, or a FAT volume formatted over it from its own start; the
//    old files are listed under "NTFS Folders" and read with the clusters
//    counted from the old volume's start, compared with the NTFS volume as
//    it was;
//  - make_former_volume_sweep.sh: a FAT16, exFAT or HFS+ volume formatted
//    over by one of each other kind, with and without a table, a FAT16
//    volume whose boot sector is gone, and four volumes side by side
//    scanned as the whole disk; FAT and exFAT volumes' files are listed
//    under "FAT Folders" in their volume's label.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/preview/PreviewEntry.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/TestDiskNames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace {

struct FormerDisk
{
    const char* folder;     // of the fixture, below the build's fixtures
    const char* disk;
    const char* fileSystem; // as the drive list names the scanned volume; null: the disk is scanned whole
    bool placed;            // the former volumes' starts can be told: every live file of theirs is saved
    const char* original = nullptr;   // an NTFS volume as it was, read instead of the disk
    int oldFiles = 0;       // its files, live and of its users
    int fatClusterSectors = 0;   // the old cluster size the FAT deep scan tells, in sectors
};

void PrintTo(const FormerDisk& d, std::ostream* out)
{
    *out << d.disk;
}

QString FixturePath(const FormerDisk& d, const QString& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/") + QLatin1String(d.folder) + QLatin1Char('/') + name;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A former volume: its kind, where its files are read and from which offset.
struct Former
{
    QString kind;
    QString image;
    long long start = 0;
};

bool FatFamily(const Former& former)
{
    return former.kind == QLatin1String("fat") || former.kind == QLatin1String("exfat");
}

// Where the results list a FAT or exFAT volume's file `path`: below the
// volume's label in "FAT Folders".
QString ListedPathOf(const Former& former, const QString& path)
{
    const QString label = former.kind == QLatin1String("fat") ? QStringLiteral("OLDFAT") : QStringLiteral("OLDEXFAT");
    return QStringLiteral("FAT Folders/") + label + QLatin1Char('/') + path;
}

// Where a saved file of a former volume's file `path` lies, as a path below
// the destination: FAT and exFAT files where the results list them (or, of a
// volume whose label is gone, by name in a folder of "FAT Folders"), NTFS
// files below "NTFS Folders" by name, HFS+ files by their catalog path
// outside those groups.
QString SavedPathOf(const Former& former, const QString& path, const QMap<QString, QString>& saved)
{
    const QString name = path.section(QLatin1Char('/'), -1);
    if (FatFamily(former)) {
        const QString listed = QStringLiteral("#Root/") + ListedPathOf(former, path);
        if (saved.contains(listed))
            return listed;
        QStringList byName;
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
            if (it.key().startsWith(QLatin1String("#Root/FAT Folders/")) && it.key().endsWith(QLatin1Char('/') + name))
                byName << it.key();
        return byName.size() == 1 ? byName.front() : QString();
    }
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
        const QString& relative = it.key();
        const bool inNtfs = relative.contains(QLatin1String("/NTFS Folders/"));
        const bool inFat = relative.contains(QLatin1String("/FAT Folders/"));
        if (former.kind == QLatin1String("ntfs") ? inNtfs && relative.section(QLatin1Char('/'), -1) == name
                                                 : !inNtfs && !inFat && relative.endsWith(QLatin1Char('/') + path))
            return relative;
    }
    return QString();
}

class FormerVolumeScanWindow : public ::testing::TestWithParam<FormerDisk>
{
protected:
    void SetUp() override
    {
        m_image = FixturePath(GetParam(), QLatin1String(GetParam().disk));
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        m_imageBytes = FileBytes(m_image);
        PrepareDiskScanState();
        pApp.m_bRenameAll = 0;
        // The program makes its engines once, with its windows, and scans
        // every disk of a run with them: so do the disks here, one after
        // the other.
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
        if (!pApp.m_pExFAT)
            pApp.m_pExFAT = new CexFAT;
        if (!pApp.m_pMacFileSys)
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

    // The former volumes of the disk, as its fixture lists them.
    QList<Former> FormerVolumes() const
    {
        const FormerDisk& d = GetParam();
        if (d.original)
            return {{QStringLiteral("ntfs"), FixturePath(d, QLatin1String(d.original)), 0}};
        QList<Former> formers;
        const QString listing = QString::fromLatin1(FileBytes(m_image + QStringLiteral(".former")));
        for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // A volume whose boot sector the disk lost is read as it was.
            const QString kept = line.section(QLatin1Char(' '), 2, 2);
            formers << Former{line.section(QLatin1Char(' '), 0, 0), kept.isEmpty() ? m_image : FixturePath(d, kept),
                              line.section(QLatin1Char(' '), 1, 1).toLongLong()};
        }
        return formers;
    }

    QString m_image;
    QByteArray m_imageBytes;
    tagDriveInfo m_drive;
    NoMachineDisks m_noMachineDisks;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

TEST_P(FormerVolumeScanWindow, OldFilesAreSavedWithTheirOwnBytesOrNotAtAll)
{
    const FormerDisk& d = GetParam();
    const QString part = QString::fromLatin1(FileBytes(m_image + QStringLiteral(".part"))).trimmed();
    if (!d.fileSystem) {
        m_drive = ImageDiskRecord(m_image, 1010, 1);
    } else {
        bool listed = false;
        QStringList shown;
        for (const tagDriveInfo& volume : ListImageVolumes(m_image, 1010, 1)) {
            shown << QStringLiteral("%1 at %2").arg(QLatin1String(volume.szFileSystemName)).arg(volume.llStartSector);
            if (static_cast<long long>(volume.llStartSector) == part.toLongLong()
                && QLatin1String(volume.szFileSystemName) == QLatin1String(d.fileSystem)) {
                m_drive = volume;
                listed = true;
            }
        }
        ASSERT_TRUE(listed) << "the drive list shows: " << shown.join(", ").toStdString();
    }
    m_drive.pNext = nullptr;
    ASSERT_TRUE(OpenScanWindow(m_window, &m_drive, true));
    ASSERT_TRUE(WaitFor([this] {
        return !m_window->m_threadExFat.isRunning() && !m_window->m_threadMacFileSys.isRunning()
               && !m_window->m_threadFileSys.isRunning() && !m_window->m_threadNTFS.isRunning()
               && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
               && (CompletionDialog() || !m_person.outcome.isEmpty());
    }, 180000));
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    CloseCompletionDialogs();
    // The running preview and the scan-information file take the old
    // volume's cluster size from the scan.
    if (d.fatClusterSectors != 0)
        EXPECT_EQ(pApp.m_pDosPartition->m_nNtfsSectorsPerCluster, d.fatClusterSectors);

    // What Preview shows of a file of a former FAT or exFAT volume, by where
    // the results list it.
    QHash<QString, QByteArray> previews;
    for (const FoundItem& item : FoundItems())
        if (!item.folder && item.path.contains(QLatin1String("FAT Folders/"))) {
            const PreviewEntry entry = PreviewEntry::From(*item.record);
            previews.insert(item.path.mid(item.path.indexOf(QLatin1String("FAT Folders/"))),
                            FileBytes(m_window->ExtractForPreview(entry, entry.fileSize, entry.name)));
        }

    QTemporaryDir destination;
    int savedCount = -1;
    const QMap<QString, QString> saved = RecoverEverything(*m_window, m_person, destination.path(), &savedCount);
    const QString notices = m_person.notices.join(QLatin1Char('|'));
    // Each record listed once: the $MFT mirror's copies of the volume's
    // first records are no second files.
    EXPECT_EQ(m_person.clashes, 0) << "a saved name was met again";

    QSet<QString> foundNames;
    for (const FoundItem& item : FoundItems())
        if (!item.folder)
            foundNames.insert(item.path.section(QLatin1Char('/'), -1));
    QMultiHash<QString, QByteArray> originals;   // by name
    int equal = 0, written = 0, refused = 0, unfound = 0, files = 0;
    for (const Former& former : FormerVolumes()) {
        for (const ListedItem& listedFile : ListWithFls(former.image, former.start)) {
            const QString name = listedFile.path.section(QLatin1Char('/'), -1);
            if (listedFile.folder || listedFile.deleted || name.startsWith(QLatin1Char('$'))
                || name.contains(QLatin1String("Label Entry")))
                continue;
            SCOPED_TRACE((former.kind + QLatin1Char(' ') + listedFile.path).toStdString());
            ++files;
            const QByteArray theirs = ReadWithIcat(former.image, listedFile.inode, former.start);
            originals.insert(name, theirs);
            const QString savedKey = SavedPathOf(former, listedFile.path, saved);
            const QString savedAs = saved.value(savedKey);
            // An NTFS file kept in its record needs no start.
            const bool inRecord = former.kind == QLatin1String("ntfs") && theirs.size() < 700;
            if (!savedAs.isEmpty()) {
                EXPECT_TRUE(FileBytes(savedAs) == theirs) << "saved with other bytes";
                // Below the old root's own place, as its folders are.
                if (former.kind == QLatin1String("ntfs"))
                    EXPECT_TRUE(savedKey.endsWith(QStringLiteral("/NTFS Folders/") + listedFile.path))
                        << savedKey.toStdString();
                if (FatFamily(former))
                    EXPECT_TRUE(previews.value(savedKey.mid(savedKey.indexOf(QLatin1String("FAT Folders/")))) == theirs)
                        << "shown with other bytes";
                equal += FileBytes(savedAs) == theirs ? 1 : 0;
                ++written;
                EXPECT_TRUE(d.placed || inRecord || former.kind != QLatin1String("ntfs"))
                    << "saved though its clusters cannot be placed";
            } else {
                EXPECT_FALSE(d.placed || inRecord) << "not saved; notices: " << notices.toStdString();
                // A file the scan lists and cannot place is named; one of a
                // folder nothing leads to is not listed at all.
                ++(foundNames.contains(name) ? refused : unfound);
            }
        }
    }
    // Nor is any of them saved elsewhere, as a folder of the scanned volume
    // read with its geometry, with other bytes (the scanned volume's own
    // files may bear their names).
    if (d.fileSystem)
        for (const ListedItem& own : ListWithFls(m_image, part.toLongLong()))
            if (!own.folder && originals.contains(own.path.section(QLatin1Char('/'), -1)))
                originals.insert(own.path.section(QLatin1Char('/'), -1), ReadWithIcat(m_image, own.inode, part.toLongLong()));
    int elsewhere = 0;
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
        const QString name = it.key().section(QLatin1Char('/'), -1);
        if (originals.contains(name) && !originals.values(name).contains(FileBytes(it.value()))) {
            ADD_FAILURE() << it.key().toStdString() << " saved with other bytes than the former volume's file";
            ++elsewhere;
        }
    }
    std::printf("[ figure ] %s: of %d former files %d saved, %d of them equal to the outside reader; %d named as "
                "not saved, %d not found; %d saved elsewhere with other bytes\n",
                d.disk, files, written, equal, refused, unfound, elsewhere);
    if (d.oldFiles != 0)
        EXPECT_EQ(files, d.oldFiles);
    if (refused != 0) {
        // Named as not saved, never counted as saved.
        const QRegularExpressionMatch cut =
            QRegularExpression(QStringLiteral("(\\d+) file\\(s\\) could not be saved completely")).match(notices);
        ASSERT_TRUE(cut.hasMatch()) << notices.toStdString();
        EXPECT_GE(cut.captured(1).toInt(), refused) << notices.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, FormerVolumeScanWindow,
                         ::testing::Values(FormerDisk{"former-ntfs", "exfat-before.img", "ExFAT", true, "ntfs-former.img", 5},
                                           FormerDisk{"former-ntfs", "exfat-after.img", "ExFAT", true, "ntfs-former.img", 5},
                                           FormerDisk{"former-ntfs", "hfs-before.img", "HFS+", true, "ntfs-former.img", 5},
                                           FormerDisk{"former-ntfs", "hfs-after.img", "HFS+", true, "ntfs-former.img", 5},
                                           FormerDisk{"former-ntfs", "exfat-lost.img", "ExFAT", false, "ntfs-former.img", 5},
                                           // No old file's size is a whole number of clusters.
                                           FormerDisk{"former-ntfs", "fat-over.img", "FAT", true, "ntfs-fat-former.img", 2, 8},
                                           FormerDisk{"former-volumes", "fat-in-exfat.img", "ExFAT", true},
                                           // One folder and no boot sector: no cluster size is proven.
                                           FormerDisk{"former-volumes", "fat-lost-in-exfat.img", "ExFAT", false},
                                           FormerDisk{"former-volumes", "fat-in-ntfs-bare.img", "NTFS", true},
                                           FormerDisk{"former-volumes", "fat-in-hfs.img", "HFS+", true},
                                           FormerDisk{"former-volumes", "exfat-in-ntfs.img", "NTFS", true},
                                           FormerDisk{"former-volumes", "exfat-in-hfs-bare.img", "HFS+", true},
                                           FormerDisk{"former-volumes", "exfat-in-fat.img", "FAT", true},
                                           FormerDisk{"former-volumes", "exfat-in-exfat.img", "ExFAT", true},
                                           FormerDisk{"former-volumes", "fat-in-fat.img", "FAT", true},
                                           // Its folders prove the cluster size and lead to its root.
                                           FormerDisk{"former-volumes", "fat-wiped-in-fat.img", "FAT", true},
                                           FormerDisk{"former-volumes", "hfs-in-exfat.img", "ExFAT", true},
                                           FormerDisk{"former-volumes", "hfs-in-ntfs-bare.img", "NTFS", true},
                                           FormerDisk{"former-volumes", "hfs-in-fat-bare.img", "FAT16", true},
                                           FormerDisk{"former-volumes", "side-by-side.img", nullptr, true}),
                         [](const ::testing::TestParamInfo<FormerDisk>& info) {
                             std::string name = info.param.disk;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

}  // namespace
