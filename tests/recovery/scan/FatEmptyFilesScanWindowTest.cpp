// FAT12, FAT16 and FAT32 volumes of one-sector clusters made by mkfs.fat and
// filled by mtools: a folder whose first cluster holds only its dot entries
// and empty files, its files with data in the clusters after, the FAT32 root
// begun the same way behind its label, and an empty file deleted from the
// root; and a FAT32 root whose first cluster holds only its label and a long
// name whose file's entry begins the next. Served as a disk and scanned
// through the results window, quick and deep, everything marked, Recover:
// every file fls lists is saved under its path with the bytes icat reads, the
// empty ones as empty files, and the end notice counts them all as saved.
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/ScanResults.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

namespace {

struct EmptyFirst
{
    const char* volume;   // <volume>.img of make_fat_sweep.sh
    bool deep;
    int empty;            // of the files fls lists
};

void PrintTo(const EmptyFirst& c, std::ostream* out)
{
    *out << c.volume << (c.deep ? " deep" : " quick");
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FatEmptyFilesScanWindow : public ::testing::TestWithParam<EmptyFirst>
{
protected:
    void SetUp() override
    {
        m_image = QStringLiteral(SUITE_FIXTURE_DIR "/fat-sweep/%1.img").arg(QLatin1String(GetParam().volume));
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        m_imageBytes = Bytes(m_image);
        PrepareDiskScanState();
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DeviceNames::Unregister(QStringLiteral("disk907"));
        EXPECT_TRUE(Bytes(m_image) == m_imageBytes) << "the disk was written";
    }

    // The drive list's one volume, scanned through the window to its
    // completion dialog, closed.
    void ListAndScan()
    {
        const QList<tagDriveInfo> volumes = ListImageVolumes(m_image, 907, 1);
        ASSERT_EQ(volumes.size(), 1);
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive, GetParam().deep));
        ASSERT_TRUE(WaitFor([this] {
            return !m_window->m_threadFileSys.isRunning() && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 120000));
        ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
        CloseCompletionDialogs();
    }

    QString m_image;
    QByteArray m_imageBytes;
    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

// What the sleuth kit reads of a volume: its files, their bytes and their
// modification times; read once for the quick and the deep scan.
struct Reference
{
    QList<ListedItem> files;
    QHash<QString, QByteArray> bytes;   // by inode
    QMap<QString, long long> modified;   // by path
};

const Reference& ReferenceOf(const QString& image)
{
    static QHash<QString, Reference> read;
    if (!read.contains(image)) {
        Reference& r = read[image];
        for (const ListedItem& item : ListWithFls(image))
            if (!item.folder)
                r.files << item;
        r.bytes = ReadLiveFiles(image, r.files);
        for (const ListedItem& item : r.files)
            if (item.deleted)
                r.bytes.insert(item.inode, ReadWithIcat(image, item.inode));
        r.modified = ModifiedWithFls(image);
    }
    return read[image];
}

TEST_P(FatEmptyFilesScanWindow, FilesBehindAFirstClusterWithoutDataAndTheEmptyFilesAreSaved)
{
    ASSERT_NO_FATAL_FAILURE(ListAndScan());

    QTemporaryDir destination;
    int savedCount = -1;
    QMap<QString, QString> saved;
    const QString root = QStringLiteral("#Root/");
    for (const auto& [path, where] : RecoverEverything(*m_window, m_person, destination.path(), &savedCount).toStdMap())
        if (path.contains(root))
            saved.insert(Comparable(path.mid(path.indexOf(root) + root.size()), true), where);

    const Reference& reference = ReferenceOf(m_image);
    int empty = 0, equal = 0;
    QStringList missing;
    for (const ListedItem& item : reference.files) {
        SCOPED_TRACE(item.path.toStdString());
        const QByteArray theirs = reference.bytes.value(item.inode);
        empty += theirs.isEmpty() ? 1 : 0;
        const auto it = saved.constFind(Comparable(item.path, true));
        if (it == saved.constEnd()) {
            missing << item.path;
            continue;
        }
        EXPECT_TRUE(Bytes(*it) == theirs) << "not icat's bytes";
        // The sleuth kit names a deleted file by another first letter.
        const long long written = reference.modified.value(item.path, -1);
        if (!item.deleted)
            EXPECT_EQ(QFileInfo(*it).lastModified().toSecsSinceEpoch(), written);
        equal += Bytes(*it) == theirs ? 1 : 0;
    }
    std::printf("[ figure ] %s %s: %d of %d files fls lists saved with icat's bytes (%d of them empty)\n",
                GetParam().volume, GetParam().deep ? "deep" : "quick", equal, int(reference.files.size()), empty);
    EXPECT_TRUE(missing.isEmpty()) << "not saved: " << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(equal, reference.files.size());
    EXPECT_EQ(empty, GetParam().empty);
    EXPECT_GE(savedCount, reference.files.size()) << m_person.notices.join(QLatin1Char('|')).toStdString();
}

// Only the live empty files marked, with clicks in the contents view of
// their folders: Recover saves them under their names with their times.
TEST_P(FatEmptyFilesScanWindow, OnlyTheMarkedEmptyFilesAreSaved)
{
    const Reference& reference = ReferenceOf(m_image);
    QMap<QString, QStringList> empties;   // names by folder
    for (const ListedItem& item : reference.files)
        if (!item.deleted && reference.bytes.value(item.inode).isEmpty())
            empties[item.path.section(QLatin1Char('/'), 0, -2)] << item.path.section(QLatin1Char('/'), -1);
    if (empties.isEmpty())
        GTEST_SKIP() << "no empty file";
    ASSERT_NO_FATAL_FAILURE(ListAndScan());
    ASSERT_TRUE(UnmarkAll(*m_window));
    int marked = 0;
    for (auto it = empties.constBegin(); it != empties.constEnd(); ++it) {
        ASSERT_TRUE(MarkFiles(*m_window, it.key(), *it)) << it.key().toStdString();
        marked += it->size();
    }
    ASSERT_EQ(pApp.m_nMarkedFiles, static_cast<unsigned long long>(marked));

    QTemporaryDir destination;
    int savedCount = -1;
    QMap<QString, QString> saved;
    const QString root = QStringLiteral("#Root/");
    for (const auto& [path, where] : RecoverMarked(*m_window, m_person, destination.path(), &savedCount).toStdMap())
        saved.insert(path.mid(path.indexOf(root) + root.size()), where);
    EXPECT_EQ(savedCount, marked) << m_person.notices.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(saved.size(), marked);
    for (auto it = empties.constBegin(); it != empties.constEnd(); ++it)
        for (const QString& name : *it) {
            const QString path = it.key().isEmpty() ? name : it.key() + QLatin1Char('/') + name;
            SCOPED_TRACE(path.toStdString());
            ASSERT_TRUE(saved.contains(path));
            EXPECT_EQ(QFileInfo(saved.value(path)).size(), 0);
            EXPECT_EQ(QFileInfo(saved.value(path)).lastModified().toSecsSinceEpoch(), reference.modified.value(path, -1));
        }
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatEmptyFilesScanWindow,
                         ::testing::Values(EmptyFirst{"fat12-emptyfirst", false, 15}, EmptyFirst{"fat12-emptyfirst", true, 15},
                                           EmptyFirst{"fat16-emptyfirst", false, 15}, EmptyFirst{"fat16-emptyfirst", true, 15},
                                           EmptyFirst{"fat32-emptyfirst", false, 30}, EmptyFirst{"fat32-emptyfirst", true, 30},
                                           EmptyFirst{"fat32-longfirst", false, 0}, EmptyFirst{"fat32-longfirst", true, 0}),
                         [](const auto& info) {
                             std::string name = std::string(info.param.volume) + (info.param.deep ? "_deep" : "_quick");
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

}  // namespace
