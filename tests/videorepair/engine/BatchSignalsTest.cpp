/*
 * Runs batches of files holding no video through runBatch and checks what the engine reports: the
 * overall progress pairs, the order of events, and one status per file unless the batch is
 * stopped. The files are made on the fly in temporary folders, so no fixture clip is needed. The
 * last test runs no batch and calls the thread object directly, working through global flags that
 * outlive it.
 */
#include "VideoFixture.h"

#include "videorepair/engine/ThreadVideoRepair.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Byte i is (i * 7919 + 13) % 251, giving 13, 151, 38 and so on, so content is the same on every
// run. The product is an int, which limits size to about 271,000. The file is flushed and closed
// when the QFile goes out of scope on return.
QString junkFile(const QTemporaryDir& dir, const QString& name, int size = 4096)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    file.write(bytes);
    return path;
}

} // namespace

TEST(BatchSignals, OverallProgressTable)
{
    struct Case {
        int files;
        QList<QPair<unsigned, unsigned>> expected;
    };
    // With four files the second number is done * 100 / 4, so 1 gives 25. A single file stays at
    // 0, 0 even after it finishes.
    const QList<Case> cases{
        {1, {{0, 0}, {0, 0}}},
        {4, {{0, 0}, {1, 25}, {2, 50}, {3, 75}, {4, 100}}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QStringList files;
        for (int i = 0; i < c.files; ++i)
            files << junkFile(dir, QString("clip%1.mov").arg(i));
        const BatchRecord batch = runBatch(files);
        EXPECT_EQ(batch.overall, c.expected) << c.files;
        ASSERT_EQ(batch.statuses.size(), c.files);
        for (const StatusRecord& status : batch.statuses)
            EXPECT_FALSE(status.repaired);
        EXPECT_EQ(batch.events.last(), "RepairFinish");
    }
}

TEST(BatchSignals, OneFileOrder)
{
    QTemporaryDir dir;
    const QString file = junkFile(dir, "clip.MP4");
    const BatchRecord batch = runBatch({file});
    const QStringList expected{
        "OverAllProgressValue 0 0", "ShowOverAllProgressBar", "OverAllProgressBarMax 1",
        "WriteProcessingStatus clip.MP4", "ShowProgressBar", "FileNamelabel clip.MP4",
        "SetProgressBarRange 50000", "SetProgressBarRange 5000", "WriteStatus 0 clip.MP4",
        "OverAllProgressValue 0 0", "RepairFinish"};
    EXPECT_EQ(batch.events, expected);
    // Nothing but the scan log lies in the Repaired folder.
    EXPECT_EQ(QDir(dir.filePath("Repaired")).entryList(QDir::Files), QStringList{"logFile.txt"});
}

TEST(BatchSignals, StopDuringHeaderSearch)
{
    QTemporaryDir dir;
    const QStringList files{junkFile(dir, "a.mov"), junkFile(dir, "b.mov")};
    const BatchRecord batch = runBatch(files, QString(), QString(), true);
    EXPECT_TRUE(batch.statuses.isEmpty());
    // Only the starting pair is there: a stopped file counts neither as done nor as failed.
    EXPECT_EQ(batch.overall, (QList<QPair<unsigned, unsigned>>{{0, 0}}));
    EXPECT_EQ(batch.events.last(), "ProcessAborted");
    EXPECT_FALSE(bProcessRunning);
}

TEST(BatchSignals, RepairedFolderThatCannotBeMade)
{
    QTemporaryDir dir;
    const QString file = junkFile(dir, "clip.mov");
    // A destination below a plain file can never hold a folder.
    const QString blocker = junkFile(dir, "blocker", 10);
    const BatchRecord batch = runBatch({file}, QString(), blocker + "/dest");
    ASSERT_EQ(batch.statuses.size(), 1);
    EXPECT_FALSE(batch.statuses[0].repaired);
}

TEST(BatchSignals, AutoRepairIgnoresReference)
{
    bAutoRepair = true;
    bAddReferenceBtnClicked = true;
    ThreadVideoRepair thread;
    thread.GetRefFileList("/somewhere/sample.mov");
    EXPECT_TRUE(m_RefNewList.isEmpty());
    EXPECT_FALSE(bAddReferenceBtnClicked);
    bAutoRepair = false;
    thread.GetRefFileList("/somewhere/sample.mov");
    EXPECT_EQ(m_RefNewList, "/somewhere/sample.mov");
    // The list is global, so a path left here would reach later tests in the same process.
    m_RefNewList.clear();
}
