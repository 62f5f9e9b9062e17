/*
 * Checks that files extracted for preview from APFS images have the right bytes and that a photo
 * is shown correctly. Scan opens an image, collects its files by path and lends the harness's
 * engine to pApp; PreviewEntry then describes one record and the extractor writes that file into
 * the preview folder. Scan therefore has to come before any extraction. The results are held
 * against the manifest, the image's own sectors and ImageMagick's decoding.
 */
#include "recovery/preview/PreviewExtractor.h"

#include "PreviewTestSupport.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/QPreviewWindow.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/support/JpegSignature.h"
#include "tests/recovery/filesystems/apfs/ApfsScanHarness.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so it shows up as a wrong checksum or size.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// The APFS engine of a scanned container, lent to the application's engine
// pointer the extractor reads through.
class ApfsPreview : public ::testing::Test
{
protected:
    // Returns an empty map if the image cannot be opened, and pApp's engine pointer is then left
    // alone. Folders are dropped, and of two items with the same path the later one stays.
    QMap<QString, ApfsItem> Scan(const QString& name, unsigned int multiplier, bool deep)
    {
        image = ApfsImage(name);
        QMap<QString, ApfsItem> files;
        if (!harness.Open(image, multiplier))
            return files;
        harness.drive->bFileSystem = 6;
        for (const ApfsItem& item : harness.Scan(deep))
            if (!item.folder)
                files.insert(item.path, item);
        pApp.m_pAPFSEngine = &harness.engine;
        return files;
    }
    // The engine belongs to the harness, a member of the fixture. TearDown runs before the members
    // are destroyed, so pApp does not keep a pointer to a dead engine.
    void TearDown() override { pApp.m_pAPFSEngine = nullptr; }
    QString Extract(const ApfsItem& item)
    {
        const PreviewEntry entry = PreviewEntry::From(*item.record);
        return extractor.GetAPFSFileSaving(entry, entry.fileSize, entry.name);
    }

    ApfsScanHarness harness;
    QString image;
    PreviewFolder folder;
    // Declared after `folder`, which it is given on construction. It is tied to clean.img, so a
    // test on another image needs an extractor of its own.
    PreviewExtractor extractor{folder, nullptr, ApfsImage(QStringLiteral("clean.img"))};
};

// Files of every shape come out with the manifest's bytes, at 512- and
// 4096-byte sectors, compressed ones decoded (from the resource fork and
// from the attribute itself); a ".DS_Store" file is not extracted.
TEST_F(ApfsPreview, FilesMatchTheManifest)
{
    const QJsonObject manifest = ApfsManifest();
    QMap<QString, QString> md5;
    for (const QJsonValue value : manifest.value(QStringLiteral("files")).toArray())
        md5.insert(value.toObject().value(QStringLiteral("path")).toString(),
                   value.toObject().value(QStringLiteral("md5")).toString());
    // The multiplier counts 512-byte units: 8 * 512 = 4096.
    for (unsigned int multiplier : {1u, 8u}) {
        const QMap<QString, ApfsItem> files = Scan(QStringLiteral("clean.img"), multiplier, false);
        for (const char* name : {"one.bin", "Documents/Ünïcode Földer/café.txt", "Photos/fragmented.dat",
                                 "Photos/sparse.dat", "Photos/clone-of-exact.bin", "Photos/camera.jpg",
                                 "Documents/compressed.txt", "Documents/inline-compressed.txt"}) {
            const QString path = QString::fromUtf8(name);
            SCOPED_TRACE(path.toStdString() + " x" + std::to_string(multiplier));
            ASSERT_TRUE(files.contains(path));
            const QString written = Extract(files[path]);
            ASSERT_FALSE(written.isEmpty());
            EXPECT_TRUE(written.startsWith(folder.Path() + QLatin1Char('/'))) << written.toStdString();
            EXPECT_EQ(Md5(ReadAll(written)), md5.value(path));
            // Removed at once, so the folder is empty again for the count at the end.
            QFile::remove(written);
        }
        // The record of one.bin was extracted just above, so only the name can be the reason for
        // the refusal.
        PreviewEntry settings = PreviewEntry::From(*files[QStringLiteral("one.bin")].record);
        EXPECT_TRUE(extractor.GetAPFSFileSaving(settings, settings.fileSize, QStringLiteral(".DS_Store")).isEmpty());
        // A size without extents kept for the entry.
        settings.entryId = 0xFFFFFF;
        EXPECT_TRUE(extractor.GetAPFSFileSaving(settings, settings.fileSize, settings.name).isEmpty());
    }
    // The refused extractions must not leave a file behind either.
    EXPECT_EQ(folder.FileCount(), 0);
}

// The photo of the container opens in the preview window as ImageMagick
// decodes the original, opened from the results window's own extraction.
TEST_F(ApfsPreview, PhotoOpensInThePreviewWindow)
{
    WidgetTestState state;
    pApp.m_nEdition = 16;
    pApp.m_bCDMode = 0;
    const QMap<QString, ApfsItem> files = Scan(QStringLiteral("clean.img"), 1, false);
    ASSERT_TRUE(files.contains(QStringLiteral("Photos/camera.jpg")));
    const tagNTDIR& record = *files[QStringLiteral("Photos/camera.jpg")].record;
    // Goes through the results window, which is given the record's id and file system instead of a
    // PreviewEntry.
    const QString written =
        harness.Window()->SaveFilePreview(static_cast<unsigned long>(record.qwEntryId), 0x20, record.bFileSystem);
    ASSERT_FALSE(written.isEmpty());
    QPreviewWindow window;
    FilePreview(window, written);
    // Stops here if the photo is not on show, as the pixmap read next would mean nothing.
    ASSERT_TRUE(window.PreviewLabel->isVisible());
    const QImage shown = window.PreviewLabel->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(shown.size(), QSize(320, 240));
    EXPECT_EQ(PixelsDifferingFromImageMagick(shown, ApfsImage(QStringLiteral("camera.jpg"))), 0);
}

// A photo carved from the free space of a container without its object map
// is read from its first sector on.
TEST_F(ApfsPreview, CarvedPhotoComesFromItsSectors)
{
    // The JPEG signature is needed only while the scan carves, and is unloaded straight after so
    // that it does not reach other tests.
    LoadJpegSignature();
    const QMap<QString, ApfsItem> files = Scan(QStringLiteral("omap-zeroed.img"), 1, false);
    UnloadSignatures();
    const QJsonObject jpeg = ApfsManifest().value(QStringLiteral("jpeg")).toObject();
    // The fixture's extractor reads clean.img, while this one reads the image just scanned.
    PreviewExtractor fromImage{folder, nullptr, image};
    int carved = 0;
    int photos = 0;
    for (const ApfsItem& item : files) {
        if (!item.path.startsWith(QLatin1String("Raw Data/JPEG/")))
            continue;
        const PreviewEntry entry = PreviewEntry::From(*item.record);
        const QString written = fromImage.GetAPFSFileSaving(entry, entry.fileSize, entry.name);
        const QByteArray bytes = ReadAll(written);
        QFile source(image);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        // At multiplier 1 the start is counted in 512-byte sectors from the beginning of the
        // image.
        source.seek(static_cast<qint64>(entry.startCluster) * 512);
        EXPECT_EQ(bytes.size(), entry.fileSize);
        // Compared inside EXPECT_TRUE, so a failure prints the path and not the photo's bytes.
        EXPECT_TRUE(bytes == source.read(bytes.size())) << item.path.toStdString();
        // A carved file can run on past the photo's real end, so only the manifest's size is
        // hashed. The comparison adds 1 for a match and 0 otherwise.
        photos += Md5(bytes.left(jpeg.value(QStringLiteral("size")).toInt())) == jpeg.value(QStringLiteral("md5")).toString();
        QFile::remove(written);
        ++carved;
    }
    EXPECT_GE(carved, 1);
    // More than one file may be carved, but exactly one of them has to be the known photo.
    EXPECT_EQ(photos, 1) << "the photo written into free space";
}

} // namespace
