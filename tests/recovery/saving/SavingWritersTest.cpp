// Saving the small files of a FAT16 image (mkfs.fat and mtools: six folders
// of forty files, each filled with a pattern seeded by its path) while the
// files read are still being written by the writer threads: a destination
// that fills (a small tmpfs of the test's own), a source that stops reading,
// a Stop and name clashes, each meeting files read but not yet written.
#include "SavingFromCopy.h"
#include "SavingHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

QString WritersImage()
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/saving/writers.img");
}

// What mtools_helpers.sh writes for a path and size.
QByteArray SeededContent(const QString& path, long long size)
{
    const QByteArray unit = path.toUtf8() + "-" + QByteArray::number(size) + "-";
    QByteArray out;
    while (out.size() < size)
        out += unit;
    return out.left(static_cast<int>(size));
}

// The files below `folder`, relative to it.
QStringList SavedFilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(folder.size() + 1);
    return files;
}

// A tmpfs of the test's own, mounted with `options`.
struct WritersTmpfs
{
    explicit WritersTmpfs(const QString& options)
    {
        mounted = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                              QStringLiteral("-o"), options, QStringLiteral("tmpfs"),
                                                              folder.path()})
                  == 0;
    }
    ~WritersTmpfs()
    {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {folder.path()});
    }
    QTemporaryDir folder;
    bool mounted = false;
};

class SavingWriters : public SavingFromCopy
{
protected:
    void SetUp() override
    {
        UseCopyOf(WritersImage());
        ASSERT_EQ(total, 240u);
    }
    // The counts add up to the files marked; every file saved is on disk
    // whole and lost its mark, every other keeps it; nothing else is on
    // disk but the beginnings of files counted as not saved completely
    // (what a Stop leaves of the file in hand) and the files in `other`
    // (there before, or `renamed` saved under a typed name).
    void ExpectSavedAsCounted(const QString& into, const SavingReport& report, const QStringList& other = {},
                              unsigned long long renamed = 0) const
    {
        EXPECT_EQ(report.saved + report.failed + report.notSaved + report.withZeros + report.skipped, total);
        EXPECT_EQ(Marked(), total - report.saved);
        const QString root = into + QStringLiteral("/#Root");
        unsigned long long whole = 0, cut = 0;
        for (const QString& path : SavedFilesBelow(root)) {
            if (other.contains(path))
                continue;
            const FoundItem* item = Found(path);
            if (!item) {
                ADD_FAILURE() << "not a found file: " << path.toStdString();
                continue;
            }
            const QByteArray bytes = FileBytes(root + QLatin1Char('/') + path);
            const QByteArray expected = SeededContent(item->path, item->size);
            EXPECT_TRUE(expected.startsWith(bytes)) << "other bytes in " << path.toStdString();
            if (bytes.size() == expected.size() && item->record->bTreeCheck == 1)
                ++whole;
            else
                ++cut;
        }
        EXPECT_EQ(whole + renamed, report.saved);
        EXPECT_LE(cut, report.failed);
        for (const FoundItem& item : found)
            if (!item.folder && item.record->bTreeCheck == 1)
                EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + item.path)) << item.path.toStdString();
    }
    // Runs the save with the GUI thread free for the queued signals a test
    // answers there.
    SavingReport RunServingEvents(SavingRun& run, const QString& into)
    {
        run.thread.InitialSettings(pApp.m_pCurrentDrive, into, false, nullptr, pApp.m_pNTDirHead, 0);
        while (!run.thread.wait(5))
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return run.thread.LastReport();
    }

};

}

// A whole save: every file written whole, by the writers, under its name and
// with the time the volume recorded.
TEST_F(SavingWriters, EveryFileIsWrittenWholeAndDated)
{
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.stop, SavingReport::Stop::None);
    EXPECT_EQ(report.saved, total);
    ExpectSavedAsCounted(destination.path(), report);
    // The files were copied in just before the image was last written; the
    // volume keeps times to two seconds.
    const QDateTime recorded = QFileInfo(WritersImage()).lastModified();
    for (const QString& path : SavedFilesBelow(destination.path() + QStringLiteral("/#Root"))) {
        const QDateTime saved = QFileInfo(destination.path() + QStringLiteral("/#Root/") + path).lastModified();
        EXPECT_LE(qAbs(saved.secsTo(recorded)), 4) << path.toStdString();
    }
}

// The destination fills while writers hold files read and not yet written:
// by running out of inodes (a creation fails) or out of space (a write
// fails). The save stops and says why; no cut file stays; every file is
// counted once, and only what is on disk lost its mark.
TEST_F(SavingWriters, DestinationThatFillsUnderTheWritersLeavesNoCutFileAndCountsEveryFile)
{
    for (const char* options : {"nr_inodes=100", "size=320k"}) {
        SCOPED_TRACE(options);
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
        const WritersTmpfs small{QString::fromLatin1(options)};
        if (!small.mounted)
            GTEST_SKIP() << "no tmpfs can be mounted here";
        SavingRun run;
        const SavingReport report = run.Run(small.folder.path(), false);
        EXPECT_EQ(report.stop, SavingReport::Stop::DestinationFull);
        EXPECT_GT(report.saved, 0u);
        EXPECT_GE(report.failed, 1u);
        EXPECT_GT(report.notSaved, 0u);
        ExpectNoCutFile(small.folder.path() + QStringLiteral("/#Root"));
        ExpectSavedAsCounted(small.folder.path(), report);
        const QString notice = ScanResults::SavingSummary(report);
        EXPECT_TRUE(notice.contains(QStringLiteral("The destination is full."))) << notice.toStdString();
    }
}

// Every read fails from the hundredth file on, as when the disk is pulled:
// the 99 files read before it were given to the writers and are written
// whole, the one in hand is not kept, the rest are counted and keep their
// marks.
TEST_F(SavingWriters, SourceThatStopsReadingKeepsTheFilesReadBefore)
{
    SavingRun run;
    int files = 0;
    QObject::connect(&run.thread, &QSavingFilesThread::StepPrgValue, &run.thread, [&] {
        if (++files == 100) {
            QVector<long long> all;
            for (long long s = 0; s < QFileInfo(source).size() / 512; ++s)
                all << s;
            SetUnreadableSectors(source, all);
        }
    }, Qt::DirectConnection);
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.stop, SavingReport::Stop::SourceLost);
    EXPECT_EQ(report.saved, 99u);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.withZeros, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    ExpectSavedAsCounted(destination.path(), report);
}

// A Stop asked while the writers hold files: the question comes once the
// writers stand still (nothing is created while it is open); Yes ends the
// save, the files read before it are written, and the counts add up.
TEST_F(SavingWriters, StopWaitsForTheWritersAndKeepsTheFilesReadBefore)
{
    SavingRun run;
    run.onAbort = [](const QString&) { return 2; };
    QObject asker;
    int files = 0;
    bool asked = false;
    QStringList atQuestion, afterAWhile;
    QObject::connect(&run.thread, &QSavingFilesThread::StepPrgValue, &run.thread, [&] {
        if (++files == 60)
            JobPause::Instance().Request(&asker);
    }, Qt::DirectConnection);
    QObject::connect(&JobPause::Instance(), &JobPause::Parked, &asker, [&](QObject* who) {
        if (who != &asker)
            return;
        asked = true;
        atQuestion = SavedFilesBelow(destination.path());
        QThread::msleep(300);
        afterAWhile = SavedFilesBelow(destination.path());
        pApp.m_bStopProcess = 1;
        JobPause::Instance().Release();
    }, Qt::QueuedConnection);
    const SavingReport report = RunServingEvents(run, destination.path());
    EXPECT_TRUE(asked);
    EXPECT_EQ(atQuestion, afterAWhile) << "files were written behind the question";
    EXPECT_EQ(report.stop, SavingReport::Stop::Person);
    EXPECT_EQ(report.saved, 59u);
    EXPECT_EQ(report.failed, 1u);
    ExpectSavedAsCounted(destination.path(), report);
}

// Names already taken in the destination, met by writers that created the
// files of the folder before them: each clash is asked, in the order of the
// save, with the writers standing still; a typed name and a skip are kept,
// and the files that were there are not touched.
TEST_F(SavingWriters, ClashesMetByTheWritersAreAskedInOrderWithTheWritersStill)
{
    const QStringList taken{QStringLiteral("Folder 3/note 10.txt"), QStringLiteral("Folder 5/note 20.txt")};
    for (const QString& path : taken) {
        ASSERT_TRUE(QDir(destination.path()).mkpath(QStringLiteral("#Root/") + QFileInfo(path).path()));
        QFile file(destination.path() + QStringLiteral("/#Root/") + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("there before") == 12);
    }
    SavingRun run;
    QStringList read;
    QObject::connect(&run.thread, &QSavingFilesThread::SetProgressMsg3, &run.thread, [&] {
        read << (run.thread.m_strCurrentFolder + run.thread.m_strCurrentFile).section(QStringLiteral("/#Root/"), 1);
    }, Qt::DirectConnection);
    QStringList asked;
    bool stillWhileAsked = true;
    run.onClash = [&](QString* newName, const QString& name, int) {
        asked << name;
        // Every file read so far is written, but those of the clashes read
        // and not yet asked about, this one included.
        int clashesLeft = 1 - asked.size();
        for (const QString& path : taken)
            clashesLeft += read.contains(path) ? 1 : 0;
        const QStringList before = SavedFilesBelow(destination.path());
        EXPECT_EQ(before.size(), read.size() - clashesLeft + taken.size())
            << "asked while files read before were not written";
        QThread::msleep(200);
        stillWhileAsked &= SavedFilesBelow(destination.path()) == before;
        if (asked.size() == 1) {
            pApp.m_bRenameFile = 1;
            *newName = QStringLiteral("typed ") + name;
        } else {
            pApp.m_bSkipFile = 1;
        }
    };
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("note 10.txt"), QStringLiteral("note 20.txt")}));
    EXPECT_TRUE(stillWhileAsked) << "files were written behind a clash question";
    EXPECT_EQ(report.stop, SavingReport::Stop::None);
    EXPECT_EQ(report.saved, total - 1);
    EXPECT_EQ(report.skipped, 1u);
    const QString root = destination.path() + QStringLiteral("/#Root/");
    for (const QString& path : taken)
        EXPECT_EQ(FileBytes(root + path), QByteArray("there before"));
    const FoundItem* typed = Found(taken[0]);
    ASSERT_TRUE(typed);
    EXPECT_TRUE(FileBytes(root + QStringLiteral("Folder 3/typed note 10.txt")) == SeededContent(typed->path, typed->size));
    EXPECT_EQ(Found(taken[1])->record->bTreeCheck, 2);
    ExpectSavedAsCounted(destination.path(), report, taken + QStringList{QStringLiteral("Folder 3/typed note 10.txt")},
                         1);
}

// The pause a Stop asks for: a helper of the job ends the piece in hand
// before the job says it stands still, and begins none while it is held.
TEST(JobPauseHelpers, JobStandsStillOnlyOnceNoHelperIsBusy)
{
    std::atomic<bool> end{false};
    std::atomic<int> begun{0}, ended{0};
    std::thread helper([&] {
        while (!end) {
            const JobPause::Helping helping;
            ++begun;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++ended;
        }
    });
    QObject asker;
    int busyAtPark = -1, begunMeanwhile = -1;
    std::atomic<bool> parked{false};
    const QMetaObject::Connection seen = QObject::connect(&JobPause::Instance(), &JobPause::Parked, &asker,
                                                          [&](QObject*) {
                                                              busyAtPark = begun - ended;
                                                              const int at = begun;
                                                              std::this_thread::sleep_for(
                                                                  std::chrono::milliseconds(50));
                                                              begunMeanwhile = begun - at;
                                                              parked = true;
                                                          },
                                                          Qt::DirectConnection);
    std::thread job([&] {
        const JobPause::Job running;
        while (!parked)
            JobPause::Instance().Point();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    JobPause::Instance().Request(&asker);
    while (!parked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    JobPause::Instance().Release();
    job.join();
    end = true;
    helper.join();
    QObject::disconnect(seen);
    EXPECT_EQ(busyAtPark, 0);
    EXPECT_EQ(begunMeanwhile, 0);
}

// A results window given up goes later than the next one opens: its idle
// saving thread going must leave alone the hold a Stop asked of the new
// window's scan, which would otherwise run on, or end, behind the question.
TEST(JobPauseHelpers, AnIdleSavingThreadGoingLeavesAnotherJobsHoldAlone)
{
    QObject asker;
    std::atomic<bool> parked{false};
    const QMetaObject::Connection seen = QObject::connect(
        &JobPause::Instance(), &JobPause::Parked, &asker, [&](QObject*) { parked = true; }, Qt::DirectConnection);
    std::atomic<bool> ended{false};
    std::thread job([&] {
        const JobPause::Job running;
        while (!parked)
            JobPause::Instance().Point();
        ended = true;
    });
    JobPause::Instance().Request(&asker);
    while (!parked)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    delete new QSavingFilesThread;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(ended) << "the job went on without an answer";
    JobPause::Instance().Release();
    job.join();
    QObject::disconnect(seen);
}
