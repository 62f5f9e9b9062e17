// Directories the FAT engine must read whole: long names whose entries run
// past a small cluster, and folders with an unreadable sector.
#include "FatScanHarness.h"

#include "recovery/DiskManager/ReadDisk.h"
#include "recovery/core/GlobalApp.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QVector>

#include <gtest/gtest.h>

namespace {

// The live entries mdir lists, as paths from the root ("Folder/name").
QSet<QString> ListWithMdir(const QString& image)
{
    QProcess mdir;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    mdir.setProcessEnvironment(environment);
    mdir.start(QStringLiteral("mdir"), {QStringLiteral("-/"), QStringLiteral("-b"), QStringLiteral("-i"), image,
                                        QStringLiteral("::")});
    mdir.waitForFinished(60000);
    QSet<QString> paths;
    for (QString line : QString::fromUtf8(mdir.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("::/")))
            continue;
        line.remove(0, 3);
        if (line.endsWith(QLatin1Char('/')))
            line.chop(1);
        paths.insert(line);
    }
    return paths;
}

QSet<QString> Paths(const QList<FoundItem>& found)
{
    QSet<QString> paths;
    for (const FoundItem& item : found)
        if (!item.deleted)
            paths.insert(item.path);
    return paths;
}

// Names of 200 characters and more in a sub-folder, one volume per cluster
// size: the quick and the deep scan list every entry at its path, with the
// names mdir reads; fls lists as many (it cuts such names short itself).
TEST(FatLongNames, EntriesRunningPastAClusterKeepTheirFolder)
{
    for (const char* image : {"fat16-longnames-s1.img", "fat16-longnames-s2.img", "fat16-longnames-s4.img",
                              "fat16-longnames-s8.img", "fat32-longnames-s1.img"}) {
        const QString path = FatImage(QString::fromLatin1(image));
        const QSet<QString> expected = ListWithMdir(path);
        ASSERT_EQ(expected.size(), 8) << image;
        int listed = 0;
        for (const ListedItem& item : ListWithFls(path))
            listed += item.deleted ? 0 : 1;
        EXPECT_EQ(listed, expected.size()) << image;
        for (bool deep : {false, true}) {
            SCOPED_TRACE(std::string(image) + (deep ? " deep scan" : " quick scan"));
            FatScanHarness harness;
            const QSet<QString> found = Paths(harness.Scan(path, deep));
            for (const QString& wanted : expected)
                EXPECT_TRUE(found.contains(wanted)) << wanted.toStdString();
        }
    }
}

}  // namespace

namespace {

// One unreadable sector in the root (300 files) and one in a folder (50
// files), on a source that fails any read touching them: every entry of the
// other sectors is found, and both folders are named as read in part.
TEST(FatUnreadableDirectorySectors, TheRestOfTheFolderIsReadAndTheFolderNamed)
{
    const QString image = FatImage(QStringLiteral("fat16-crowded.img"));
    QMap<QString, QString> inodes;
    for (const ListedItem& item : ListWithFls(image))
        inodes.insert(item.path, item.inode);
    ASSERT_EQ(inodes.size(), 351);
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray boot = file.read(512);
    const auto u16 = [&](int at) { return static_cast<long long>(uchar(boot[at]) | uchar(boot[at + 1]) << 8); };
    const long long rootSector = u16(14) + uchar(boot[16]) * u16(22);
    const long long manySector = FirstSectorWithIstat(image, inodes.value(QStringLiteral("MANY")));
    ASSERT_GT(manySector, rootSector);
    // The root's fourth sector holds entries 48 to 63 (the folder first);
    // the folder's second those of its files 15 to 30 ("." and ".." first).
    const QVector<long long> bad{rootSector + 3, manySector + 1};
    for (bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep scan" : "quick scan");
        SetUnreadableSectors(image, bad, UnreadableRead::FailsWhole);
        FatScanHarness harness;
        const QSet<QString> found = Paths(harness.Scan(image, deep));
        const QStringList named = pApp.m_unreadableFolders;
        SetUnreadableSectors(QString(), {});
        int root = 0, many = 0;
        for (const QString& path : found) {
            root += path.startsWith(QLatin1Char('R')) ? 1 : 0;
            many += path.startsWith(QLatin1String("MANY/")) ? 1 : 0;
        }
        EXPECT_EQ(root, 300 - 16);
        EXPECT_EQ(many, 50 - 16);
        EXPECT_TRUE(found.contains(QStringLiteral("R300.TXT")));
        EXPECT_TRUE(found.contains(QStringLiteral("MANY/M50.TXT")));
        EXPECT_EQ(named, QStringList({QStringLiteral("/"), QStringLiteral("/MANY")}));
    }
}

// The boot sector, the FS-info sector and the first FAT's first sector
// unreadable: the scan takes the boot sector's copy at 6 and the second FAT,
// and lists every entry mdir lists.
TEST(FatUnreadableDirectorySectors, BootSectorAndFirstFatFromTheirCopies)
{
    const QString image = FatImage(QStringLiteral("fat32-longnames-s1.img"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray boot = file.read(512);
    const long long firstFat = uchar(boot[14]) | uchar(boot[15]) << 8;
    const QSet<QString> expected = ListWithMdir(image);
    SetUnreadableSectors(image, {0, 1, firstFat}, UnreadableRead::FailsWhole);
    FatScanHarness harness;
    const QSet<QString> found = Paths(harness.Scan(image, false));
    SetUnreadableSectors(QString(), {});
    EXPECT_EQ(pApp.m_bDeepScan, 0);
    for (const QString& wanted : expected)
        EXPECT_TRUE(found.contains(wanted)) << wanted.toStdString();
}

}  // namespace
