// Images of disks made by the system's partitioning and formatting tools,
// copied by the imaging thread: Load Image lists the volumes the sleuth kit's
// mmls and fsstat find, at the same sectors and with the same file systems.
#include "recovery/core/GlobalApp.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/imaging/ImageRecord.h"
#include "recovery/imaging/LoadImageWindow.h"
#include "recovery/imaging/MediaImageTrailer.h"
#include "tests/recovery/imaging/ImagingTestSupport.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QString PartitionImagesFolder()
{
    static TestTree tree;
    static const QString folder = [] {
        const QString path = tree.MakeDir(QStringLiteral("partition-maps"));
        EXPECT_EQ(QProcess::execute(QStringLiteral(SUITE_SOURCE_DIR "/tests/fixtures/make_partition_images.sh"), {path}),
                  0);
        return path;
    }();
    return folder;
}

QString Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct MmlsEntry
{
    long long start;
    long long length;
    QString description;
};

// The allocated entries of mmls (slots "000", "000:001"; no tables, no gaps).
QList<MmlsEntry> MmlsVolumes(const QString& image)
{
    QList<MmlsEntry> entries;
    const QRegularExpression line(
        QStringLiteral("^\\d+:\\s+\\d+(:\\d+)?\\s+(\\d+)\\s+\\d+\\s+(\\d+)\\s+(.*)$"));
    for (const QString& text : Run(QStringLiteral("mmls"), {image}).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch())
            entries << MmlsEntry{match.captured(2).toLongLong(), match.captured(3).toLongLong(), match.captured(4)};
    }
    return entries;
}

// fsstat's file-system type at a sector, in the listing's spelling; empty
// when fsstat finds none.
QString FsstatType(const QString& image, long long start)
{
    const QRegularExpression type(QStringLiteral("File System Type: (\\S+)"));
    const QRegularExpressionMatch match =
        type.match(Run(QStringLiteral("fsstat"), {QStringLiteral("-o"), QString::number(start), image}));
    if (!match.hasMatch())
        return QString();
    const QString name = match.captured(1);
    if (name == QLatin1String("HFS+") || name == QLatin1String("HFS"))
        return QStringLiteral("HFS+");
    return name.toUpper();
}

// A standard HFS volume's allocation area begins this many sectors into the
// partition: the big-endian u16 at byte 28 of its master directory block.
long long HfsAllocationStart(const QString& image, long long partitionStart)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly) || !file.seek((partitionStart + 2) * 512 + 28))
        return -1;
    const QByteArray bytes = file.read(2);
    return bytes.size() == 2 ? (static_cast<unsigned char>(bytes[0]) << 8) | static_cast<unsigned char>(bytes[1]) : -1;
}

// The fixture copied by the imaging thread into `image`, trailer and all.
void CopyFixture(const QString& fixture, const QString& image)
{
    tagDriveInfo source = SourceDiskRecord();
    source.dwDevicePathLength = PutUtf16(source.wszDevicePath, 64, fixture);
    source.llDiskSize = QFileInfo(fixture).size();
    pApp.m_pCurrentDrive = &source;
    CopyImage(image, 0, source.llDiskSize / 512);
    pApp.m_pCurrentDrive = nullptr;
}

} // namespace

TEST(FixtureImages, LoadImageListsTheVolumesMmlsAndFsstatFind)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    TestTree tree;
    struct Case
    {
        const char* file;
        bool partitioned;
    };
    // (floppy-fat32.img has too few clusters for fsstat to take it as FAT32;
    // its larger sibling stands in.)
    const Case cases[] = {
        {"mbr.img", true},           {"gpt.img", true},          {"gpt-msr.img", true},
        {"apm-hfs.img", true},       {"floppy-fat32-s1.img", false}, {"floppy-fat16.img", false},
        {"floppy-ntfs.img", false},  {"floppy-exfat.img", false},
    };
    LoadImageWindow window;
    window.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString fixture = PartitionImagesFolder() + QLatin1Char('/') + QLatin1String(c.file);
        const QString image = tree.Path(QLatin1String(c.file) + QStringLiteral(".dmg"));
        CopyFixture(fixture, image);

        ASSERT_TRUE(window.AddImage(image));
        ImageTrailerFacts facts;
        ASSERT_EQ(ReadImageTrailer(image, 16, &facts), TrailerCheck::Accepted);
        const QList<ImageVolumeRow> rows = ImageVolumeRows(image, facts);
        QTreeWidgetItem* imageRow = window.m_pImageTree->topLevelItem(window.m_pImageTree->topLevelItemCount() - 1);
        ASSERT_EQ(imageRow->childCount(), rows.size());

        // The outside readers' volumes: mmls's entries holding a file system
        // fsstat knows, or the whole image for a disk without a map.
        QList<MmlsEntry> expected;
        if (c.partitioned) {
            for (const MmlsEntry& entry : MmlsVolumes(fixture)) {
                // A GUID entry named "Booter" is a macOS helper partition that
                // is never offered, whatever it holds.
                // The sleuth kit reads HFS+ only; a plain HFS volume of an
                // Apple map is known by its map type.
                if (!entry.description.startsWith(QLatin1String("Booter"))
                    && (!FsstatType(fixture, entry.start).isEmpty() || entry.description == QLatin1String("Apple_HFS")))
                    expected << entry;
            }
        } else {
            expected << MmlsEntry{0, QFileInfo(fixture).size() / 512, QString()};
        }
        ASSERT_FALSE(expected.isEmpty());
        for (const MmlsEntry& entry : expected) {
            SCOPED_TRACE(entry.start);
            const QString theirs = FsstatType(fixture, entry.start);
            // A standard HFS row starts where its allocation blocks do.
            const long long start =
                theirs.isEmpty() ? entry.start + HfsAllocationStart(fixture, entry.start) : entry.start;
            int found = -1;
            for (int i = 0; i < rows.size(); ++i) {
                if (rows[i].startSector == start)
                    found = i;
            }
            QString listed;
            for (const ImageVolumeRow& row : rows)
                listed += QStringLiteral(" %1+%2 %3").arg(row.startSector).arg(row.sectorCount).arg(row.fileSystem);
            ASSERT_GE(found, 0) << "no row at this start; rows:" << listed.toStdString();
            // It ends where its entry ends.
            EXPECT_EQ(rows[found].startSector + rows[found].sectorCount, entry.start + entry.length);
            const QString ours = rows[found].fileSystem.toUpper();
            if (theirs.isEmpty())
                EXPECT_EQ(ours, QStringLiteral("HFS"));
            else
                EXPECT_EQ(ours, theirs);
            EXPECT_EQ(imageRow->child(found)->text(2), rows[found].fileSystem);
        }
        // Every row of ours is an entry of the map too.
        if (c.partitioned) {
            const QList<MmlsEntry> map = MmlsVolumes(fixture);
            for (const ImageVolumeRow& row : rows) {
                bool listed = false;
                for (const MmlsEntry& entry : map) {
                    const long long shift = row.fileSystem == QLatin1String("HFS") ? HfsAllocationStart(fixture, entry.start) : 0;
                    listed = listed || (entry.start + shift == row.startSector && entry.length - shift == row.sectorCount);
                }
                EXPECT_TRUE(listed) << row.startSector << " " << row.sectorCount << " " << row.fileSystem.toStdString();
            }
        }
    }
}

TEST(FixtureImages, ApfsVolumeRowAndRecordStandWhereMmlsPutsTheContainer)
{
    QString apfsck = QStandardPaths::findExecutable(QStringLiteral("apfsck"));
    if (apfsck.isEmpty())
        apfsck = QStandardPaths::findExecutable(QStringLiteral("apfsck"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (apfsck.isEmpty())
        GTEST_SKIP() << "apfsck is not installed";
    WidgetTestState state;
    pApp.m_nEdition = 16;
    pApp.m_strAppPlistPath = state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    TestTree tree;
    const QString fixture = PartitionImagesFolder() + QStringLiteral("/gpt.img");
    const QString image = tree.Path(QStringLiteral("gpt-apfs.dmg"));
    CopyFixture(fixture, image);

    // mmls names the GPT entry by its label.
    QList<MmlsEntry> containers;
    for (const MmlsEntry& entry : MmlsVolumes(fixture)) {
        if (entry.description == QLatin1String("Container"))
            containers << entry;
    }
    ASSERT_EQ(containers.size(), 1);
    const MmlsEntry container = containers.first();

    LoadImageWindow window;
    window.show();
    ASSERT_TRUE(window.AddImage(image));
    ImageTrailerFacts facts;
    ASSERT_EQ(ReadImageTrailer(image, 16, &facts), TrailerCheck::Accepted);
    const QList<ImageVolumeRow> rows = ImageVolumeRows(image, facts);
    int found = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].fileSystem == QLatin1String("APFS")) {
            EXPECT_EQ(found, -1) << "more than one APFS row";
            found = i;
        }
    }
    ASSERT_GE(found, 0);
    const ImageVolumeRow& row = rows[found];
    EXPECT_EQ(row.name, QStringLiteral("Sierra"));
    EXPECT_EQ(row.startSector, container.start);
    EXPECT_EQ(row.sectorCount, container.length);
    EXPECT_EQ(row.fsCode, 6u);
    QTreeWidgetItem* imageRow = window.m_pImageTree->topLevelItem(0);
    ASSERT_EQ(imageRow->childCount(), rows.size());
    EXPECT_EQ(imageRow->child(found)->text(0), QStringLiteral("Sierra"));
    EXPECT_EQ(imageRow->child(found)->text(2), QStringLiteral("APFS"));

    // The record a scan reads is the row's volume: same start, the whole container.
    window.GetVolumeFromDiskImage(image, row.startSector, row.fsCode, row.apfsA, row.apfsB);
    ASSERT_NE(pApp.m_pCurrentDrive, nullptr);
    EXPECT_EQ(static_cast<long long>(pApp.m_pCurrentDrive->llStartSector), container.start);
    EXPECT_EQ(static_cast<long long>(pApp.m_pCurrentDrive->llSectorCount), container.length);
    EXPECT_EQ(pApp.m_pCurrentDrive->bFileSystem, 6);
    pApp.m_pCurrentDrive = nullptr;

    // The image's bytes at that place are a container apfsck accepts.
    QFile body(image);
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    ASSERT_TRUE(body.seek(container.start * 512));
    QFile cut(tree.Path(QStringLiteral("container.bin")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    for (long long left = container.length * 512; left > 0;) {
        const QByteArray chunk = body.read(qMin(left, 1LL << 20));
        ASSERT_FALSE(chunk.isEmpty());
        ASSERT_EQ(cut.write(chunk), chunk.size());
        left -= chunk.size();
    }
    cut.close();
    QProcess check;
    check.start(apfsck, {cut.fileName()});
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString()
                                   << check.readAllStandardOutput().toStdString();
}
