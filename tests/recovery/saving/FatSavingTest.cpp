#include "FatScanHarness.h"
#include "SavingHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/tagNTDIR.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// Every test saves from a scanned FAT image into a fresh folder; the image
// must be unchanged afterwards.
class FatSaving : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");   // DOS times are local; istat then prints them as stored
        tzset();
        image = FatImage(QString::fromLatin1(GetParam()));
        imageHash = FileHash(image);
        found = harness.Scan(image, false);
        ReadyVolumeSave(harness.drive, 2);
        pApp.m_pDosPartition = &harness.engine;
        ASSERT_TRUE(destination.isValid());
        for (const FoundItem& item : found)
            listed.insert(item.path, item);
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
        pApp.m_pDosPartition = nullptr;
    }

    QString Saved(const QString& path) const { return destination.path() + QStringLiteral("/#Root/") + path; }
    // Marks every file and folder of the Classic List.
    void MarkAll()
    {
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
    }
    // The files a reader outside the program reads whole, with their bytes.
    QMap<QString, QByteArray> Reference()
    {
        QMap<QString, ListedItem> byPath;
        for (const ListedItem& item : ListWithFls(image))
            byPath.insert(Comparable(item.path, item.deleted), item);
        QMap<QString, QByteArray> files;
        for (const FoundItem& item : found) {
            const QString key = Comparable(item.path, item.deleted);
            if (item.folder || !byPath.contains(key))
                continue;
            const QByteArray bytes = ReadWithIcat(image, byPath.value(key).inode);
            // A deleted file whose clusters a live file took since is read
            // short by icat; it is compared only where both read it whole.
            if (item.deleted && bytes.size() != item.size)
                continue;
            files.insert(item.path, bytes);
        }
        return files;
    }

    FatScanHarness harness;
    QString image;
    QByteArray imageHash;
    QList<FoundItem> found;
    QMap<QString, FoundItem> listed;
    QTemporaryDir destination;
};

// The cases that need no large volume run on the small ones.
class FatSavingSmall : public FatSaving
{
};

QString IstatWritten(const QString& image, const QString& inode)
{
    QProcess istat;
    istat.start(QStringLiteral("istat"), {image, inode});
    istat.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(istat.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Written:")))
            return line.section(QLatin1Char('\t'), 1).left(16);
    }
    return {};
}

}

TEST_P(FatSaving, SavesTheMarkedTreeWithTheBytesAndTimesTheSleuthKitReads)
{
    MarkAll();
    const QMap<QString, QByteArray> reference = Reference();
    ASSERT_GT(reference.size(), 5);
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, static_cast<unsigned long>(found.size()));
    EXPECT_TRUE(report.rootMade);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);

    for (auto it = reference.constBegin(); it != reference.constEnd(); ++it) {
        const QString path = Saved(it.key());
        ASSERT_TRUE(QFileInfo(path).isFile()) << it.key().toStdString();
        EXPECT_TRUE(FileBytes(path) == it.value()) << it.key().toStdString();
    }
    // Every saved file lost its mark; folders whose files all saved too.
    for (const FoundItem& item : found) {
        if (!item.folder && QFileInfo(Saved(item.path)).isFile()) {
            EXPECT_EQ(item.record->bTreeCheck, 1) << item.path.toStdString();
        }
    }
    EXPECT_EQ(report.saved + report.skipped, static_cast<unsigned long long>(
                                                 std::count_if(found.begin(), found.end(),
                                                               [](const FoundItem& i) { return !i.folder; })));

    // Modification times of live files as istat shows them, to the minute.
    for (const ListedItem& item : ListWithFls(image)) {
        if (item.folder || item.deleted || !listed.contains(item.path))
            continue;
        const QString written = IstatWritten(image, item.inode);
        const QDateTime saved = QFileInfo(Saved(item.path)).lastModified().toUTC();
        EXPECT_EQ(saved.toString(QStringLiteral("yyyy-MM-dd HH:mm")), written) << item.path.toStdString();
    }
}

TEST_P(FatSavingSmall, ASecondSaveAsksAtEveryClashAndNeverWritesOver)
{
    MarkAll();
    SavingRun first;
    const SavingReport one = first.Run(destination.path(), true);
    ASSERT_GT(one.saved, 5u);
    EXPECT_EQ(first.clashQuestions, 0);

    // Unanswered (the dialog closed): every clash is skipped, nothing written over.
    QMap<QString, QDateTime> before;
    QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        before.insert(path, QFileInfo(path).lastModified());
    }
    MarkAll();
    SavingRun unanswered;
    const SavingReport two = unanswered.Run(destination.path(), false);
    EXPECT_EQ(two.saved, 0u);
    EXPECT_EQ(two.skipped, one.saved);
    EXPECT_GT(unanswered.clashQuestions, 0);
    for (const FoundItem& item : found)
        if (!item.folder && before.contains(Saved(item.path))) {
            EXPECT_EQ(item.record->bTreeCheck, 2) << "a skipped file keeps its mark";
        }

    // Rename All: every file once more, as the first free Copy<n>_ name.
    SavingRun renaming;
    renaming.onClash = [](QString*, const QString&, int) { pApp.m_bRenameAll = 1; };
    const SavingReport three = renaming.Run(destination.path(), true);
    EXPECT_EQ(three.saved, one.saved);
    EXPECT_EQ(renaming.clashQuestions, 1);
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QFileInfo original(it.key());
        const QString copy = original.path() + QStringLiteral("/Copy1_") + original.fileName();
        EXPECT_TRUE(FileBytes(copy) == FileBytes(it.key())) << copy.toStdString();
        EXPECT_EQ(original.lastModified(), it.value()) << "written over: " << it.key().toStdString();
    }

    // A typed name is used as typed; Copy2_ follows Copy1_.
    SavingRun typed;
    typed.onClash = [](QString* newName, const QString& name, int) {
        pApp.m_bRenameFile = 1;
        *newName = QStringLiteral("typed ") + name;
    };
    typed.Run(destination.path(), true);
    EXPECT_TRUE(QFileInfo(Saved(QStringLiteral("README.TXT")).replace(QStringLiteral("README"),
                                                                        QStringLiteral("typed README")))
                    .isFile());
    SavingRun again;
    again.onClash = [](QString*, const QString&, int) { pApp.m_bRenameAll = 1; };
    again.Run(destination.path(), true);
    EXPECT_TRUE(QFileInfo(Saved(QStringLiteral("Copy2_README.TXT"))).isFile());
}

TEST_P(FatSavingSmall, HostileNamesStayInsideTheDestination)
{
    const FoundItem* readme = nullptr;
    for (const FoundItem& item : found)
        if (item.path == QLatin1String("README.TXT"))
            readme = &item;
    ASSERT_NE(readme, nullptr);
    const QString hostile[] = {QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("/tmp/escaped"),
                               QString(255, QLatin1Char('L')) + QStringLiteral(".txt"), QStringLiteral("a_b")};
    std::vector<std::unique_ptr<tagNTDIR>> entries;
    std::vector<std::u16string> names;
    names.reserve(std::size(hostile));
    for (const QString& name : hostile) {
        names.emplace_back(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size()));
        auto copy = std::make_unique<tagNTDIR>(*readme->record);
        copy->qwEntryId = 900000 + entries.size();
        copy->pNext = nullptr;
        copy->pName = names.back().data();
        copy->bTreeCheck = 2;
        MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(copy->qwParentId), copy.get());
        entries.push_back(std::move(copy));
    }
    // A link planted where a sanitised name lands must not be followed.
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(destination.path()).mkpath(QStringLiteral("#Root")));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/victim"), Saved(QStringLiteral("__"))));

    SavingRun run;
    run.onClash = [](QString*, const QString&, int) { pApp.m_bRenameAll = 1; };
    pApp.m_nActiveParentHash = 1;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = r == pApp.m_pNTDirHead ? 2 : 1;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.saved, 5u);
    for (const auto& e : entries) {
        for (auto it = pApp.m_hashFoundByExt.begin(); it != pApp.m_hashFoundByExt.end();)
            it = it.value() == e.get() ? pApp.m_hashFoundByExt.erase(it) : std::next(it);
    }

    EXPECT_FALSE(QFileInfo::exists(outside.path() + QStringLiteral("/victim")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/escaped")));
    const QByteArray bytes = FileBytes(Saved(QStringLiteral("Copy1___")));
    EXPECT_EQ(bytes.size(), readme->size);
    EXPECT_EQ(FileBytes(Saved(QStringLiteral("Copy1_a_b"))), bytes) << "two names sanitised alike: each saved once";
    EXPECT_EQ(FileBytes(Saved(QStringLiteral("a_b"))), bytes);
    EXPECT_EQ(FileBytes(Saved(QStringLiteral("_tmp_escaped"))), bytes);
    QStringList all;
    QDirIterator walk(destination.path(), QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
        all << path;
    }
    EXPECT_EQ(all.size(), 1 + 1 + 5) << all.join(QLatin1Char('\n')).toStdString();   // #Root, link, five files
}

TEST_P(FatSavingSmall, EntriesWithoutASaverOrWithUnreadableDataAreReported)
{
    MarkAll();
    // An entry marked as HFS+ that no former catalog named: it goes to the
    // HFS+ saver, which finds no fork to read, so it counts as failed and
    // keeps its mark.
    tagNTDIR* hfs = nullptr;
    tagNTDIR* deleted = nullptr;
    for (const FoundItem& item : found) {
        if (!item.folder && !item.deleted && !hfs && !item.path.contains(QLatin1Char('/')))
            hfs = const_cast<tagNTDIR*>(item.record);
        else if (!item.folder && item.deleted && !deleted && item.size > 1024)
            deleted = const_cast<tagNTDIR*>(item.record);
    }
    ASSERT_TRUE(hfs && deleted);
    hfs->bFileSystem = 5;
    // A deleted file whose run reaches past the end of the image: the
    // sectors that cannot be read are written as zeros and counted.
    harness.engine.m_nTotalSectors += 4096;
    const long long clusters = harness.engine.ClusterCount();
    deleted->qwStartLocation = static_cast<uint64_t>(clusters + 1 - 1);
    const QString deletedName = QString::fromUtf16(deleted->pName);

    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_GE(report.failed, 1u);
    EXPECT_EQ(hfs->bTreeCheck, 2);
    EXPECT_GT(report.unreadableSectors, 0u);
    EXPECT_GT(report.saved, 3u);
}

// The marks the save takes off reach the window together, now and then, not
// one folder at a time: the thread waits on the window once per bundle. Every
// folder saved whole is in them, marked as being saved before it is unmarked.
TEST_P(FatSavingSmall, MarksReachTheWindowInBundlesAndInOrder)
{
    MarkAll();
    QList<SavedMark> marks;
    int bundles = 0;
    SavingRun run;
    QObject::connect(&run.thread, &QSavingFilesThread::MarksAfterSave, &run.thread,
                     [&](const std::vector<SavedMark>* sent) {
                         ++bundles;
                         marks.append(QList<SavedMark>(sent->begin(), sent->end()));
                     },
                     Qt::DirectConnection);
    QElapsedTimer timer;
    timer.start();
    const SavingReport report = run.Run(destination.path(), false);
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(report.failed, 0u);

    QSet<uint64_t> savedFolders{pApp.m_pNTDirHead->qwEntryId};
    for (const FoundItem& item : found)
        if (item.folder && QFileInfo(Saved(item.path)).isDir())
            savedFolders.insert(item.record->qwEntryId);
    ASSERT_GE(savedFolders.size(), 3);
    QSet<uint64_t> beingSaved, done;
    for (const SavedMark& mark : marks) {
        if (mark.row || !savedFolders.contains(mark.id))
            continue;
        if (mark.state == 1) {
            EXPECT_FALSE(done.contains(mark.id));
            beingSaved.insert(mark.id);
        } else {
            EXPECT_TRUE(beingSaved.contains(mark.id)) << "unmarked before it was being saved";
            done.insert(mark.id);
        }
    }
    EXPECT_EQ(done, savedFolders);
    // A bundle at most every tenth of a second, and the last one at the end.
    EXPECT_LE(bundles, 1 + static_cast<int>(elapsed / 100));
}

INSTANTIATE_TEST_SUITE_P(Images, FatSaving, ::testing::Values("fat12.img", "fat16.img", "fat32.img"),
                         [](const auto& info) { return QString::fromLatin1(info.param).remove(".img").toStdString(); });
INSTANTIATE_TEST_SUITE_P(Images, FatSavingSmall, ::testing::Values("fat12.img", "fat16.img"),
                         [](const auto& info) { return QString::fromLatin1(info.param).remove(".img").toStdString(); });
