/*
 * Scan entries are pushed into a results sink from a worker thread, then the finished tree and the
 * shared indexes in pApp are checked from the test's own thread. RunOnWorker returns only once the
 * worker has ended and its queued calls have been delivered, so the checks see a settled state.
 * One hand-over and one set of expectations serve both a bare ResultsSink and a ScanResults
 * window, which must build the same tree. The last test feeds a larger per-type layout and checks
 * the counts shown in the labels. Tree items are read before the cleanup call, which empties the
 * tree.
 */
#include "ResultsFixture.h"

#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ScanResults.h"

#include <QCoreApplication>
#include <QThread>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr unsigned long long kFolders = 99;
constexpr unsigned long long kFilesPerFolder = 100;

// Runs the work on a scan thread while the GUI thread keeps draining.
void RunOnWorker(const std::function<void()>& work)
{
    // The thread object must outlive the run, since destroying a running QThread is fatal; the
    // wait() below guarantees that.
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    // Waiting without pumping events would hold back queued calls to GUI objects until the end,
    // and a blocking one would deadlock.
    while (!thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    thread->wait();
    // A call posted just before the worker finished may have missed the loop's last pass, so one
    // more drain delivers it.
    QCoreApplication::processEvents();
}

// A FAT scan hands over one folder whose parent is missing, 99 folders beneath
// it and 100 files in each: 10,000 entries from the scan thread.
void HandOverVolume(ResultsSink* sink)
{
    sink->AddDirTreeRootItem(1);
    pApp.m_nEntriesFound = 1;
    // Entry 10 names parent 7, which is never handed over, so the tree has to supply a "Folder 7"
    // for it.
    tagNTDIR top = ResultsFixture::Entry(10, 7, true, 1);
    QString topName = QStringLiteral("Top");
    sink->SetDirToTree(&top, topName.data(), 1);
    for (unsigned long long f = 0; f < kFolders; ++f) {
        tagNTDIR folder = ResultsFixture::Entry(100 + f, 10, true, 1);
        folder.bEntryFlags = f % 2 ? 0x01 : 0;
        sink->InsertFoldersInTree(&folder, QStringLiteral("Dir %1").arg(f), true);
        for (unsigned long long i = 0; i < kFilesPerFolder; ++i) {
            // Ids step by 1000 per folder with only 100 used, so they never collide: folder 98
            // ends at 198099, far above the highest folder id, 198.
            tagNTDIR file = ResultsFixture::Entry(100000 + f * 1000 + i, 100 + f, false, 1);
            QString name = QStringLiteral("file %1.%2").arg(i).arg(i % 2 ? "doc" : "txt");
            ++pApp.m_nFilesFound;
            ++pApp.m_nEntriesFound;
            sink->SetDirToTree(&file, name.data(), 1);
        }
    }
}

void ExpectVolumeTree(const QList<QTreeWidgetItem*>& tops)
{
    // ASSERT leaves only this helper, so the calling test still goes on to its cleanup.
    ASSERT_EQ(tops.size(), 1);
    QTreeWidgetItem* root = tops.first();
    EXPECT_EQ(root->text(0), QStringLiteral("Volume"));
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem* madeUp = root->child(0);
    EXPECT_EQ(madeUp->text(0), QStringLiteral("Folder 7"));
    ASSERT_EQ(madeUp->childCount(), 1);
    QTreeWidgetItem* top = madeUp->child(0);
    EXPECT_EQ(top->text(0), QStringLiteral("Top"));
    ASSERT_EQ(top->childCount(), static_cast<int>(kFolders));
    for (int f = 0; f < top->childCount(); ++f) {
        EXPECT_EQ(top->child(f)->text(0), QStringLiteral("Dir %1").arg(f));
        EXPECT_EQ(top->child(f)->text(1), QString::number(100 + f));
        EXPECT_EQ(top->child(f)->childCount(), 0);    // files have no items
    }

    // Every record is indexed; each folder lists its files and its item.
    EXPECT_EQ(pApp.m_hashNTDirById.size(), static_cast<int>(2 + 1 + kFolders + kFolders * kFilesPerFolder));
    for (unsigned long long f = 0; f < kFolders; ++f) {
        // Children are looked up by parent id: key 100 must give the 100 files of "Dir 0".
        const auto children = MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(100 + f));
        EXPECT_EQ(children.size(), static_cast<int>(kFilesPerFolder));
        const tagNTDIR* folder = MultiValues(pApp.m_hashNTDirById, static_cast<unsigned long>(100 + f)).value(0);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(+folder->pTreeItem, top->child(static_cast<int>(f)));
    }
    EXPECT_EQ(pApp.m_nFilesAdded, kFolders * kFilesPerFolder);
    EXPECT_EQ(pApp.m_listFoundExtIds.size(), 2);
    // Names alternate between txt and doc, so one extension holds half of the 9,900 files, 4,950.
    EXPECT_EQ(MultiValues(pApp.m_hashFileListByExt, 2147481064UL).size(),
              static_cast<int>(kFolders * kFilesPerFolder / 2));
}

class WorkerSink : public ResultsFixture
{
};

TEST_F(WorkerSink, VolumeTreeWithoutAWindow)
{
    ResultsSink sink;
    sink.ResetFoundEntryState();
    RunOnWorker([&] { HandOverVolume(&sink); });
    ExpectVolumeTree(sink.TopLevelItems());
    sink.ReleaseFoundEntries();
    EXPECT_TRUE(sink.TopLevelItems().isEmpty());
    EXPECT_EQ(pApp.m_pNTDirHead, nullptr);
}

TEST_F(WorkerSink, VolumeTreeInAnOffscreenWindow)
{
    ScanResults window;
    window.OnInit();
    window.show();
    RunOnWorker([&] { HandOverVolume(&window); });
    ExpectVolumeTree(window.TopLevelItems());
    EXPECT_EQ(window.m_treeLeft->topLevelItemCount(), 1);
    window.CleanList();
    EXPECT_EQ(window.m_treeLeft->topLevelItemCount(), 0);
}

// The photo edition's whole-disk scan: per-type folders of at most 2500 files
// under the three categories, counts refreshed by queued calls while it runs.
TEST_F(WorkerSink, WholeDiskRawTreeWithCounts)
{
    MakeWholeDiskPhotoScan();
    ScanResults window;
    window.OnInit();
    window.show();
    const int perKind[3] = {6000, 2500, 1491};   // 9,991 files, 5 type and 3 category folders, the root
    RunOnWorker([&] {
        window.AddDirTreeRootItem(1);
        unsigned long long nextId = 10;
        for (int kind = 1; kind <= 3; ++kind) {
            const unsigned long long category = 0x801E7D48ULL + static_cast<unsigned>(kind);
            unsigned long long folderId = 0;
            for (int i = 0; i < perKind[kind - 1]; ++i) {
                // A new folder opens at every 2500th file: 6000 files open three at 0, 2500 and
                // 5000, leaving 1000 in the last.
                if (i % 2500 == 0) {
                    folderId = nextId++;
                    tagNTDIR folder = ResultsFixture::Entry(folderId, category, true, 1);
                    folder.bRawFolderKind = static_cast<uint8_t>(kind);
                    QString name = QStringLiteral("Type %1").arg(folderId);
                    window.SetDirToTree(&folder, name.data(), 1);
                }
                // Starting from zero, this queues a refresh for each of the first 101 files, then
                // at 2048, 4096, 6144 and 8192.
                if (pApp.m_nRawFilesAdded < 101 || pApp.m_nRawFilesAdded % 2048 == 0)
                    QMetaObject::invokeMethod(&window, "SetFileFoundForPID", Qt::QueuedConnection);
                ++pApp.m_nRawFilesAdded;
                tagNTDIR file = ResultsFixture::Entry(nextId++, folderId, false, 1);
                QString name = QStringLiteral("%1.NEF").arg(file.qwEntryId);
                window.SetDirToTree(&file, name.data(), 1);
            }
        }
        // Files added after the refresh at 8192 would be missing from the labels without this last
        // call, which RunOnWorker's final drain delivers.
        QMetaObject::invokeMethod(&window, "SetFileFoundForPID", Qt::QueuedConnection);
    });

    const QList<QTreeWidgetItem*> tops = window.TopLevelItems();
    ASSERT_EQ(tops.size(), 1);
    QTreeWidgetItem* root = tops.first();
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("Photos (6000)"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Audio (2500)"));
    EXPECT_EQ(root->child(2)->text(0), QStringLiteral("Video (1491)"));
    ASSERT_EQ(root->child(0)->childCount(), 3);
    EXPECT_EQ(root->child(0)->child(0)->text(9), QStringLiteral("2500"));
    EXPECT_EQ(root->child(0)->child(2)->text(9), QStringLiteral("1000"));
    EXPECT_TRUE(root->child(0)->child(2)->text(0).endsWith(QStringLiteral(" (1000)")));
    EXPECT_EQ(pApp.m_nFilesAdded, 9991u);
    window.CleanList();
}

}  // namespace
