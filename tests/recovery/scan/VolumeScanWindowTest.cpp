// NTFS and exFAT volumes scanned through the results window as a person does:
// the quick scan with its tree and listing, files marked with clicks and
// recovered with the bytes icat reads, the deep scan from the window, and a
// deep scan stopped halfway.
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/MsgInfoDlg.h"
#include "recovery/widgets/ScanningGraph.h"
#include "tests/recovery/saving/SavingHarness.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/recovery/DiskManager/DiskImages.h"
#include "tests/support/FoundItems.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/VolumeRecord.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace {

// A file a person marks: the folder clicked in the tree (empty: the volume),
// then the row of that name in the listing.
struct Pick
{
    const char* folder;
    const char* name;
    bool deleted;
};

struct Volume
{
    const char* label;
    const char* image;       // under the fixture folder
    uint8_t fileSystem;      // the drive record's code
    unsigned int multiplier;
    unsigned long long rootId;
    std::vector<Pick> picks;
    const char* reference = nullptr;   // the undamaged image fls reads; null: the image itself
    bool filledByMount = true;         // false: made without ntfs-3g, no mount needed
};

// Resident, fragmented, with an attribute list, sparse, compressed, deleted.
const std::vector<Pick> kNtfsPicks = {
    {"", "sparse.bin", false},          {"", "fragmented.bin", false},     {"", "attrlist.bin", false},
    {"Documents", "small.txt", false},  {"packed", "text.txt", false},     {"trash", "deleted.bin", true},
};
// Chained, contiguous, in a contiguous folder, deep in the tree, deleted.
const std::vector<Pick> kExFatPicks = {
    {"", "Fragmented File.dat", false},
    {"", "camera.jpg", false},
    {"Contiguous Folder", "contiguous member with a long name 05.bin", false},
    {"Quarter One", "Very long file name of the first quarter.csv", false},
    {"", "Notes for the team.txt", true},
};

void PrintTo(const Volume& volume, std::ostream* out)
{
    *out << volume.label;
}

QString Fixture(const char* image)
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/") + QLatin1String(image);
}

QTreeWidgetItem* ListingRow(QTreeWidget* listing, const QString& name)
{
    for (int i = 0; i < listing->topLevelItemCount(); ++i) {
        if (listing->topLevelItem(i)->text(RightColumn::Name) == name)
            return listing->topLevelItem(i);
    }
    return nullptr;
}

QStringList TreeTexts(const QTreeWidgetItem* item)
{
    QStringList texts{item->text(LeftColumn::Name)};
    for (int child = 0; child < item->childCount(); ++child)
        texts += TreeTexts(item->child(child));
    return texts;
}

class VolumeScanWindow : public ::testing::TestWithParam<Volume>
{
protected:
    void SetUp() override
    {
        const Volume& v = GetParam();
        m_image = Fixture(v.image);
        m_reference = v.reference ? Fixture(v.reference) : m_image;
        if (v.fileSystem == 4 && v.filledByMount && !QFile::exists(m_reference + QStringLiteral(".mounted")))
            GTEST_SKIP() << "the image could not be mounted when it was made; its special files are missing";
        m_imageHash = FileHash(m_image);
        PrepareDiskScanState();
        pApp.m_bImageSource = 1;
        if (!pApp.m_pNTFileSys)
            pApp.m_pNTFileSys = new NTFileSys;
        if (!pApp.m_pExFAT)
            pApp.m_pExFAT = new CexFAT;
        std::memset(&m_drive, 0, sizeof m_drive);
        m_drive.dwDiskType = 1;
        m_drive.dwSectorMultiplier = v.multiplier;
        MakeVolumeRecord(m_drive, m_image, QFileInfo(m_image).size() / (512LL * v.multiplier), v.fileSystem);
        const QString label = QLatin1String(v.label);
        std::memcpy(m_drive.wszDisplayName, label.utf16(), static_cast<size_t>(label.size()) * 2);
        m_drive.dwNameLength = static_cast<uint32_t>(label.size() * 2);
        pApp.m_pCurrentDrive = &m_drive;
        NewWindow();
    }

    void TearDown() override
    {
        CloseScanWindow(m_window);
        if (!m_image.isEmpty() && !m_imageHash.isEmpty()) {
            EXPECT_EQ(FileHash(m_image), m_imageHash) << "the source image was written";
        }
    }

    void NewWindow()
    {
        if (m_window)
            m_window->CleanList();
        m_window = std::make_unique<ScanResults>();
        m_window->OnInitializeScan();
        pApp.m_pCurrentDrive = &m_drive;   // the page's selection
    }

    // The running job has ended and the window has shown its outcome.
    bool WaitForEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadNTFS.isRunning() && !m_window->m_threadExFat.isRunning() && !pApp.m_bThreadBusy
                   && m_window->m_btnStop->isHidden() && (CompletionDialog() || !m_person.outcome.isEmpty());
        }, 180000);
    }

    // What fls lists of the image, by comparable path.
    QMap<QString, ListedItem> Listed() const
    {
        QMap<QString, ListedItem> listed;
        for (const ListedItem& item : ListWithFls(m_reference)) {
            if (!item.path.contains(QLatin1Char(':')))
                listed.insert(Comparable(item.path, item.deleted), item);
        }
        return listed;
    }

    QMap<QString, QString> RecoverEverything(const QString& destination, int* savedCount)
    {
        return ::RecoverEverything(*m_window, m_person, destination, savedCount);
    }

    // The files the counters report, as the tree holds them.
    QList<FoundItem> FoundFiles(unsigned long long rootId) const
    {
        QList<FoundItem> files;
        for (const FoundItem& item : FoundItems(rootId)) {
            if (!item.folder)
                files << item;
        }
        return files;
    }

    QString m_image;
    QString m_reference;
    QByteArray m_imageHash;
    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

// Scan, then the files a person clicks in the tree and the listing are
// recovered with the bytes icat reads of them, and nothing else is saved.
TEST_P(VolumeScanWindow, QuickScanShowsTheVolumeAndRecoversClickedFilesAsIcatReadsThem)
{
    const Volume& v = GetParam();
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    EXPECT_EQ(m_window->m_lblLookingIn->text(), QLatin1String(v.label));
    m_window->show();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(pApp.m_bQuickScan, 1) << "the quick scan stayed a quick scan";
    MsgInfoDlg* done = CompletionDialog();
    ASSERT_TRUE(done) << m_person.outcome.toStdString();
    EXPECT_TRUE(done->DataFoundLabel->text().startsWith(QString::number(pApp.m_nFilesFound)
                                                        + QStringLiteral(" files found in ")))
        << done->DataFoundLabel->text().toStdString();
    EXPECT_TRUE(m_window->DeepScanButton->isEnabled());
    Shoot(QStringLiteral("%1-quick-completed").arg(QLatin1String(v.label)));
    CloseCompletionDialogs();

    // The entries are fls's: every live file and folder, and the deleted ones.
    const QMap<QString, ListedItem> listed = Listed();
    QMap<QString, FoundItem> found;
    for (const FoundItem& item : FoundItems(v.rootId))
        found.insert(Comparable(item.path, item.deleted), item);
    for (auto it = listed.constBegin(); it != listed.constEnd(); ++it) {
        if (it->path == QLatin1String("empty.txt"))
            continue;   // an empty file is not reported
        ASSERT_TRUE(found.contains(it.key())) << it->path.toStdString();
        EXPECT_EQ(found.value(it.key()).deleted, it->deleted) << it->path.toStdString();
        // fls's short listing shows no type for a deleted NTFS folder.
        if (!it->deleted) {
            EXPECT_EQ(found.value(it.key()).folder, it->folder) << it->path.toStdString();
        }
    }

    // The tree shows the volume's folders; everything starts marked.
    ASSERT_GT(m_window->m_treeLeft->topLevelItemCount(), 0);
    QTreeWidgetItem* volume = m_window->m_treeLeft->topLevelItem(0);
    const QStringList folders = TreeTexts(volume);
    for (const Pick& pick : v.picks) {
        if (*pick.folder) {
            EXPECT_TRUE(folders.contains(QLatin1String(pick.folder))) << pick.folder;
        }
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    ClickCheckBox(m_window->m_treeLeft, volume);
    ASSERT_EQ(pApp.m_nMarkedFiles, 0u);

    // The picks, clicked in the details view.
    QTest::mouseClick(m_window->m_btnDetailsView, Qt::LeftButton);
    QMap<QString, QString> inodes;   // file name -> inode of the picked file
    unsigned long long bytes = 0;
    for (const Pick& pick : v.picks) {
        SCOPED_TRACE(pick.name);
        QTreeWidgetItem* folder = *pick.folder ? Row(m_window->m_treeLeft, LeftColumn::Name, QLatin1String(pick.folder))
                                               : volume;
        ASSERT_TRUE(folder);
        ClickText(m_window->m_treeLeft, folder);
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading; }, 30000));
        QTreeWidgetItem* row = ListingRow(m_window->m_treeRight, QLatin1String(pick.name));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(RightColumn::Type).startsWith(QLatin1String("Deleted")), pick.deleted);
        ClickCheckBox(m_window->m_treeRight, row);
        EXPECT_EQ(row->checkState(0), Qt::Checked);
        const FoundItem* file = nullptr;
        for (auto it = found.constBegin(); it != found.constEnd() && !file; ++it) {
            if (!it->folder && it->deleted == pick.deleted && it->path.section(QLatin1Char('/'), -1) == QLatin1String(pick.name))
                file = &*it;
        }
        ASSERT_TRUE(file);
        const ListedItem theirs = listed.value(Comparable(file->path, file->deleted));
        ASSERT_FALSE(theirs.inode.isEmpty());
        inodes.insert(QLatin1String(pick.name), theirs.inode);
        bytes += static_cast<unsigned long long>(file->size);
    }
    EXPECT_EQ(pApp.m_nMarkedFiles, static_cast<unsigned long long>(v.picks.size()));
    EXPECT_EQ(pApp.m_nMarkedBytes, bytes);
    Shoot(QStringLiteral("%1-marked").arg(QLatin1String(v.label)));

    QTemporaryDir destination;
    m_person.destination = destination.path();
    m_person.notices.clear();
    QTest::mouseClick(m_window->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] {
        return !m_person.notices.isEmpty() && !m_window->m_threadSaving.isRunning();
    }, 120000)) << "the save did not end";
    EXPECT_TRUE(m_person.notices.last().contains(QStringLiteral("%1 file(s) saved.").arg(v.picks.size())))
        << m_person.notices.last().toStdString();

    QMap<QString, QString> saved;   // file name -> where it was saved
    QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        saved.insert(QFileInfo(path).fileName(), path);
    }
    EXPECT_EQ(saved.keys(), inodes.keys()) << "only the clicked files are saved";
    for (auto it = inodes.constBegin(); it != inodes.constEnd(); ++it) {
        const QByteArray theirs = ReadWithIcat(m_reference, it.value());
        ASSERT_FALSE(theirs.isEmpty()) << it.key().toStdString();
        EXPECT_TRUE(FileBytes(saved.value(it.key())) == theirs) << it.key().toStdString();
    }
    EXPECT_EQ(pApp.m_nMarkedFiles, 0u);
}

// Deep Scan from the window after the quick scan lists every live file again
// and recovers each with the bytes the sleuth kit reads; a deep scan stopped
// with Yes ends with "Scan aborted." and leaves no abort behind for the next
// job.
TEST_P(VolumeScanWindow, DeepScanFromTheWindowAndStopEndsCleanly)
{
    const Volume& v = GetParam();
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    ASSERT_TRUE(WaitForEnd());
    CloseCompletionDialogs();

    // The graph as it stands after each progress report of the NTFS search
    // for lost records (phase 3 of 5), which walks the whole volume. The
    // phase is taken where the report is made: on a loaded machine the label
    // the window shows may already name the next phase when the window takes
    // the report. The graph is read once the window has taken it (its own
    // connection was made first, so it is handled first).
    QList<double> searchShown;
    QMetaObject::Connection watcher = QObject::connect(
        &m_window->m_threadNTFS, &RangeScanThread::SetProgressValueForSearching, m_window.get(),
        [this, &searchShown] {
            if (QString(pApp.m_strPhaseText) == QLatin1String("Phase 3 of 5"))
                QMetaObject::invokeMethod(
                    m_window.get(), [this, &searchShown] { searchShown << m_window->m_graphScan->value(); },
                    Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // The records the quick scan read are taken over in phase 2 and counted
    // under the text the window shows.
    QStringList takeOverShown;
    QMetaObject::Connection counter = QObject::connect(
        &m_window->m_threadNTFS, &RangeScanThread::ShowProcessInfo, m_window.get(),
        [this, &takeOverShown](const QString& text) {
            if (text.startsWith(QLatin1String("Processing existing files "))
                && QString(pApp.m_strPhaseText) == QLatin1String("Phase 2 of 5"))
                QMetaObject::invokeMethod(
                    m_window.get(), [&takeOverShown, text] { takeOverShown << text; }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    m_window->DeepScanButton->click();
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    EXPECT_FALSE(m_window->DeepScanButton->isEnabled());
    ASSERT_TRUE(WaitForEnd());
    QObject::disconnect(watcher);
    QObject::disconnect(counter);
    EXPECT_TRUE(m_person.outcome.isEmpty()) << m_person.outcome.toStdString();
    if (v.fileSystem == 4) {
        EXPECT_FALSE(takeOverShown.isEmpty()) << "the taking-over of the quick scan's records showed no count";
        ASSERT_GE(searchShown.size(), 3) << "the bar stood still through phase 3";
        EXPECT_TRUE(std::is_sorted(searchShown.cbegin(), searchShown.cend()));
        EXPECT_GE(searchShown.last(), 75.0);
    }
    ASSERT_TRUE(CompletionDialog());
    EXPECT_EQ(CompletionDialog()->DeepScanInfoLabel->text(),
              QStringLiteral("Deep Scan results will report all data found."));
    EXPECT_TRUE(m_window->DeepScanButton->isHidden());
    QSet<QString> names;
    for (const FoundItem& item : FoundItems(v.rootId)) {
        if (!item.folder)
            names.insert(item.path.section(QLatin1Char('/'), -1));
    }
    int live = 0;
    for (const ListedItem& item : Listed()) {
        if (item.deleted || item.folder || item.path == QLatin1String("empty.txt"))
            continue;
        EXPECT_TRUE(names.contains(item.path.section(QLatin1Char('/'), -1))) << item.path.toStdString();
        ++live;
    }
    EXPECT_GT(live, 10);
    EXPECT_GT(m_window->m_treeLeft->topLevelItemCount(), 0);
    CloseCompletionDialogs();

    // The deep scan takes over the records the quick scan read: everything
    // recovered, every live file is saved at its path with the bytes the
    // sleuth kit reads of it, the file whose runs go on in extension records
    // named by its attribute list too.
    if (v.fileSystem == 4) {
        QTemporaryDir theirs;
        QProcess recover;
        recover.start(QStringLiteral("tsk_recover"), {QStringLiteral("-a"), m_reference, theirs.path()});
        ASSERT_TRUE(recover.waitForFinished(120000) && recover.exitCode() == 0);
        m_window->show();
        QTemporaryDir destination;
        int savedCount = 0;
        const QMap<QString, QString> saved = RecoverEverything(destination.path(), &savedCount);
        ASSERT_GT(savedCount, 2000) << m_person.notices.join(QLatin1Char('|')).toStdString();
        // By path below the volume's own folder.
        QMap<QString, QString> byPath;
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
            byPath.insert(it.key().section(QLatin1Char('/'), 1), it.value());
        int compared = 0, equal = 0;
        bool attrlistCompared = false;
        QDirIterator walk(theirs.path(), QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            const QString relative = QDir(theirs.path()).relativeFilePath(path);
            const QByteArray bytesTheyRead = FileBytes(path);
            if (bytesTheyRead.isEmpty())
                continue;   // an empty file is not reported
            ++compared;
            attrlistCompared |= relative == QLatin1String("attrlist.bin");
            const bool same = byPath.contains(relative) && FileBytes(byPath.value(relative)) == bytesTheyRead;
            equal += same ? 1 : 0;
            EXPECT_TRUE(same) << relative.toStdString();
        }
        std::printf("[ figure ] %s: %d of %d live files saved after Deep Scan equal to the sleuth kit's\n", v.label,
                    equal, compared);
        EXPECT_TRUE(attrlistCompared);
        EXPECT_GT(compared, 2000);
        EXPECT_FALSE(m_person.notices.join(QLatin1Char('|')).contains(QStringLiteral("could not be saved")))
            << m_person.notices.join(QLatin1Char('|')).toStdString();
    }

    // A deep scan started from the drive page, stopped at its first progress
    // report with Yes to the question.
    NewWindow();
    RangeScanThread* thread = v.fileSystem == 4 ? static_cast<RangeScanThread*>(&m_window->m_threadNTFS)
                                                : static_cast<RangeScanThread*>(&m_window->m_threadExFat);
    bool asked = false;
    QMetaObject::Connection stopper = QObject::connect(
        thread, &RangeScanThread::SetProgressValueForSearching, m_window.get(),
        [this, &asked](unsigned long value) {
            if (asked || value == 0)
                return;
            asked = true;
            m_window->OnStop();
        },
        Qt::BlockingQueuedConnection);
    m_person.outcome.clear();
    ASSERT_TRUE(m_window->OnDeepScanFromDriveWindow());
    ASSERT_TRUE(WaitForEnd());
    QObject::disconnect(stopper);
    ASSERT_TRUE(asked);
    EXPECT_EQ(m_person.outcome, QStringLiteral("Scan aborted."));
    EXPECT_EQ(pApp.m_bStopProcess, 0) << "the abort belongs to the job it stopped";
    EXPECT_FALSE(CompletionDialog());
    EXPECT_FALSE(thread->isRunning());
}

// Volumes whose boot sectors are gone.
class DamagedVolumeScanWindow : public VolumeScanWindow
{
};

// The quick scan tells the person that it switches to the deep scan, goes
// on with it, and the deep scan lists every live file of the undamaged
// volume.
TEST_P(DamagedVolumeScanWindow, QuickScanSwitchesToTheDeepScanByItself)
{
    const Volume& v = GetParam();
    QStringList switchNotices;
    QObject::connect(m_window.get(), &ScanResults::ShowSwitchToDeepScanMode, m_window.get(),
                     [&switchNotices](bool show) { switchNotices << (show ? QStringLiteral("show") : QStringLiteral("none found")); });
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(switchNotices, QStringList{QStringLiteral("none found")});
    EXPECT_EQ(pApp.m_bDeepScan, 1);
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    EXPECT_EQ(CompletionDialog()->DeepScanInfoLabel->text(),
              QStringLiteral("Deep Scan results will report all data found."));
    QSet<QString> names;
    for (const FoundItem& item : FoundItems(v.rootId)) {
        if (!item.folder)
            names.insert(item.path.section(QLatin1Char('/'), -1));
    }
    int live = 0;
    for (const ListedItem& item : Listed()) {
        if (item.deleted || item.folder || item.path == QLatin1String("empty.txt"))
            continue;
        EXPECT_TRUE(names.contains(item.path.section(QLatin1Char('/'), -1))) << item.path.toStdString();
        ++live;
    }
    EXPECT_GT(live, 10);
}

// The deep scan of an NTFS volume that lost its boot sectors and the start
// of its MFT: everything marked and recovered, every live file of the intact
// twin is saved with the bytes the sleuth kit reads of it there (the file
// fragmented into hundreds of runs, its runs in extension records, too), and
// the counters are what the tree holds and what is saved.
TEST_P(DamagedVolumeScanWindow, DeepScanSavesEveryLiveFileOfTheIntactTwin)
{
    const Volume& v = GetParam();
    if (v.fileSystem != 4)
        GTEST_SKIP() << "the NTFS case";
    ASSERT_TRUE(m_window->OnDeepScanFromDriveWindow());
    m_window->show();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    CloseCompletionDialogs();
    const QList<FoundItem> files = FoundFiles(v.rootId);
    long long bytes = 0;
    for (const FoundItem& item : files)
        bytes += item.size;
    EXPECT_EQ(pApp.m_nFilesFound, static_cast<unsigned long long>(files.size()));
    EXPECT_EQ(pApp.m_nBytesFound, static_cast<unsigned long long>(bytes));

    QTemporaryDir theirs;
    QProcess recover;
    recover.start(QStringLiteral("tsk_recover"), {QStringLiteral("-a"), m_reference, theirs.path()});
    ASSERT_TRUE(recover.waitForFinished(120000) && recover.exitCode() == 0);
    QTemporaryDir destination;
    int savedCount = 0;
    const QMap<QString, QString> saved = RecoverEverything(destination.path(), &savedCount);
    EXPECT_EQ(savedCount, files.size()) << "Recover saves what the counters report";
    QMultiMap<QString, QString> byName;
    for (const QString& path : saved)
        byName.insert(QFileInfo(path).fileName(), path);
    int live = 0;
    QDirIterator walk(theirs.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QByteArray bytesTheyRead = FileBytes(path);
        if (bytesTheyRead.isEmpty())
            continue;   // an empty file is not reported
        bool same = false;
        for (const QString& ours : byName.values(QFileInfo(path).fileName()))
            same = same || FileBytes(ours) == bytesTheyRead;
        EXPECT_TRUE(same) << QDir(theirs.path()).relativeFilePath(path).toStdString();
        ++live;
    }
    EXPECT_GT(live, 2000);
}

// An NTFS volume made over an older FAT volume.
class FormerFatVolumeScanWindow : public VolumeScanWindow
{
};

// The deep scan shows its five phases in turn beside the graph, and the tree
// is built while the last one shows; the old FAT folders are in the tree.
TEST_P(FormerFatVolumeScanWindow, DeepScanShowsEachPhaseInTurnAndBuildsTheTreeInTheLast)
{
    QStringList phasesShown;
    QString phaseAtTree;
    QMetaObject::Connection watcher = QObject::connect(
        &m_window->m_threadNTFS, &RangeScanThread::ShowProcessInfo, m_window.get(),
        [this, &phasesShown, &phaseAtTree](const QString& text) {
            const QString phase = m_window->m_lblPhase->text();
            if (phase.startsWith(QLatin1String("Phase ")) && (phasesShown.isEmpty() || phasesShown.last() != phase))
                phasesShown << phase;
            if (text.startsWith(QLatin1String("Creating directory tree")))
                phaseAtTree = phase;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(m_window->OnDeepScanFromDriveWindow());
    ASSERT_TRUE(WaitForEnd());
    QObject::disconnect(watcher);
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    CloseCompletionDialogs();
    EXPECT_EQ(phaseAtTree.toStdString(), "Phase 5 of 5");
    // A short phase may pass between two repaints of a loaded machine, but
    // none comes back after a later one.
    for (int i = 1; i < phasesShown.size(); ++i)
        EXPECT_LT(phasesShown[i - 1], phasesShown[i]) << phasesShown.join(QLatin1String(", ")).toStdString();
    EXPECT_EQ(phasesShown.last().toStdString(), "Phase 5 of 5");
    QStringList tree;
    for (int i = 0; i < m_window->m_treeLeft->topLevelItemCount(); ++i)
        tree += TreeTexts(m_window->m_treeLeft->topLevelItem(i));
    EXPECT_TRUE(tree.contains(QStringLiteral("FAT Folders"))) << tree.join(QLatin1String(", ")).toStdString();
    EXPECT_EQ(m_window->m_lblPhase->text().toStdString(), "Phase 5 of 5");
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, FormerFatVolumeScanWindow,
    ::testing::Values(Volume{"NTFSOVERFAT", "ntfs/reformatted.img", 4, 1, 5, {}, nullptr, false}),
    [](const auto& info) { return std::string(info.param.label); });

// Volumes only ntfs-3g reads (clusters above 64 KiB), beside the files its
// ntfscat read of them.
class OutsideReaderScanWindow : public VolumeScanWindow
{
};

// The quick scan's counters are what the tree holds; everything marked and
// recovered, every file is saved at its path with ntfscat's bytes.
TEST_P(OutsideReaderScanWindow, QuickScanSavesEveryFileAsNtfscatReadsIt)
{
    const Volume& v = GetParam();
    ASSERT_TRUE(m_window->OnStartScanningProcess());
    m_window->show();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(pApp.m_bQuickScan, 1) << "the quick scan stayed a quick scan";
    ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
    CloseCompletionDialogs();
    const QList<FoundItem> files = FoundFiles(v.rootId);
    EXPECT_EQ(pApp.m_nFilesFound, static_cast<unsigned long long>(files.size()));

    const QDir theirs(m_reference + QStringLiteral(".files"));
    QMap<QString, QByteArray> expected;
    QDirIterator walk(theirs.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        expected.insert(theirs.relativeFilePath(path), FileBytes(path));
    }
    ASSERT_FALSE(expected.isEmpty());
    QTemporaryDir destination;
    int savedCount = 0;
    const QMap<QString, QString> saved = RecoverEverything(destination.path(), &savedCount);
    EXPECT_EQ(savedCount, files.size()) << "Recover saves what the counters report";
    // ntfsls leaves out the volume's own files ($ObjId and the like), which
    // the scan lists under "Lost Folders".
    int userFiles = 0;
    for (const QString& path : saved.keys())
        userFiles += path.contains(QStringLiteral("/$")) ? 0 : 1;
    EXPECT_EQ(userFiles, expected.size()) << QStringList(saved.keys()).join(QLatin1Char(' ')).toStdString();
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        QString ours;
        for (auto s = saved.constBegin(); s != saved.constEnd() && ours.isEmpty(); ++s) {
            if (s.key().endsWith(QLatin1Char('/') + it.key()))
                ours = s.value();
        }
        ASSERT_FALSE(ours.isEmpty()) << it.key().toStdString();
        EXPECT_TRUE(FileBytes(ours) == it.value()) << it.key().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, OutsideReaderScanWindow,
    ::testing::Values(Volume{"NTFS2M", "ntfs-sweep/s512-c2097152.img", 4, 1, 5, {}},
                      Volume{"NTFS128K4KON512", "ntfs-sweep/s4096-c131072.img", 4, 1, 5, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// NTFS volumes whose files have several hard links.
class HardLinkVolumeScanWindow : public VolumeScanWindow
{
};

// How a scan of the table below is started.
enum class LinkScan
{
    Quick,            // the drive page's quick scan
    DeepAfterQuick,   // the window's Deep Scan, taking over the quick scan's records
    DeepFromDrive,    // the drive page's deep scan, which reads the records itself
};

// Every scan lists each file at every path fls lists it, and nowhere else
// (the DOS name beside a long name is no path of its own); the counters are
// what the tree holds, and Recover saves each path with the bytes icat reads
// of the file, the deleted one too.
TEST_P(HardLinkVolumeScanWindow, EveryScanListsAndSavesEachFileAtEveryPathFlsLists)
{
    const Volume& v = GetParam();
    QMap<QString, ListedItem> theirs;   // the files fls lists, by comparable path
    for (const ListedItem& item : Listed()) {
        if (!item.folder)
            theirs.insert(Comparable(item.path, item.deleted), item);
    }
    ASSERT_GE(theirs.size(), 9);
    const struct
    {
        const char* label;
        LinkScan how;
    } scans[] = {
        {"quick scan", LinkScan::Quick},
        {"deep scan after the quick scan", LinkScan::DeepAfterQuick},
        {"deep scan from the drive page", LinkScan::DeepFromDrive},
    };
    for (const auto& scan : scans) {
        SCOPED_TRACE(scan.label);
        if (scan.how == LinkScan::DeepAfterQuick) {
            m_window->DeepScanButton->click();
        } else {
            NewWindow();
            m_person.outcome.clear();
            ASSERT_TRUE(scan.how == LinkScan::Quick ? m_window->OnStartScanningProcess()
                                                    : m_window->OnDeepScanFromDriveWindow());
        }
        m_window->show();
        ASSERT_TRUE(WaitForEnd());
        ASSERT_TRUE(CompletionDialog()) << m_person.outcome.toStdString();
        EXPECT_EQ(pApp.m_bQuickScan, scan.how == LinkScan::Quick ? 1 : 0);
        CloseCompletionDialogs();

        const QList<FoundItem> files = FoundFiles(v.rootId);
        QMap<QString, FoundItem> ours;
        for (const FoundItem& item : files)
            ours.insert(Comparable(item.path, item.deleted), item);
        EXPECT_EQ(ours.size(), files.size()) << "a path listed twice";
        EXPECT_EQ(QStringList(ours.keys()).join(QLatin1String(" | ")).toStdString(),
                  QStringList(theirs.keys()).join(QLatin1String(" | ")).toStdString());
        int inTree = 0;
        for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it) {
            if (!ours.contains(it.key()))
                continue;
            ++inTree;
            EXPECT_EQ(ours.value(it.key()).deleted, it->deleted) << it->path.toStdString();
        }
        EXPECT_EQ(pApp.m_nFilesFound, static_cast<unsigned long long>(files.size()));

        QTemporaryDir destination;
        int savedCount = 0;
        const QMap<QString, QString> saved = RecoverEverything(destination.path(), &savedCount);
        EXPECT_EQ(savedCount, files.size()) << m_person.notices.join(QLatin1Char('|')).toStdString();
        QMap<QString, QString> byPath;   // below the volume's own folder
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
            byPath.insert(it.key().section(QLatin1Char('/'), 1), it.value());
        int equal = 0;
        for (auto it = theirs.constBegin(); it != theirs.constEnd(); ++it) {
            QString path;
            for (auto s = byPath.constBegin(); s != byPath.constEnd() && path.isEmpty(); ++s) {
                if (Comparable(s.key(), it->deleted) == it.key())
                    path = s.value();
            }
            const QByteArray bytes = ReadWithIcat(m_reference, it->inode);
            ASSERT_FALSE(bytes.isEmpty()) << it->path.toStdString();
            const bool same = !path.isEmpty() && FileBytes(path) == bytes;
            EXPECT_TRUE(same) << it->path.toStdString();
            equal += same ? 1 : 0;
        }
        std::printf("[ figure ] %s, %s: %d of %d paths fls lists are in the tree (%d files there), %d saved equal "
                    "to icat\n",
                    v.label, scan.label, inTree, static_cast<int>(theirs.size()), static_cast<int>(files.size()), equal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, HardLinkVolumeScanWindow,
    ::testing::Values(Volume{"NTFSLINKS", "ntfs/links.img", 4, 1, 5, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// Whole disks as the drive list shows them.
class WholeDiskScanWindow : public VolumeScanWindow
{
};

// A whole disk whose NTFS boot sector is wiped, deep-scanned from the record
// the drive list makes of it: the counters the window reports are what its
// tree holds and what Recover saves, and no count stands beside an empty tree.
TEST_P(WholeDiskScanWindow, DeepScanCountersAreWhatTheTreeHoldsAndRecoverSaves)
{
    tagDriveInfo* disk = NewDiskRecord(m_image, QStringLiteral("disk946"), GetParam().multiplier);
    QList<tagDriveInfo*> volumes = SearchVolumes(disk);
    ASSERT_EQ(volumes.size(), 1);
    std::memcpy(&m_drive, volumes.first(), sizeof m_drive);
    m_drive.pNext = nullptr;
    FreeVolumes(volumes);
    std::free(disk);

    ASSERT_TRUE(m_window->OnDeepScanFromDriveWindow());
    m_window->show();
    ASSERT_TRUE(WaitForEnd());
    const QList<FoundItem> files = FoundFiles(GetParam().rootId);
    long long bytes = 0;
    for (const FoundItem& item : files)
        bytes += item.size;
    EXPECT_EQ(pApp.m_nFilesFound, static_cast<unsigned long long>(files.size()));
    EXPECT_EQ(pApp.m_nBytesFound, static_cast<unsigned long long>(bytes));
    if (m_window->m_treeLeft->topLevelItemCount() == 0) {
        EXPECT_EQ(m_person.outcome, QStringLiteral("No Data Found !"));
        EXPECT_EQ(pApp.m_nFilesFound, 0u);
        return;
    }
    CloseCompletionDialogs();
    QTemporaryDir destination;
    int savedCount = 0;
    const QMap<QString, QString> saved = RecoverEverything(destination.path(), &savedCount);
    const QString notices = m_person.notices.join(QLatin1Char('|'));
    EXPECT_EQ(savedCount, files.size()) << notices.toStdString();
    EXPECT_FALSE(notices.contains(QStringLiteral("could not be saved"))) << notices.toStdString();
    EXPECT_EQ(saved.size(), files.size());
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, WholeDiskScanWindow,
    ::testing::Values(Volume{"NTFSWIPEDDISK", "ntfs/noboot.img", 4, 1, 5, {}, "ntfs/ntfs512.img"},
                      // The same damage inside an MBR partition.
                      Volume{"NTFSWIPEDMBR", "ntfs-sweep/s512-c4096-wiped-mbr512.img", 4, 1, 5, {},
                             "ntfs-sweep/s512-c4096.img"}),
    [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Volumes, DamagedVolumeScanWindow,
    ::testing::Values(Volume{"NTFSNOBOOT", "ntfs/nothing.img", 4, 1, 5, {}, "ntfs/ntfs512.img"},
                      Volume{"EXNOBOOT", "exfat/exfat-noboots.img", 3, 1, 1, {}, "exfat/exfat-4k.img"}),
    [](const auto& info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Volumes, VolumeScanWindow,
    ::testing::Values(Volume{"NTFSVOL", "ntfs/ntfs512.img", 4, 1, 5, kNtfsPicks},
                      Volume{"NTFS4K", "ntfs/ntfs4096.img", 4, 8, 5, kNtfsPicks},
                      // The volume's own sector size rules, whatever the device's is.
                      Volume{"NTFS4KON512", "ntfs/ntfs4096.img", 4, 1, 5, kNtfsPicks},
                      Volume{"NTFS512ON4K", "ntfs/ntfs512.img", 4, 8, 5, kNtfsPicks},
                      Volume{"EXCARD", "exfat/exfat-4k.img", 3, 1, 1, kExFatPicks}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
