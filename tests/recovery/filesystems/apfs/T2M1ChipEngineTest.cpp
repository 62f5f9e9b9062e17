#include "ApfsScanHarness.h"
#include "tests/recovery/carving/CarvingTestSupport.h"

#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/apfs/T2M1ChipEngine.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Runs the T2/Apple-silicon engine the way its scan thread does, over a drive
// record of code 7 whose mount point is a folder and whose data is an image.
class T2Scan
{
public:
    T2Scan()
    {
        drive = static_cast<tagDriveInfo*>(std::calloc(1, sizeof(tagDriveInfo)));
    }
    ~T2Scan()
    {
        engine.CleanUp();
        results->CleanList();
        if (pApp.m_pCurrentDrive == drive)
            pApp.m_pCurrentDrive = nullptr;
        std::free(drive);
        pApp.m_pScanResults = nullptr;
        pApp.m_pResultsWindow = nullptr;
        pApp.m_bStopProcess = 0;
    }

    void Source(const QString& image, const QString& mountPoint)
    {
        std::memset(drive, 0, sizeof *drive);
        const int units = qMin(image.size(), 127);
        std::memcpy(drive->wszDisplayName, image.utf16(), static_cast<size_t>(units) * 2);
        drive->dwNameLength = static_cast<uint32_t>(units * 2);
        const int mountUnits = qMin(mountPoint.size(), 259);
        std::memcpy(drive->wszMountPoint, mountPoint.utf16(), static_cast<size_t>(mountUnits) * 2);
        drive->dwMountPointLength = static_cast<uint32_t>(mountUnits * 2);
        drive->dwSectorMultiplier = 1;
        drive->bFileSystem = static_cast<uint8_t>(DriveFsCode::T2M1);
        drive->llSectorCount = image.isEmpty() ? 0 : QFile(image).size() / 512;
        m_mountPoint = mountPoint;
    }

    QList<FoundItem> Scan(bool deep)
    {
        results->CleanList();
        results->OnInit();
        pApp.m_pScanResults = results.get();
        pApp.m_pResultsWindow = results.get();
        pApp.m_pCurrentDrive = drive;
        pApp.m_bRecoverType[0] = 1;
        pApp.m_bImageSource = 1;
        pApp.m_nEntriesFound = 0;
        pApp.m_nRawFilesAdded = 0;
        pApp.m_bQuickScan = deep ? 0 : 1;
        pApp.m_bDeepScan = deep ? 1 : 0;
        engine.CleanUp();
        engine.Initialize();
        engine.SetParameters(m_mountPoint, true);
        if (deep) {
            pApp.m_bDeepSearchRunning = 1;
            engine.SearchDirsAdvance();
        } else {
            engine.SearchDirsStandard(false);
        }
        return FoundItems(2);
    }

    T2M1ChipEngine engine;
    std::unique_ptr<ScanResults> results = std::make_unique<ScanResults>();
    tagDriveInfo* drive = nullptr;

private:
    QString m_mountPoint;
};

QMap<QString, FoundItem> ByPath(const QList<FoundItem>& items)
{
    QMap<QString, FoundItem> map;
    for (const FoundItem& item : items)
        map.insert(item.path, item);
    return map;
}

QString Md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// A small volume tree: nested and empty folders, hidden entries, empty
// files, Unicode names, links to a file and to a folder, and a link loop.
QString MakeVolumeTree(const QTemporaryDir& dir)
{
    const QString root = dir.path() + QStringLiteral("/volume");
    QDir(dir.path()).mkpath(QStringLiteral("volume/Ünïcode Földer/Deep/Deeper"));
    QDir(dir.path()).mkpath(QStringLiteral("volume/Empty Folder"));
    QDir(dir.path()).mkpath(QStringLiteral("volume/.hidden folder"));
    WriteFile(root + QStringLiteral("/top.txt"), QByteArray("top level\n"));
    WriteFile(root + QStringLiteral("/empty.bin"), QByteArray());
    WriteFile(root + QStringLiteral("/.hidden"), QByteArray(333, 'h'));
    WriteFile(root + QStringLiteral("/.hidden folder/inside.dat"), QByteArray(4097, 'i'));
    WriteFile(root + QStringLiteral("/Ünïcode Földer/café.txt"), QByteArray(100, 'c'));
    WriteFile(root + QStringLiteral("/Ünïcode Földer/Deep/Deeper/deep.jpg"), QByteArray(5000, 'd'));
    QFile::link(QStringLiteral("top.txt"), root + QStringLiteral("/link to top"));
    QFile::link(QStringLiteral("Ünïcode Földer"), root + QStringLiteral("/link to folder"));
    QFile::link(QStringLiteral("loop-b"), root + QStringLiteral("/loop-a"));
    QFile::link(QStringLiteral("loop-a"), root + QStringLiteral("/loop-b"));
    return root;
}

struct FindEntry
{
    bool folder = false;
    char type = 0;        // find's own type letter of the entry
    long long size = 0;
    long long modified = 0;
};

// What find lists below `root`, keyed by the path from it.
QMap<QString, FindEntry> ListWithFind(const QString& root)
{
    QProcess find;
    find.start(QStringLiteral("find"), {root, QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-printf"),
                                        QStringLiteral("%Y %y %s %T@ %P\\n")});
    find.waitForFinished(60000);
    QMap<QString, FindEntry> entries;
    for (const QString& line : QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 5)
            continue;
        // Links that lead nowhere (the loop) hold nothing to list; the walk
        // passes over them without following them.
        if (parts.at(0) == QLatin1String("L") || parts.at(0) == QLatin1String("N"))
            continue;
        FindEntry entry;
        entry.folder = parts.at(0) == QLatin1String("d");
        entry.type = parts.at(1).at(0).toLatin1();
        entry.size = parts.at(2).toLongLong();
        entry.modified = static_cast<long long>(std::floor(parts.at(3).toDouble()));
        entries.insert(QStringList(parts.mid(4)).join(QLatin1Char(' ')), entry);
    }
    return entries;
}

} // namespace

// The walk of a volume lists what find lists below its mount point, by either
// route: a volume under /Volumes walks in one pass, the start-up volume level
// by level.
TEST(T2M1Walk, TheWalkOfAVolumeEqualsFind)
{
    QTemporaryDir dir;
    const QString root = MakeVolumeTree(dir);
    const QMap<QString, FindEntry> expected = ListWithFind(root);
    ASSERT_GE(expected.size(), 13);
    ASSERT_EQ(expected.value(QStringLiteral("link to folder")).type, 'l');

    for (const QString& mountPoint : {root, QStringLiteral("/Volumes/..") + root}) {
        SCOPED_TRACE(mountPoint.toStdString());
        T2Scan scan;
        scan.Source(QString(), mountPoint);
        const QMap<QString, FoundItem> found = ByPath(scan.Scan(false));
        EXPECT_EQ(QStringList(found.keys()).join(QLatin1Char('\n')).toStdString(),
                  QStringList(expected.keys()).join(QLatin1Char('\n')).toStdString());
        QSet<unsigned long long> ids;
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            const FoundItem item = found.value(it.key());
            if (!item.record)
                continue;
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_EQ(item.folder, it->folder);
            EXPECT_EQ(item.record->bFileSystem, 7);
            EXPECT_EQ(item.record->bExistingFile, 1);
            if (it->type == 'f') {
                EXPECT_EQ(item.size, it->size);
            }
            if (it->type == 'f' || it->type == 'd') {
                EXPECT_EQ(static_cast<long long>(item.record->qwModifyDate), it->modified);
            }
            // Every walked item takes its own id from 4294967294 downwards.
            EXPECT_LE(item.record->qwEntryId, 4294967294ull);
            EXPECT_GT(item.record->qwEntryId, 4294967294ull - 100);
            ids.insert(item.record->qwEntryId);
        }
        EXPECT_EQ(ids.size(), expected.size());
        EXPECT_EQ(pApp.m_bDeepScan, 0);
    }
}

// A volume whose own level holds only files lists them and stays a quick
// scan; a volume with nothing in it switches to the deep scan.
TEST(T2M1Walk, OnlyAnEmptyWalkSwitchesToTheDeepScan)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("files only"));
    QDir(dir.path()).mkdir(QStringLiteral("empty"));
    WriteFile(dir.path() + QStringLiteral("/files only/alone.txt"), QByteArray("alone"));
    WriteFile(dir.path() + QStringLiteral("/files only/second.txt"), QByteArray("second"));
    const struct
    {
        QString mountPoint;
        bool deep;
        int items;
    } cases[] = {
        {dir.path() + QStringLiteral("/files only"), false, 2},
        {dir.path() + QStringLiteral("/empty"), true, 0},
        {QString(), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mountPoint.toStdString());
        T2Scan scan;
        scan.Source(QString(), c.mountPoint);
        const QList<FoundItem> items = scan.Scan(false);
        EXPECT_EQ(items.size(), c.items);
        EXPECT_EQ(pApp.m_nFilesFound, static_cast<unsigned long long>(c.items));
        EXPECT_EQ(pApp.m_bDeepScan, c.deep ? 1 : 0);
        EXPECT_EQ(pApp.m_bQuickScan, c.deep ? 0 : 1);
    }
}

// The deep scan of a container whose object map is gone: the walked files,
// the leaf records below "Lost Data", and the photo carved from the raw
// sectors below its category folder, all with ids counting down from
// 4294967294 in the order walk, carving, leaf records.
TEST(T2M1DeepScan, LeafRecordsGoBelowLostDataAndCarvedFilesBelowTheirCategory)
{
    LoadPictureSignatures();
    const QJsonObject manifest = ApfsManifest();
    QTemporaryDir dir;
    const QString root = MakeVolumeTree(dir);
    T2Scan scan;
    scan.Source(ApfsImage(QStringLiteral("omap-zeroed.img")), root);
    const QList<FoundItem> items = scan.Scan(true);
    UnloadSignatures();
    const QMap<QString, FoundItem> found = ByPath(items);
    const QString listing = QStringList(found.keys()).join('\n');

    const FoundItem walked = found.value(QStringLiteral("Ünïcode Földer/café.txt"));
    ASSERT_NE(walked.record, nullptr) << listing.toStdString();
    for (const QJsonValue& value : manifest.value(QStringLiteral("files")).toArray()) {
        const QJsonObject file = value.toObject();
        if (file.value(QStringLiteral("size")).toInt() == 0)
            continue;
        const QString path = QStringLiteral("Lost Data/") + file.value(QStringLiteral("path")).toString();
        const FoundItem item = found.value(path);
        ASSERT_NE(item.record, nullptr) << path.toStdString() << "\n" << listing.toStdString();
        EXPECT_EQ(item.size, file.value(QStringLiteral("size")).toInt()) << path.toStdString();
        EXPECT_EQ(item.record->bFileSystem, 7);
        EXPECT_TRUE(pApp.m_hashT2M1ExtentsById.contains(static_cast<unsigned int>(item.record->qwEntryId)))
            << path.toStdString();
        EXPECT_LT(item.record->qwEntryId, walked.record->qwEntryId);
    }

    // The photo placed in free space, read back from its start sector.
    const QJsonObject jpeg = manifest.value(QStringLiteral("jpeg")).toObject();
    const long long sector = jpeg.value(QStringLiteral("block")).toInt() * 8LL;
    const FoundItem* photo = nullptr;
    for (const FoundItem& item : items)
        if (!item.folder && item.path.endsWith(QStringLiteral("/JPEG/%1.JPEG").arg(sector)))
            photo = &item;
    ASSERT_NE(photo, nullptr) << listing.toStdString();
    EXPECT_TRUE(photo->path.startsWith(QStringLiteral("Raw Data/"))) << photo->path.toStdString();
    QFile image(ApfsImage(QStringLiteral("omap-zeroed.img")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    image.seek(sector * 512);
    EXPECT_EQ(Md5(image.read(jpeg.value(QStringLiteral("size")).toInt())), jpeg.value(QStringLiteral("md5")).toString());
    const FoundItem lost = found.value(QStringLiteral("Lost Data/Documents/MixedCase.TXT"));
    ASSERT_NE(lost.record, nullptr);
    EXPECT_LT(photo->record->qwEntryId, walked.record->qwEntryId);
    EXPECT_GT(photo->record->qwEntryId, lost.record->qwEntryId);

    QSet<unsigned long long> ids;
    for (const FoundItem& item : items)
        ids.insert(item.record->qwEntryId);
    EXPECT_EQ(ids.size(), items.size()) << "every entry has its own id";
}

// Files whose folder record is gone are listed below a numbered folder
// inside "Lost Data/Lost Folders".
TEST(T2M1DeepScan, OrphansGoBelowNumberedLostFolders)
{
    const QJsonObject manifest = ApfsManifest();
    T2Scan scan;
    scan.Source(ApfsImage(QStringLiteral("orphan.img")), QString());
    const QMap<QString, FoundItem> found = ByPath(scan.Scan(true));
    const QString holder = QStringLiteral("Lost Data/Lost Folders/Folder %1")
                               .arg(manifest.value(QStringLiteral("orphan_folder")).toInt());
    EXPECT_TRUE(found.value(holder).folder) << QStringList(found.keys()).join('\n').toStdString();
    EXPECT_TRUE(found.contains(holder + QStringLiteral("/Child/orphan.txt")))
        << QStringList(found.keys()).join('\n').toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("Lost Data/Documents/MixedCase.TXT")));
}

// 2,501 JPEGs: a type folder holds 2,500 files, the next goes to "JPEG1".
TEST(T2M1DeepScan, AFullTypeFolderOverflowsIntoANumberedOne)
{
    QFile file(QStringLiteral(SUITE_FIXTURE_DIR "/t2m1/manifest.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    AddSignature("JPEG, JPG", 14, 6, QByteArray("\xFF\xD8\xFF", 3));
    pApp.CreateHeaderHash();
    T2Scan scan;
    scan.Source(QStringLiteral(SUITE_FIXTURE_DIR "/t2m1/jpegs.img"), QString());
    const QList<FoundItem> items = scan.Scan(true);
    UnloadSignatures();
    QMap<QString, int> perFolder;
    for (const FoundItem& item : items) {
        if (item.folder)
            continue;
        const QStringList parts = item.path.split(QLatin1Char('/'));
        ASSERT_GE(parts.size(), 3) << item.path.toStdString();
        EXPECT_EQ(parts.first(), QStringLiteral("Raw Data"));
        ++perFolder[parts.at(parts.size() - 2)];
        EXPECT_EQ(item.size, manifest.value(QStringLiteral("size")).toInt()) << item.path.toStdString();
        EXPECT_EQ(item.start % (manifest.value(QStringLiteral("slot")).toInt() / 512), 0u);
    }
    EXPECT_EQ(perFolder.value(QStringLiteral("JPEG")), 2500);
    EXPECT_EQ(perFolder.value(QStringLiteral("JPEG1")), 1);
    EXPECT_EQ(perFolder.size(), 2);
    EXPECT_EQ(pApp.m_nFilesFound, static_cast<unsigned long long>(manifest.value(QStringLiteral("count")).toInt()));
}

// A Stop in any phase ends the deep scan at once; what was found stays
// listed and no later search phase runs.
TEST(T2M1DeepScan, AStopInAnyPhaseEndsTheScanWithItsFinds)
{
    LoadPictureSignatures();
    QTemporaryDir dir;
    const QString root = MakeVolumeTree(dir);
    // Phase codes: 1 walk, 3 tree of existing folders, 4 raw pass, 6 leaf reading.
    const struct
    {
        unsigned int phase;
        bool walkListed;
        unsigned int lastPhase;   // a Stop in the leaf reading still builds the tree (code 2)
    } cases[] = {{1, false, 3}, {3, true, 3}, {4, true, 4}, {6, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        T2Scan scan;
        scan.Source(ApfsImage(QStringLiteral("omap-zeroed.img")), root);
        QSet<unsigned int> phases;
        int calls = 0;
        // The Stop comes with the phase's second progress report, once it has begun.
        QObject::connect(&scan.engine, qOverload<unsigned long>(&T2M1ChipEngine::SetProgress), [&](unsigned long) {
            phases.insert(pApp.m_nPhaseCode);
            if (pApp.m_nPhaseCode == c.phase && ++calls == 2)
                pApp.m_bStopProcess = 1;
        });
        const QMap<QString, FoundItem> found = ByPath(scan.Scan(true));
        EXPECT_EQ(pApp.m_bStopProcess, 0);
        EXPECT_EQ(pApp.m_bScanStopped, 1);
        EXPECT_TRUE(phases.contains(c.phase));
        if (c.walkListed) {
            EXPECT_TRUE(found.contains(QStringLiteral("Ünïcode Földer/café.txt")));
        }
        // The raw pass never starts after a Stop before it.
        EXPECT_EQ(phases.contains(4), c.phase >= 4);
        // Leaf records read before the Stop are still placed in the tree.
        EXPECT_EQ(pApp.m_nPhaseCode, c.lastPhase);
    }
    UnloadSignatures();
}

// The carving core's seven categories decide the category node of a type
// folder.
TEST(T2M1DeepScan, TheCategoryOfATypeDecidesItsCategoryNode)
{
    const struct
    {
        unsigned char group;
        unsigned long long node;
    } cases[] = {{1, 2149481806ull}, {2, 2149481804ull}, {3, 2149481803ull}, {4, 2149481807ull},
                 {5, 2149481802ull}, {6, 2149481801ull}, {7, 2149481805ull}, {9, 2149481807ull}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/raw.img");
        QByteArray data(64 * 1024, '\0');
        data.replace(8 * 512, 4, QByteArray("T2C!", 4));
        WriteFile(path, data);
        AddSignature("T2C", 240, c.group, QByteArray("T2C!", 4), 0, 4);
        pApp.CreateHeaderHash();
        T2Scan scan;
        scan.Source(path, QString());
        const QList<FoundItem> items = scan.Scan(true);
        UnloadSignatures();
        const FoundItem* folder = nullptr;
        for (const FoundItem& item : items)
            if (item.folder && item.record->qwParentId == c.node)
                folder = &item;
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->path.endsWith(QStringLiteral("/T2C"))) << folder->path.toStdString();
    }
}

// The raw pass records a sector as a leaf node only when its header fits:
// entries 1 to 202, level 0, and an object id within the container's block
// count (0 without a container superblock) that is not the block of the
// window's first sector.
TEST(T2M1DeepScan, OnlyPlausibleLeafHeadersAreRecorded)
{
    struct Header
    {
        long long sector;
        uint64_t type;
        uint64_t oid;
        uint32_t keys;
        uint16_t level;
    };
    // Two read windows of 16,384 sectors; the second starts at block 2048.
    const Header headers[] = {
        {8, 0x0000000E00000003ull, 0, 3, 0},              // oid of the first window's block
        {16384 + 8, 0x0000000E00000003ull, 0, 3, 0},      // recorded
        {16384 + 16, 0x0000000E10000003ull, 0, 202, 0},   // recorded
        {16384 + 24, 0x0000000E00000003ull, 7, 3, 0},     // beyond the block count
        {16384 + 32, 0x0000000E00000003ull, 0, 0, 0},     // no entries
        {16384 + 40, 0x0000000E00000003ull, 0, 203, 0},   // too many entries
        {16384 + 48, 0x0000000E00000003ull, 0, 3, 1},     // not a leaf
        {16384 + 56, 0x0000000F00000003ull, 0, 3, 0},     // another subtype
    };
    QByteArray data(2 * 16384 * 512, '\0');
    for (const Header& h : headers) {
        char* sector = data.data() + h.sector * 512;
        std::memcpy(sector + 8, &h.oid, 8);
        std::memcpy(sector + 24, &h.type, 8);
        const uint32_t two = 2;
        std::memcpy(sector + 32, &two, 4);
        std::memcpy(sector + 34, &h.level, 2);
        std::memcpy(sector + 36, &h.keys, 4);
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/leaves.img");
    WriteFile(path, data);
    T2Scan scan;
    scan.Source(path, QString());
    scan.Scan(true);
    QList<long long> recorded;
    for (const _APFSLeafNodeRef* r = scan.engine.m_pLeafNodeHead; r; r = r->pNext)
        recorded.append(r->llSectorOffset);
    EXPECT_EQ(recorded, (QList<long long>{16384 + 8, 16384 + 16}));
    EXPECT_EQ(scan.engine.m_nContainerBlocks, 0);
}
