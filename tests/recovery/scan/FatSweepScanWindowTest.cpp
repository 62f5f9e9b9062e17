// FAT12, FAT16, FAT32 and exFAT volumes of every cluster size their formatter
// makes, with 512- and 4096-byte sectors, served as disks on their own and at
// 1 MiB of an MBR or GPT disk of 512- and 4096-byte sectors (some of them on
// a device of the other sector size): the drive list
// shows the one volume, the results window scans it, a click marks it all,
// Recover saves it, and every file the sleuth kit lists (the deleted one too)
// is saved with the bytes tsk_recover copies out.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/GetVol.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/ExFatFuseMount.h"
#include "tests/support/RunTool.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPair>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct SweptVolume
{
    std::string volume;        // made by make_fat_sweep.sh: fat<type>-s<sector>-c<sectors> or exfat-s<sector>-c<bytes>
    std::string table;         // "mbr" or "gpt" at 1 MiB; empty: the whole device
    unsigned int multiplier;   // the device's sector, in 512-byte units
};

void PrintTo(const SweptVolume& v, std::ostream* out)
{
    *out << v.volume << " on " << v.multiplier * 512 << ' ' << (v.table.empty() ? "whole" : v.table);
}

QString SweepPath(const std::string& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/fat-sweep/") + QString::fromStdString(name);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FatSweepScanWindow : public ::testing::TestWithParam<SweptVolume>
{
protected:
    void SetUp() override
    {
        const SweptVolume& v = GetParam();
        Prepare(SweepPath(v.volume + (v.table.empty() ? std::string() : "-" + v.table + std::to_string(v.multiplier * 512))
                          + ".img"));
    }

    // Serves `image` as the disk, and remembers its size and time.
    void Prepare(const QString& image)
    {
        m_image = image;
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        m_imageSize = QFileInfo(m_image).size();
        m_imageModified = QFileInfo(m_image).lastModified();
        PrepareDiskScanState();
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
        if (!pApp.m_pExFAT)
            pApp.m_pExFAT = new CexFAT;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DeviceNames::Unregister(QStringLiteral("disk906"));
        const QFileInfo after(m_image);
        EXPECT_EQ(after.size(), m_imageSize) << "the disk was written";
        EXPECT_EQ(after.lastModified(), m_imageModified) << "the disk was written";
    }

    // Lists the one volume, scans it through the window, marks it all with
    // clicks and recovers it; `saved` receives the saved files below
    // "#Root", by path and by comparable path (a deleted file's first
    // letter compared loosely).
    void ScanAndRecoverAll(QMap<QString, QString>* saved)
    {
        ASSERT_NO_FATAL_FAILURE(ListAndScan());
        // Everything starts marked: two clicks on the volume mark it all again.
        unsigned long long marked = 0;
        ASSERT_NO_FATAL_FAILURE(ExpectFoundAndMarkAll(*m_window, m_person.outcome, &marked));

        m_person.destination = m_destination.path();
        QTest::mouseClick(m_window->RecoverButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([this] { return !m_person.notices.isEmpty() && !m_window->m_threadSaving.isRunning(); },
                            120000))
            << "the save did not end";
        EXPECT_TRUE(m_person.notices.last().contains(QStringLiteral("%1 file(s) saved.").arg(marked)))
            << m_person.notices.last().toStdString();

        // The saved files by comparable path below "#Root"; a deleted file's
        // first letter is compared loosely.
        QDirIterator walk(m_destination.path(), QDir::Files, QDirIterator::Subdirectories);
        const QString root = QStringLiteral("/#Root/");
        while (walk.hasNext()) {
            const QString path = walk.next();
            const int at = path.indexOf(root);
            if (at >= 0) {
                const QString relative = path.mid(at + root.size());
                saved->insert(relative, path);
                saved->insert(Comparable(relative, true), path);
            }
        }
    }

    // The drive list shows the one volume; the window's quick scan of it ends.
    void ListAndScan()
    {
        const QList<tagDriveInfo> volumes = ListVolumes();
        ASSERT_EQ(volumes.size(), 1) << "the drive list shows the one volume";
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        EXPECT_EQ(m_drive.bFileSystem, GetParam().volume.rfind("exfat", 0) == 0 ? 3 : 2);
        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive));
        ASSERT_TRUE(WaitForEnd());
    }

    // The drive list's volumes of the image served as disk "disk906".
    QList<tagDriveInfo> ListVolumes() { return ListImageVolumes(m_image, 906, GetParam().multiplier); }

    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadFileSys.isRunning() && !m_window->m_threadExFat.isRunning()
                   && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 180000);
    }

    QString m_image;
    long long m_imageSize = 0;
    QDateTime m_imageModified;
    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
    QTemporaryDir m_destination;
};

TEST_P(FatSweepScanWindow, ListedScannedAndEveryFileSavedAsTskRecoverCopiesIt)
{
    const SweptVolume& v = GetParam();
    // The sleuth kit's listing; the largest FAT volumes mtools copied out alone.
    const QString listing = SweepPath(v.volume + ".fls");

    QMap<QString, QString> saved;
    ASSERT_NO_FATAL_FAILURE(ScanAndRecoverAll(&saved));

    // The files copied out; which of them the listing marks deleted.
    QSet<QString> deleted;
    for (const ListedItem& item : ParseFlsListing(QString::fromUtf8(FileBytes(listing)))) {
        if (item.deleted)
            deleted.insert(item.path);
    }
    const QString reference = SweepPath(v.volume + ".ref");
    QDirIterator copied(reference, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (copied.hasNext()) {
        const QString path = copied.next();
        const QString relative = path.mid(reference.size() + 1);
        // The volume's own files ("$UPCASE_TABLE", ...) are not user files.
        if (relative.startsWith(QLatin1Char('$')))
            continue;
        SCOPED_TRACE(relative.toStdString());
        ++files;
        const QString key = Comparable(relative, deleted.contains(relative));
        ASSERT_TRUE(saved.contains(key)) << "not saved; saved: " << QStringList(saved.keys()).join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(FileBytes(saved.value(key)) == FileBytes(path)) << "bytes differ";
    }
    // The sleuth kit copies the deleted file out too; mtools lists live ones.
    EXPECT_EQ(files, QFile::exists(listing) ? 5 : 4);
    EXPECT_EQ(deleted.size(), QFile::exists(listing) ? 1 : 0);
}

// An exFAT volume made by mkfs.exfat and written through exfat-fuse, as a
// system writes it: its empty files, in the root and in a folder, are saved
// under their names as empty files with the modification times the mounted
// volume showed, beside a file with its bytes; fls lists the same files.
class ExFatEmptyFilesScanWindow : public FatSweepScanWindow
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid());
        const QString image = m_work.filePath(QStringLiteral("fused.img"));
        {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8LL << 20));
        }
        QString output;
        ASSERT_TRUE(RunTool(QStringLiteral("mkfs.exfat"), {QStringLiteral("-L"), QStringLiteral("FUSED"), image}, &output))
            << output.toStdString();
        ExFatFuseMount fuse(image);
        if (fuse.Path().isEmpty())
            GTEST_SKIP() << fuse.Why().toStdString();
        const QDir volume(fuse.Path());
        ASSERT_TRUE(volume.mkdir(QStringLiteral("docs")));
        const QList<QPair<QString, QByteArray>> files{{QStringLiteral("note.txt"), QByteArray("a note\n")},
                                                       {QStringLiteral("empty.txt"), QByteArray()},
                                                       {QStringLiteral("docs/nothing.log"), QByteArray()}};
        qint64 stamp = 1709634030;   // 2024-03-05 10:20:30 UTC, an even second as exFAT keeps it
        for (const auto& [path, bytes] : files) {
            QFile file(volume.filePath(path));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
            file.close();
            ASSERT_TRUE(RunTool(QStringLiteral("touch"), {QStringLiteral("-d"), QStringLiteral("@%1").arg(stamp),
                                                          volume.filePath(path)}));
            m_written.insert(path, {bytes, QFileInfo(volume.filePath(path)).lastModified().toSecsSinceEpoch()});
            stamp += 3600;
        }
        ASSERT_TRUE(fuse.Unmount());
        Prepare(image);
    }

    struct Written
    {
        QByteArray bytes;
        qint64 modified;
    };
    QTemporaryDir m_work;
    QMap<QString, Written> m_written;
};

TEST_P(ExFatEmptyFilesScanWindow, EmptyFilesAreSavedWithTheirNamesAndTimes)
{
    QStringList listed;
    for (const ListedItem& item : ListWithFls(m_image))
        if (!item.folder && !item.path.startsWith(QLatin1Char('$')) && !item.path.contains(QLatin1String("Volume Label")))
            listed << item.path;
    listed.sort();
    ASSERT_EQ(listed, QStringList(m_written.keys()));

    QMap<QString, QString> saved;
    ASSERT_NO_FATAL_FAILURE(ScanAndRecoverAll(&saved));
    int empty = 0;
    for (auto it = m_written.constBegin(); it != m_written.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        ASSERT_TRUE(saved.contains(it.key())) << "not saved; saved: "
                                             << QStringList(saved.keys()).join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(FileBytes(saved.value(it.key())) == it->bytes);
        EXPECT_EQ(QFileInfo(saved.value(it.key())).lastModified().toSecsSinceEpoch(), it->modified);
        empty += it->bytes.isEmpty() ? 1 : 0;
    }
    EXPECT_EQ(empty, 2);
}

// Only the empty files marked (one in the root, one alone in its folder):
// Recover saves them under their names with their times, and nothing else.
TEST_P(ExFatEmptyFilesScanWindow, OnlyTheMarkedEmptyFilesAreSaved)
{
    ASSERT_NO_FATAL_FAILURE(ListAndScan());
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    CloseCompletionDialogs();
    ASSERT_TRUE(UnmarkAll(*m_window));
    ASSERT_TRUE(MarkFiles(*m_window, QString(), {QStringLiteral("empty.txt")}));
    ASSERT_TRUE(MarkFiles(*m_window, QStringLiteral("docs"), {QStringLiteral("nothing.log")}));
    ASSERT_EQ(pApp.m_nMarkedFiles, 2u);

    int savedCount = -1;
    QMap<QString, QString> saved;
    for (const auto& [path, where] : RecoverMarked(*m_window, m_person, m_destination.path(), &savedCount).toStdMap())
        saved.insert(path.mid(path.indexOf(QStringLiteral("#Root/")) + 6), where);
    EXPECT_EQ(savedCount, 2) << m_person.notices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QStringList(saved.keys()), (QStringList{QStringLiteral("docs/nothing.log"), QStringLiteral("empty.txt")}));
    for (auto it = saved.constBegin(); it != saved.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(QFileInfo(*it).size(), 0);
        EXPECT_EQ(QFileInfo(*it).lastModified().toSecsSinceEpoch(), m_written.value(it.key()).modified);
    }
}

INSTANTIATE_TEST_SUITE_P(Volumes, ExFatEmptyFilesScanWindow, ::testing::Values(SweptVolume{"exfat-fuse", {}, 1}),
                         [](const auto&) { return std::string("exfat_fuse"); });

std::vector<SweptVolume> SweptVolumes()
{
    std::vector<SweptVolume> volumes;
    for (const char* type : {"12", "16", "32"}) {
        for (const unsigned int sector : {512u, 4096u}) {
            for (const char* cluster : {"1", "2", "4", "8", "16", "32", "64", "128"}) {
                volumes.push_back({std::string("fat") + type + "-s" + std::to_string(sector) + "-c" + cluster, {},
                                   sector / 512});
            }
        }
    }
    for (const long long cluster : {512LL, 1024LL, 2048LL, 4096LL, 8192LL, 16384LL, 32768LL, 65536LL, 131072LL,
                                    262144LL, 524288LL, 1048576LL, 2097152LL, 4194304LL, 8388608LL, 16777216LL,
                                    33554432LL}) {
        for (const unsigned int sector : {512u, 4096u}) {
            if (cluster >= sector)
                volumes.push_back({"exfat-s" + std::to_string(sector) + "-c" + std::to_string(cluster), {}, sector / 512});
        }
    }
    for (const auto& [volume, multiplier] : std::vector<std::pair<const char*, unsigned int>>{
             {"fat12-s512-c1", 1}, {"fat12-s4096-c128", 8}, {"fat16-s512-c1", 1}, {"fat16-s4096-c4", 8},
             {"fat32-s512-c1", 1}, {"fat32-s4096-c1", 8}, {"exfat-s512-c4096", 1}, {"exfat-s4096-c65536", 8}}) {
        for (const char* table : {"mbr", "gpt"})
            volumes.push_back({volume, table, multiplier});
    }
    // Devices of the other sector size: the volume's boot sector rules its
    // reads, on the whole device and in a table counting the device's sectors.
    for (const auto& [volume, table, multiplier] : std::vector<std::tuple<const char*, const char*, unsigned int>>{
             {"fat12-s512-c1", "mbr", 8}, {"fat12-s4096-c128", "gpt", 1}, {"fat16-s512-c1", "gpt", 8},
             {"fat16-s4096-c4", "mbr", 1}, {"fat32-s512-c1", "mbr", 8}, {"fat32-s4096-c1", "gpt", 1},
             {"exfat-s512-c4096", "gpt", 8}, {"exfat-s4096-c65536", "mbr", 1}}) {
        volumes.push_back({volume, {}, multiplier});
        volumes.push_back({volume, table, multiplier});
    }
    return volumes;
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatSweepScanWindow, ::testing::ValuesIn(SweptVolumes()), [](const auto& info) {
    const SweptVolume& v = info.param;
    std::string name = v.volume + "_on" + std::to_string(v.multiplier * 512) + (v.table.empty() ? "" : "_" + v.table);
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
});

}  // namespace
