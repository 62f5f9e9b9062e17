/*
 * Runs NTFS images through a scan, extracts the found files for preview and compares the bytes
 * with what icat reads from the same image. Each scan yields items whose records become
 * PreviewEntry values; PreviewExtractor writes those to a file in a PreviewFolder and returns its
 * path, which is empty on failure. The extractor is given no FAT engine here, and the tests put
 * the harness's engine in pApp.m_pNTFileSys once the scan is done. That pointer is global and
 * borrowed, so it is cleared before the harness that owns the engine goes away. The last test
 * carries an extracted photo on to the preview window and the preview thread.
 */
#include "recovery/preview/PreviewExtractor.h"

#include "NtfsScanHarness.h"
#include "PreviewTestSupport.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/preview/QPreviewWindow.h"
#include "recovery/results/tagNTDIR.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/QueuedSpy.h"

#include <QFile>
#include <QLabel>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

// A file that cannot be opened reads as empty, so a failed extraction shows up as a content
// mismatch as long as the expected bytes are not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The quick scan of the 512-byte-sector image, its files by path, with the
// engine the extractor reads through.
class NtfsPreview : public ::testing::Test
{
protected:
    // A skip here returns at once: the test body is not run, but TearDown still is, and clearing a
    // pointer that was never set does no harm.
    void SetUp() override
    {
        image = NtfsImage(QStringLiteral("ntfs512.img"));
        if (!NtfsImageMounted(QStringLiteral("ntfs512.img")))
            GTEST_SKIP() << "the image could not be mounted when it was made; its special files are missing";
        // The map copies the items, yet an item holds its record by pointer, so the copies still
        // refer to the records the scan produced.
        for (const NtfsItem& item : harness.Scan(image, false))
            if (!item.folder)
                files.insert(item.path, item);
        pApp.m_pNTFileSys = &harness.engine;
    }
    void TearDown() override { pApp.m_pNTFileSys = nullptr; }

    // The harness is a member, so its engine outlives TearDown, which clears the global pointer to
    // it first.
    NtfsScanHarness harness;
    QString image;
    QMap<QString, NtfsItem> files;
};

TEST_F(NtfsPreview, EveryKindOfFileIsExtractedAsIcatReadsIt)
{
    // fls gives the inode for each path; icat is then asked by inode, which also reaches the
    // deleted file in the list.
    QMap<QString, QString> inodes;
    for (const BodyItem& item : ListBodyWithFls(image))
        inodes.insert(item.path, item.inode);
    PreviewFolder folder;
    PreviewExtractor extractor(folder, nullptr, image);
    // The same files go through both settings of the last argument, as if a scan were still
    // running and as if it had ended, and must give the same bytes.
    for (bool running : {false, true}) {
        for (const char* kind : {"Documents/small.txt", "sparse.bin", "packed/text.txt", "packed/mixed.bin",
                                 "fragmented.bin", "attrlist.bin", "trash/deleted.bin", "Photos/camera.jpg"}) {
            const QString key = QString::fromLatin1(kind);
            ASSERT_TRUE(files.contains(key)) << kind;
            const QByteArray want = ReadWithIcat(image, inodes.value(key));
            // Without this check an icat that failed and an extraction that failed would both give
            // empty data and compare as equal.
            ASSERT_EQ(want.size(), files[key].size) << kind;
            const PreviewEntry entry = PreviewEntry::From(*files[key].record);
            const QString path = extractor.GetNTFileSaving(entry, entry.fileSize, entry.name, running);
            ASSERT_TRUE(path.startsWith(folder.Path() + QLatin1Char('/'))) << kind;
            // The comparison is done inside EXPECT_TRUE so that a mismatch does not print the
            // whole contents of both files.
            EXPECT_TRUE(ReadAll(path) == want) << kind << (running ? " (running scan)" : "");
            // Removing the file frees its name for the second round and lets the count at the end
            // show files left by a failed extraction.
            QFile::remove(path);
        }
    }
    // A record that cannot be read leaves nothing to show.
    PreviewEntry gone = PreviewEntry::From(*files[QStringLiteral("Documents/Budget Overview.xls")].record);
    // Both the cluster and the entry number are replaced while name and size stay plausible, so
    // the failure has to come from reading the record or its data.
    gone.startCluster = 0xFFFFF0;
    gone.entryId = 0xFFFFF0;
    EXPECT_TRUE(extractor.GetNTFileSaving(gone, gone.fileSize, gone.name, false).isEmpty());
    EXPECT_EQ(folder.FileCount(), 0);
}

// A compressed file whose run list goes on in an extension record that starts
// inside a compression unit (the saving tests check the split with istat).
TEST(NtfsPreviewCompressed, AFileWhoseRunListGoesOnInsideAUnitIsExtractedAsIcatReadsIt)
{
    const QString image = NtfsImage(QStringLiteral("packedlist.img"));
    if (!QFile::exists(image))
        GTEST_SKIP() << "the image could not be mounted when it was made";
    NtfsScanHarness harness;
    const QList<NtfsItem> found = harness.Scan(image, false);
    // The iterator points into `found`, which therefore has to stay alive and unchanged until the
    // last use of `file`.
    const auto file = std::find_if(found.begin(), found.end(),
                                   [](const NtfsItem& i) { return i.path == QLatin1String("packed/listed.bin"); });
    ASSERT_NE(file, found.end());
    QString inode;
    for (const BodyItem& item : ListBodyWithFls(image))
        if (item.path == file->path)
            inode = item.inode;
    const QByteArray want = ReadWithIcat(image, inode);
    ASSERT_EQ(want.size(), file->size);
    // The fatal assertions all stand above this line, so once the global pointer is set the test
    // runs on to the reset at its end.
    pApp.m_pNTFileSys = &harness.engine;
    PreviewFolder folder;
    PreviewExtractor extractor(folder, nullptr, image);
    for (bool running : {false, true}) {
        const PreviewEntry entry = PreviewEntry::From(*file->record);
        const QString path = extractor.GetNTFileSaving(entry, entry.fileSize, entry.name, running);
        EXPECT_TRUE(ReadAll(path) == want) << (running ? "running scan" : "after the scan");
        QFile::remove(path);
    }
    pApp.m_pNTFileSys = nullptr;
}

// A file written in part, its clusters holding old bytes past its
// initialised size: both scans' previews (during the scan and after it) and
// the engine's preview buffer give what icat and the saver give, zeros past
// the initialised size (the buffer gave the old bytes).
TEST(NtfsPreviewWrittenInPart, EveryPreviewReadGivesZerosPastTheInitialisedSizeAsIcatDoes)
{
    const QString image = NtfsImage(QStringLiteral("initsize.img"));
    const QByteArray want = ReadPathWithIcat(image, QStringLiteral("written in part.bin"));
    // Pins the size of the fixture: a shorter icat read would leave out the part past the
    // initialised size that this test is about.
    ASSERT_EQ(want.size(), 100000);
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep scan" : "quick scan");
        // Each round makes its own harness, so nothing from the quick scan can help the deep one;
        // the pointer is cleared before this harness is destroyed at the end of the round.
        NtfsScanHarness harness;
        const QList<NtfsItem> found = harness.Scan(image, deep);
        // Matching the end of the path finds the file whatever folder the scan lists it under.
        const auto file = std::find_if(found.begin(), found.end(), [](const NtfsItem& i) {
            return !i.folder && i.path.endsWith(QLatin1String("written in part.bin"));
        });
        ASSERT_NE(file, found.end());
        pApp.m_pNTFileSys = &harness.engine;
        PreviewFolder folder;
        PreviewExtractor extractor(folder, nullptr, image);
        for (const bool running : {false, true}) {
            const PreviewEntry entry = PreviewEntry::From(*file->record);
            const QString path = extractor.GetNTFileSaving(entry, entry.fileSize, entry.name, running);
            EXPECT_TRUE(ReadAll(path) == want) << (running ? "running scan" : "after the scan");
            QFile::remove(path);
        }
        const QByteArray buffer = harness.Preview(*file, want.size());
        // The second figure is the offset of the first difference, not a count of all equal bytes:
        // a buffer that first differs at byte 40,000 prints 40000 even if later bytes agree again.
        std::printf("[ figure ] preview buffer: %d bytes, %d equal to icat's\n", static_cast<int>(buffer.size()),
                    static_cast<int>(std::mismatch(buffer.begin(), buffer.end(), want.begin(), want.end()).first
                                     - buffer.begin()));
        EXPECT_TRUE(buffer == want);
        pApp.m_pNTFileSys = nullptr;
    }
}

// One photo takes two routes, a file opened by the window and a file decoded by the thread, and
// both pictures are compared with the original outside the image. The test removes no file itself,
// so the final count of zero requires both routes to clean up.
TEST_F(NtfsPreview, AFoundPhotoOpensInThePreviewWindowAndThePreviewThread)
{
    WidgetTestState state;
    const QString original = NtfsImage(QStringLiteral("carve.img.jpg"));   // the photo the image holds
    ASSERT_TRUE(files.contains(QStringLiteral("Photos/camera.jpg")));
    const PreviewEntry photo = PreviewEntry::From(*files[QStringLiteral("Photos/camera.jpg")].record);
    PreviewFolder folder;
    PreviewExtractor extractor(folder, nullptr, image);

    QPreviewWindow window;
    FilePreview(window, extractor.GetNTFileSaving(photo, photo.fileSize, photo.name, false));
    ASSERT_TRUE(window.PreviewLabel->isVisible());
    const QImage shown = window.PreviewLabel->pixmap(Qt::ReturnByValue).toImage();
    EXPECT_EQ(shown.size(), QSize(320, 240));
    EXPECT_EQ(PixelsDifferingFromImageMagick(shown, original), 0);

    // The running preview of a scan: the thread extracts through the NTFS
    // route and hands the decoded picture on.
    QPreviewThread thread;
    // Code 2 selects the NTFS route, matching the code given to GetDosDir below; another code
    // yields an empty path. The lambda holds the extractor by reference, so the extractor is
    // declared before the thread and outlives it.
    thread.SetExtractor([&extractor](const PreviewEntry& e, unsigned int code, const QString& name) {
        return code == 2 ? extractor.GetNTFileSaving(e, e.fileSize, name, true) : QString();
    });
    // The spy has to be connected before the request is made, or the picture could be sent before
    // anyone listens.
    QueuedSpy pictures(&thread, &QPreviewThread::SetPixmap);
    // GetDosDir takes a non-const record, hence the cast on the scan's const pointer.
    thread.GetDosDir(const_cast<tagNTDIR*>(files[QStringLiteral("Photos/camera.jpg")].record), 2,
                     QStringLiteral("camera.jpg"));
    ASSERT_TRUE(pictures.wait(20000));
    const QImage decoded = pictures.takeFirst().at(0).value<QImage>();
    // The thread is stopped before the folder is counted, so the count cannot be taken while an
    // extraction is still under way.
    thread.StopAndWait();
    EXPECT_EQ(PixelsDifferingFromImageMagick(decoded, original), 0);
    EXPECT_EQ(folder.FileCount(), 0);
}

}  // namespace
