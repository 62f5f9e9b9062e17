#include "recovery/preview/QPreviewThread.h"

#include "PreviewTestSupport.h"
#include "tests/support/QueuedSpy.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>

namespace {

// An extractor that copies a fixture photo under the requested name.
struct StandInExtractor
{
    QString operator()(const PreviewEntry& entry, unsigned int code, const QString& name)
    {
        // Counted on entry, before the gate, so a test that sees the count rise knows the job has
        // begun and will be held there.
        ++calls;
        lastSize = entry.fileSize;
        lastCode = code;
        {
            // The list is filled on the worker thread and read by the test, and unlike the atomic
            // counters it needs a lock.
            std::lock_guard<std::mutex> lock(mutex);
            existingPaths << entry.existingPath;
        }
        if (gate)
            gate->acquire();
        // A negative size is the tests' way to ask for a failed extraction, reported as an empty
        // path.
        if (entry.fileSize < 0)
            return QString();
        // Only the last part of the name is used, so the copy lands directly in the test's folder.
        const QString path = folder + QLatin1Char('/') + QFileInfo(name).fileName();
        QFile::copy(PreviewFixture(QStringLiteral("pictures/photo.jpg")), path);
        return path;
    }
    QString folder;
    std::atomic<int> calls{0};
    std::atomic<long long> lastSize{0};
    std::atomic<unsigned int> lastCode{0};
    QSemaphore* gate = nullptr;
    std::mutex mutex;
    QStringList existingPaths;   // of each job, in order
};

// A preview thread whose extractor writes into `folder`.
std::shared_ptr<StandInExtractor> Attach(QPreviewThread& thread, const QString& folder, QSemaphore* gate = nullptr)
{
    // Its mutex and atomics make the extractor uncopyable, so the lambda and the test share one
    // object. Either can go first without leaving the other a dangling pointer.
    auto extractor = std::make_shared<StandInExtractor>();
    extractor->folder = folder;
    extractor->gate = gate;
    thread.SetExtractor([extractor](const PreviewEntry& e, unsigned int c, const QString& n) {
        return (*extractor)(e, c, n);
    });
    return extractor;
}

TEST(QPreviewThread, RequestCarriesACopyOfTheEntry)
{
    QTemporaryDir dir;
    QPreviewThread thread;
    auto extractor = Attach(thread, dir.path());
    QueuedSpy pictures(&thread, &QPreviewThread::SetPixmap);
    {
        auto entry = std::make_unique<MadeEntry>(QStringLiteral("photo.jpg"), 22053);
        thread.GetDosDir(&entry->entry, 1, QStringLiteral("photo.jpg"));
    }   // the entry is gone before the job reads it
    ASSERT_TRUE(pictures.wait(10000));
    // The size is that of the fixture photo, so the picture came from the extracted file.
    EXPECT_EQ(pictures.takeFirst().at(0).value<QImage>().size(), QSize(320, 240));
    thread.StopAndWait();
    EXPECT_EQ(extractor->lastSize, 22053);
    EXPECT_EQ(extractor->lastCode, 1u);
    // The extracted copy is gone once the job has ended.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/photo.jpg")));
}

// A file of a mounted volume is asked for by its full path, which reaches the
// extractor with the entry; a later request by name carries no path.
TEST(QPreviewThread, ExistingFileRequestsCarryTheFullPath)
{
    QTemporaryDir dir;
    QPreviewThread thread;
    auto extractor = Attach(thread, dir.path());
    QueuedSpy pictures(&thread, &QPreviewThread::SetPixmap);
    MadeEntry entry(QStringLiteral("photo.jpg"), 22053);
    const QString full = QStringLiteral("/Volumes/Data/Ünïcode Földer/photo.jpg");
    thread.GetPreviewT2M1ExistingFiles(&entry.entry, 7, full);
    ASSERT_TRUE(pictures.wait(10000));
    thread.GetDosDir(&entry.entry, 7, QStringLiteral("photo.jpg"));
    ASSERT_TRUE(pictures.wait(10000));
    thread.StopAndWait();
    std::lock_guard<std::mutex> lock(extractor->mutex);
    // One element for each job: the full path first, then an empty string for the request by name.
    EXPECT_EQ(extractor->existingPaths, QStringList({full, QString()}));
    EXPECT_EQ(extractor->lastCode, 7u);
}

TEST(QPreviewThread, FailedExtractionAndUnknownCodesGiveNothing)
{
    QTemporaryDir dir;
    QPreviewThread thread;
    auto extractor = Attach(thread, dir.path());
    QueuedSpy pictures(&thread, &QPreviewThread::SetPixmap);
    MadeEntry failing(QStringLiteral("photo.jpg"), -1);
    thread.GetDosDir(&failing.entry, 1, QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractor->calls == 1; }, 10000));
    thread.StopAndWait();
    MadeEntry fine(QStringLiteral("photo.jpg"), 100);
    // Codes 0 and 8 lie just outside 1 and 7, which the other tests use with success.
    for (unsigned int code : {0u, 8u}) {
        thread.GetDosDir(&fine.entry, code, QStringLiteral("photo.jpg"));
        thread.StopAndWait();
    }
    // Still the one call made for the failing entry, so neither code reached the extractor.
    EXPECT_EQ(extractor->calls, 1);
    QCoreApplication::sendPostedEvents();   // a picture handed over would be received now
    EXPECT_EQ(pictures.count(), 0);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(QPreviewThread, ScanThreadNeverWaitsForAJob)
{
    QTemporaryDir dir;
    // Declared before the thread and so destroyed after it: the extractor keeps a bare pointer to
    // the gate, which starts with no permits.
    QSemaphore gate;
    QPreviewThread thread;
    auto extractor = Attach(thread, dir.path(), &gate);
    QueuedSpy pictures(&thread, &QPreviewThread::SetPixmap);
    MadeEntry first(QStringLiteral("first.jpg"), 1);
    MadeEntry second(QStringLiteral("second.jpg"), 2);
    MadeEntry third(QStringLiteral("third.jpg"), 3);
    thread.GetDosDir(&first.entry, 1, QStringLiteral("first.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return extractor->calls == 1; }, 10000));

    // While the first job is held inside its extraction, a scan thread asks
    // twice more; both requests return at once, and the later one is served.
    auto asked = std::async(std::launch::async, [&] {
        thread.GetDosDir(&second.entry, 1, QStringLiteral("second.jpg"));
        thread.GetDosDir(&third.entry, 1, QStringLiteral("third.jpg"));
    });
    // A plain EXPECT lets the test go on to open the gate after a failure. Leaving here would
    // destroy the future, which blocks until its task has ended.
    EXPECT_EQ(asked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // One permit is for the first job and one for the third. The second request was replaced while
    // waiting, which the call count of 2 and the last size of 3 confirm.
    gate.release(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.count() == 2; }, 10000));
    thread.StopAndWait();
    EXPECT_EQ(extractor->calls, 2);
    EXPECT_EQ(extractor->lastSize, 3);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(QPreviewThread, StopWaitsForTheRunningJobAndDropsTheRest)
{
    QTemporaryDir dir;
    QSemaphore gate;
    auto thread = std::make_unique<QPreviewThread>();
    auto extractor = Attach(*thread, dir.path(), &gate);
    MadeEntry entry(QStringLiteral("photo.jpg"), 5);
    thread->GetDosDir(&entry.entry, 1, QStringLiteral("photo.jpg"));
    while (extractor->calls == 0)
        QThread::msleep(1);
    // This request has to wait behind the held job, and stopping must drop it.
    thread->GetDosDir(&entry.entry, 1, QStringLiteral("waiting.jpg"));
    auto stopped = std::async(std::launch::async, [&] { thread->StopAndWait(); });
    // A timeout is the wanted result: StopAndWait is still waiting while the job is held.
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // A single permit lets the running job finish; the count below shows that waiting.jpg never
    // started.
    gate.release();
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(extractor->calls, 1);
    thread.reset();   // a stopped thread is destroyed at once
}

} // namespace
