#include "NtfsScanHarness.h"
#include "SavingHarness.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/JpegSignature.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>
#include <QtEndian>

#include <algorithm>
#include <ctime>

namespace {

struct Volume
{
    const char* image;
    unsigned int multiplier;
};

// Every test saves from a scanned NTFS image into a fresh folder; the image
// must be unchanged afterwards.
class NtfsSaving : public ::testing::Test
{
protected:
    void Start(const QString& name, bool deep, unsigned int multiplier = 1)
    {
        qputenv("TZ", "UTC");   // the saved dates read back as local times
        tzset();
        image = NtfsImage(name);
        imageHash = FileHash(image);
        found = harness.Scan(image, deep, multiplier);
        harness.drive->bFileSystem = 4;
        harness.drive->dwParentId = 1;
        harness.drive->dwSectorMultiplier = multiplier;
        pApp.m_pNTFileSys = &harness.engine;
        pApp.m_nEdition = 16;
        pApp.m_nActiveParentHash = 1;
        pApp.m_strSaveSourcePath.clear();
        pApp.m_bFileFilterMode = 0;
        ASSERT_TRUE(destination.isValid());
    }
    void TearDown() override
    {
        pApp.m_pNTFileSys = nullptr;
        EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
    }

    QString Saved(const QString& path) const { return destination.path() + QStringLiteral("/#Root/") + path; }
    void MarkAll()
    {
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
    }
    // Marks no file; every folder partly, so that the walk enters it.
    void MarkFoldersOnly()
    {
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = (r->bAttributes & 0x10) ? 3 : 1;
    }
    const NtfsItem* Find(const QString& path) const
    {
        for (const NtfsItem& item : found)
            if (item.path == path)
                return &item;
        return nullptr;
    }

    NtfsScanHarness harness;
    QString image;
    QByteArray imageHash;
    QList<NtfsItem> found;
    QTemporaryDir destination;
};

class NtfsSavingVolumes : public NtfsSaving, public ::testing::WithParamInterface<Volume>
{
};

// The live files, and the deleted ones the sleuth kit reads whole, as
// tsk_recover writes them, by path.
QMap<QString, QByteArray> RecoveredByTsk(const QString& image, const QString& folder)
{
    QMap<QString, QByteArray> files;
    if (!RecoverWithTsk(image, folder))
        return files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        files.insert(QDir(folder).relativeFilePath(path), FileBytes(path));
    }
    return files;
}

// The modification date istat shows for an inode, to the minute.
QString IstatModified(const QString& image, const QString& inode)
{
    QProcess istat;
    istat.start(QStringLiteral("istat"), {image, inode});
    istat.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(istat.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("File Modified:")))
            return line.section(QLatin1Char('\t'), 1).left(16);
    return {};
}

}  // namespace

TEST_P(NtfsSavingVolumes, SavesEveryKindOfFileWithTheBytesAndDatesTheSleuthKitReads)
{
    const Volume v = GetParam();
    Start(QString::fromLatin1(v.image), false, v.multiplier);
    if (!NtfsImageMounted(QString::fromLatin1(v.image)))
        GTEST_SKIP() << "the image could not be mounted when it was made; its special files are missing";
    MarkAll();
    QTemporaryDir tsk;
    const QMap<QString, QByteArray> reference = RecoveredByTsk(image, tsk.path());
    ASSERT_GT(reference.size(), 2000);

    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false, static_cast<unsigned long>(found.size()));
    EXPECT_TRUE(report.rootMade);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_EQ(report.saved, static_cast<unsigned long long>(std::count_if(
                                found.begin(), found.end(), [](const NtfsItem& i) { return !i.folder; })));

    // Each kind by name first, so that a miss says which, with its date as istat shows it.
    QMap<QString, QString> inodes;
    for (const BodyItem& item : ListBodyWithFls(image))
        inodes.insert(item.path, item.inode);
    for (const char* kind : {"Documents/small.txt", "sparse.bin", "packed/text.txt", "packed/mixed.bin",
                             "fragmented.bin", "attrlist.bin", "trash/deleted.bin", "Photos/camera.jpg",
                             "Documents/Reports 2024/Quarter One/Very long file name of the first quarter.csv"}) {
        const QString path = QString::fromLatin1(kind);
        ASSERT_TRUE(reference.contains(path)) << kind;
        EXPECT_TRUE(FileBytes(Saved(path)) == reference[path]) << kind;
        EXPECT_EQ(QFileInfo(Saved(path)).lastModified().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                  IstatModified(image, inodes.value(path).section(QLatin1Char('-'), 0, 0)))
            << kind;
    }
    int compared = 0;
    for (auto it = reference.constBegin(); it != reference.constEnd(); ++it) {
        const NtfsItem* item = Find(it.key());
        // A deleted file whose clusters a live file took since is read short
        // by the sleuth kit; it is compared only where both read it whole.
        if (item && item->deleted && it.value().size() != item->size)
            continue;
        ASSERT_TRUE(QFileInfo(Saved(it.key())).isFile()) << it.key().toStdString();
        EXPECT_TRUE(FileBytes(Saved(it.key())) == it.value()) << it.key().toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 2000);

    // Modification dates as the sleuth kit reads them, to the minute.
    int dated = 0;
    for (const BodyItem& item : ListBodyWithFls(image)) {
        const QString path = Saved(item.path);
        if (item.folder || item.deleted || !QFileInfo(path).isFile())
            continue;
        const long long want = item.modified;   // saved to the second and below, as stored
        EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), want) << item.path.toStdString();
        ++dated;
    }
    EXPECT_GT(dated, 2000);
    // Saved files lost their marks.
    for (const NtfsItem& item : found)
        if (!item.folder) {
            EXPECT_EQ(item.record->bTreeCheck, 1) << item.path.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsSavingVolumes,
                         ::testing::Values(Volume{"ntfs512.img", 1}, Volume{"ntfs4096.img", 8},
                                           Volume{"ntfs512c1k.img", 1}));

TEST_F(NtfsSaving, RecordsOfTheDeepScanAreSavedFromWhereTheyWereFound)
{
    // Both boot sectors and the start of the MFT are gone: the files come
    // from FILE records found on the volume. Their bytes are those the
    // sleuth kit reads from the undamaged original.
    Start(QStringLiteral("nothing.img"), true);
    if (!NtfsImageMounted(QStringLiteral("ntfs512.img")))
        GTEST_SKIP() << "the image could not be mounted when it was made; its special files are missing";
    QTemporaryDir tsk;
    const QMap<QString, QByteArray> original = RecoveredByTsk(NtfsImage(QStringLiteral("ntfs512.img")), tsk.path());
    MarkAll();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.unreadableSectors, 0u);

    // Names that occur once in the original stand for their files.
    QMap<QString, QStringList> byName;
    for (auto it = original.constBegin(); it != original.constEnd(); ++it)
        byName[QFileInfo(it.key()).fileName()].append(it.key());
    int compared = 0;
    for (const NtfsItem& item : found) {
        const QString name = QFileInfo(item.path).fileName();
        if (item.folder || item.deleted || byName.value(name).size() != 1)
            continue;
        const QByteArray want = original[byName[name].first()];
        if (want.size() != item.size)
            continue;
        EXPECT_TRUE(FileBytes(Saved(item.path)) == want) << item.path.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 1000);
    for (const char* kind : {"sparse.bin", "text.txt", "mixed.bin", "fragmented.bin", "small.txt", "camera.jpg"}) {
        const auto it = std::find_if(found.begin(), found.end(), [&](const NtfsItem& i) {
            return !i.deleted && QFileInfo(i.path).fileName() == QLatin1String(kind);
        });
        ASSERT_NE(it, found.end()) << kind;
        EXPECT_TRUE(FileBytes(Saved(it->path)) == original[byName[QString::fromLatin1(kind)].first()]) << kind;
    }
}

// The attribute list of attrlist.bin names the piece of its run list that
// starts further into the file before the one that starts at its first
// cluster: the pieces are not joined out of place, and the file is not
// counted as saved; what is written of it is the start of its own bytes.
TEST_F(NtfsSaving, ARunListPieceNamedOutOfPlaceLeavesTheFileNotSaved)
{
    if (!QFileInfo::exists(NtfsImage(QStringLiteral("listorder.img"))))
        GTEST_SKIP() << "the image could not be mounted when it was made; it has no attribute list to change";
    Start(QStringLiteral("listorder.img"), false);
    const NtfsItem* file = Find(QStringLiteral("attrlist.bin"));
    ASSERT_TRUE(file);
    QString inode;
    for (const BodyItem& item : ListBodyWithFls(NtfsImage(QStringLiteral("ntfs512.img"))))
        if (item.path == QLatin1String("attrlist.bin"))
            inode = item.inode;
    const QByteArray want = ReadWithIcat(NtfsImage(QStringLiteral("ntfs512.img")), inode);
    ASSERT_EQ(want.size(), file->size);
    MarkFoldersOnly();
    const_cast<tagNTDIR*>(file->record)->bTreeCheck = 2;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.saved, 0u);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(file->record->bTreeCheck, 2) << "a file not saved keeps its mark";
    const QByteArray saved = FileBytes(Saved(QStringLiteral("attrlist.bin")));
    EXPECT_LT(saved.size(), want.size());
    EXPECT_TRUE(want.startsWith(saved));
}

namespace {

// The VCNs at which istat lists the pieces of an inode's $DATA in its
// attribute list, in the list's order.
QList<long long> DataPiecesWithIstat(const QString& image, const QString& inode)
{
    QProcess istat;
    istat.start(QStringLiteral("istat"), {image, inode});
    istat.waitForFinished(60000);
    QList<long long> vcns;
    const QRegularExpression piece(QStringLiteral("^Type: 128-\\d+\\s+MFT Entry: \\d+\\s+VCN: (\\d+)$"));
    for (const QString& line : QString::fromUtf8(istat.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = piece.match(line.trimmed());
        if (m.hasMatch())
            vcns << m.captured(1).toLongLong();
    }
    return vcns;
}

class NtfsSavingScans : public NtfsSaving, public ::testing::WithParamInterface<bool>
{
};

}  // namespace

// A compressed file whose run list goes on in an extension record that
// starts inside a compression unit: the units are counted over the whole
// run list, so the unit cut by the record and every unit after it are read
// at their own clusters, by both scans.
TEST_P(NtfsSavingScans, ACompressedFileWhoseRunListGoesOnInsideAUnitIsSavedAsIcatReadsIt)
{
    if (!QFileInfo::exists(NtfsImage(QStringLiteral("packedlist.img"))))
        GTEST_SKIP() << "the image could not be mounted when it was made";
    const bool deep = GetParam();
    Start(QStringLiteral("packedlist.img"), deep);
    QString inode;
    for (const BodyItem& item : ListBodyWithFls(image))
        if (item.path == QLatin1String("packed/listed.bin"))
            inode = item.inode.section(QLatin1Char('-'), 0, 0);
    ASSERT_FALSE(inode.isEmpty());
    // 16 clusters of 512 bytes a unit; the second piece starts inside one.
    const QList<long long> pieces = DataPiecesWithIstat(image, inode);
    ASSERT_EQ(pieces.size(), 2);
    ASSERT_EQ(pieces[0], 0);
    ASSERT_NE(pieces[1] % 16, 0) << pieces[1];
    const QByteArray want = ReadWithIcat(image, inode);
    ASSERT_GT(want.size(), pieces[1] * 512 + 8192);

    const auto file = std::find_if(found.begin(), found.end(), [](const NtfsItem& i) {
        return !i.folder && !i.deleted && QFileInfo(i.path).fileName() == QLatin1String("listed.bin");
    });
    ASSERT_NE(file, found.end());
    ASSERT_EQ(file->size, want.size());
    MarkFoldersOnly();
    const_cast<tagNTDIR*>(file->record)->bTreeCheck = 2;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.saved, 1u);
    EXPECT_EQ(report.failed, 0u);
    const QByteArray saved = FileBytes(Saved(file->path));
    ASSERT_EQ(saved.size(), want.size());
    // Which units differ, so that a miss says where it starts.
    QList<int> wrong;
    for (int at = 0; at < want.size(); at += 8192)
        if (saved.mid(at, 8192) != want.mid(at, 8192))
            wrong << at / 8192;
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " units differ, from unit " << wrong.value(0) << " of "
                                 << (want.size() + 8191) / 8192;
}

// A file written in part, its clusters holding bytes past its initialised
// size: both scans list it at its data size, and it is saved as icat reads
// it, zeros past the initialised size (before, 40,000 of its 100,000 bytes
// were saved).
TEST_P(NtfsSavingScans, AFileWrittenInPartIsSavedWholeWithZerosPastItsInitialisedSize)
{
    Start(QStringLiteral("initsize.img"), GetParam());
    QString inode;
    for (const BodyItem& item : ListBodyWithFls(image))
        if (item.path == QLatin1String("written in part.bin"))
            inode = item.inode;
    ASSERT_FALSE(inode.isEmpty());
    const QByteArray want = ReadWithIcat(image, inode);
    ASSERT_EQ(want.size(), 100000);
    const NtfsItem* file = Find(QStringLiteral("written in part.bin"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->size, want.size());
    MarkFoldersOnly();
    const_cast<tagNTDIR*>(file->record)->bTreeCheck = 2;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.saved, 1u);
    EXPECT_TRUE(FileBytes(Saved(file->path)) == want);
}

INSTANTIATE_TEST_SUITE_P(Scans, NtfsSavingScans, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Deep" : "Quick"; });

TEST_F(NtfsSaving, CarvedPhotoIsSavedFromItsClusters)
{
    LoadJpegSignature();
    Start(QStringLiteral("carve.img"), true);
    UnloadSignatures();
    QFile photo(NtfsImage(QStringLiteral("carve.img.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
    const QByteArray want = photo.readAll();
    // Only the carved files are marked.
    MarkFoldersOnly();
    int marked = 0;
    for (const NtfsItem& item : found)
        if (!item.folder && item.path.contains(QLatin1String("Raw Data/JPEG/"))) {
            const_cast<tagNTDIR*>(item.record)->bTreeCheck = 2;
            ++marked;
        }
    ASSERT_GT(marked, 0);
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.saved, static_cast<unsigned long long>(marked));
    EXPECT_EQ(report.failed, 0u);
    bool matched = false;
    QDirIterator walk(Saved(QStringLiteral("Raw Data/JPEG")), QDir::Files);
    while (walk.hasNext())
        matched |= FileBytes(walk.next()) == want;
    EXPECT_TRUE(matched) << "no saved JPEG holds the photo written into the free clusters";
}

TEST_F(NtfsSaving, AFileWhoseRecordCannotBeReadIsNotCountedAsSaved)
{
    Start(QStringLiteral("ntfs512.img"), false);
    const NtfsItem* small = Find(QStringLiteral("Documents/Budget Overview.xls"));
    const NtfsItem* empty = nullptr;
    for (const NtfsItem& item : found)
        if (!item.folder && item.size == 0 && !empty)
            empty = &item;
    ASSERT_TRUE(small);
    MarkFoldersOnly();
    // The record number (the entry's start, which its id repeats) now lies
    // past the end of the MFT.
    auto* broken = const_cast<tagNTDIR*>(small->record);
    broken->qwStartLocation = 0xFFFFF0;
    broken->qwEntryId = 0xFFFFF0;
    broken->bTreeCheck = 2;
    int marked = 1;
    if (empty) {
        const_cast<tagNTDIR*>(empty->record)->bTreeCheck = 2;
        ++marked;
    }
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.saved, static_cast<unsigned long long>(marked - 1));
    EXPECT_EQ(broken->bTreeCheck, 2) << "a file not saved keeps its mark";
    if (empty) {
        EXPECT_TRUE(QFileInfo(Saved(empty->path)).isFile());
        EXPECT_EQ(QFileInfo(Saved(empty->path)).size(), 0);
    }
}

// One unreadable sector in the middle of the MFT, under the record of a live
// file: the records are read many at a time, and that read stops short at the
// sector; the file of that record alone fails and keeps its mark, the files of
// the records before and after it are saved whole.
TEST_F(NtfsSaving, ARecordInAnUnreadableSectorFailsAloneAndTheRecordsAroundItAreSaved)
{
    Start(QStringLiteral("ntfs512.img"), false);
    QTemporaryDir tsk;
    const QMap<QString, QByteArray> reference = RecoveredByTsk(image, tsk.path());
    QList<const NtfsItem*> live;
    for (const NtfsItem& item : found)
        if (!item.folder && !item.deleted && item.size > 0 && reference.contains(item.path))
            live << &item;
    ASSERT_GE(live.size(), 5);
    std::sort(live.begin(), live.end(),
              [](const NtfsItem* a, const NtfsItem* b) { return a->record->qwEntryId < b->record->qwEntryId; });
    const NtfsItem* victim = live[live.size() / 2];
    // The first sector of its record, in the MFT's first run; the record
    // there names its own number.
    const long long sector = harness.engine.m_nMftSector
                             + static_cast<long long>(victim->record->qwEntryId * harness.engine.m_nRecordBytes / 512);
    QFile source(image);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.seek(sector * 512));
    const QByteArray head = source.read(48);
    ASSERT_TRUE(head.startsWith("FILE"));
    ASSERT_EQ(qFromLittleEndian<quint32>(head.constData() + 44), victim->record->qwEntryId);

    MarkAll();
    SetUnreadableSectors(pApp.m_strSourcePath, {sector});
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    SetUnreadableSectors(pApp.m_strSourcePath, {});

    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(victim->record->bTreeCheck, 2) << "a file not saved keeps its mark";
    for (const NtfsItem* item : live) {
        if (item == victim)
            continue;
        EXPECT_TRUE(FileBytes(Saved(item->path)) == reference[item->path]) << item->path.toStdString();
        EXPECT_NE(item->record->bTreeCheck, 2) << item->path.toStdString();
    }
}

TEST_F(NtfsSaving, UnreadableSectorsAreZerosAndTheirFilesKeepTheirMarks)
{
    Start(QStringLiteral("ntfs512.img"), false);
    QTemporaryDir tsk;
    const QMap<QString, QByteArray> reference = RecoveredByTsk(image, tsk.path());
    // After the scan the source loses its second half: reads there fail.
    QTemporaryDir cut;
    const QString shortCopy = cut.path() + QStringLiteral("/short.img");
    ASSERT_TRUE(QFile::copy(image, shortCopy));
    ASSERT_TRUE(QFile::resize(shortCopy, QFileInfo(image).size() / 2));
    const QString source = pApp.m_strSourcePath;
    pApp.m_strSourcePath = shortCopy;
    MarkAll();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    pApp.m_strSourcePath = source;

    EXPECT_GT(report.withZeros, 0u);
    EXPECT_EQ(static_cast<unsigned long long>(report.withZerosPaths.size()), report.withZeros);
    EXPECT_GT(report.unreadableSectors, 0u);
    int kept = 0;
    int stillMarked = 0;
    for (const NtfsItem& item : found) {
        if (!item.folder && item.record->bTreeCheck == 2)
            ++stillMarked;
        if (item.folder || item.deleted || !reference.contains(item.path))
            continue;
        const QByteArray saved = FileBytes(Saved(item.path));
        ASSERT_EQ(saved.size(), item.size) << item.path.toStdString();
        if (item.record->bTreeCheck == 2) {
            // Not counted as saved: what could not be read is zeros.
            ++kept;
            EXPECT_FALSE(saved == reference[item.path]) << item.path.toStdString();
        } else {
            EXPECT_TRUE(saved == reference[item.path]) << item.path.toStdString();
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_EQ(static_cast<unsigned long long>(stillMarked), report.failed + report.withZeros);
}

// The source stops reading (every sector, as a pulled disk) once the first
// piece of the fragmented file is written: the save ends saying so, the file
// in hand is neither left under its name nor counted as saved and keeps its
// mark, and every file it left is whole.
TEST_F(NtfsSaving, ASourceLostInTheMiddleOfAFileEndsTheSaveAndLeavesNoCutFile)
{
    Start(QStringLiteral("ntfs512.img"), false);
    QTemporaryDir tsk;
    const QMap<QString, QByteArray> reference = RecoveredByTsk(image, tsk.path());
    int files = 0;
    for (const NtfsItem& item : found)
        files += item.folder ? 0 : 1;
    QVector<long long> all;
    for (long long sector = 0; sector < QFileInfo(image).size() / 512; ++sector)
        all << sector;
    const QString source = pApp.m_strSourcePath;
    MarkAll();
    SavingRun run;
    QString cut;
    QObject::connect(&run.thread, &QSavingFilesThread::StepPrgTemp, &run.thread,
                     [&run, &all, &cut, &source] {
                         if (cut.isEmpty() && run.thread.m_strCurrentFile == QLatin1String("fragmented.bin")) {
                             cut = run.thread.m_strCurrentFile;
                             SetUnreadableSectors(source, all);
                         }
                     },
                     Qt::DirectConnection);
    const SavingReport report = run.Run(destination.path(), false);
    SetUnreadableSectors(QString(), {});
    ASSERT_FALSE(cut.isEmpty()) << "fragmented.bin was not saved";

    EXPECT_EQ(report.stop, SavingReport::Stop::SourceLost);
    EXPECT_EQ(report.failed, 1u);
    EXPECT_EQ(report.withZeros, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);
    EXPECT_EQ(report.saved + report.failed + report.notSaved, static_cast<unsigned long long>(files));
    int stillMarked = 0;
    int left = 0;
    for (const NtfsItem& item : found) {
        if (item.folder)
            continue;
        stillMarked += item.record->bTreeCheck == 2 ? 1 : 0;
        if (!QFileInfo::exists(Saved(item.path)))
            continue;
        ++left;
        EXPECT_NE(item.record->bTreeCheck, 2) << "left on disk but kept marked: " << item.path.toStdString();
        if (reference.contains(item.path)) {
            EXPECT_TRUE(FileBytes(Saved(item.path)) == reference[item.path]) << item.path.toStdString();
        }
    }
    EXPECT_EQ(static_cast<unsigned long long>(stillMarked), report.failed + report.notSaved);
    EXPECT_EQ(static_cast<unsigned long long>(left), report.saved);
    const QString notice = ScanResults::SavingSummary(report);
    EXPECT_TRUE(notice.contains(QStringLiteral("The source can no longer be read."))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(QStringLiteral("1 file(s) could not be saved completely."))) << notice.toStdString();
}

namespace {

// The files of an older FAT volume that the deep scan found in the free
// clusters of the NTFS volume made over it are saved, marked and recovered,
// with the bytes mtools read of them before the new volume was made.
TEST_F(NtfsSaving, FilesOfAnOlderFatVolumeAreSavedWithTheBytesMtoolsRead)
{
    Start(QStringLiteral("reformatted.img"), true);
    MarkAll();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.unreadableSectors, 0u);
    const QDir originals(NtfsImage(QStringLiteral("reformatted.files")));
    const QStringList names = originals.entryList(QDir::Files);
    ASSERT_EQ(names.size(), 3);
    for (const QString& name : names) {
        const auto it = std::find_if(found.begin(), found.end(), [&](const NtfsItem& i) {
            return !i.folder && i.path.startsWith(QLatin1String("FAT Folders/"))
                   && QFileInfo(i.path).fileName().compare(name, Qt::CaseInsensitive) == 0;
        });
        ASSERT_NE(it, found.end()) << name.toStdString();
        EXPECT_TRUE(FileBytes(Saved(it->path)) == FileBytes(originals.filePath(name))) << it->path.toStdString();
    }
}

}  // namespace
