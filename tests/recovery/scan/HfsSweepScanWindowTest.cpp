// HFS+ volumes of every allocation block size from 512 bytes to 64 KiB, an
// HFSX volume, and classic HFS volumes of three allocation block sizes,
// served as disks of 512- and 4096-byte sectors on their own and at 1 MiB of
// a GPT disk or an Apple partition map counting the device's blocks: the
// drive list shows the one volume, the results window scans it, a click
// marks it all, Recover saves it, and every file the outside reader lists
// (the sleuth kit for HFS+, hls for HFS) is saved with the bytes it copies
// out (tsk_recover, hcopy).
#include "platform/disk/DeviceNames.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct SweptHfsVolume
{
    std::string volume;        // made by make_hfs_sweep.sh: hfsplus-b<block>, hfsx-b4096 or hfs-<MiB>
    std::string table;         // "gpt" or "apm" at 1 MiB; empty: the whole device
    unsigned int multiplier;   // the device's sector, in 512-byte units
    bool deep = false;         // scanned by the deep scan
};

void PrintTo(const SweptHfsVolume& v, std::ostream* out)
{
    *out << v.volume << " on " << v.multiplier * 512 << ' ' << (v.table.empty() ? "whole" : v.table)
         << (v.deep ? ", deep scan" : "");
}

QString HfsSweepPath(const std::string& name)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/hfs-sweep/") + QString::fromStdString(name);
}

QByteArray HfsSweepBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The disk of a case: the volume alone, or placed in a partition table.
QString DiskImage(const SweptHfsVolume& v)
{
    return HfsSweepPath(v.volume + (v.table.empty() ? std::string() : "-" + v.table + std::to_string(v.multiplier * 512))
                        + ".img");
}

bool IsClassic(const SweptHfsVolume& v)
{
    return v.volume.rfind("hfs-", 0) == 0;
}

// The files the outside reader lists, by path below the volume root: fls's
// regular files but the volume's own ("$CatalogFile", ...), or the files of
// hls -laR ("f  TEXT/ttxt   0   5000 Dec 15 15:47 Letter" below ":Folder:").
QStringList ListedFiles(const SweptHfsVolume& v)
{
    QStringList files;
    if (!IsClassic(v)) {
        for (const ListedItem& item : ParseFlsListing(QString::fromUtf8(HfsSweepBytes(HfsSweepPath(v.volume + ".fls"))))) {
            if (!item.folder && !item.path.startsWith(QLatin1Char('$')))
                files << item.path;
        }
        return files;
    }
    static const QRegularExpression file(QStringLiteral("^f\\s+\\S+\\s+\\d+\\s+\\d+\\s+\\w+\\s+\\d+\\s+\\S+\\s(.*)$"));
    QString folder;
    for (const QString& line : QString::fromLatin1(HfsSweepBytes(HfsSweepPath(v.volume + ".hls"))).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(':'))) {
            folder = line.mid(1).replace(QLatin1Char(':'), QLatin1Char('/'));
            continue;
        }
        const QRegularExpressionMatch match = file.match(line);
        if (match.hasMatch())
            files << folder + match.captured(1);
    }
    return files;
}

class HfsSweepScanWindow : public ::testing::TestWithParam<SweptHfsVolume>
{
protected:
    void SetUp() override
    {
        m_image = DiskImage(GetParam());
        ASSERT_TRUE(QFile::exists(m_image)) << m_image.toStdString();
        m_imageSize = QFileInfo(m_image).size();
        m_imageModified = QFileInfo(m_image).lastModified();
        PrepareDiskScanState();
        if (!pApp.m_pMacFileSys)
            pApp.m_pMacFileSys = new MacFileSys;
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        DeviceNames::Unregister(QStringLiteral("disk907"));
        const QFileInfo after(m_image);
        EXPECT_EQ(after.size(), m_imageSize) << "the disk was written";
        EXPECT_EQ(after.lastModified(), m_imageModified) << "the disk was written";
    }

    // Lists the volume of `v`'s disk and scans it (quick or deep) to its end.
    void ListAndScan(const SweptHfsVolume& v, bool deep)
    {
        m_person.notices.clear();
        m_person.outcome.clear();
        const QList<tagDriveInfo> volumes = ListImageVolumes(DiskImage(v), 907, v.multiplier);
        ASSERT_EQ(volumes.size(), 1) << "the drive list shows the one volume";
        m_drive = volumes.first();
        m_drive.pNext = nullptr;
        EXPECT_STREQ(m_drive.szFileSystemName, IsClassic(v) ? "HFS" : v.volume.rfind("hfsx", 0) == 0 ? "HFSX" : "HFS+");
        ASSERT_TRUE(OpenScanWindow(m_window, &m_drive, deep));
        ASSERT_TRUE(WaitForEnd());
    }

    // Lists the volume of `v`'s disk, scans it (quick or deep), marks it
    // with clicks, recovers it, and compares what was saved with what the
    // outside reader copied out. The `refused` files (path, then the reason
    // the closing notice gives after it) are not saved.
    void ScanAndRecover(const SweptHfsVolume& v, bool deep = false, const QMap<QString, QString>& refused = {})
    {
        ASSERT_NO_FATAL_FAILURE(ListAndScan(v, deep));
        // Everything starts marked: two clicks on the volume mark it all again.
        unsigned long long marked = 0;
        ASSERT_NO_FATAL_FAILURE(ExpectFoundAndMarkAll(*m_window, m_person.outcome, &marked));

        QTemporaryDir destination;
        m_person.destination = destination.path();
        QTest::mouseClick(m_window->RecoverButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([this] { return !m_person.notices.isEmpty() && !m_window->m_threadSaving.isRunning(); },
                            120000))
            << "the save did not end";
        const QString notice = m_person.notices.last();
        EXPECT_TRUE(notice.contains(QStringLiteral("%1 file(s) saved.").arg(marked - refused.size())))
            << notice.toStdString();
        if (!refused.isEmpty()) {
            EXPECT_TRUE(notice.contains(QStringLiteral("%1 file(s) could not be saved completely.").arg(refused.size())))
                << notice.toStdString();
        }
        for (auto it = refused.constBegin(); it != refused.constEnd(); ++it) {
            const QString named = QStringLiteral("  #Root/") + it.key() + QStringLiteral(": ") + it.value();
            EXPECT_TRUE(notice.contains(named)) << named.toStdString() << " not in:\n" << notice.toStdString();
        }

        QMap<QString, QString> saved;   // path below "#Root" -> where it was saved
        QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
        const QString root = QStringLiteral("/#Root/");
        while (walk.hasNext()) {
            const QString path = walk.next();
            const int at = path.indexOf(root);
            if (at >= 0)
                saved.insert(path.mid(at + root.size()), path);
        }

        const QStringList listed = ListedFiles(v);
        const QString reference = HfsSweepPath(v.volume + ".ref");
        for (const QString& file : listed) {
            SCOPED_TRACE(file.toStdString());
            if (refused.contains(file)) {
                EXPECT_FALSE(saved.contains(file)) << "saved although it cannot be decoded";
                continue;
            }
            ASSERT_TRUE(saved.contains(file)) << "not saved; saved: " << QStringList(saved.keys()).join(QLatin1String(", ")).toStdString();
            // tsk_recover copies out no empty file: the one the writer made
            // (which istat sizes 0) is saved empty.
            if (file == QLatin1String("empty.txt")) {
                EXPECT_EQ(QFileInfo(saved.value(file)).size(), 0);
                continue;
            }
            const QByteArray theirs = HfsSweepBytes(reference + QLatin1Char('/') + file);
            ASSERT_FALSE(theirs.isEmpty()) << "the reader copied nothing out";
            EXPECT_TRUE(HfsSweepBytes(saved.value(file)) == theirs) << "bytes differ";
        }
        // Every file the volume holds: the writer's 30 (32 on HFSX, 34 with
        // the compressed and the empty ones), hcopy's 4.
        const int files = IsClassic(v) ? 4 : v.volume.rfind("hfsx", 0) == 0 ? 32 : v.volume.rfind("hfsplus-compressed", 0) == 0 ? 34 : 30;
        EXPECT_EQ(listed.size(), files);
    }

    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadMacFileSys.isRunning() && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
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
};

TEST_P(HfsSweepScanWindow, ListedScannedAndEveryFileSavedAsTheOutsideReaderCopiesIt)
{
    ScanAndRecover(GetParam());
}

// The engine lives as long as the program: a volume scanned after another
// is read through its own catalog and extents-overflow trees, not through
// the trees of the volume before (which lie in other blocks there).
using HfsSweepSecondScan = HfsSweepScanWindow;

TEST_P(HfsSweepSecondScan, AVolumeScannedAfterAnotherIsReadThroughItsOwnTrees)
{
    ASSERT_NO_FATAL_FAILURE(ScanAndRecover({"hfsplus-b4096", {}, 1}));
    CloseCompletionDialogs();
    m_window->CleanList();
    m_window.reset();
    DeviceNames::Unregister(QStringLiteral("disk907"));
    ScanAndRecover(GetParam());
}

// Files the volume keeps compressed, zlib data in their attribute and in
// their resource fork, are saved with the bytes the sleuth kit decodes, by
// the quick and the deep scan alike; the one compressed by a method the
// program does not decode is named in the closing notice with the reason,
// and nothing is saved under its name. The empty file is saved empty.
using HfsCompressedScanWindow = HfsSweepScanWindow;

TEST_P(HfsCompressedScanWindow, CompressedFilesSavedDecodedAndAnUnknownMethodRefusedByName)
{
    const QMap<QString, QString> refused{
        {QStringLiteral("Compressed/raw inline.txt"),
         QStringLiteral("compressed by a method this program cannot decode (type 7)")}};
    ScanAndRecover(GetParam(), GetParam().deep, refused);
}

// Only the empty file marked: Recover saves it under its name with the time
// fls gives it, and nothing else.
TEST_P(HfsCompressedScanWindow, OnlyTheMarkedEmptyFileIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(ListAndScan(GetParam(), GetParam().deep));
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    CloseCompletionDialogs();
    ASSERT_TRUE(UnmarkAll(*m_window));
    ASSERT_TRUE(MarkFiles(*m_window, QString(), {QStringLiteral("empty.txt")}));
    ASSERT_EQ(pApp.m_nMarkedFiles, 1u);

    QTemporaryDir destination;
    int savedCount = -1;
    const QMap<QString, QString> saved = RecoverMarked(*m_window, m_person, destination.path(), &savedCount);
    EXPECT_EQ(savedCount, 1) << m_person.notices.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved.firstKey().endsWith(QLatin1String("#Root/empty.txt"))) << saved.firstKey().toStdString();
    EXPECT_EQ(QFileInfo(saved.first()).size(), 0);
    EXPECT_EQ(QFileInfo(saved.first()).lastModified().toSecsSinceEpoch(),
              ModifiedWithFls(HfsSweepPath("hfsplus-compressed.img")).value(QStringLiteral("empty.txt"), -1));
}

// Without its volume headers the deep scan still finds the catalog, but
// nothing names the attributes tree that tells how the compressed files are
// kept: each of them is named in the closing notice and nothing is saved
// under its name (its forks are not its bytes); every other file is saved
// with the bytes the sleuth kit copied out of the sound volume.
using HfsCompressedWithoutHeaders = HfsSweepScanWindow;

TEST_P(HfsCompressedWithoutHeaders, CompressedFilesAreNamedAsNotSaved)
{
    const QString reason = QStringLiteral("it is compressed and its compression attribute cannot be read");
    ScanAndRecover(GetParam(), true,
                   {{QStringLiteral("Compressed/inline.txt"), reason},
                    {QStringLiteral("Compressed/in fork.bin"), reason},
                    {QStringLiteral("Compressed/raw inline.txt"), reason}});
}

std::vector<SweptHfsVolume> SweptHfsVolumes()
{
    std::vector<SweptHfsVolume> volumes;
    for (const char* block : {"512", "1024", "2048", "4096", "8192", "16384", "32768", "65536"}) {
        for (const unsigned int multiplier : {1u, 8u})
            volumes.push_back({std::string("hfsplus-b") + block, {}, multiplier});
    }
    for (const char* volume : {"hfsplus-b512", "hfsplus-b65536", "hfsx-b4096"}) {
        for (const unsigned int multiplier : {1u, 8u}) {
            for (const char* table : {"gpt", "apm"})
                volumes.push_back({volume, table, multiplier});
        }
    }
    volumes.push_back({"hfsx-b4096", {}, 1});
    // Classic HFS on 4096-byte devices; on 512-byte ones the Mac volume
    // test sweeps it.
    for (const char* size : {"1", "100", "300"}) {
        volumes.push_back({std::string("hfs-") + size, {}, 8});
        volumes.push_back({std::string("hfs-") + size, "apm", 8});
    }
    return volumes;
}

// "hfsplus_b512_on4096_gpt"
std::string CaseName(const ::testing::TestParamInfo<SweptHfsVolume>& info)
{
    const SweptHfsVolume& v = info.param;
    std::string name = v.volume + "_on" + std::to_string(v.multiplier * 512) + (v.table.empty() ? "" : "_" + v.table)
                       + (v.deep ? "_deep" : "");
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return name;
}

// A deep scan of an HFS+ disk of 1 GiB (the volume at its start, the rest
// never written) started from the drive page: while the search reads the
// disk, the window's status line names the sector it has reached and the
// disk's sectors, and the scan ends with the volume's files found.
TEST(HfsDeepScanWindow, TheStatusLineNamesTheSectorTheSearchReads)
{
    PrepareDiskScanState();
    if (!pApp.m_pMacFileSys)
        pApp.m_pMacFileSys = new MacFileSys;
    NoMachineDisks noMachineDisks;
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("disk.img"));
    ASSERT_TRUE(QFile::copy(HfsSweepPath("hfsplus-b4096.img"), image));
    QFile disk(image);
    ASSERT_TRUE(disk.open(QIODevice::ReadWrite) && disk.resize(qint64(1) << 30));
    disk.close();
    const QList<tagDriveInfo> volumes = ListImageVolumes(image, 830, 1);
    ASSERT_EQ(volumes.size(), 1);
    tagDriveInfo drive = volumes.first();
    drive.pNext = nullptr;

    WindowPerson person;
    auto window = std::make_unique<ScanResults>();
    window->OnInitializeScan();
    pApp.m_pCurrentDrive = &drive;
    ASSERT_TRUE(window->OnDeepScanFromDriveWindow());
    window->show();
    static const QRegularExpression reading(QStringLiteral("^Reading Cluster (\\d+) of 2097152$"));
    QString status;
    const bool read = WaitFor([&] {
        status = window->m_lblScanStatus->text();
        const QRegularExpressionMatch match = reading.match(status);
        return match.hasMatch() && match.captured(1).toULongLong() > 0;
    }, 60000);
    EXPECT_TRUE(read) << "last status: " << status.toStdString();
    Shoot(QStringLiteral("hfs-deep-search"));
    EXPECT_TRUE(WaitFor([&] {
        return !window->m_threadMacFileSys.isRunning() && !pApp.m_bThreadBusy && CompletionDialog();
    }, 180000)) << person.outcome.toStdString();
    EXPECT_GE(pApp.m_nFilesFound, 30u);
    CloseScanWindow(window);
    DeviceNames::Unregister(QStringLiteral("disk830"));
}

// A deep scan of an HFS+ disk of 24 MiB (the volume at its start) started
// from the drive page and stopped with Yes halfway through its search of the
// disk: the window still shows every file of the volume in its folder, as a
// whole scan does.
TEST(HfsDeepScanWindow, AStoppedSearchStillShowsWhatItFound)
{
    PrepareDiskScanState();
    if (!pApp.m_pMacFileSys)
        pApp.m_pMacFileSys = new MacFileSys;
    NoMachineDisks noMachineDisks;
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("disk.img"));
    ASSERT_TRUE(QFile::copy(HfsSweepPath("hfsplus-b4096.img"), image));
    QFile disk(image);
    ASSERT_TRUE(disk.open(QIODevice::ReadWrite) && disk.resize(qint64(24) << 20));
    disk.close();
    const QList<tagDriveInfo> volumes = ListImageVolumes(image, 831, 1);
    ASSERT_EQ(volumes.size(), 1);
    tagDriveInfo drive = volumes.first();
    drive.pNext = nullptr;

    WindowPerson person;
    auto window = std::make_unique<ScanResults>();
    window->OnInitializeScan();
    pApp.m_pCurrentDrive = &drive;
    // Stop, as the Stop button asks it, once the search has read half the disk.
    unsigned long stoppedAt = 0;
    const QMetaObject::Connection stopper = QObject::connect(
        pApp.m_pMacFileSys, &MacFileSys::SetProgress, window.get(),
        [&](unsigned long value) {
            if (stoppedAt != 0 || value < 50 || QString(pApp.m_strPhaseText) != QLatin1String("Phase 1 of 4"))
                return;
            stoppedAt = value;
            window->OnStop();
        },
        Qt::BlockingQueuedConnection);
    ASSERT_TRUE(window->OnDeepScanFromDriveWindow());
    window->show();
    EXPECT_TRUE(WaitFor([&] {
        return !window->m_threadMacFileSys.isRunning() && !pApp.m_bThreadBusy && window->m_btnStop->isHidden()
               && (CompletionDialog() || !person.outcome.isEmpty());
    }, 180000)) << person.outcome.toStdString();
    QObject::disconnect(stopper);
    ASSERT_GE(stoppedAt, 50u) << "the search was not stopped";
    EXPECT_EQ(pApp.m_bStopProcess, 0) << "the abort belongs to the job it stopped";
    CloseCompletionDialogs();

    const ShownInWindow shown = WhatTheWindowShows(*window);
    QStringList missing;
    int listed = 0;
    for (const ListedItem& item :
         ParseFlsListing(QString::fromUtf8(HfsSweepBytes(HfsSweepPath("hfsplus-b4096.fls"))))) {
        if (item.folder || item.path.startsWith(QLatin1Char('$')))
            continue;
        ++listed;
        if (shown.files.value(item.path) != 1)
            missing << item.path;
    }
    EXPECT_EQ(listed, 30);
    EXPECT_TRUE(missing.isEmpty()) << "not shown once: " << missing.join(QLatin1String(", ")).toStdString()
                                   << "; shown: " << QStringList(shown.files.keys()).join(QLatin1String(", ")).toStdString();
    CloseScanWindow(window);
    DeviceNames::Unregister(QStringLiteral("disk831"));
}

INSTANTIATE_TEST_SUITE_P(Volumes, HfsSweepScanWindow, ::testing::ValuesIn(SweptHfsVolumes()), CaseName);
INSTANTIATE_TEST_SUITE_P(Volumes, HfsCompressedScanWindow,
                         ::testing::Values(SweptHfsVolume{"hfsplus-compressed", {}, 1},
                                           SweptHfsVolume{"hfsplus-compressed", {}, 8},
                                           SweptHfsVolume{"hfsplus-compressed", {}, 1, true}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Volumes, HfsCompressedWithoutHeaders,
                         ::testing::Values(SweptHfsVolume{"hfsplus-compressed-noheaders", {}, 1, true}), CaseName);
INSTANTIATE_TEST_SUITE_P(Volumes, HfsSweepSecondScan, ::testing::Values(SweptHfsVolume{"hfsplus-b65536", {}, 1}),
                         CaseName);

}  // namespace
