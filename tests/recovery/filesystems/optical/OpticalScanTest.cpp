#include "OpticalHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/tagNTDIR.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

QList<const OpticalItem*> Roots(const QList<OpticalItem>& items)
{
    QList<const OpticalItem*> roots;
    for (const OpticalItem& item : items)
        if (item.record->qwEntryId >= 200 && item.record->qwEntryId < 500)
            roots << &item;
    return roots;
}

QByteArray SourceBytes(const QString& path)
{
    QFile file(OpticalImage(QStringLiteral("tree/") + path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

uint32_t Be32(const QByteArray& bytes, int at)
{
    return uint32_t(uchar(bytes[at])) << 24 | uchar(bytes[at + 1]) << 16 | uchar(bytes[at + 2]) << 8 | uchar(bytes[at + 3]);
}

// Zeroes a leaf of the HFS catalogue whose header node begins at 2048-byte
// sector `header` of a disc image: its first leaf, or the one that leaf
// links to next. False when the image or the link cannot be read.
bool ZeroCatalogueLeaf(const QString& image, uint32_t header, bool second)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(header) * 2048))
        return false;
    const QByteArray node = file.read(512);
    const uint32_t nodeSize = uchar(node[32]) << 8 | uchar(node[33]);
    uint32_t leaf = Be32(node, 24);
    if (second && file.seek(qint64(header) * 2048 + qint64(leaf) * nodeSize))
        leaf = Be32(file.read(4), 0);   // the first leaf's forward link
    return leaf > 0 && file.seek(qint64(header) * 2048 + qint64(leaf) * nodeSize)
           && file.write(QByteArray(int(nodeSize), '\0')) == nodeSize;
}

class JolietRockRidgeDisc : public ::testing::TestWithParam<int>
{
};

} // namespace

// The -J -R image read cooked and wrapped as raw mode 1 and mode 2 form 1
// frames: every view lists what isoinfo (or the source tree) lists, and
// every file reads back as the original.
TEST_P(JolietRockRidgeDisc, ListsEveryViewAndReadsEveryFile)
{
    const QTemporaryDir temp;
    const QString source = OpticalImage(QStringLiteral("jr.iso"));
    const int mode = GetParam();
    const QString image = mode ? WrapImage(source, mode, temp.path()) : source;
    ASSERT_FALSE(image.isEmpty());

    OpticalHarness harness;
    _CD_DRIVE_RECORD* drive = harness.Probe(image);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->bSessions, 1);
    EXPECT_EQ(drive->bTracks, 1);
    EXPECT_EQ(drive->bMediaClass, 1);
    EXPECT_EQ(drive->nBootable, 1);
    EXPECT_EQ(drive->dwBlankMedia, 0);
    EXPECT_STREQ(drive->szMediaType, "CD-ROM");
    EXPECT_STREQ(drive->szModeText, mode == 2 ? "Mode 2 Form1" : "Mode 1");
    ASSERT_NE(drive->pSessions, nullptr);
    EXPECT_STREQ(drive->pSessions->szFileSystemName, "ISO 9660+Joliet");
    EXPECT_STREQ(drive->pSessions->szVolumeName, "TESTDISC");
    EXPECT_STREQ(drive->szVolumeName, "TESTDISC");

    const QList<OpticalItem> items = harness.Scan();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0].path, QStringLiteral("Session 1"));
    EXPECT_EQ(items[0].record->qwEntryId, 2u);
    EXPECT_EQ(items[1].path, QStringLiteral("Session 1/Track 1"));
    EXPECT_EQ(items[1].record->qwEntryId, 101u);
    QStringList roots;
    for (const OpticalItem* root : Roots(items))
        roots << QStringLiteral("%1:%2:%3").arg(root->record->qwEntryId).arg(root->record->bDiscFileSystem).arg(root->path);
    EXPECT_EQ(roots, (QStringList{QStringLiteral("201:1:Session 1/Track 1/TESTDISC (ISO 9660)"),
                                  QStringLiteral("202:4:Session 1/Track 1/TESTDISC (Rock Ridge)"),
                                  QStringLiteral("203:2:Session 1/Track 1/TESTDISC (Joliet)"),
                                  QStringLiteral("204:0:Session 1/Track 1/Bootable Disc")}));

    const QString root = QStringLiteral("Session 1/Track 1/TESTDISC");
    EXPECT_EQ(ViewItems(items, 1, root + QStringLiteral(" (ISO 9660)")), ListWithIsoinfo(source, {QStringLiteral("-l")}));
    EXPECT_EQ(ViewItems(items, 4, root + QStringLiteral(" (Rock Ridge)")),
              ListWithIsoinfo(source, {QStringLiteral("-R"), QStringLiteral("-l")}));
    QMap<QString, long long> tree = ListSourceTree();
    tree.insert(QStringLiteral("boot/boot.cat"), 2048);
    QMap<QString, OpticalItem> joliet;
    EXPECT_EQ(ViewItems(items, 2, root + QStringLiteral(" (Joliet)"), &joliet), tree);

    for (auto it = joliet.cbegin(); it != joliet.cend(); ++it) {
        if (it->folder || it.key() == QLatin1String("boot/boot.cat"))
            continue;
        bool ok = false;
        EXPECT_EQ(harness.Read(*it, &ok), SourceBytes(it.key())) << it.key().toStdString();
        EXPECT_TRUE(ok);
    }

    QMap<QString, OpticalItem> boot;
    ViewItems(items, 0, QStringLiteral("Session 1/Track 1/Bootable Disc"), &boot);
    ASSERT_EQ(boot.size(), 2);
    ASSERT_TRUE(boot.contains(QStringLiteral("BootCatalog.cat")));
    EXPECT_EQ(boot[QStringLiteral("BootCatalog.cat")].size, 2048);
    const OpticalItem image144 = boot.last();
    EXPECT_EQ(image144.size, 1474560);
    EXPECT_EQ(harness.Read(image144), SourceBytes(QStringLiteral("boot/floppy.img")));
}

INSTANTIATE_TEST_SUITE_P(CookedAndRaw, JolietRockRidgeDisc, ::testing::Values(0, 1, 2));

TEST(OpticalScan, XorrisoRockRidgeNamesAreRead)
{
    const QString image = OpticalImage(QStringLiteral("xorriso-jr.iso"));
    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    const QList<OpticalItem> items = harness.Scan();
    const QString root = QStringLiteral("Session 1/Track 1/XORRISO");
    EXPECT_EQ(ViewItems(items, 4, root + QStringLiteral(" (Rock Ridge)")),
              ListWithIsoinfo(image, {QStringLiteral("-R"), QStringLiteral("-l")}));
    EXPECT_EQ(ViewItems(items, 1, root + QStringLiteral(" (ISO 9660)")), ListWithIsoinfo(image, {QStringLiteral("-l")}));
}

// A two-session image with its table of contents, and without it (as a
// loop device holding it is read: the sessions chain through their volume
// descriptors): each session its own node, track and views, the second's
// Joliet view as whole as its Rock Ridge one.
TEST(OpticalScan, TwoSessionsGiveTheirOwnIdsAndViews)
{
    for (const char* name : {"multi.iso", "multi-chained.iso"}) {
        SCOPED_TRACE(name);
        const QString image = OpticalImage(QString::fromLatin1(name));
        OpticalHarness harness;
        _CD_DRIVE_RECORD* drive = harness.Probe(image);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->bSessions, 2);
        EXPECT_EQ(drive->bDiscStatus, 1);
        const QList<OpticalItem> items = harness.Scan();
        QStringList nodes;
        for (const OpticalItem& item : items)
            if (item.record->qwEntryId < 500)
                nodes << QStringLiteral("%1:%2").arg(item.record->qwEntryId).arg(item.path);
        EXPECT_EQ(nodes, (QStringList{QStringLiteral("2:Session 1"), QStringLiteral("101:Session 1/Track 1"),
                                      QStringLiteral("201:Session 1/Track 1/FIRST (ISO 9660)"),
                                      QStringLiteral("202:Session 1/Track 1/FIRST (Rock Ridge)"),
                                      QStringLiteral("203:Session 1/Track 1/FIRST (Joliet)"),
                                      QStringLiteral("3:Session 2"), QStringLiteral("102:Session 2/Track 2"),
                                      QStringLiteral("204:Session 2/Track 2/SECOND (ISO 9660)"),
                                      QStringLiteral("205:Session 2/Track 2/SECOND (Rock Ridge)"),
                                      QStringLiteral("206:Session 2/Track 2/SECOND (Joliet)")}));
        const QStringList both{QStringLiteral("s1/"), QStringLiteral("s1/first.txt"), QStringLiteral("s2/"),
                               QStringLiteral("s2/second.txt")};
        QMap<QString, OpticalItem> second;
        ViewItems(items, 4, QStringLiteral("Session 2/Track 2/SECOND (Rock Ridge)"), &second);
        EXPECT_EQ(second.keys(), both);
        EXPECT_EQ(ViewItems(items, 2, QStringLiteral("Session 2/Track 2/SECOND (Joliet)")).keys(), both);
        QMap<QString, OpticalItem> first;
        ViewItems(items, 4, QStringLiteral("Session 1/Track 1/FIRST (Rock Ridge)"), &first);
        EXPECT_EQ(first.keys(), (QStringList{QStringLiteral("s1/"), QStringLiteral("s1/first.txt")}));
        ASSERT_TRUE(second.contains(QStringLiteral("s2/second.txt")) && first.contains(QStringLiteral("s1/first.txt")));
        EXPECT_EQ(harness.Read(second[QStringLiteral("s2/second.txt")]).size(), 6000);
        EXPECT_EQ(harness.Read(first[QStringLiteral("s1/first.txt")]), harness.Read(second[QStringLiteral("s1/first.txt")]));
    }
}

// Rock Ridge as genisoimage and xorriso write it (names and a link longer
// than a directory record holds, continued in a continuation area; names
// without an extension; folders below folders), the Joliet folders xorriso
// writes, and a hybrid with UDF: every view lists what isoinfo lists
// through it, and every link leads where isoinfo says.
TEST(OpticalScan, EveryViewListsWhatIsoinfoListsThroughIt)
{
    for (const char* name : {"rrgen.iso", "rrxor.iso", "hybrid.iso"}) {
        SCOPED_TRACE(name);
        const QString image = OpticalImage(QString::fromLatin1(name));
        OpticalHarness harness;
        ASSERT_NE(harness.Probe(image), nullptr);
        const QList<OpticalItem> items = harness.Scan();
        QString root;
        for (const OpticalItem* r : Roots(items))
            if (r->record->bDiscFileSystem == 1)
                root = r->path.left(r->path.lastIndexOf(QLatin1String(" (")));
        ASSERT_FALSE(root.isEmpty());

        QMap<QString, QString> links;
        QMap<QString, OpticalItem> found;
        // isoinfo lists a folder genisoimage moved (one deeper than eight
        // levels) where it was moved to; the view lists it where it was, as
        // osirrox extracts it (the window's sweep holds the view to that).
        auto unmoved = [](QMap<QString, long long> listed) {
            for (auto it = listed.begin(); it != listed.end();)
                it = it.key().startsWith(QLatin1String("l1/l2/l3/l4/l5/l6/l7/")) || it.key().startsWith(QLatin1String("rr_moved/"))
                         ? listed.erase(it)
                         : it + 1;
            return listed;
        };
        EXPECT_EQ(unmoved(ViewItems(items, 4, root + QStringLiteral(" (Rock Ridge)"), &found)),
                  unmoved(ListWithIsoinfo(image, {QStringLiteral("-R"), QStringLiteral("-l")}, &links)));
        EXPECT_TRUE(found.contains(QStringLiteral("l1/l2/l3/l4/l5/l6/l7/l8/l9/l10/bottom.txt")));
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            ASSERT_TRUE(found.contains(it.key())) << it.key().toStdString();
            EXPECT_EQ(QString::fromUtf8(harness.reader->LinkTarget(found[it.key()].record->qwEntryId)), it.value());
        }
        EXPECT_EQ(ViewItems(items, 1, root + QStringLiteral(" (ISO 9660)")), ListWithIsoinfo(image, {QStringLiteral("-l")}));
        EXPECT_EQ(ViewItems(items, 2, root + QStringLiteral(" (Joliet)")),
                  ListWithIsoinfo(image, {QStringLiteral("-J"), QStringLiteral("-l")}));
    }
}

// The count shown while the views are listed ends on every entry found,
// though it is told only every so many entries.
TEST(OpticalScan, ProgressEndsOnTheCountOfEveryEntry)
{
    OpticalHarness harness;
    ASSERT_NE(harness.Probe(OpticalImage(QStringLiteral("rrgen.iso"))), nullptr);
    QStringList texts;
    unsigned long progress = 0;
    harness.beforeScan = [&](CDFilesys& reader) {
        QObject::connect(&reader, &CDFilesys::ProcessInfo, [&](const QString& text) { texts << text; });
        QObject::connect(&reader, &CDFilesys::SetProgressValue, [&](unsigned long value) { progress = value; });
    };
    harness.Scan();
    ASSERT_GT(pApp.m_nEntriesFound, 64u);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), QString::number(pApp.m_nEntriesFound) + QStringLiteral(" Entries Found"));
    EXPECT_EQ(progress, static_cast<unsigned long>(pApp.m_nProgressCount));
}

TEST(OpticalScan, PlainIsoWithBlankVolumeIdentifier)
{
    const QTemporaryDir temp;
    const QString image = temp.path() + QStringLiteral("/blank-id.iso");
    ASSERT_TRUE(QFile::copy(OpticalImage(QStringLiteral("plain.iso")), image));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(16 * 2048 + 40);
    file.write(QByteArray(32, ' '));
    file.close();

    OpticalHarness harness;
    _CD_DRIVE_RECORD* drive = harness.Probe(image);
    ASSERT_NE(drive, nullptr);
    EXPECT_STREQ(drive->pSessions->szFileSystemName, "ISO 9660");
    EXPECT_EQ(drive->nBootable, 0);
    const QList<OpticalItem> items = harness.Scan();
    QStringList roots;
    for (const OpticalItem* root : Roots(items))
        roots << root->path;
    EXPECT_EQ(roots, QStringList{QStringLiteral("Session 1/Track 1/ISO Volume")});
    EXPECT_EQ(ViewItems(items, 1, QStringLiteral("Session 1/Track 1/ISO Volume")),
              ListWithIsoinfo(image, {QStringLiteral("-l")}));
}

TEST(OpticalScan, UdfVolumesNameTheirRootAndRevision)
{
    struct Case
    {
        const char* image;
        const char* root;
        const char* revision;
        const char* fileSystems;
    };
    const Case cases[] = {
        {"udf201.iso", "UDFDISC", "2.01", "UDF"},
        {"udf150.iso", "OLDUDF", "1.50", "UDF"},
        {"bridge.iso", "BRIDGE", "1.02", "ISO 9660/UDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        OpticalHarness harness;
        _CD_DRIVE_RECORD* drive = harness.Probe(OpticalImage(QString::fromLatin1(c.image)));
        ASSERT_NE(drive, nullptr);
        EXPECT_STREQ(drive->pSessions->szFileSystemName, c.fileSystems);
        const QList<OpticalItem> items = harness.Scan();
        QStringList udf;
        for (const OpticalItem* root : Roots(items))
            if (root->record->bDiscFileSystem == 3)
                udf << root->path;
        EXPECT_EQ(udf, QStringList{QStringLiteral("Session 1/Track 1/") + QString::fromLatin1(c.root)
                                   + QStringLiteral(" (UDF)")});
        EXPECT_STREQ(drive->pSessions->szUdfRevision, c.revision);

        QProcess udfinfo;
        udfinfo.start(QStringLiteral("udfinfo"), {OpticalImage(QString::fromLatin1(c.image))});
        udfinfo.waitForFinished(30000);
        const QByteArray report = udfinfo.readAllStandardOutput();
        EXPECT_TRUE(report.contains(QByteArray("udfrev=") + c.revision)) << report.constData();
    }
}

// The folders and files below a UDF root: what 7z lists of the UDF volume,
// each file with the bytes 7z extracts.
TEST(OpticalScan, UdfFoldersAndFilesAreWhat7zLists)
{
    const QString image = OpticalImage(QStringLiteral("udftree.iso"));
    QProcess list;
    list.start(QStringLiteral("7z"), {QStringLiteral("l"), QStringLiteral("-tUDF"), QStringLiteral("-slt"), image});
    ASSERT_TRUE(list.waitForFinished(60000));
    QMap<QString, long long> listed;
    QString path;
    bool folder = false;
    bool entries = false;   // the archive's own record comes before the dashes
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("----------")))
            entries = true;
        else if (line.startsWith(QLatin1String("Path = ")))
            path = line.mid(7);
        else if (line.startsWith(QLatin1String("Folder = ")))
            folder = line.endsWith(QLatin1Char('+'));
        else if (entries && line.startsWith(QLatin1String("Size = ")))
            listed.insert(path + (folder ? QStringLiteral("/") : QString()), folder ? 0 : line.mid(7).toLongLong());
    }
    ASSERT_GT(listed.size(), 40);

    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    const QList<OpticalItem> items = harness.Scan();
    QString root;
    for (const OpticalItem* r : Roots(items))
        if (r->record->bDiscFileSystem == 3)
            root = r->path;
    ASSERT_EQ(root, QStringLiteral("Session 1/Track 1/UDFTREE (UDF)"));
    QMap<QString, OpticalItem> found;
    EXPECT_EQ(ViewItems(items, 3, root, &found), listed);
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (it->folder)
            continue;
        QProcess extract;
        extract.start(QStringLiteral("7z"), {QStringLiteral("x"), QStringLiteral("-tUDF"), QStringLiteral("-so"), image,
                                             it.key()});
        ASSERT_TRUE(extract.waitForFinished(60000));
        bool ok = false;
        EXPECT_TRUE(harness.Read(*it, &ok) == extract.readAllStandardOutput()) << it.key().toStdString();
        EXPECT_TRUE(ok);
    }
}

// A folder whose record leads back to one of its ancestors ends the walk.
// A folder's record in its parent may tell another length than the folder's
// own "." record: the folder lists what its own record covers, whether its
// parent tells fewer sectors or more than the disc holds.
TEST(OpticalScan, FolderListsWhatItsOwnRecordCovers)
{
    const QString source = OpticalImage(QStringLiteral("jr.iso"));
    const QMap<QString, long long> iso = ListWithIsoinfo(source, {QStringLiteral("-l")});
    const QMap<QString, long long> rockRidge = ListWithIsoinfo(source, {QStringLiteral("-R"), QStringLiteral("-l")});
    ASSERT_TRUE(iso.contains(QStringLiteral("WIDE/FILE_NUM.TXT")));
    ASSERT_TRUE(rockRidge.contains(QStringLiteral("wide/file number 40.txt")));
    const QString root = QStringLiteral("Session 1/Track 1/TESTDISC");
    for (const uint32_t told : {2048u, 0x00FFF800u}) {
        SCOPED_TRACE(told);
        const QTemporaryDir temp;
        const QString image = temp.path() + QStringLiteral("/told.iso");
        ASSERT_TRUE(QFile::copy(source, image));
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The root's extent from the primary descriptor, then WIDE's record
        // in the root, whose own "." record tells three sectors.
        ASSERT_TRUE(file.seek(16 * 2048 + 156 + 2));
        const QByteArray extent = file.read(4);
        const uint32_t rootSector = uchar(extent[0]) | uchar(extent[1]) << 8 | uchar(extent[2]) << 16
                                    | uint32_t(uchar(extent[3])) << 24;
        ASSERT_TRUE(file.seek(qint64(rootSector) * 2048));
        QByteArray sector = file.read(2048);
        bool patched = false;
        for (int at = 0; at + 34 <= sector.size() && sector.at(at) != 0; at += uchar(sector.at(at))) {
            if (uchar(sector.at(at + 32)) != 4 || sector.mid(at + 33, 4) != "WIDE")
                continue;
            for (int i = 0; i < 4; ++i) {
                sector[at + 10 + i] = char(told >> (8 * i));
                sector[at + 17 - i] = char(told >> (8 * i));
            }
            patched = true;
        }
        ASSERT_TRUE(patched);
        ASSERT_TRUE(file.seek(qint64(rootSector) * 2048));
        ASSERT_EQ(file.write(sector), sector.size());
        file.close();

        OpticalHarness harness;
        ASSERT_NE(harness.Probe(image), nullptr);
        const QList<OpticalItem> items = harness.Scan();
        EXPECT_EQ(ViewItems(items, 1, root + QStringLiteral(" (ISO 9660)")), iso);
        EXPECT_EQ(ViewItems(items, 4, root + QStringLiteral(" (Rock Ridge)")), rockRidge);
    }
}

// A disc whose folders all read names none as unreadable at the scan's end:
// every disc the outside tools made here, of every view and revision.
TEST(OpticalScan, UndamagedDiscsNameNoUnreadableFolder)
{
    const QStringList images = QDir(OpticalImage(QString()))
                                   .entryList({QStringLiteral("*.iso"), QStringLiteral("*.img")}, QDir::Files, QDir::Name);
    ASSERT_GT(images.size(), 40);
    for (const QString& name : images) {
        SCOPED_TRACE(name.toStdString());
        OpticalHarness harness;
        if (!harness.Probe(OpticalImage(name)))
            continue;
        pApp.m_unreadableFolders.clear();
        ASSERT_FALSE(harness.Scan().isEmpty());
        EXPECT_EQ(pApp.m_unreadableFolders, QStringList());
    }
}

TEST(OpticalScan, DirectoryLoopEndsTheWalk)
{
    const QTemporaryDir temp;
    const QString image = temp.path() + QStringLiteral("/loop.iso");
    ASSERT_TRUE(QFile::copy(OpticalImage(QStringLiteral("plain.iso")), image));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Extents of DOCS/DEEP/A and of its deepest folder's parent C, from isoinfo.
    QProcess isoinfo;
    isoinfo.start(QStringLiteral("isoinfo"), {QStringLiteral("-l"), QStringLiteral("-i"), image});
    isoinfo.waitForFinished(30000);
    const QStringList lines = QString::fromLatin1(isoinfo.readAllStandardOutput()).split('\n');
    auto extentOf = [&](const QString& folder, const QString& name) {
        bool inside = false;
        for (const QString& line : lines) {
            if (line.startsWith(QLatin1String("Directory listing of ")))
                inside = line.trimmed() == QStringLiteral("Directory listing of ") + folder;
            else if (inside && line.trimmed().endsWith(QStringLiteral("]  ") + name))
                return line.section('[', 1).section(' ', 0, -1, QString::SectionSkipEmpty).section(' ', 0, 0).toUInt();
        }
        return 0u;
    };
    const uint32_t a = extentOf(QStringLiteral("/DOCS/DEEP/"), QStringLiteral("A"));
    const uint32_t c = extentOf(QStringLiteral("/DOCS/DEEP/A/B/"), QStringLiteral("C"));
    ASSERT_GT(a, 0u);
    ASSERT_GT(c, a);
    file.seek(qint64(c) * 2048);
    QByteArray sector = file.read(2048);
    bool patched = false;
    for (int at = 0; at + 34 <= 2048 && sector.at(at) != 0;) {
        const int length = uchar(sector.at(at));
        if (uchar(sector.at(at + 32)) == 1 && sector.at(at + 33) == 'D') {
            for (int i = 0; i < 4; ++i) {
                sector[at + 2 + i] = char(a >> (8 * i));
                sector[at + 9 - i] = char(a >> (8 * i));
            }
            patched = true;
        }
        at += length;
    }
    ASSERT_TRUE(patched);
    file.seek(qint64(c) * 2048);
    file.write(sector);
    file.close();

    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    QMap<QString, OpticalItem> view;
    ViewItems(harness.Scan(), 1, QStringLiteral("Session 1/Track 1/CDROM (ISO 9660)"), &view);
    EXPECT_TRUE(view.contains(QStringLiteral("DOCS/DEEP/A/B/C/D/")));
    EXPECT_FALSE(view.contains(QStringLiteral("DOCS/DEEP/A/B/C/D/B/")));
    EXPECT_TRUE(view.contains(QStringLiteral("BIG.BIN")));
}

// A rewritable disc whose sector-15 record names a table of older file
// systems: the old descriptor is listed as an " [Old]" root; records that
// lead back to a table already walked, or to none, end the walk.
TEST(OpticalScan, OldFileSystemTableAddsOldRoots)
{
    const QTemporaryDir temp;
    const QString image = temp.path() + QStringLiteral("/rewritable.iso");
    ASSERT_TRUE(QFile::copy(OpticalImage(QStringLiteral("plain.iso")), image));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const uint32_t table = uint32_t(file.size() / 2048);
    auto le16 = [](QByteArray& b, int at, uint32_t v) {
        b[at] = char(v);
        b[at + 1] = char(v >> 8);
    };
    auto le32 = [&](QByteArray& b, int at, uint32_t v) {
        le16(b, at, v & 0xFFFF);
        le16(b, at + 2, v >> 16);
    };
    QByteArray record15(2048, '\0');
    record15[3] = 'M';
    record15[4] = 'S';
    le32(record15, 32, table);
    file.seek(15 * 2048);
    file.write(record15);
    file.seek(16 * 2048);
    QByteArray descriptor = file.read(2048);
    descriptor.replace(40, 32, QByteArray("OLDVOL").leftJustified(32, ' '));

    QByteArray stream(3 * 2048, '\0');
    stream.replace(0, 8, "CSMVPSMV");
    le16(stream, 8, 16);
    le32(stream, 12, table);   // back to this table: passed over
    stream.replace(16 + 5, 3, "CES");
    le16(stream, 16 + 8, 16 + 2048);
    stream.replace(32, 2048, descriptor);
    const int third = 16 + 16 + 2048;
    le16(stream, third + 8, 16);
    le32(stream, third + 12, 15);   // below 16: passed over
    file.seek(qint64(table) * 2048);
    file.write(stream);
    file.close();
    QFile toc(image + QStringLiteral(".toc"));
    ASSERT_TRUE(toc.open(QIODevice::WriteOnly));
    toc.write(QStringLiteral("profile 1a\ntrack 1 0 %1 1\n").arg(table + 3).toLatin1());
    toc.close();

    OpticalHarness harness;
    _CD_DRIVE_RECORD* drive = harness.Probe(image);
    ASSERT_NE(drive, nullptr);
    EXPECT_STREQ(drive->szMediaType, "DVD+RW");
    EXPECT_EQ(drive->nOldFileSystem, 1);
    EXPECT_EQ(drive->dwTableSector, table);
    const QList<OpticalItem> items = harness.Scan();
    QStringList roots;
    for (const OpticalItem* root : Roots(items))
        roots << root->path;
    EXPECT_EQ(roots, (QStringList{QStringLiteral("Session 1/Track 1/CDROM (ISO 9660)"),
                                  QStringLiteral("Session 1/Track 1/OLDVOL (ISO 9660) [Old]")}));
    EXPECT_EQ(ViewItems(items, 1, QStringLiteral("Session 1/Track 1/OLDVOL (ISO 9660) [Old]")),
              ViewItems(items, 1, QStringLiteral("Session 1/Track 1/CDROM (ISO 9660)")));
    EXPECT_FALSE(ViewItems(items, 1, QStringLiteral("Session 1/Track 1/CDROM (ISO 9660)")).isEmpty());
}

namespace {

// Writes `bytes` at `offset` of sector `sector` of an image.
void Patch(const QString& image, uint32_t sector, int offset, const QByteArray& bytes)
{
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(sector) * 2048 + offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Le32Bytes(uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

} // namespace

// A rewritable disc that keeps an earlier UDF volume beside its current one
// (udfold.iso: sector 15 names a table of older file systems whose record
// places the earlier volume). The earlier volume is listed under its own
// root, " [Old]" after its title, as one the table lists, or " [Missing]" as
// one only a sector-15 record at its start names; a table that ends before
// its first record lists none. Each volume's files read as udfclient
// extracts them.
TEST(OpticalScan, OlderUdfVolumesOfARewritableDiscAreListedBesideTheCurrentOne)
{
    const QString made = OpticalImage(QStringLiteral("udfold.iso"));
    const uint32_t earlier = 32768;   // the earlier volume's first sector
    const uint32_t table = uint32_t(QFileInfo(made).size() / 2048) - 1;
    struct Case
    {
        const char* name;
        const char* earlierRoot;   // empty: no older root
    };
    const Case cases[] = {{"listed", "EARLIER (UDF) [Old]"}, {"missing", "EARLIER (UDF) [Missing]"}, {"ended", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QTemporaryDir temp;
        const QString image = temp.path() + QStringLiteral("/udfold.iso");
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("--sparse=always"), made, image}), 0);
        ASSERT_TRUE(QFile::copy(made + QStringLiteral(".toc"), image + QStringLiteral(".toc")));
        if (QByteArray(c.name) == "missing") {
            // Sector 15 names no table but the earlier volume, whose own
            // sector 15 holds such a record.
            Patch(image, 15, 32, Le32Bytes(0) + Le32Bytes(earlier));
            Patch(image, earlier + 15, 3, "MS");
        } else if (QByteArray(c.name) == "ended") {
            Patch(image, table, 16 + 5, "CES");
        }

        OpticalHarness harness;
        _CD_DRIVE_RECORD* drive = harness.Probe(image);
        ASSERT_NE(drive, nullptr);
        EXPECT_STREQ(drive->szMediaType, "DVD+RW");
        const QList<OpticalItem> items = harness.Scan();
        QStringList roots, expectedRoots{QStringLiteral("Session 1/Track 1/CURRENT (UDF)")};
        for (const OpticalItem* root : Roots(items))
            roots << root->path;
        const QString earlierRoot = QStringLiteral("Session 1/Track 1/") + QLatin1String(c.earlierRoot);
        if (*c.earlierRoot)
            expectedRoots << earlierRoot;
        EXPECT_EQ(roots, expectedRoots);
        const _CD_SESSION_INFO& session = harness.reader->Sessions()->session;
        // The earlier volume's descriptor sequence: mkudffs puts it 96 sectors in.
        EXPECT_EQ(session.dwUdfOldSequenceSectors[0], *c.earlierRoot ? earlier + 96 : 0u);
        EXPECT_EQ(session.dwUdfSequenceSector, 96u);
        EXPECT_STREQ(session.szUdfOldRevisions[0], *c.earlierRoot ? "2.01" : "");
        // The drive's session record keeps what the reader found.
        EXPECT_EQ(drive->pSessions->dwUdfOldSequenceSectors[0], session.dwUdfOldSequenceSectors[0]);

        QList<QPair<QString, QString>> volumes{{QStringLiteral("Session 1/Track 1/CURRENT (UDF)"), QStringLiteral("CURRENT")}};
        if (*c.earlierRoot)
            volumes << qMakePair(earlierRoot, QStringLiteral("EARLIER"));
        for (const auto& volume : volumes) {
            SCOPED_TRACE(volume.first.toStdString());
            const QMap<QString, QByteArray> expected =
                FilesBelow(OpticalImage(QStringLiteral("udfold.iso.files/") + volume.second));
            ASSERT_FALSE(expected.isEmpty());
            QMap<QString, OpticalItem> found;
            ViewItems(items, 3, volume.first, &found);
            QMap<QString, QByteArray> read;
            for (auto it = found.cbegin(); it != found.cend(); ++it) {
                if (it->folder)
                    continue;
                bool ok = false;
                read.insert(it.key(), harness.Read(*it, &ok));
                EXPECT_TRUE(ok) << it.key().toStdString();
            }
            EXPECT_EQ(QStringList(read.keys()), QStringList(expected.keys()));
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                EXPECT_TRUE(read.value(it.key()) == it.value()) << it.key().toStdString();
        }
    }
}

// A write-once disc of two sessions, each with a UDF volume of its own
// (udfsessions.iso, with its table of contents): the earlier session's
// volume is listed under its session beside the later one, and each reads
// back the files put into it.
TEST(OpticalScan, EachSessionOfAWriteOnceDiscListsItsOwnUdfVolume)
{
    OpticalHarness harness;
    ASSERT_NE(harness.Probe(OpticalImage(QStringLiteral("udfsessions.iso"))), nullptr);
    const QList<OpticalItem> items = harness.Scan();
    QStringList roots;
    for (const OpticalItem* root : Roots(items))
        roots << root->path;
    EXPECT_EQ(roots, (QStringList{QStringLiteral("Session 1/Track 1/FIRSTUDF (UDF)"),
                                  QStringLiteral("Session 2/Track 2/SECONDUDF (UDF)")}));
    const QPair<QString, QString> volumes[] = {{QStringLiteral("Session 1/Track 1/FIRSTUDF (UDF)"), QStringLiteral("vatsrc")},
                                               {QStringLiteral("Session 2/Track 2/SECONDUDF (UDF)"), QStringLiteral("udfsessionsrc")}};
    for (const auto& volume : volumes) {
        SCOPED_TRACE(volume.first.toStdString());
        const QMap<QString, QByteArray> expected = FilesBelow(OpticalImage(volume.second));
        ASSERT_FALSE(expected.isEmpty());
        QMap<QString, OpticalItem> found;
        ViewItems(items, 3, volume.first, &found);
        QMap<QString, QByteArray> read;
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            if (!it->folder)
                read.insert(it.key(), harness.Read(*it));
        EXPECT_EQ(QStringList(read.keys()), QStringList(expected.keys()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            EXPECT_TRUE(read.value(it.key()) == it.value()) << it.key().toStdString();
    }
}

namespace {

// fls of an HFS+ volume at a partition offset: path → folder flag.
QStringList ListWithFls(const QString& image, uint32_t offset)
{
    QProcess fls;
    fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-p"), QStringLiteral("-f"),
                                      QStringLiteral("hfs"), QStringLiteral("-o"), QString::number(offset), image});
    fls.waitForFinished(30000);
    QStringList paths;
    for (const QString& line : QString::fromUtf8(fls.readAllStandardOutput()).split('\n')) {
        const QString path = line.section('\t', 1);
        if (path.isEmpty() || path.startsWith('$') || path.startsWith(QLatin1String(".HFS+")))
            continue;
        paths << path + (line.startsWith(QLatin1String("d/d")) ? QStringLiteral("/") : QString());
    }
    paths.sort();
    return paths;
}

} // namespace

TEST(OpticalScan, HfsDiscsListTheirCatalogueAndReadTheirFiles)
{
    for (const char* name : {"hfs.iso", "hfsplus.iso"}) {
        SCOPED_TRACE(name);
        QMap<QString, long long> source = ListSourceTree(QStringLiteral("hfs"));
        const bool plus = QByteArray(name) == "hfsplus.iso";
        if (!plus) {
            // genisoimage adds the Finder's desktop files.
            source.insert(QStringLiteral("Desktop DB"), 8192);
            source.insert(QStringLiteral("Desktop DF"), 0);
        }
        const QString image = OpticalImage(QString::fromLatin1(name));
        OpticalHarness harness;
        _CD_DRIVE_RECORD* drive = harness.Probe(image);
        ASSERT_NE(drive, nullptr);
        EXPECT_STREQ(drive->pSessions->szFileSystemName, "HFS/ISO 9660");
        const QList<OpticalItem> items = harness.Scan();
        QList<const OpticalItem*> hfs;
        for (const OpticalItem* root : Roots(items))
            if (root->record->bDiscFileSystem == 5)
                hfs << root;
        ASSERT_EQ(hfs.size(), 1);
        QMap<QString, OpticalItem> found;
        EXPECT_EQ(ViewItems(items, 5, hfs.first()->path, &found), source);
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            if (!it->folder && !it.key().startsWith(QLatin1String("Desktop D"))) {
                EXPECT_EQ(harness.Read(*it), SourceBytes(QStringLiteral("../hfs/") + it.key())) << it.key().toStdString();
            }
        }
        if (plus) {
            const uint32_t partition = drive->pSessions->dwHfsPartitionStart;
            QStringList listed = found.keys();
            EXPECT_EQ(listed, ListWithFls(image, partition));
        }
    }
}

// A file of an HFS volume in more pieces than its catalogue record
// holds: its further pieces come from the extents-overflow file, and its
// bytes are those hcopy copies out.
TEST(OpticalScan, HfsFileInPiecesReadsThroughTheOverflowFile)
{
    const QString image = OpticalImage(QStringLiteral("hfsfrag.iso"));
    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    const QList<OpticalItem> items = harness.Scan();
    const OpticalItem* file = nullptr;
    for (const OpticalItem& item : items)
        if (item.path.endsWith(QLatin1String("/FRAG (HFS)/frag.bin")))
            file = &item;
    QStringList paths;
    for (const OpticalItem& item : items)
        paths << item.path;
    ASSERT_NE(file, nullptr) << paths.join(", ").toStdString();
    EXPECT_EQ(file->size, 150000);
    ASSERT_TRUE(file->record->bTypeFlags & 0x10);
    const _CD_FRAGMENT_RECORD* pieces = harness.info->m_pFragmentHead;
    while (pieces && pieces->qwKey != file->record->qwStartLocation * 2048 + file->record->dwReserved60)
        pieces = pieces->pNext;
    ASSERT_NE(pieces, nullptr);
    EXPECT_GT(pieces->dwCount, 3u);

    const QTemporaryDir temp;
    const QString copied = temp.path() + QStringLiteral("/frag.bin");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), temp.path());
    for (const QStringList& command : {QStringList{QStringLiteral("hmount"), image, QStringLiteral("1")},
                                       QStringList{QStringLiteral("hcopy"), QStringLiteral("-r"),
                                                   QStringLiteral(":frag.bin"), copied},
                                       QStringList{QStringLiteral("humount")}}) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(command.first(), command.mid(1));
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << command.join(' ').toStdString();
    }
    QFile reference(copied);
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    bool ok = false;
    EXPECT_TRUE(harness.Read(*file, &ok) == reference.readAll());
    EXPECT_TRUE(ok);
}

// A copy of the HFS+ disc whose first catalogue leaf is zeroed still lists
// the files of the other leaves, under "Lost HFS Disc".
// HFS and HFS+ discs whose second catalogue leaf is zeroed: the scan names,
// at its end, the folder of every file it no longer lists where it was, or a
// folder above it (whose entry of its folder was lost), and names only
// folders of the volume.
TEST(OpticalScan, ZeroedCatalogueLeafNamesItsFolders)
{
    const QString track = QStringLiteral("Session 1/Track 1/");
    for (const char* name : {"hfs.iso", "hfsplus.iso"}) {
        SCOPED_TRACE(name);
        const QTemporaryDir temp;
        const QString image = temp.path() + QStringLiteral("/zeroed.iso");
        ASSERT_TRUE(QFile::copy(OpticalImage(QString::fromLatin1(name)), image));
        uint32_t header = 0;
        // The files of the HFS view, by their folder's path as the notice names it.
        QMap<QString, QSet<QString>> whole;
        {
            OpticalHarness probe;
            ASSERT_NE(probe.Probe(image), nullptr);
            for (const OpticalItem& item : probe.Scan())
                if (item.record->bDiscFileSystem == 5 && !item.folder)
                    whole[QLatin1Char('/') + item.path.mid(track.size()).section(QLatin1Char('/'), 0, -2)] << item.path;
            header = probe.reader->Sessions()->session.dwCatalogHeaderSector;
        }
        ASSERT_GT(header, 0u);
        ASSERT_TRUE(ZeroCatalogueLeaf(image, header, true));

        OpticalHarness harness;
        ASSERT_NE(harness.Probe(image), nullptr);
        pApp.m_unreadableFolders.clear();
        QSet<QString> found;
        for (const OpticalItem& item : harness.Scan())
            found << item.path;
        const QStringList named = pApp.m_unreadableFolders;
        SCOPED_TRACE(named.join(QLatin1Char(' ')).toStdString());
        ASSERT_FALSE(named.isEmpty());
        int missing = 0;
        for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
            const int lost = int((it.value() - found).size());
            missing += lost;
            bool above = false;
            for (QString folder = it.key(); lost && !above && folder.count(QLatin1Char('/')) >= 1;
                 folder = folder.section(QLatin1Char('/'), 0, -2))
                above = named.contains(folder);
            if (lost)
                EXPECT_TRUE(above) << it.key().toStdString();
        }
        EXPECT_GT(missing, 0);
        for (const QString& folder : named)
            EXPECT_TRUE(whole.contains(folder) || folder.count(QLatin1Char('/')) == 1) << folder.toStdString();
    }
}

TEST(OpticalScan, ZeroedCatalogueLeafIsListedAsLostDisc)
{
    const QTemporaryDir temp;
    const QString image = temp.path() + QStringLiteral("/zeroed.iso");
    ASSERT_TRUE(QFile::copy(OpticalImage(QStringLiteral("hfsplus.iso")), image));
    uint32_t header = 0;
    {
        OpticalHarness probe;
        _CD_DRIVE_RECORD* drive = probe.Probe(image);
        ASSERT_NE(drive, nullptr);
        probe.Scan();
        header = probe.reader->Sessions()->session.dwCatalogHeaderSector;
    }
    ASSERT_GT(header, 0u);
    ASSERT_TRUE(ZeroCatalogueLeaf(image, header, false));

    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    const QList<OpticalItem> items = harness.Scan();
    QStringList hfs;
    for (const OpticalItem* root : Roots(items))
        if (root->record->bDiscFileSystem == 5)
            hfs << root->path;
    ASSERT_EQ(hfs, QStringList{QStringLiteral("Session 1/Track 1/Lost HFS Disc")});
    int files = 0;
    for (const OpticalItem& item : items)
        if (item.record->bDiscFileSystem == 5 && !item.folder) {
            ++files;
            EXPECT_TRUE(item.path.startsWith(QLatin1String("Session 1/Track 1/Lost HFS Disc/")));
        }
    EXPECT_GT(files, 10);
}

// A raw disc of a data track, a mode 2 form 2 track and an audio track: the
// data track is read, the form 2 track is one whole-track file of 2324 bytes
// a sector, the audio track is a file of the session read as raw frames.
TEST(OpticalScan, MixedDiscListsItsFormTwoTrackWhole)
{
    const QTemporaryDir temp;
    const QString data = WrapImage(OpticalImage(QStringLiteral("plain.iso")), 1, temp.path());
    ASSERT_FALSE(data.isEmpty());
    const QString image = temp.path() + QStringLiteral("/mixed.bin");
    ASSERT_TRUE(QFile::rename(data, image));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::Append));
    const uint32_t first = uint32_t(file.size() / 2352);
    QByteArray form2;
    for (int i = 0; i < 20; ++i) {
        QByteArray frame(2352, '\0');
        frame.replace(1, 10, QByteArray(10, char(0xFF)));
        frame[15] = 2;
        frame[18] = 0x20;
        frame[22] = 0x20;
        const QByteArray user = QByteArray::number(i).leftJustified(2324, char('a' + i));
        frame.replace(24, 2324, user);
        form2 += user;
        file.write(frame);
    }
    file.write(QByteArray(30 * 2352, char(0x55)));   // sound
    file.close();
    QFile toc(image + QStringLiteral(".toc"));
    ASSERT_TRUE(toc.open(QIODevice::WriteOnly));
    toc.write(QStringLiteral("track 1 0 %1 1\ntrack 1 %1 20 2\ntrack 1 %2 30 audio\n").arg(first).arg(first + 20).toLatin1());
    toc.close();

    OpticalHarness harness;
    _CD_DRIVE_RECORD* drive = harness.Probe(image);
    ASSERT_NE(drive, nullptr);
    EXPECT_EQ(drive->bVolumeKind, 3);
    EXPECT_EQ(drive->pSessions->bTrackCount, 3);
    const QList<OpticalItem> items = harness.Scan();
    QMap<QString, OpticalItem> byPath;
    for (const OpticalItem& item : items)
        byPath.insert(item.path, item);
    EXPECT_TRUE(byPath.contains(QStringLiteral("Session 1/Track 1/CDROM (ISO 9660)/BIG.BIN"))) << byPath.keys().join(',').left(400).toStdString();
    ASSERT_TRUE(byPath.contains(QStringLiteral("Session 1/Track 2")));
    const OpticalItem whole = byPath[QStringLiteral("Session 1/Track 2")];
    EXPECT_EQ(whole.record->bAttributes, 0x80);
    EXPECT_EQ(whole.size, 20 * 2324);
    EXPECT_EQ(harness.Read(whole), form2);
    ASSERT_TRUE(byPath.contains(QStringLiteral("Session 1/Track 3")));
    const OpticalItem audio = byPath[QStringLiteral("Session 1/Track 3")];
    EXPECT_EQ(audio.record->bAttributes, 0x40);
    EXPECT_EQ(audio.record->qwParentId, 2u);
    EXPECT_EQ(audio.size, 30 * 2352);
    EXPECT_EQ(harness.Read(audio), QByteArray(30 * 2352, char(0x55)));
}

// Write-once UDF volumes of mkudffs whose blocks are mapped through a
// virtual allocation table: the table is the one udfinfo finds, the file set
// and root come through it, and the root is the volume's folder entry. A
// copy whose table is gone is read as a plain partition.
TEST(OpticalScan, VirtualPartitionsMapThroughTheirTable)
{
    struct Case
    {
        const char* image;
        const char* root;
        const char* revision;
    };
    const Case cases[] = {{"vat201.iso", "VAT201", "2.01"}, {"vat150.iso", "VAT150", "1.50"}, {"vat250.iso", "VAT250", "2.50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const QString image = OpticalImage(QString::fromLatin1(c.image));
        QProcess udfinfo;
        udfinfo.start(QStringLiteral("udfinfo"), {image});
        ASSERT_TRUE(udfinfo.waitForFinished(30000));
        const QString report = QString::fromLatin1(udfinfo.readAllStandardOutput());
        EXPECT_TRUE(report.contains(QStringLiteral("udfrev=") + QLatin1String(c.revision))) << report.toStdString();
        const uint32_t vatBlock = report.section(QStringLiteral("vatblock="), 1).section(QLatin1Char('\n'), 0, 0).toUInt();
        ASSERT_GT(vatBlock, 0u) << report.toStdString();

        const QTemporaryDir temp;
        const QString lost = temp.path() + QStringLiteral("/lost.iso");
        ASSERT_TRUE(QFile::copy(image, lost));
        {
            QFile file(lost);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.seek(qint64(vatBlock) * 2048);
            file.write(QByteArray(2048, '\0'));
        }
        for (const QString& disc : {image, lost}) {
            const bool withTable = disc == image;
            SCOPED_TRACE(withTable ? "with its table" : "table gone");
            OpticalHarness harness;
            ASSERT_NE(harness.Probe(disc), nullptr);
            const QList<OpticalItem> items = harness.Scan();
            QStringList udf;
            for (const OpticalItem* root : Roots(items))
                if (root->record->bDiscFileSystem == 3)
                    udf << root->path;
            EXPECT_EQ(udf, QStringList{QStringLiteral("Session 1/Track 1/") + QLatin1String(c.root)
                                       + QStringLiteral(" (UDF)")});
            const _CD_SESSION_INFO& session = harness.reader->Sessions()->session;
            EXPECT_STREQ(session.szUdfRevision, c.revision);
            EXPECT_EQ(session.dwUdfVirtualMap, withTable ? 1u : 0u);
            EXPECT_EQ(session.dwUdfVatEntry, withTable ? vatBlock : 0u);
            if (!withTable)
                continue;
            // The root the table leads to: a folder's file entry.
            QFile file(disc);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            ASSERT_GT(session.dwUdfRootIcb, 0u);
            file.seek(qint64(session.dwUdfRootIcb) * 2048);
            const QByteArray entry = file.read(2048);
            ASSERT_EQ(entry.size(), 2048);
            const int tag = uchar(entry[0]) | uchar(entry[1]) << 8;
            EXPECT_TRUE(tag == 261 || tag == 266) << tag;
            EXPECT_EQ(uchar(entry[27]), 4);   // a directory
        }
    }
}

// A metadata partition (made here from genisoimage's UDF volume, as no tool
// at hand writes one): the volume's file set is named in the metadata
// partition, whose blocks the metadata file places 200 blocks into its
// second extent. Only that mapping finds the file set, and through it the
// same folders and files 7z lists of the original volume.
TEST(OpticalScan, MetadataPartitionMapsThroughTheMetadataFile)
{
    const QString original = OpticalImage(QStringLiteral("udftree.iso"));
    const QTemporaryDir temp;
    const QString image = temp.path() + QStringLiteral("/metadata.iso");
    ASSERT_TRUE(QFile::copy(original, image));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    auto put16 = [](QByteArray& b, int at, uint16_t v) {
        b[at] = char(v);
        b[at + 1] = char(v >> 8);
    };
    auto put32 = [&](QByteArray& b, int at, uint32_t v) {
        put16(b, at, uint16_t(v));
        put16(b, at + 2, uint16_t(v >> 16));
    };
    auto le32 = [](const QByteArray& b, int at) {
        return uint32_t(uchar(b[at])) | uint32_t(uchar(b[at + 1])) << 8 | uint32_t(uchar(b[at + 2])) << 16
               | uint32_t(uchar(b[at + 3])) << 24;
    };
    // The main sequence's partition and logical volume descriptors.
    int logical = -1;
    uint32_t partitionStart = 0;
    for (int sector = 32; sector < 48; ++sector) {
        file.seek(qint64(sector) * 2048);
        const QByteArray d = file.read(2048);
        if (uchar(d[0]) == 5)
            partitionStart = le32(d, 188);
        if (uchar(d[0]) == 6 && logical < 0)
            logical = sector;
    }
    ASSERT_GT(logical, 0);
    ASSERT_GT(partitionStart, 0u);
    file.seek(qint64(logical) * 2048);
    QByteArray lvd = file.read(2048);
    const uint32_t fileSetBlock = le32(lvd, 252);
    // The metadata file, one sector past the image's end.
    const uint32_t metadataFile = uint32_t(file.size() / 2048) - partitionStart;
    QByteArray map(64, '\0');
    map[0] = 2;
    map[1] = 64;
    map.replace(5, 23, QByteArray("*UDF Metadata Partition", 23));
    put16(map, 36, 1);
    put32(map, 40, metadataFile);
    put32(map, 44, metadataFile);
    put32(map, 48, 0xFFFFFFFFu);
    put32(map, 52, 32);
    put16(map, 56, 1);
    ASSERT_EQ(le32(lvd, 264), 6u);
    lvd.replace(446, 64, map);
    put32(lvd, 264, 6 + 64);
    put32(lvd, 268, 2);
    put32(lvd, 252, 200);   // the file set: metadata block 200
    put16(lvd, 256, 1);
    file.seek(qint64(logical) * 2048);
    file.write(lvd);
    QByteArray entry(2048, '\0');
    put16(entry, 0, 261);
    put32(entry, 12, metadataFile);
    entry[27] = char(250);    // the metadata file
    put32(entry, 56, (200 + 1000) * 2048);
    put32(entry, 172, 16);
    put32(entry, 176, 200 * 2048);
    put32(entry, 180, metadataFile + 10);
    put32(entry, 184, 1000 * 2048);
    put32(entry, 188, fileSetBlock);
    file.seek(file.size());
    file.write(entry);
    file.close();

    QMap<QString, long long> listed;
    {
        OpticalHarness plain;
        ASSERT_NE(plain.Probe(original), nullptr);
        listed = ViewItems(plain.Scan(), 3, QStringLiteral("Session 1/Track 1/UDFTREE (UDF)"));
    }
    ASSERT_GT(listed.size(), 40);

    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    const QList<OpticalItem> items = harness.Scan();
    const _CD_SESSION_INFO& session = harness.reader->Sessions()->session;
    EXPECT_EQ(session.dwUdfMetadataMap, 1u);
    EXPECT_EQ(session.dwUdfMetadataFile, metadataFile);
    EXPECT_EQ(session.dwUdfFileSetSector, partitionStart + fileSetBlock);
    QMap<QString, OpticalItem> found;
    EXPECT_EQ(ViewItems(items, 3, QStringLiteral("Session 1/Track 1/UDFTREE (UDF)"), &found), listed);
    // The files whose entries the metadata partition holds read back as
    // their sources, through the sector reads the savers use.
    int files = 0;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        if (it->folder)
            continue;
        EXPECT_EQ(harness.Read(*it), SourceBytes(it.key())) << it.key().toStdString();
        ++files;
    }
    EXPECT_GT(files, 40);
}

// A write-once track whose size reaches past what was written (unwritten
// sectors after the table, as an open track of a CD-R reports them): the
// table is looked for back from the track's end over 51 sectors and then
// five times the last recorded address; one sector further back it is not
// found, and the volume is read as a plain partition.
TEST(OpticalScan, VirtualTableSearchReachesFiveTimesTheLastRecordedAddress)
{
    const QString original = OpticalImage(QStringLiteral("vat201.iso"));
    QProcess udfinfo;
    udfinfo.start(QStringLiteral("udfinfo"), {original});
    ASSERT_TRUE(udfinfo.waitForFinished(30000));
    const QString report = QString::fromLatin1(udfinfo.readAllStandardOutput());
    const uint32_t vatBlock = report.section(QStringLiteral("vatblock="), 1).section(QLatin1Char('\n'), 0, 0).toUInt();
    ASSERT_GT(vatBlock, 0u) << report.toStdString();
    ASSERT_EQ(QFileInfo(original).size(), qint64(vatBlock + 1) * 2048);
    const uint32_t reach = 51 + 5 * vatBlock;   // sectors looked at, the table's own among them

    struct Case
    {
        uint32_t blank;   // unwritten sectors after the table
        bool found;
    };
    const Case cases[] = {{0, true}, {60, true}, {reach - 1, true}, {reach, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blank);
        const QTemporaryDir temp;
        const QString image = temp.path() + QStringLiteral("/open.iso");
        ASSERT_TRUE(QFile::copy(original, image));
        {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(qint64(vatBlock + 1 + c.blank) * 2048));
            QFile toc(image + QStringLiteral(".toc"));
            ASSERT_TRUE(toc.open(QIODevice::WriteOnly));
            toc.write(QStringLiteral("profile 9\nstatus 2\ntrack 1 0 %1 1 %2\n")
                          .arg(vatBlock + 1 + c.blank)
                          .arg(vatBlock)
                          .toLatin1());
        }
        OpticalHarness harness;
        _CD_DRIVE_RECORD* drive = harness.Probe(image);
        ASSERT_NE(drive, nullptr);
        EXPECT_EQ(drive->pSessions->dwLastRecorded, vatBlock);
        EXPECT_EQ(drive->pSessions->dwEnd, vatBlock + 1 + c.blank);
        const QList<OpticalItem> items = harness.Scan();
        const _CD_SESSION_INFO& session = harness.reader->Sessions()->session;
        EXPECT_EQ(session.dwUdfVirtualMap, c.found ? 1u : 0u);
        EXPECT_EQ(session.dwUdfVatEntry, c.found ? vatBlock : 0u);
        QStringList udf;
        for (const OpticalItem* root : Roots(items))
            if (root->record->bDiscFileSystem == 3)
                udf << root->path;
        EXPECT_EQ(udf, QStringList{QStringLiteral("Session 1/Track 1/VAT201 (UDF)")});
    }
}

// Files added to mkudffs' write-once volumes behind their tables (data in
// the physical partition, in the virtual one, inside the entry, in a
// folder): the newest table, the one udfinfo finds, maps their entries, and
// every file reads back as its source.
TEST(OpticalScan, FilesOfVirtualPartitionsReadAsTheirSources)
{
    const QMap<QString, long long> expected{{QStringLiteral("a-long.bin"), 5000},  {QStringLiteral("b-short.bin"), 9000},
                                            {QStringLiteral("c-note.txt"), 600},   {QStringLiteral("inner/"), 0},
                                            {QStringLiteral("inner/deep.bin"), 7000}};
    struct Case
    {
        const char* image;
        const char* root;
        bool counts;   // the table of revision 2.00 on counts files and folders
    };
    const Case cases[] = {{"vatfiles201.iso", "VAT201", true}, {"vatfiles150.iso", "VAT150", false},
                          {"vatfiles250.iso", "VAT250", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        const QString image = OpticalImage(QString::fromLatin1(c.image));
        QProcess udfinfo;
        udfinfo.start(QStringLiteral("udfinfo"), {image});
        ASSERT_TRUE(udfinfo.waitForFinished(30000));
        const QString report = QString::fromLatin1(udfinfo.readAllStandardOutput());
        const uint32_t vatBlock = report.section(QStringLiteral("vatblock="), 1).section(QLatin1Char('\n'), 0, 0).toUInt();
        EXPECT_EQ(qint64(vatBlock + 1) * 2048, QFileInfo(image).size()) << report.toStdString();
        if (c.counts) {
            EXPECT_TRUE(report.contains(QStringLiteral("numfiles=4\n"))) << report.toStdString();
            EXPECT_TRUE(report.contains(QStringLiteral("numdirs=2\n"))) << report.toStdString();
        }

        OpticalHarness harness;
        ASSERT_NE(harness.Probe(image), nullptr);
        const QList<OpticalItem> items = harness.Scan();
        EXPECT_EQ(harness.reader->Sessions()->session.dwUdfVatEntry, vatBlock);
        QMap<QString, OpticalItem> found;
        EXPECT_EQ(ViewItems(items, 3, QStringLiteral("Session 1/Track 1/") + QLatin1String(c.root) + QStringLiteral(" (UDF)"),
                       &found),
                  expected);
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            if (it->folder)
                continue;
            QFile source(OpticalImage(QStringLiteral("vatsrc/") + it.key()));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            bool ok = false;
            EXPECT_EQ(harness.Read(*it, &ok), source.readAll()) << it.key().toStdString();
            EXPECT_TRUE(ok);
        }
    }
}

namespace {

// Runs a program to its end; its output, or nothing when it failed.
QByteArray RunToEnd(const QString& program, const QStringList& args)
{
    QProcess tool;
    tool.start(program, args);
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return QByteArray();
    return tool.readAllStandardOutput();
}

// The bytes of a found file at `offset`, through the sectors the savers read.
QByteArray ReadAt(OpticalHarness& harness, const tagNTDIR* r, const std::vector<DiscPiece>& pieces, uint64_t offset,
                  int bytes)
{
    QByteArray data;
    QByteArray sector(2352, '\0');
    for (uint64_t at = offset; at < offset + uint64_t(bytes);) {
        // The piece that holds the file's byte `at`, and that byte's place.
        uint64_t before = 0;
        size_t i = 0;
        while (i < pieces.size() && before + pieces[i].length <= at)
            before += pieces[i++].length;
        if (i == pieces.size())
            return QByteArray("<unplaced>");
        const uint64_t place = pieces[i].position + (at - before);
        if (!harness.reader->ReadSectors(place / 2048, 1, reinterpret_cast<unsigned char*>(sector.data()), 0,
                                         r->bAttributes, r->bCameraModel))
            return QByteArray("<unreadable>");
        const int from = int(place % 2048);
        const int take = int(std::min<uint64_t>({2048 - uint64_t(from), offset + uint64_t(bytes) - at,
                                                 before + pieces[i].length - at}));
        data += sector.mid(from, take);
        at += uint64_t(take);
    }
    return data;
}

} // namespace

// A file of more than 4 GiB, which ISO 9660 records in two extents: each
// view lists it once, at its whole size, and its bytes at the start, across
// the joint of the extents and at the end are those osirrox extracts.
TEST(OpticalScan, FileOfSeveralExtentsIsOneEntryReadWhole)
{
    const QTemporaryDir temp;
    ASSERT_TRUE(QDir(temp.path()).mkdir(QStringLiteral("big")));
    const QString source = temp.path() + QStringLiteral("/big/huge.bin");
    const qint64 size = 4100LL * 1024 * 1024;
    const qint64 joint = 4294965248LL;   // the most one extent of whole sectors holds
    {
        // Sparse: only the marked places take room.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
        QByteArray mark(8192, '\0');
        for (int i = 0; i < mark.size(); ++i)
            mark[i] = char((i * 131 + 7) % 251);
        for (qint64 at : {qint64(0), joint - 4096, size - 8192}) {
            ASSERT_TRUE(file.seek(at));
            ASSERT_EQ(file.write(mark), mark.size());
        }
    }
    // The image is written sparse, so it takes little room either.
    const QString image = temp.path() + QStringLiteral("/huge.iso");
    QProcess xorriso;
    QProcess dd;
    xorriso.setStandardOutputProcess(&dd);
    xorriso.setStandardErrorFile(QProcess::nullDevice());
    xorriso.start(QStringLiteral("xorriso"),
                  {QStringLiteral("-as"), QStringLiteral("mkisofs"), QStringLiteral("-quiet"), QStringLiteral("-iso-level"),
                   QStringLiteral("3"), QStringLiteral("-R"), QStringLiteral("-J"), QStringLiteral("-o"),
                   QStringLiteral("-"), temp.path() + QStringLiteral("/big")});
    dd.start(QStringLiteral("dd"), {QStringLiteral("of=") + image, QStringLiteral("bs=64K"), QStringLiteral("conv=sparse"),
                                    QStringLiteral("status=none")});
    ASSERT_TRUE(xorriso.waitForFinished(120000));
    ASSERT_TRUE(dd.waitForFinished(120000));
    ASSERT_EQ(xorriso.exitCode(), 0);
    ASSERT_EQ(dd.exitCode(), 0);
    QFile::remove(source);
    // isoinfo lists the file's two records.
    const QString records = QString::fromUtf8(RunToEnd(QStringLiteral("isoinfo"), {QStringLiteral("-l"),
                                                                                   QStringLiteral("-i"), image}));
    ASSERT_EQ(records.count(QStringLiteral("HUGE.BIN;1")), 2) << records.toStdString();

    OpticalHarness harness;
    ASSERT_NE(harness.Probe(image), nullptr);
    const QList<OpticalItem> items = harness.Scan();
    struct Expected
    {
        int view;
        const char* name;
    };
    for (const Expected& e : {Expected{1, "HUGE.BIN"}, Expected{4, "huge.bin"}, Expected{2, "huge.bin"}}) {
        SCOPED_TRACE(e.view);
        QList<const OpticalItem*> listed;
        for (const OpticalItem& item : items)
            if (item.record->bDiscFileSystem == e.view && item.record->qwEntryId >= 500
                && item.path.endsWith(QLatin1Char('/') + QLatin1String(e.name)))
                listed << &item;
        ASSERT_EQ(listed.size(), 1);
        const tagNTDIR* r = listed.first()->record;
        EXPECT_EQ(listed.first()->size, size);
        const std::vector<DiscPiece> pieces = harness.reader->GetPieces(
            r->qwStartLocation, r->dwReserved60, r->llFileSize, (r->bTypeFlags & 0x10) ? 1 : 0, r->bAttributes);
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0].length + pieces[1].length, uint64_t(size));
        for (qint64 at : {qint64(0), joint - 4096, size - 8192}) {
            const QString cut = temp.path() + QStringLiteral("/cut");
            QFile::remove(cut);
            RunToEnd(QStringLiteral("osirrox"), {QStringLiteral("-indev"), image, QStringLiteral("-extract_cut"),
                                                 QStringLiteral("/huge.bin"), QString::number(at),
                                                 QStringLiteral("8192"), cut});
            QFile extracted(cut);
            ASSERT_TRUE(extracted.open(QIODevice::ReadOnly)) << at;
            const QByteArray expected = extracted.readAll();
            ASSERT_EQ(expected.size(), 8192) << at;
            EXPECT_TRUE(ReadAt(harness, r, pieces, uint64_t(at), 8192) == expected) << at;
        }
    }
}

namespace {

// What `hls -laR` lists of an HFS volume: path → data fork size, folders
// ending in "/" with size 0.
QMap<QString, long long> ListWithHls(const QString& image, const QString& partition)
{
    const QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    QMap<QString, long long> listed;
    QByteArray out;
    for (const QStringList& command : {QStringList{QStringLiteral("hmount"), image, partition},
                                       QStringList{QStringLiteral("hls"), QStringLiteral("-laR")},
                                       QStringList{QStringLiteral("humount")}}) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(command.first(), command.mid(1));
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            return {};
        if (command.first() == QLatin1String("hls"))
            out = tool.readAllStandardOutput();
    }
    QString folder;
    for (const QString& line : QString::fromLatin1(out).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(':')) && line.endsWith(QLatin1Char(':'))) {
            // ":Folder:Inner:" heads the listing of that folder.
            folder = line.mid(1, line.size() - 2).replace(QLatin1Char(':'), QLatin1Char('/')) + QLatin1Char('/');
            continue;
        }
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() >= 7 && words[0] == QLatin1String("f"))
            listed.insert(folder + words.mid(7).join(QLatin1Char(' ')), words[3].toLongLong());
        else if (words.size() >= 7 && words[0] == QLatin1String("d"))
            listed.insert(folder + words.mid(6).join(QLatin1Char(' ')) + QLatin1Char('/'), 0);
    }
    return listed;
}

} // namespace

// HFS volumes a disc holds without a sound start: one on the whole disc with
// no map and no boot signature, and one in a map whose master directory
// block is zeroed, so that only its copy at the partition's end is left.
// Both list what hls lists of the intact volume.
TEST(OpticalScan, HfsVolumesWithoutMapOrWithoutTheirFirstHeaderAreListed)
{
    const QTemporaryDir temp;
    struct Case
    {
        const char* image;
        const char* partition;   // for hmount
        bool zeroFirstHeader;
    };
    for (const Case& c : {Case{"hfsbare.iso", "0", false}, Case{"hfsfrag.iso", "1", true}}) {
        SCOPED_TRACE(c.image);
        const QString intact = OpticalImage(QString::fromLatin1(c.image));
        const QMap<QString, long long> expected = ListWithHls(intact, QString::fromLatin1(c.partition));
        ASSERT_FALSE(expected.isEmpty());
        QString image = intact;
        if (c.zeroFirstHeader) {
            image = temp.path() + QLatin1Char('/') + QString::fromLatin1(c.image);
            ASSERT_TRUE(QFile::copy(intact, image));
            long long start = -1;
            for (const QString& line : QString::fromUtf8(RunToEnd(QStringLiteral("mmls"), {image})).split('\n'))
                if (line.contains(QLatin1String("Apple_HFS")))
                    start = line.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(2).toLongLong();
            ASSERT_GT(start, 0);
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek((start + 2) * 512));
            ASSERT_TRUE(file.peek(2) == "BD");
            file.write(QByteArray(512, '\0'));
            file.close();
            ASSERT_TRUE(ListWithHls(image, QString::fromLatin1(c.partition)).isEmpty());
        } else {
            QFile file(image);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray start = file.read(1026);
            ASSERT_FALSE(start.mid(510, 2) == "\x55\xAA");
            ASSERT_TRUE(start.mid(512, 2) != "PM" && start.mid(1024, 2) == "BD");
        }
        OpticalHarness harness;
        ASSERT_NE(harness.Probe(image), nullptr);
        const QList<OpticalItem> items = harness.Scan();
        QList<const OpticalItem*> hfs;
        for (const OpticalItem* root : Roots(items))
            if (root->record->bDiscFileSystem == 5)
                hfs << root;
        ASSERT_EQ(hfs.size(), 1);
        EXPECT_EQ(ViewItems(items, 5, hfs.first()->path), expected);
    }
}
