/*
 * Extracts files for preview from FAT and HFS+ images and checks them against outside tools: icat
 * and dd for the bytes, ImageMagick for the pixels shown. A scan supplies the records,
 * PreviewEntry::From turns them into entries, and the extractor writes each one to a PreviewFolder
 * and returns the path, empty when nothing could be written. The carved case skips the scan and
 * fills in its entry by hand. FAT files are read through the engine handed to the extractor, while
 * the HFS+ test sets pApp.m_pMacFileSys. Tests that change pApp put the former values back.
 */
#include "recovery/preview/PreviewExtractor.h"

#include "PreviewTestSupport.h"
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/QPreviewWindow.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/recovery/filesystems/hfs/HfsScanHarness.h"
#include "tests/support/SleuthKit.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// Gives empty data when the file cannot be opened, which is also what an empty path from a failed
// extraction leads to.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned.
QString LastPart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Deleted names are compared without their first letter, which the readers
// show differently.
QString Key(const QString& path, bool deleted)
{
    // A deleted "docs/_ne.jpg" becomes "ne.jpg", while the same path not deleted stays "_ne.jpg".
    // The scan's names and those from fls both pass through here, so their keys meet; two files
    // with the same key would leave just the later one in a map.
    return LastPart(path).mid(deleted ? 1 : 0);
}

// The found files of the photo volume, by name, after a quick scan.
QMap<QString, FoundItem> ScanPhotos(FatScanHarness& harness)
{
    // The caller passes in the harness and keeps it, because its engine is needed again for the
    // extraction after this function returns.
    QMap<QString, FoundItem> files;
    for (const FoundItem& item : harness.Scan(PreviewFixture(QStringLiteral("photos.img")), false)) {
        // Items without a record are dropped, so callers may dereference the record of what they
        // find in the map.
        if (!item.folder && item.record)
            files.insert(Key(item.path, item.deleted), item);
    }
    return files;
}

// Each name is looked up in two independent listings, the scan's and that of fls, and the
// extracted bytes are compared with what icat reads by the inode fls gave.
TEST(PreviewExtraction, FatFilesMatchIcat)
{
    FatScanHarness harness;
    const QString image = PreviewFixture(QStringLiteral("photos.img"));
    const QMap<QString, FoundItem> files = ScanPhotos(harness);
    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image))
        listed.insert(Key(item.path, item.deleted), item);

    PreviewFolder folder;
    PreviewExtractor extractor(folder, &harness.engine, image);
    int compared = 0;
    for (const char* name : {"photo.jpg", "exif.jpg", "picture.png", "picture.gif", "large.bmp", "picture.tif",
                             "notes.txt", "one.jpg", "fragmented.jpg"}) {
        const QString key = QString::fromLatin1(name);
        ASSERT_TRUE(files.contains(key)) << name;
        ASSERT_TRUE(listed.contains(key)) << name;
        const FoundItem& item = files[key];
        const PreviewEntry entry = PreviewEntry::From(*item.record);
        const QString path = extractor.GetFATFileSaving(entry, entry.fileSize, entry.name);
        ASSERT_FALSE(path.isEmpty()) << name;
        EXPECT_TRUE(path.startsWith(folder.Path() + QLatin1Char('/'))) << path.toStdString();
        EXPECT_EQ(ReadAll(path), ReadWithIcat(image, listed[key].inode)) << name;
        // The files are removed one by one, so the count of zero at the end means the extractor
        // left nothing beyond the paths it returned.
        QFile::remove(path);
        ++compared;
    }
    // Equals the number of names in the list above and has to change with it.
    EXPECT_EQ(compared, 9);
    EXPECT_EQ(folder.FileCount(), 0);
}

TEST(PreviewExtraction, CarvedFileIsCopiedFromItsFirstSector)
{
    const QString image = PreviewFixture(QStringLiteral("carved.img"));
    const QByteArray photo = ReadAll(PreviewFixture(QStringLiteral("pictures/photo.jpg")));
    tagDriveInfo drive{};
    drive.dwDiskType = 1;
    // Both globals are saved here and restored right after the extraction, before the first
    // assertion, so a failure cannot leave pApp pointing at the local `drive`.
    tagDriveInfo* saved = pApp.m_pCurrentDrive;
    const unsigned char edition = pApp.m_nEdition;
    pApp.m_pCurrentDrive = &drive;
    pApp.m_nEdition = 32;

    PreviewEntry entry;
    // The start is a sector number in this case: 128 sectors of 512 bytes put the photo at byte
    // 65,536, the same place dd skips to below.
    entry.startCluster = 128;
    entry.fileSize = photo.size();
    entry.entryFlags = EntryFlag::SecondarySource;
    entry.fsCode = 1;
    PreviewFolder folder;
    // There is no FAT engine to read through, so the data has to come from the image path.
    PreviewExtractor extractor(folder, nullptr, image);
    const QString path = extractor.GetFATFileSaving(entry, entry.fileSize, QStringLiteral("My photo (1).jpg"));
    pApp.m_pCurrentDrive = saved;
    pApp.m_nEdition = edition;

    // The space and the two brackets each turn into one hyphen, which gives the double hyphen
    // before the 1.
    ASSERT_TRUE(path.endsWith(QStringLiteral("/My-photo--1-.jpg"))) << path.toStdString();
    // dd copies whole sectors, so the count is rounded up and the output cut back: a photo of
    // 1,000 bytes would need (1000 + 511) / 512 = 2 sectors, 1,024 bytes, of which the first 1,000
    // are kept.
    QProcess dd;
    dd.start(QStringLiteral("dd"), {QStringLiteral("if=") + image, QStringLiteral("bs=512"), QStringLiteral("skip=128"),
                                    QStringLiteral("count=%1").arg((photo.size() + 511) / 512),
                                    QStringLiteral("status=none")});
    ASSERT_TRUE(dd.waitForFinished(10000));
    const QByteArray expected = dd.readAllStandardOutput().left(photo.size());
    EXPECT_EQ(ReadAll(path), expected);
    // Confirms that the image really holds the photo at that sector, so the comparison before it
    // is with the right data.
    EXPECT_EQ(expected, photo);
}

TEST(PreviewExtraction, ShownPicturesMatchImageMagick)
{
    WidgetTestState state;
    FatScanHarness harness;
    const QString image = PreviewFixture(QStringLiteral("photos.img"));
    const QMap<QString, FoundItem> files = ScanPhotos(harness);
    PreviewFolder folder;
    PreviewExtractor extractor(folder, &harness.engine, image);
    // One window shows all the files in turn, so each preview also has to replace what the last
    // one left there.
    QPreviewWindow window;

    for (const char* name : {"photo.jpg", "exif.jpg", "picture.png", "picture.gif", "picture.tif"}) {
        const QString key = QString::fromLatin1(name);
        ASSERT_TRUE(files.contains(key)) << name;
        const PreviewEntry entry = PreviewEntry::From(*files[key].record);
        FilePreview(window, extractor.GetFATFileSaving(entry, entry.fileSize, entry.name));
        ASSERT_TRUE(window.PreviewLabel->isVisible()) << name;
        const QImage shown = window.PreviewLabel->pixmap(Qt::ReturnByValue).toImage();
        EXPECT_EQ(PixelsDifferingFromImageMagick(shown, PreviewFixture(QStringLiteral("pictures/") + key)), 0)
            << name;
    }

    // For the large bitmap just the size of the shown picture is checked, 370 by 296, not its
    // pixels.
    const PreviewEntry large = PreviewEntry::From(*files[QStringLiteral("large.bmp")].record);
    FilePreview(window, extractor.GetFATFileSaving(large, large.fileSize, large.name));
    EXPECT_EQ(window.PreviewLabel->pixmap(Qt::ReturnByValue).size(), QSize(370, 296));

    const PreviewEntry notes = PreviewEntry::From(*files[QStringLiteral("notes.txt")].record);
    FilePreview(window, extractor.GetFATFileSaving(notes, notes.fileSize, notes.name));
    // Text goes to the text box instead of the picture label, with its line breaks kept.
    EXPECT_EQ(window.textEdit->toPlainText(), QStringLiteral("Preview text\nsecond line\n"));
    // Nothing in this test deletes the extracted files, so this requires showing a file to remove
    // it as well.
    EXPECT_EQ(folder.FileCount(), 0);
}

} // namespace

namespace {

// A photo found on xorriso's HFS+ volume is written with the bytes icat reads
// and shows as ImageMagick shows that file; what its catalog facts cannot
// give, or the Finder's folder settings, yields no file.
TEST(PreviewExtraction, HfsPlusPhotoMatchesIcatAndShows)
{
    WidgetTestState state;
    long long start = 0, length = 0;
    // HfsPartition fills in both values; a start of 0 is taken as no partition found. The same
    // start is then given to the scan, fls and icat, so all three read the same volume.
    HfsPartition(start, length);
    ASSERT_GT(start, 0);
    const QString image = HfsFixture(QStringLiteral("hfsplus.iso"));
    HfsScanHarness harness;
    QMap<QString, FoundItem> found;
    for (const FoundItem& item : harness.Scan(image, start, length, false))
        found.insert(item.path, item);
    QMap<QString, ListedItem> listed;
    for (const ListedItem& item : ListWithFls(image, start))
        listed.insert(item.path, item);
    const QString photo = QStringLiteral("Photos/camera.jpg");
    ASSERT_TRUE(found.contains(photo));
    ASSERT_TRUE(listed.contains(photo));
    // The former engine pointer is kept and put back at the end, since the harness's engine lives
    // no longer than this test.
    MacFileSys* engine = pApp.m_pMacFileSys;
    pApp.m_pMacFileSys = &harness.engine;

    PreviewFolder folder;
    PreviewExtractor extractor(folder, nullptr, image);
    const PreviewEntry entry = PreviewEntry::From(*found[photo].record);
    const QString path = extractor.GetMacFileSaving(entry, entry.fileSize, entry.name);
    ASSERT_TRUE(path.endsWith(QStringLiteral("/camera.jpg"))) << path.toStdString();
    const QByteArray theirs = ReadWithIcat(image, listed[photo].inode, start);
    // The bytes are read before the file is shown, because the preview is expected to remove it:
    // the folder has to be empty at the end.
    EXPECT_EQ(ReadAll(path), theirs);
    // ImageMagick needs a file to read, so icat's bytes are written to a temporary folder of their
    // own, outside the preview folder and its count.
    QTemporaryDir reference;
    QFile original(reference.filePath(QStringLiteral("camera.jpg")));
    ASSERT_TRUE(original.open(QIODevice::WriteOnly) && original.write(theirs) == theirs.size());
    // Closing flushes the data, so ImageMagick sees the whole file.
    original.close();
    QPreviewWindow window;
    FilePreview(window, path);
    ASSERT_TRUE(window.PreviewLabel->isVisible());
    EXPECT_EQ(PixelsDifferingFromImageMagick(window.PreviewLabel->pixmap(Qt::ReturnByValue).toImage(),
                                             original.fileName()),
              0);

    // Size and name are left as they were; with all extents zeroed there is no run to read from,
    // and the result must be no file rather than an empty one.
    PreviewEntry noRuns = entry;
    std::fill(std::begin(noRuns.hfsForkInfo->dataExtents), std::end(noRuns.hfsForkInfo->dataExtents),
              HFSCatalogInfo::Extent{0, 0});
    PreviewEntry noFacts = entry;
    noFacts.hfsForkInfo.reset();
    // The name stands apart from the entry because the extractor takes it as its own argument: the
    // last case passes `entry` under a name ending in .DS_Store.
    const struct
    {
        const char* what;
        PreviewEntry entry;
        QString name;
    } empty[] = {{"no runs", noRuns, entry.name},
                 {"no catalog facts", noFacts, entry.name},
                 {"Finder settings", entry, QStringLiteral("x.DS_Store")}};
    for (const auto& c : empty) {
        EXPECT_TRUE(extractor.GetMacFileSaving(c.entry, c.entry.fileSize, c.name).isEmpty()) << c.what;
    }
    EXPECT_EQ(folder.FileCount(), 0);
    pApp.m_pMacFileSys = engine;
}

} // namespace
