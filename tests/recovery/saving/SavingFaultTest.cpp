// Saving from a copy of the FAT16 saving image (mkfs.fat and mtools) under
// faults: a source that stops reading half way through a file (every read
// failing, as a pulled disk does, or the image cut short), unreadable sectors
// inside one file, a folder that cannot be made, a destination that fills
// (a small tmpfs of the test's own) and one that fails (an ext2 volume on a
// loop device of the test's own whose blocks stop reading). Reads are failed
// through the read layer's list of unreadable sectors, as a damaged medium
// fails them.
#include "SavingFromCopy.h"
#include "SavingHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/DestinationFolder.h"
#include "recovery/saving/QFileExistDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

QString Image()
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/saving/saving.img");
}

const QString kLarge = QStringLiteral("Archive/large recording.bin");

class SavingFaults : public SavingFromCopy
{
protected:
    void SetUp() override
    {
        UseCopyOf(Image());
        ASSERT_GE(total, 6u);
    }
    QString Saved(const QString& path) const
    {
        return destination.path() + QStringLiteral("/#Root/") + path;
    }
    // The counts add up to the files marked, and what is not saved keeps
    // its mark.
    void ExpectCountsAddUp(const SavingReport& report) const
    {
        EXPECT_EQ(report.saved + report.failed + report.notSaved + report.withZeros + report.skipped, total);
        EXPECT_EQ(Marked(), total - report.saved);
    }

    // Saves everything; `fault` runs in the saving thread once 50 pieces of
    // the large file are written.
    SavingReport SaveWithFaultInTheLargeFile(const std::function<void()>& fault)
    {
        SavingRun run;
        std::atomic<int> pieces{0};
        QObject::connect(&run.thread, &QSavingFilesThread::StepPrgTemp, &run.thread, [&] {
            if (run.thread.m_strCurrentFile == QLatin1String("large recording.bin") && ++pieces == 50)
                fault();
        }, Qt::DirectConnection);
        const SavingReport report = run.Run(destination.path(), false);
        const FoundItem* large = Found(kLarge);
        const long long clusterBytes = static_cast<long long>(harness.engine.m_nSectorsPerCluster) * 512;
        EXPECT_LT(pieces.load(), large ? large->size / clusterBytes : 0)
            << "the large file went on to its end after the source stopped reading";
        return report;
    }
    // A source gone half way through the large file: the save stops and says
    // so, the large file is not left under its name, nothing is written as
    // zeros, the rest is counted and stays marked.
    void ExpectSourceLost(const SavingReport& report) const
    {
        EXPECT_EQ(report.stop, SavingReport::Stop::SourceLost);
        EXPECT_FALSE(QFileInfo::exists(Saved(kLarge)));
        EXPECT_EQ(report.withZeros, 0u);
        EXPECT_EQ(report.unreadableSectors, 0u);
        EXPECT_EQ(report.failed, 1u);
        ExpectCountsAddUp(report);
        ExpectNoCutFile(destination.path());
        EXPECT_EQ(Found(kLarge)->record->bTreeCheck, 2);
        const QString notice = ScanResults::SavingSummary(report);
        EXPECT_TRUE(notice.contains(QStringLiteral("The source can no longer be read."))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("1 file(s) could not be saved completely.")))
            << notice.toStdString();
        // The file that left nothing behind is named, where it would have gone.
        EXPECT_TRUE(notice.contains(QStringLiteral("  #Root/") + kLarge)) << notice.toStdString();
    }

};

}

// Every read fails from the middle of the large file on, as when the disk
// is pulled.
TEST_F(SavingFaults, SourceWhoseReadsAllFailEndsTheSave)
{
    ASSERT_TRUE(Found(kLarge));
    const SavingReport report = SaveWithFaultInTheLargeFile([this] {
        QVector<long long> all;
        for (long long s = 0; s < QFileInfo(source).size() / 512; ++s)
            all << s;
        SetUnreadableSectors(source, all);
    });
    ExpectSourceLost(report);
}

// The image is cut short in the middle of the large file.
TEST_F(SavingFaults, SourceCutShortEndsTheSave)
{
    ASSERT_TRUE(Found(kLarge));
    const SavingReport report = SaveWithFaultInTheLargeFile([this] {
        ASSERT_TRUE(QFile::resize(source, 4 * 1024 * 1024));
    });
    ExpectSourceLost(report);
}

// Two unreadable sectors inside one file: it is written whole with zeros
// there, named in the end notice, not counted as saved and kept marked.
TEST_F(SavingFaults, FileWithUnreadableSectorsIsNamedAndKeepsItsMark)
{
    const FoundItem* after = Found(QStringLiteral("after.txt"));
    ASSERT_TRUE(after);
    const long long first = harness.engine.GetSectorNoForClusterNo(static_cast<long long>(after->start));
    SetUnreadableSectors(source, {first, first + 1});
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.stop, SavingReport::Stop::None);
    EXPECT_EQ(report.unreadableSectors, 2u);
    EXPECT_EQ(report.withZeros, 1u);
    EXPECT_EQ(report.withZerosPaths, QStringList{QStringLiteral("#Root/after.txt")});
    EXPECT_EQ(after->record->bTreeCheck, 2);
    EXPECT_TRUE(FileBytes(Saved(QStringLiteral("after.txt"))) == QByteArray(900, '\0'));
    ExpectCountsAddUp(report);
    const QString notice = ScanResults::SavingSummary(report);
    EXPECT_TRUE(notice.contains(QStringLiteral("1 file(s) hold zeros where sectors could not be read:\n  #Root/after.txt")))
        << notice.toStdString();
}

// A device that hands over less than asked: in front of a sector it cannot
// read (the rest of the cluster after it still counts), or anywhere (the
// rest is asked for again and read whole). "middle.bin" fills one cluster
// of four sectors.
TEST_F(SavingFaults, ShortReadsInsideAClusterAreReadOnOrCountedAsZeros)
{
    const FoundItem* middle = Found(QStringLiteral("middle.bin"));
    ASSERT_TRUE(middle);
    ASSERT_EQ(middle->size, 2048);
    const long long first = harness.engine.GetSectorNoForClusterNo(static_cast<long long>(middle->start));
    QFile image(source);
    ASSERT_TRUE(image.open(QIODevice::ReadOnly) && image.seek(first * 512));
    const QByteArray bytes = image.read(2048);
    image.close();
    QByteArray thirdAsZeros = bytes;
    thirdAsZeros.replace(1024, 512, QByteArray(512, '\0'));
    struct Case
    {
        const char* what;
        QVector<unsigned long long> shortAt;
        QVector<long long> unreadable;
        QByteArray saved;
        unsigned long long zeros;
    };
    const unsigned long long at = static_cast<unsigned long long>(first) * 512;
    const Case cases[] = {
        {"short reads, all readable", {at + 700, at + 1536}, {}, bytes, 0},
        {"an unreadable third sector", {}, {first + 2}, thirdAsZeros, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir into;
        const_cast<tagNTDIR*>(middle->record)->bTreeCheck = 2;
        SetShortReads(source, c.shortAt);
        SetUnreadableSectors(source, c.unreadable);
        SavingRun run;
        const SavingReport report = run.Run(into.path(), false);
        SetShortReads(QString(), {});
        SetUnreadableSectors(source, {});
        EXPECT_EQ(report.stop, SavingReport::Stop::None);
        EXPECT_TRUE(FileBytes(into.path() + QStringLiteral("/#Root/middle.bin")) == c.saved);
        EXPECT_EQ(report.unreadableSectors, c.zeros);
        EXPECT_EQ(report.withZeros, c.zeros);
        EXPECT_EQ(middle->record->bTreeCheck, c.zeros ? 2 : 1);
    }
}

// "Archive" cannot be made (a file holds its name): every marked file in it
// is counted as not saved and keeps its mark; the rest is saved.
TEST_F(SavingFaults, FolderThatCannotBeMadeCountsEveryFileInIt)
{
    ASSERT_TRUE(QDir(destination.path()).mkpath(QStringLiteral("#Root")));
    QFile blocker(Saved(QStringLiteral("Archive")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    unsigned long long inArchive = 0;
    for (const FoundItem& item : found)
        inArchive += !item.folder && item.path.startsWith(QLatin1String("Archive/")) ? 1 : 0;
    ASSERT_GE(inArchive, 2u);

    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.notSaved, inArchive);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.saved, total - inArchive);
    ExpectCountsAddUp(report);
    for (const FoundItem& item : found)
        if (!item.folder && item.path.startsWith(QLatin1String("Archive/")))
            EXPECT_EQ(item.record->bTreeCheck, 2) << item.path.toStdString();
}

// A destination of 4 MiB (a tmpfs of the test's own) fills in the middle of
// the 20 MiB file: the cut file is removed, the save stops and says why, and
// every file not saved is counted and keeps its mark.
TEST_F(SavingFaults, DestinationThatFillsLeavesNoCutFileAndCountsTheRest)
{
    QTemporaryDir mountPoint;
    const int mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                     QStringLiteral("-o"), QStringLiteral("size=4m"),
                                                                     QStringLiteral("tmpfs"), mountPoint.path()});
    if (mounted != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    SavingRun run;
    const SavingReport report = run.Run(mountPoint.path(), false);
    EXPECT_EQ(report.stop, SavingReport::Stop::DestinationFull);
    EXPECT_FALSE(QFileInfo::exists(mountPoint.path() + QStringLiteral("/#Root/") + kLarge));
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(Found(kLarge)->record->bTreeCheck, 2);
    ExpectNoCutFile(mountPoint.path());
    ExpectCountsAddUp(report);
    const QString notice = ScanResults::SavingSummary(report);
    EXPECT_TRUE(notice.contains(QStringLiteral("The destination is full."))) << notice.toStdString();
    QProcess::execute(QStringLiteral("umount"), {mountPoint.path()});
}

namespace {

// A small ext2 volume of the test's own on a loop device it attaches, as a
// disk the files are saved to; Fail() makes the disk's blocks unreadable, as
// a disk that dies under the program does, while what the system holds in
// memory of its folders stays.
class FailingDiskVolume
{
public:
    FailingDiskVolume()
    {
        m_image = m_folder.filePath(QStringLiteral("volume.img"));
        QFile image(m_image);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(64LL << 20))
            return;
        image.close();
        if (!Run(QStringLiteral("mkfs.ext2"), {QStringLiteral("-q"), QStringLiteral("-F"), m_image})
            || !Run(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &m_device))
            return;
        m_mounted = Run(QStringLiteral("mount"), {m_device, m_mountPoint.path()});
    }
    ~FailingDiskVolume()
    {
        if (m_mounted)
            Run(QStringLiteral("umount"), {m_mountPoint.path()});
        if (!m_device.isEmpty())
            Run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_device});
    }
    bool Mounted() const { return m_mounted; }
    QString Path() const { return m_mountPoint.path(); }
    // Every block from now on fails with an I/O error.
    bool Fail()
    {
        Run(QStringLiteral("sync"), {QStringLiteral("-f"), Path()});
        return QFile::resize(m_image, 0) && Run(QStringLiteral("losetup"), {QStringLiteral("-c"), m_device})
               && Run(QStringLiteral("blockdev"), {QStringLiteral("--flushbufs"), m_device});
    }

private:
    // True when the tool ran and succeeded; `output` gets its first line.
    static bool Run(const QString& tool, const QStringList& arguments, QString* output = nullptr)
    {
        QProcess process;
        process.start(tool, arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
        if (output)
            *output = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
        return true;
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_mountPoint;
    QString m_image;
    QString m_device;
    bool m_mounted = false;
};

} // namespace

// Saved once to a disk that then fails: saved again with Rename All answered
// at the first clash, the names the disk can no longer look up end the save
// with the failure named, where the search for a free name went on for ever.
TEST_F(SavingFaults, RenameAllOnADestinationThatFailsEndsTheSaveNamingTheFailure)
{
    FailingDiskVolume disk;
    if (!disk.Mounted())
        GTEST_SKIP() << "no ext2 volume can be attached and mounted here";
    {
        SavingRun first;
        const SavingReport report = first.Run(disk.Path(), false);
        ASSERT_EQ(report.saved, total);
    }
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    ASSERT_TRUE(disk.Fail());

    SavingRun again;
    again.onClash = [](QString*, const QString&, int) { pApp.m_bRenameAll = 1; };
    const SavingReport report = again.Run(disk.Path(), false);
    EXPECT_EQ(again.clashQuestions, 1);
    EXPECT_EQ(report.stop, SavingReport::Stop::DestinationFailed);
    EXPECT_EQ(report.destinationError, EIO);
    // The files in hand when it ended failed; the rest were never begun.
    EXPECT_EQ(report.saved, 0u);
    EXPECT_GE(report.failed, 1u);
    EXPECT_EQ(report.failed + report.notSaved, total);
    ExpectCountsAddUp(report);
    const QString notice = ScanResults::SavingSummary(report);
    EXPECT_TRUE(notice.contains(QStringLiteral("The destination failed: ") + QString::fromLocal8Bit(strerror(EIO))))
        << notice.toStdString();

    // The clash question on that disk proposes no name, where it too searched for ever.
    const DestinationFolder root = DestinationFolder::Open(disk.Path() + QStringLiteral("/#Root"));
    ASSERT_TRUE(root.IsOpen());
    QString newName;
    const QFileExistDlg question(&newName, QStringLiteral("after.txt"), root.Descriptor());
    EXPECT_TRUE(question.RenameToValueLabel->text().isEmpty());
}
