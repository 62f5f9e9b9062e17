#include "recovery/preview/PreviewExtractor.h"

#include "PreviewTestSupport.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/QPreviewWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/filesystems/exfat/ExFatScanHarness.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>

#include <gtest/gtest.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The exFAT engine of a scanned image, lent to the application's engine
// pointer the extractor reads through.
class ExFatPreview : public ::testing::Test
{
protected:
    QMap<QString, FoundItem> Scan(const QString& name, bool deep)
    {
        image = ExFatImage(name);
        QMap<QString, FoundItem> files;
        for (const FoundItem& item : harness.Scan(image, deep))
            if (!item.folder)
                files.insert(item.path, item);
        pApp.m_pExFAT = &harness.engine;
        return files;
    }
    void TearDown() override
    {
        pApp.m_pExFAT = nullptr;
        pApp.m_bStopProcess = 0;
    }

    ExFatScanHarness harness;
    QString image;
    PreviewFolder folder;
    PreviewExtractor extractor{folder, nullptr, QString()};
};

// Chained, contiguous and deleted files, and a file of a deleted folder,
// come out with the bytes icat reads.
TEST_F(ExFatPreview, FilesMatchIcat)
{
    const QMap<QString, FoundItem> files = Scan(QStringLiteral("exfat-4k.img"), false);
    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image))
        listed.insert(Comparable(item.path, item.deleted), item);
    for (const char* name : {"Fragmented File.dat", "Interleaved.dat", "camera.jpg", "Notes for the team.txt",
                             "Old/obsolete.bin", "Contiguous Folder/contiguous member with a long name 39.bin",
                             "Many Files/A rather long file name that needs three name entries 0299.txt"}) {
        const QString path = QString::fromLatin1(name);
        ASSERT_TRUE(files.contains(path)) << name;
        const FoundItem& item = files[path];
        const QString key = Comparable(item.path, item.deleted);
        ASSERT_TRUE(listed.contains(key)) << name;
        const PreviewEntry entry = PreviewEntry::From(*item.record);
        const QString written = extractor.GetExFATFileSaving(entry, entry.fileSize, entry.name);
        ASSERT_FALSE(written.isEmpty()) << name;
        EXPECT_TRUE(written.startsWith(folder.Path() + QLatin1Char('/'))) << written.toStdString();
        EXPECT_TRUE(ReadAll(written) == ReadWithIcat(image, listed[key].inode)) << name;
        QFile::remove(written);
    }
    EXPECT_EQ(folder.FileCount(), 0);
}

// A file of a former FAT volume met by the deep scan is read from that
// volume's clusters.
TEST_F(ExFatPreview, FileOfAFormerFatVolumeMatchesIcatOfTheOriginal)
{
    const QMap<QString, FoundItem> files = Scan(QStringLiteral("exfat-overfat.img"), true);
    const QString original = ExFatImage(QStringLiteral("fat-original.img"));
    int compared = 0;
    for (const ListedItem& listed : ListWithFls(original)) {
        if (listed.folder || !listed.path.endsWith(QLatin1String("sand castle.dat")))
            continue;
        for (const FoundItem& item : files) {
            if (!item.path.startsWith(QLatin1String("FAT Folders/"))
                || !item.path.endsWith(QLatin1String("/sand castle.dat")))
                continue;
            const PreviewEntry entry = PreviewEntry::From(*item.record);
            ASSERT_EQ(entry.fsCode, 1);
            const QString written = extractor.GetExFATFileSaving(entry, entry.fileSize, entry.name);
            EXPECT_TRUE(ReadAll(written) == ReadWithIcat(original, listed.inode));
            QFile::remove(written);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 1);
}

// Entries that give an empty file: a size of 0, a code that no exFAT road
// reads, and a stop asked for before the first cluster. An NTFS record that
// no NTFS volume gives, and an HFS+ file that no former catalog gives, give no
// file at all (ForeignHfsPreviewTest shows the files of a former HFS+ catalog
// with their bytes).
TEST_F(ExFatPreview, EmptyFilesAndRecordsOfOtherEngines)
{
    const QMap<QString, FoundItem> files = Scan(QStringLiteral("exfat-4k.img"), false);
    ASSERT_TRUE(files.contains(QStringLiteral("README.TXT")));
    const PreviewEntry readme = PreviewEntry::From(*files[QStringLiteral("README.TXT")].record);
    struct Case
    {
        const char* what;
        long long size;
        uint8_t fsCode;
        uint64_t foreignDataStart;
        bool stop;
        bool fileMade;
    };
    const Case cases[] = {
        {"size 0", 0, 3, 0, false, true},
        {"unknown code", readme.fileSize, 6, 0, false, true},
        {"stopped", readme.fileSize, 3, 0, true, true},
        {"NTFS record", readme.fileSize, 2, kNtfsRecordFromOtherEngine, false, false},
        {"HFS+ file of no former catalog", readme.fileSize, 5, 0, false, false},
    };
    for (const Case& c : cases) {
        PreviewEntry entry = readme;
        entry.fsCode = c.fsCode;
        entry.foreignDataStart = c.foreignDataStart;
        pApp.m_bStopProcess = c.stop ? 1 : 0;
        const QString written = extractor.GetExFATFileSaving(entry, c.size, entry.name);
        pApp.m_bStopProcess = 0;
        EXPECT_EQ(!written.isEmpty(), c.fileMade) << c.what;
        if (c.fileMade) {
            EXPECT_TRUE(QFileInfo(written).isFile()) << c.what;
            EXPECT_EQ(QFileInfo(written).size(), 0) << c.what;
            QFile::remove(written);
        }
    }
    EXPECT_EQ(folder.FileCount(), 0);
}

// The photo of an exFAT volume opens in the preview window as ImageMagick
// decodes the original.
TEST_F(ExFatPreview, PhotoOpensInThePreviewWindow)
{
    WidgetTestState state;
    const QMap<QString, FoundItem> files = Scan(QStringLiteral("exfat-64k.img"), false);
    ASSERT_TRUE(files.contains(QStringLiteral("camera.jpg")));
    const PreviewEntry entry = PreviewEntry::From(*files[QStringLiteral("camera.jpg")].record);
    QPreviewWindow window;
    FilePreview(window, extractor.GetExFATFileSaving(entry, entry.fileSize, entry.name));
    ASSERT_TRUE(window.PreviewLabel->isVisible());
    const QImage shown = window.PreviewLabel->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(shown.size(), QSize(320, 240));
    EXPECT_EQ(PixelsDifferingFromImageMagick(shown, ExFatImage(QStringLiteral("camera.jpg"))), 0);
    EXPECT_EQ(folder.FileCount(), 0) << "the shown file is removed";
}

// Opening a found file from the results window of an exFAT scan reads it
// through the exFAT engine: the window's extraction gives icat's bytes into
// the private preview folder.
TEST_F(ExFatPreview, ResultsWindowOpensFilesThroughTheExFatEngine)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    const QMap<QString, FoundItem> files = Scan(QStringLiteral("exfat-4k.img"), false);
    harness.drive->bFileSystem = 3;
    harness.drive->dwParentId = 3;
    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image))
        listed.insert(Comparable(item.path, item.deleted), item);
    for (const char* name : {"camera.jpg", "Fragmented File.dat", "Old/obsolete.bin"}) {
        const QString path = QString::fromLatin1(name);
        ASSERT_TRUE(files.contains(path)) << name;
        const FoundItem& item = files[path];
        const QString key = Comparable(item.path, item.deleted);
        ASSERT_TRUE(listed.contains(key)) << name;
        const tagNTDIR& record = *item.record;
        const QString written = harness.Window()->SaveFilePreview(static_cast<unsigned long>(record.qwEntryId), 0x20,
                                                                  record.bFileSystem);
        ASSERT_FALSE(written.isEmpty()) << name;
        EXPECT_TRUE(written.startsWith(PreviewFolder::Run().Path() + QLatin1Char('/'))) << written.toStdString();
        EXPECT_TRUE(ReadAll(written) == ReadWithIcat(image, listed[key].inode)) << name;
        QFile::remove(written);
    }
}

} // namespace
