#include "FatScanHarness.h"
#include "HfsScanHarness.h"
#include "HfsVolumeWriter.h"
#include "SavingHarness.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/hfs/HfsExtentsOverflow.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/saving/HtmlFileList.h"
#include "recovery/saving/SavingEntries.h"
#include "tests/support/AppleDouble.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <iterator>
#include <ctime>
#include <cstring>
#include <functional>

namespace {

// Saving after a scan of an HFS or HFS+ volume of an image; the image must be
// unchanged afterwards.
class HfsSaving : public ::testing::Test
{
protected:
    // `driveName`: the name the person sees the volume by, which its root folder takes.
    void Scan(const QString& path, long long start, long long sectors, bool classic, bool deep = false,
              const QString& driveName = QString())
    {
        qputenv("TZ", "UTC");   // istat then prints the times as HFS+ stores them
        tzset();
        image = path;
        imageHash = FileHash(image);
        drive = tagDriveInfo{};
        drive.dwParentId = 1;
        drive.dwDiskType = 5;
        drive.bFileSystem = classic ? 1 : 0;
        drive.dwSectorMultiplier = 1;
        std::copy_n(driveName.utf16(), std::min<int>(driveName.size(), 128), drive.wszDisplayName);
        drive.dwNameLength = static_cast<uint32_t>(std::min<int>(driveName.size(), 128) * 2);
        pApp.m_pCurrentDrive = &drive;
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_nActiveParentHash = 1;
        pApp.m_bFileFilterMode = 0;
        pApp.m_strSaveSourcePath.clear();
        found = harness.Scan(image, start, sectors, classic, deep);
        pApp.m_pMacFileSys = &harness.engine;
        for (const FoundItem& item : found)
            byPath.insert(item.path, item);
        ASSERT_TRUE(destination.isValid());
    }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
        pApp.m_pMacFileSys = nullptr;
        pApp.m_pCurrentDrive = nullptr;
    }
    void MarkAll()
    {
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 2;
    }
    QString Saved(const QString& path) const { return destination.path() + QStringLiteral("/#Root/") + path; }

    HfsScanHarness harness;
    tagDriveInfo drive{};
    QString image;
    QByteArray imageHash;
    QList<FoundItem> found;
    QMap<QString, FoundItem> byPath;
    QTemporaryDir destination;
    QTemporaryDir work;   // images a test writes; kept until the source check
};

// The files of xorriso's HFS+ volume save with the bytes icat reads, after
// the quick scan and after the deep scan of the copy without any header.
struct PlusCase
{
    const char* image;
    bool deep;
};

class HfsPlusSaving : public HfsSaving, public ::testing::WithParamInterface<PlusCase>
{
};

TEST_P(HfsPlusSaving, SavesTheMarkedTreeWithTheBytesIcatReads)
{
    long long start = 0, length = 0;
    HfsPartition(start, length);
    ASSERT_GT(start, 0);
    Scan(HfsFixture(QString::fromLatin1(GetParam().image)), start, length, false, GetParam().deep);
    MarkAll();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_TRUE(report.rootMade);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.notSupported, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);

    const QString reference = HfsFixture(QStringLiteral("hfsplus.iso"));
    int compared = 0;
    for (const ListedItem& item : ListWithFls(reference, start)) {
        if (item.folder || (item.path.startsWith(QLatin1String("Crowded/")) && item.inode.toULongLong() % 7))
            continue;
        const QString path = Saved(item.path);
        ASSERT_TRUE(QFileInfo(path).isFile()) << item.path.toStdString();
        EXPECT_TRUE(FileBytes(path) == ReadWithIcat(reference, item.inode, start)) << item.path.toStdString();
        ++compared;
    }
    EXPECT_GT(compared, 20);
    // Modification times as istat shows them, to the minute.
    for (const ListedItem& item : ListWithFls(reference, start)) {
        if (item.folder || item.path.startsWith(QLatin1String("Crowded/")))
            continue;
        QProcess istat;
        istat.start(QStringLiteral("istat"), {QStringLiteral("-o"), QString::number(start), reference, item.inode});
        ASSERT_TRUE(istat.waitForFinished(60000));
        const QString output = QString::fromUtf8(istat.readAllStandardOutput());
        const int at = output.indexOf(QLatin1String("Content Modified:\t"));
        ASSERT_GE(at, 0) << item.path.toStdString();
        const QDateTime saved = QFileInfo(Saved(item.path)).lastModified().toUTC();
        EXPECT_EQ(saved.toString(QStringLiteral("yyyy-MM-dd HH:mm")), output.mid(at + 18, 16)) << item.path.toStdString();
    }
    for (const FoundItem& item : found)
        if (!item.folder) {
            EXPECT_EQ(item.record->bTreeCheck, 1) << item.path.toStdString();
        }
}

INSTANTIATE_TEST_SUITE_P(Scans, HfsPlusSaving,
                         ::testing::Values(PlusCase{"hfsplus.iso", false}, PlusCase{"hfsplus-noheaders.iso", true}),
                         [](const auto& info) { return std::string(info.param.deep ? "DeepScan" : "QuickScan"); });

// The writer's fuller HFS+ volume saves as icat reads it, after the quick
// scan and after the deep scan of a copy whose volume headers and catalog
// header node are zeroed: the file fragmented through the extents-overflow
// tree, both hard links (their inode's bytes), the files of a hard-linked
// directory under the link, and the resource fork in the AppleDouble file
// beside its data fork.
class WriterSaving : public HfsSaving, public ::testing::WithParamInterface<bool>
{
};

TEST_P(WriterSaving, SavesWhatIcatReads)
{
    const bool damaged = GetParam();
    const QString sound = work.filePath(QStringLiteral("writer.img"));
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(4 << 20));
    file.close();
    HfsVolumeWriter writer;
    writer.fuller = true;
    writer.directoryLink = true;
    HfsVolumeWriter::Layout layout;
    ASSERT_TRUE(writer.WriteOver(sound, &layout));
    const QString scanned = work.filePath(QStringLiteral("scanned.img"));
    ASSERT_TRUE(QFile::copy(sound, scanned));
    if (damaged) {
        QFile copy(scanned);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        for (qint64 at : {qint64(1024), qint64((4 << 20) - 1024), qint64(layout.catalogBlock) * HfsVolumeWriter::kBlockSize}) {
            copy.seek(at);
            copy.write(QByteArray(512, '\0'));
        }
    }
    Scan(scanned, 0, (4 << 20) / 512, false, damaged);
    EXPECT_EQ(pApp.m_bDeepScan, damaged ? 1 : 0);
    MarkAll();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.unreadableSectors, 0u);

    int compared = 0;
    QString resourceInode;
    for (ListedItem item : ListWithFls(sound)) {
        // fls lists a hard-linked directory's files also where the directory
        // is kept; the engine keeps them under the link only.
        if (item.folder || item.path.startsWith(QLatin1String(".HFS+ Private Directory Data")))
            continue;
        // The private data folder is named as fls names it.
        const QString path = item.path;
        EXPECT_TRUE(FileBytes(Saved(path)) == ReadWithIcat(sound, item.inode)) << path.toStdString();
        if (path == QLatin1String("Docs/with-resource.txt"))
            resourceInode = item.inode;
        ++compared;
    }
    EXPECT_EQ(compared, 8);
    EXPECT_FALSE(FileBytes(Saved(QStringLiteral("linked-dir/inner/deeper.txt"))).isEmpty());
    EXPECT_EQ(FileBytes(Saved(QStringLiteral("Docs/scattered.bin"))).size(),
              int(HfsVolumeWriter::kFragmentedExtents * HfsVolumeWriter::kBlockSize - 123));
    QByteArray finderInfo, resource;
    ASSERT_TRUE(ReadAppleDouble(FileBytes(Saved(QStringLiteral("Docs/._with-resource.txt"))), &finderInfo, &resource));
    EXPECT_TRUE(resource == ReadWithIcat(sound, resourceInode + QStringLiteral("-4353-1")));
    EXPECT_EQ(finderInfo.left(8), QByteArray("TEXTttxt"));
}

INSTANTIATE_TEST_SUITE_P(Scans, WriterSaving, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "DeepScanWithoutHeaders" : "QuickScan"); });

// Classic HFS: data forks equal what hcopy copies out, also for a file whose
// runs go on in the extents-overflow file; a resource fork and the type and
// creator land in the AppleDouble file beside the data fork.
TEST_F(HfsSaving, ClassicFilesSaveAsHcopyCopiesThemWithTheirResourceForks)
{
    for (const char* name : {"classic.img", "classic-saving.img"}) {
        SCOPED_TRACE(name);
        const QString path = HfsFixture(QString::fromLatin1(name));
        byPath.clear();
        Scan(path, 0, QFileInfo(path).size() / 512, true);
        MarkAll();
        QTemporaryDir into;
        SavingRun run;
        const SavingReport report = run.Run(into.path(), false);
        EXPECT_EQ(report.failed, 0u);
        EXPECT_GT(report.saved, 3u);

        const QDir out(HfsFixture(QString::fromLatin1(name).replace(QStringLiteral(".img"), QStringLiteral("-out"))));
        int compared = 0;
        for (QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString copied = it.next();
            const QString relative = out.relativeFilePath(copied);
            if (relative.endsWith(QLatin1String(".rsrc")))
                continue;
            EXPECT_TRUE(FileBytes(into.path() + QStringLiteral("/#Root/") + relative) == FileBytes(copied))
                << relative.toStdString();
            ++compared;
        }
        EXPECT_GE(compared, 2);
    }

    // The scattered file needs the overflow file; the forked one its sidecar.
    ASSERT_TRUE(byPath.contains(QStringLiteral("scattered.bin")));
    EXPECT_GT(harness.engine.ForkExtents(*byPath[QStringLiteral("scattered.bin")].record, kDataFork).size(), 3u);
    const QDir out(HfsFixture(QStringLiteral("classic-saving-out")));
    QTemporaryDir again;
    MarkAll();
    SavingRun run;
    run.Run(again.path(), false);
    // Type and creator as hls -l shows them; the resource fork as hcopy -m.
    QFile listing(HfsFixture(QStringLiteral("classic-saving.hls")));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    QMap<QString, QByteArray> typeCreator;
    for (const QByteArray& line : listing.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 8 && fields[0] == "f")
            typeCreator.insert(QString::fromUtf8(fields.last()), QByteArray(fields[1]).replace('/', ""));
    }
    QByteArray finderInfo, resource;
    ASSERT_TRUE(ReadAppleDouble(FileBytes(again.path() + QStringLiteral("/#Root/._Forked")), &finderInfo, &resource));
    EXPECT_EQ(finderInfo.left(8), typeCreator.value(QStringLiteral("Forked")));
    EXPECT_TRUE(resource == FileBytes(out.filePath(QStringLiteral("Forked.rsrc"))));
    // hcopy's own type and creator ("????"/"UNIX") are nothing to keep.
    EXPECT_EQ(typeCreator.value(QStringLiteral("scattered.bin")), QByteArray("????UNIX"));
    EXPECT_FALSE(QFileInfo::exists(again.path() + QStringLiteral("/#Root/._scattered.bin")));
}

// The AppleDouble file beside a classic HFS file is written only when it
// carries something: a resource fork, or a type and creator a Mac program
// set. The type and creator hcopy stamps, alone or with a Finder flag, leave
// the data fork alone. Every data fork is what hcopy -r copies out.
TEST_F(HfsSaving, AppleDoubleFileOnlyWhereItCarriesSomething)
{
    struct Row
    {
        const char* name;
        const char* listed;   // flags, type and creator as hls -la shows them
        bool sidecar;
    };
    const Row rows[] = {
        {"raw.bin", "f  ????" "/UNIX", false},     // hcopy -r
        {"note.txt", "f  TEXT/UNIX", false},       // hcopy -t
        {"hidden.bin", "fi ????" "/UNIX", false},  // hcopy -r, then invisible
        {"Picture", "f  JPEG/8BIM", true},         // hcopy -r, then hattrib -t -c
        {"Report", "f  ttro/ttxt", true},          // MacBinary with a resource fork
        {"Untyped", "f      /    ", true},         // MacBinary of no type, a resource fork
    };
    const QString path = HfsFixture(QStringLiteral("classic-finder.img"));
    Scan(path, 0, QFileInfo(path).size() / 512, true);
    MarkAll();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.failed, 0u);
    EXPECT_EQ(report.saved, std::size(rows));

    QFile listing(HfsFixture(QStringLiteral("classic-finder.hls")));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    QMap<QString, QByteArray> listed;
    for (const QByteArray& line : listing.readAll().split('\n'))
        if (line.size() > 12)
            listed.insert(QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1)), line.left(12));
    const QDir out(HfsFixture(QStringLiteral("classic-finder-out")));
    int sidecars = 0;
    for (const Row& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        SCOPED_TRACE(row.name);
        ASSERT_EQ(listed.value(name), QByteArray(row.listed));
        EXPECT_TRUE(FileBytes(Saved(name)) == FileBytes(out.filePath(name)));
        const QString sidecar = Saved(QStringLiteral("._") + name);
        ASSERT_EQ(QFileInfo::exists(sidecar), row.sidecar);
        if (!row.sidecar)
            continue;
        ++sidecars;
        QByteArray finderInfo, resource;
        ASSERT_TRUE(ReadAppleDouble(FileBytes(sidecar), &finderInfo, &resource));
        EXPECT_EQ(finderInfo.left(8).replace('\0', ' '), listed.value(name).mid(3, 9).replace("/", ""));
        EXPECT_TRUE(resource == FileBytes(out.filePath(name + QStringLiteral(".rsrc"))));
    }
    EXPECT_EQ(QDir(Saved(QString())).entryList({QStringLiteral("._*")}, QDir::Files | QDir::Hidden).size(), sidecars);

    // Saved again beside the first, every name renamed: each sidecar follows
    // the name its file took.
    MarkAll();
    SavingRun renaming;
    renaming.onClash = [](QString*, const QString&, int) { pApp.m_bRenameAll = 1; };
    EXPECT_EQ(renaming.Run(destination.path(), false).saved, std::size(rows));
    for (const Row& row : rows) {
        const QString name = QString::fromLatin1(row.name);
        const QString copy = QStringLiteral("Copy1_") + name;
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(FileBytes(Saved(copy)) == FileBytes(Saved(name)));
        const QString sidecar = Saved(QStringLiteral("._") + copy);
        ASSERT_EQ(QFileInfo::exists(sidecar), row.sidecar);
        if (row.sidecar)
            EXPECT_TRUE(FileBytes(sidecar) == FileBytes(Saved(QStringLiteral("._") + name)));
    }
    EXPECT_EQ(QDir(Saved(QString())).entryList({QStringLiteral("._*")}, QDir::Files | QDir::Hidden).size(),
              2 * sidecars);
}

// A catalog whose one changed byte makes a folder its own ancestor (a parent
// id or a folder id set to 0) saves each folder once on each path: the save
// ends, and no folder nests in itself.
TEST_F(HfsSaving, DamagedFolderLinksSaveEachFolderOnce)
{
    struct Case
    {
        const char* what;
        const char* image;
        bool classic;
        QByteArray key;   // the catalog bytes before the id set to 0
        int idAfterKey;   // where the id lies after them
    };
    const QByteArray crowded = QByteArray("\0\0\0\x02\0\x07", 6)
                               + QByteArray("\0C\0r\0o\0w\0d\0e\0d\0\x01\0\0", 18);
    const Case cases[] = {
        // Classic keys: parent id, name length, name.
        {"classic folder whose parent is 0", "classic.img", true, QByteArray("\0\0\0\x02\x06" "Folder", 11), -11},
        {"classic inner folder whose parent is 0", "classic.img", true, QByteArray("\0\0\0\x10\x05" "Inner", 10), -10},
        // HFS+ folder record after its key: type 1, flags, valence, folder id.
        {"HFS+ folder whose id is 0", "hfsplus.iso", false, crowded, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = FileBytes(HfsFixture(QString::fromLatin1(c.image)));
        // The folder's own record comes first; its thread record follows.
        const int key = bytes.indexOf(c.key);
        ASSERT_GE(key, 0);
        bytes.replace(key + c.key.size() + c.idAfterKey, 4, QByteArray(4, '\0'));
        const QString damaged = work.filePath(QStringLiteral("damaged-") + QString::fromLatin1(c.image));
        QFile out(damaged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        long long start = 0, length = QFileInfo(damaged).size() / 512;
        if (!c.classic)
            HfsPartition(start, length);
        byPath.clear();
        Scan(damaged, start, length, c.classic, false, QStringLiteral("Damaged"));
        MarkAll();
        QTemporaryDir into;
        SavingRun run;
        const SavingReport report = run.Run(into.path(), false);
        int files = 0, deepest = 0;
        for (QDirIterator it(into.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString relative = QDir(into.path()).relativeFilePath(it.next());
            deepest = std::max(deepest, int(relative.count(QLatin1Char('/'))));
            if (!QFileInfo(relative).fileName().startsWith(QLatin1String("._")))
                ++files;
        }
        int foundFiles = 0;
        for (const FoundItem& item : found)
            foundFiles += item.folder ? 0 : 1;
        EXPECT_GT(files, 0);
        EXPECT_LE(files, foundFiles);
        EXPECT_LE(report.saved, unsigned(foundFiles));
        EXPECT_LE(deepest, 6);

        // The file list walks the same tree: one statement a folder.
        const QString page = into.filePath(QStringLiteral("list.html"));
        ASSERT_TRUE(HtmlFileList::Write(page, QString(), QString(), pApp.m_pNTDirHead, QString(), QString()));
        int foundFolders = 0;
        for (const FoundItem& item : found)
            foundFolders += item.folder ? 1 : 0;
        EXPECT_LE(FileBytes(page).count("dirs[i++]"), foundFolders + 1);
    }
}

// What the catalog facts cannot give is not reported saved.
TEST_F(HfsSaving, EntriesTheForksCannotGiveWhole)
{
    const QString path = HfsFixture(QStringLiteral("classic-saving.img"));
    Scan(path, 0, QFileInfo(path).size() / 512, true);
    ASSERT_TRUE(byPath.contains(QStringLiteral("scattered.bin")));
    ASSERT_TRUE(byPath.contains(QStringLiteral("Forked")));
    auto* scattered = const_cast<tagNTDIR*>(byPath[QStringLiteral("scattered.bin")].record);
    auto* forked = const_cast<tagNTDIR*>(byPath[QStringLiteral("Forked")].record);

    struct Case
    {
        const char* what;
        std::function<void()> damage;
        tagNTDIR* entry;
        bool created;
    };
    HFSCatalogInfo kept = *scattered->pHfsExtra;
    char16_t dsStore[] = u"x.DS_Store";
    const Case cases[] = {
        {"no extents for a non-empty file",
         [&] { std::memset(scattered->pHfsExtra->dataExtents, 0, sizeof scattered->pHfsExtra->dataExtents); },
         scattered, false},
        {"a size beyond what the runs cover", [&] { scattered->llFileSize = 50LL << 20; }, scattered, true},
        {"a resource fork beyond its runs", [&] { forked->pHfsExtra->qwResourceSize = 1 << 20; }, forked, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t size = c.entry->llFileSize;
        const HFSCatalogInfo info = *c.entry->pHfsExtra;
        c.damage();
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = r == c.entry || (r->bAttributes & 0x10) ? 2 : 1;
        QTemporaryDir into;
        SavingRun run;
        const SavingReport report = run.Run(into.path(), false);
        EXPECT_EQ(report.saved, 0u);
        EXPECT_EQ(report.failed, 1u);
        EXPECT_EQ(c.entry->bTreeCheck, 2) << "an unsaved file keeps its mark";
        EXPECT_EQ(QFileInfo::exists(into.path() + QStringLiteral("/#Root/") + SavingEntries::Name(*c.entry)), c.created);
        c.entry->llFileSize = size;
        *c.entry->pHfsExtra = info;
    }
    EXPECT_EQ(std::memcmp(&kept, scattered->pHfsExtra, sizeof kept), 0);

    // The Finder's folder settings are passed over and count as saved.
    char16_t* name = forked->pName;
    forked->pName = dsStore;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = r == forked || (r->bAttributes & 0x10) ? 2 : 1;
    QTemporaryDir into;
    SavingRun run;
    const SavingReport report = run.Run(into.path(), false);
    forked->pName = name;
    EXPECT_EQ(report.saved, 1u);
    EXPECT_TRUE(QDir(into.path() + QStringLiteral("/#Root")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}

namespace {

// A run that lies past the end of the source is written as zeros, and its
// sectors are reported unreadable.
TEST_F(HfsSaving, UnreadableRunsAreZerosAndReported)
{
    const QString path = HfsFixture(QStringLiteral("classic-saving.img"));
    Scan(path, 0, QFileInfo(path).size() / 512, true);
    ASSERT_TRUE(byPath.contains(QStringLiteral("scattered.bin")));
    auto* scattered = const_cast<tagNTDIR*>(byPath[QStringLiteral("scattered.bin")].record);
    const QByteArray expected = FileBytes(HfsFixture(QStringLiteral("classic-saving-out/scattered.bin")));
    HFSCatalogInfo::Extent& first = scattered->pHfsExtra->dataExtents[0];
    const uint32_t blocks = first.dwBlockCount;
    const uint32_t sectorsPerBlock = static_cast<uint32_t>(harness.engine.m_nSectorsPerBlock);
    first.dwStartBlock = 0x00F00000;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = r == scattered || (r->bAttributes & 0x10) ? 2 : 1;
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    // Whole, but not what the disk held: named, not counted as saved, marked.
    EXPECT_EQ(report.saved, 0u);
    EXPECT_EQ(report.withZeros, 1u);
    EXPECT_EQ(report.withZerosPaths, QStringList{QStringLiteral("#Root/scattered.bin")});
    EXPECT_EQ(scattered->bTreeCheck, 2);
    EXPECT_EQ(report.unreadableSectors, static_cast<unsigned long long>(blocks) * sectorsPerBlock);
    const QByteArray saved = FileBytes(Saved(QStringLiteral("scattered.bin")));
    const int zeros = static_cast<int>(blocks * sectorsPerBlock * 512);
    ASSERT_EQ(saved.size(), expected.size());
    EXPECT_TRUE(saved.left(zeros) == QByteArray(zeros, '\0'));
    EXPECT_TRUE(saved.mid(zeros) == expected.mid(zeros));
}


// An HFS+ volume written over a FAT volume without clearing its free blocks:
// the deep scan lists the former FAT directories it meets there under
// "FAT Folders", and their files save with the bytes mtools copies out of
// the original.
TEST_F(HfsSaving, FormerFatFoldersMetInFreeBlocks)
{
    ASSERT_TRUE(work.isValid());
    const QString fat = FatImage(QStringLiteral("fat16.img"));
    const QString out = work.filePath(QStringLiteral("mcopy"));
    ASSERT_TRUE(QDir().mkpath(out));
    QProcess mcopy;
    mcopy.start(QStringLiteral("mcopy"), {QStringLiteral("-s"), QStringLiteral("-n"), QStringLiteral("-i"), fat,
                                          QStringLiteral("::Documents"), QStringLiteral("::Photos"), out});
    ASSERT_TRUE(mcopy.waitForFinished(60000) && mcopy.exitCode() == 0) << mcopy.readAllStandardError().constData();

    const QString path = work.filePath(QStringLiteral("hfs-over-fat.img"));
    ASSERT_TRUE(QFile::copy(fat, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    HfsVolumeWriter writer;
    ASSERT_TRUE(writer.WriteOver(path));
    // The sleuth kit reads the written volume as HFS+.
    const QList<ListedItem> listed = ListWithFls(path);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().path, writer.fileName);

    Scan(path, 0, QFileInfo(path).size() / 512, false, true);
    ASSERT_TRUE(byPath.contains(writer.fileName));
    QMap<QString, FoundItem> formerFat;
    for (const FoundItem& item : found)
        if (!item.folder && item.path.startsWith(QStringLiteral("FAT Folders/")))
            formerFat.insert(item.path.section(QLatin1Char('/'), -1), item);
    int compared = 0;
    QDirIterator files(out, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString name = QFileInfo(file).fileName();
        ASSERT_TRUE(formerFat.contains(name)) << name.toStdString();
        EXPECT_EQ(formerFat[name].size, QFileInfo(file).size()) << name.toStdString();
        ++compared;
    }
    EXPECT_EQ(compared, 4);

    MarkAll();
    SavingRun run;
    const SavingReport report = run.Run(destination.path(), false);
    EXPECT_EQ(report.unreadableSectors, 0u);
    QDirIterator again(out, QDir::Files, QDirIterator::Subdirectories);
    while (again.hasNext()) {
        const QString file = again.next();
        const FoundItem& item = formerFat[QFileInfo(file).fileName()];
        EXPECT_TRUE(FileBytes(Saved(item.path)) == FileBytes(file)) << item.path.toStdString();
        EXPECT_EQ(item.record->bTreeCheck, 1) << item.path.toStdString();
    }
    EXPECT_TRUE(FileBytes(Saved(writer.fileName)) == writer.fileBytes);
}

}
