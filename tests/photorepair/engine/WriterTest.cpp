// The writers: names, rows, exact copies, the working-folder wipe, the marker
// check and the header rebuild.

#include "tests/photorepair/engine/RepairFixture.h"

#include "photorepair/engine/OutputNames.h"
#include "photorepair/engine/SaveFile.h"
#include "photorepair/engine/jpg_repair.h"
#include "photorepair/engine/tagMainList.h"
#include "photorepair/shell/WipeFolder.h"
#include "tests/support/TestTree.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstring>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(OutputNames, ThumbnailNamesFollowTheExtensionRule)
{
    EXPECT_EQ(OutputNames::ThumbName("IMG_0001.JPG", 1), "IMG_0001_[T1].jpg");
    EXPECT_EQ(OutputNames::ThumbName("a.jpeg", 1), "a_[T1].jpeg");
    EXPECT_EQ(OutputNames::ThumbName("a.JPEG", 2), "a_[T2].jpeg");
    // The case of the suffix matters: the mixed spelling gets .jpg and the dot of the name stays,
    // as if four characters were cut and a.JPeg became "a." before the tag is added.
    EXPECT_EQ(OutputNames::ThumbName("a.JPeg", 1), "a._[T1].jpg");
    EXPECT_EQ(OutputNames::ThumbName("a.jpg", 1), "a_[T1].jpg");
}

TEST(OutputNames, AClashGetsTheNextFreeNumber)
{
    TestTree tree;
    const QString path = tree.Path("out.jpg");
    // Nothing has been written yet, so the path comes back unchanged. The numbering then starts at
    // 2, and with (2) taken as well the next free name is (3).
    EXPECT_EQ(OutputNames::UniquePath(path), path);
    tree.Write("out.jpg", "x");
    tree.Write("out (2).jpg", "x");
    EXPECT_EQ(OutputNames::UniquePath(path), tree.Path("out (3).jpg"));
}

TEST(RepairedFileList, RowsNeedAFileUnlessTheyReportAFailure)
{
    TestTree tree;
    ZuderazTalwickApp app;
    SaveFile writer(app);
    RepairedFileList* head = nullptr;
    RepairedFileList* tail = nullptr;
    // Status 0 reports a success, so the missing file makes the call add nothing and the head
    // stays null.
    writer.AddRepairedFileList(&head, &tail, tree.Path("missing.jpg"), "missing.jpg", 1, 1, 1, 0, false);
    EXPECT_EQ(head, nullptr);
    writer.AddRepairedFileList(&head, &tail, tree.Write("ok.jpg", "x"), "ok.jpg", 2, 1, 1, 0, false);
    // This file does not exist either, but the status of 101 reports a failure, and such a row is
    // kept without a file.
    writer.AddRepairedFileList(&head, &tail, tree.Path("bad.jpg"), "bad.jpg", 3, 2, 1, 101, false);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->pNext, nullptr);
    EXPECT_EQ(head->nRowNumber, 2u);
    EXPECT_EQ(tail->wStatus, 101);
    // Only the written file becomes a result row of the window.
    EXPECT_EQ(app.m_RepairedPathList, QStringList({"ok.jpg"}));

    // A tail that already has a successor takes nothing more.
    RepairedFileList* staleTail = head;
    // The path exists and the status is 0, so the file check would let this row in; the refusal
    // has to come from the successor that `staleTail` already has.
    writer.AddRepairedFileList(&head, &staleTail, tree.Path("ok.jpg"), "again", 4, 3, 1, 0, false);
    EXPECT_EQ(app.m_RepairedPathList.size(), 1);
    // The rows were built on local pointers and the test frees none of them, so the head is handed
    // to the app's own list.
    app.m_RepairedFileListHead = head;
}

TEST(ExactCopy, CopiesTheWholeWorkingFile)
{
    TestTree tree;
    ZuderazTalwickApp app;
    QByteArray content;
    // The pattern runs through all 256 byte values before it repeats, so a lost or shifted stretch
    // shows in the comparison unless it is a multiple of 256 bytes, and a loss still changes the
    // size.
    for (int i = 0; i < 2500; ++i)
        content += char(i * 7);
    app.m_WorkFilePath = tree.Write("work.jpg", content);
    app.m_SourceFileSize = 1000;  // the extracted image was shorter
    SaveFile writer(app);
    // Both copy methods get the same input. A copy that went by the recorded 1000 bytes would lose
    // the last 1500 of 2500.
    for (int original = 0; original < 2; ++original) {
        const QString target = tree.Path(QString("out%1.jpg").arg(original));
        FILE* out = std::fopen(QFile::encodeName(target).constData(), "wb+");
        ASSERT_NE(out, nullptr);
        if (original)
            writer.SaveExactCopy_new_org(out);
        else
            writer.SaveExactCopy_new(out);
        // The file has to be closed before it is read back, or buffered bytes could be missing
        // from it.
        std::fclose(out);
        EXPECT_EQ(ReadFile(target), content);
    }
}

TEST(WipeFolder, ZeroesAndRemovesOnlyRegularFilesInsideTheRunFolder)
{
    TestTree outside;
    const QString victim = outside.Write("keep.txt", "precious");
    ZuderazTalwickApp app;
    const QString work = app.RunSubfolder("Zuderaz");
    TestTree scratch;
    QFile::copy(scratch.Write("a", "data"), work + "temp.jpg");
    // The subfolder has to exist first, as QFile::copy creates no folders.
    QDir().mkpath(work + "sub");
    QFile::copy(scratch.Write("b", "more"), work + "sub/inner.jpg");
    QFile::copy(scratch.Write("c", "hidden"), work + "sub/.hidden.jpg");
    // Two ways out of the run folder: a link to a file and a link to the folder that holds it.
    // Following either one would zero or remove keep.txt.
    ASSERT_TRUE(QFile::link(victim, work + "link.txt"));
    ASSERT_TRUE(QFile::link(outside.Path(), work + "linkdir"));

    WipeFolder(app).WipeFile("Zuderaz");
    EXPECT_FALSE(QFileInfo::exists(work + "temp.jpg"));
    EXPECT_FALSE(QFileInfo::exists(work + "sub/inner.jpg"));
    EXPECT_FALSE(QFileInfo::exists(work + "sub/.hidden.jpg"));
    // The wipe goes down into subfolders, hidden files included, but leaves the folders themselves
    // and the links in place.
    EXPECT_TRUE(QFileInfo(work + "sub").isDir());
    EXPECT_EQ(ReadFile(victim), QByteArray("precious"));
    EXPECT_TRUE(QFileInfo(work + "link.txt").isSymLink());

    // A name that climbs out of the run folder must not reach outside files either.
    WipeFolder(app).WipeFile("../..");
    EXPECT_EQ(ReadFile(victim), QByteArray("precious"));
}

TEST(WipeFolder, RemovesAFileItCannotOpenForWriting)
{
    // A read-only temporary file is removed without being overwritten. Root
    // writes to any file, so the wipe then runs with another user's file
    // access, in a folder that user may change.
    ZuderazTalwickApp app;
    const QString work = app.RunSubfolder("Zuderaz");
    TestTree scratch;
    QFile::copy(scratch.Write("a", "data"), work + "locked.jpg");
    // Nobody may write the file. The read right for others lets the substitute user below open it
    // for reading.
    ASSERT_TRUE(QFile::setPermissions(work + "locked.jpg", QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const bool root = ::geteuid() == 0;
    if (root) {
        // Others may pass through the run folder but not list it. Removing a file depends on write
        // access to its folder, not to the file, hence 0777 on the folder that holds it.
        ASSERT_EQ(::chmod(QFile::encodeName(app.RunFolder()).constData(), 0711), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(work).constData(), 0777), 0);
        ::setfsuid(65534);
    }
    WipeFolder(app).WipeFile("Zuderaz");
    // Root's file access comes back first, since the substitute user could not change the modes of
    // folders that root owns. The checks and the clean-up then run with the usual rights.
    if (root) {
        ::setfsuid(0);
        ::chmod(QFile::encodeName(work).constData(), 0700);
        ::chmod(QFile::encodeName(app.RunFolder()).constData(), 0700);
    }
    EXPECT_FALSE(QFileInfo::exists(work + "locked.jpg"));
}

namespace {

// A hand-made segment list: marker word and length field per record.
struct ListBuilder
{
    explicit ListBuilder(ZuderazTalwickApp& app) : app(app) {}
    // Emptying the app's list at the end of a scope lets one test build several lists in turn;
    // without it, Add would append to the records of the block before.
    ~ListBuilder() { jpg_repair(app).EmptyMemoryAllocation(); }

    ListBuilder& Add(unsigned marker, uint16_t length)
    {
        auto* r = new tagMainList;
        // Zeroing the record leaves `pNext` null, which ends the list, and gives image positions
        // and lengths of 0 until a test sets them.
        std::memset(static_cast<void*>(r), 0, sizeof *r);
        r->wMarker[0] = uchar(marker >> 8);
        r->wMarker[1] = uchar(marker & 0xFF);
        r->wLength = length;
        // The head decides whether the list is empty; the tail is followed just when there is a
        // head.
        if (app.m_MainListHead)
            app.m_MainListTail->pNext = r;
        else
            app.m_MainListHead = r;
        app.m_MainListTail = r;
        return *this;
    }

    ZuderazTalwickApp& app;
};

enum : unsigned { SOI = 0xFFD8, EOI = 0xFFD9, APP0 = 0xFFE0, APP1 = 0xFFE1, DQT = 0xFFDB,
                  SOF0 = 0xFFC0, DHT = 0xFFC4, SOS = 0xFFDA, COM = 0xFFFE };

} // namespace

TEST(MarkerSequence, TablesFrameAndScanMustComeInOrder)
{
    ZuderazTalwickApp app;
    app.m_SegmentByte17 = 0;
    app.m_QuantTableCount = 1;
    {
        ListBuilder list(app);
        // A DQT of 67 bytes holds one 8-bit table (2 + 65), which agrees with the count of 1. The
        // same list fails once the count says 2.
        list.Add(SOI, 0).Add(APP0, 16).Add(DQT, 67).Add(SOF0, 17).Add(DHT, 31).Add(SOS, 12).Add(EOI, 0);
        EXPECT_TRUE(SaveFile(app).CheckMarkerSequence(0));
        app.m_QuantTableCount = 2;
        EXPECT_FALSE(SaveFile(app).CheckMarkerSequence(0));
    }
    {
        ListBuilder list(app);
        // The count is still 2 from the block above, which 132 bytes satisfy (2 + 2 * 65). The
        // scan ahead of the frame does no harm, because frame, Huffman tables and another scan
        // follow in order.
        list.Add(SOI, 0).Add(DQT, 132).Add(SOS, 12).Add(SOF0, 17).Add(DHT, 418).Add(SOS, 12);
        EXPECT_TRUE(SaveFile(app).CheckMarkerSequence(0));
    }
    {
        ListBuilder list(app);
        // Here the one scan comes before the Huffman tables and none follows them, so the order is
        // never completed.
        list.Add(SOI, 0).Add(DQT, 132).Add(SOF0, 17).Add(SOS, 12).Add(DHT, 31);
        EXPECT_FALSE(SaveFile(app).CheckMarkerSequence(0));
    }
    {
        ListBuilder list(app);
        // The markers are in the right order, but the frame has a length of 0.
        list.Add(SOI, 0).Add(COM, 0).Add(DQT, 132).Add(SOF0, 0).Add(DHT, 31).Add(SOS, 12);
        EXPECT_FALSE(SaveFile(app).CheckMarkerSequence(0));
    }
    {
        // Mode 1 checks the image after the first one.
        ListBuilder list(app);
        list.Add(SOI, 0).Add(APP1, 100).Add(DQT, 132).Add(SOF0, 17).Add(DHT, 418).Add(SOS, 12)
            .Add(EOI, 0).Add(SOI, 0).Add(DQT, 132).Add(SOF0, 17).Add(DHT, 418).Add(SOS, 12).Add(EOI, 0);
        EXPECT_TRUE(SaveFile(app).CheckMarkerSequence(1));
    }
    {
        ListBuilder list(app);
        list.Add(SOI, 0).Add(DQT, 132).Add(SOF0, 17).Add(DHT, 418).Add(SOS, 12).Add(EOI, 0);
        EXPECT_FALSE(SaveFile(app).CheckMarkerSequence(1));
        // The list is the same as for the failed check; the flag alone turns the answer for a file
        // without a second image.
        app.bMarkerMatch = 1;
        EXPECT_TRUE(SaveFile(app).CheckMarkerSequence(1));
    }
}

TEST(ThumbnailReading, EachCallCopiesOneImageAndUsesUpItsKind)
{
    QByteArray source;
    // Bytes repeat after 251, so a copy from a wrong offset differs unless it is off by a multiple
    // of 251.
    for (int i = 0; i < 8000; ++i)
        source += char(i % 251);
    TestTree tree;
    ZuderazTalwickApp app;
    app.m_CurrentFilePath = tree.Write("photo.jpg", source);
    ListBuilder list(app);
    list.Add(SOI, 0).Add(APP1, 3000).Add(0xFFED, 100);
    // The head is the SOI record, so its successor is APP1. Its slot 0 points at bytes 6000 to
    // 7499, inside the 8000 of the source.
    tagMainList* app1 = app.m_MainListHead->pNext;
    app1->alImagePos[0] = 6000;
    app1->alImageLen[0] = 1500;
    SaveFile reader(app);
    reader.m_nApp1Images = 1;
    reader.m_nApp13Images = 1;

    auto read = [&](int index) {
        const QString target = tree.Path(QString("out%1.jpg").arg(index));
        // Opening with "wb+" empties the file, so the second read of index 0 cannot pass on bytes
        // left by the first.
        FILE* out = std::fopen(QFile::encodeName(target).constData(), "wb+");
        reader.ReadForSave_thumb(out, index);
        std::fclose(out);
        return ReadFile(target);
    };
    EXPECT_EQ(read(0), source.mid(6000, 1500));
    EXPECT_EQ(reader.m_nApp1Images, 0);
    // The APP1 record has nothing in slot 1; the APP13 record is taken
    // without a look at its slot and uses up its count.
    EXPECT_TRUE(read(1).isEmpty());
    EXPECT_EQ(reader.m_nApp13Images, 0);
    // Slot 0 still holds its position and length; nothing is copied because both counts are used
    // up.
    EXPECT_TRUE(read(0).isEmpty());
}

namespace {

// Walks a photo and rebuilds its main image into a file of `tree`.
QByteArray Rebuild(ZuderazTalwickApp& app, TestTree& tree, const QString& photo)
{
    // The walk comes first because the rebuild works from what it records in `app`.
    WalkPhoto(app, photo);
    const QString target = tree.Path("rebuilt.jpg");
    FILE* out = std::fopen(QFile::encodeName(target).constData(), "wb+");
    // ASSERT cannot be used in a function that returns a value, so a failed open is reported but
    // does not stop here.
    EXPECT_NE(out, nullptr);
    SaveFile(app).SaveStart_newFormat(out, 0);
    std::fclose(out);
    return ReadFile(target);
}

} // namespace

TEST(HeaderRebuild, KeepsTablesIdentifiersAndScanAndDropsApplicationSegments)
{
    TestTree tree;
    ZuderazTalwickApp app;
    PrepareRun(app);
    const QByteArray original = ReadFile(JpegFixture("q75t.jpg"));
    const QByteArray rebuilt = Rebuild(app, tree, JpegFixture("q75t.jpg"));
    EXPECT_EQ(FindMarker(rebuilt, 0xFFE0), -1);
    EXPECT_EQ(FindMarker(rebuilt, 0xFFE1), -1);
    const long long dqt = FindMarker(rebuilt, 0xFFDB);
    // The tables must follow the two bytes of SOI directly. The offsets below depend on this, so a
    // mismatch ends the test.
    ASSERT_EQ(dqt, 2);
    EXPECT_EQ(uchar(rebuilt[int(dqt) + 4]), 0);
    // The first segment takes 69 bytes, 2 for the marker and 67 for the length it states. The
    // second begins there, and its table number is again 4 bytes in.
    EXPECT_EQ(uchar(rebuilt[int(dqt) + 69 + 4]), 1);
    // The main image's scan follows the thumbnail's inside the Exif segment.
    const int sos = original.lastIndexOf(QByteArray("\xFF\xDA", 2));
    // The comparison runs from the SOS marker to the end of the file, so the scan header, the
    // coded data and the end marker are all kept byte for byte.
    EXPECT_TRUE(rebuilt.endsWith(original.mid(sos)));
    EXPECT_TRUE(DecodesCleanly(tree.Path("rebuilt.jpg")));
}

// A cut photo has no end marker: its scan runs to the last byte, all of
// which the copy keeps before the end marker it is given.
TEST(HeaderRebuild, CutScanKeepsItsLastBytes)
{
    const QByteArray whole = ReadFile(JpegFixture("q75.jpg"));
    // One cut loses the last 30 percent, the other just the two bytes of the end marker.
    for (const int keep : {whole.size() * 7 / 10, whole.size() - 2}) {
        SCOPED_TRACE(keep);
        const QByteArray cut = whole.left(keep);
        TestTree tree;
        const QString photo = tree.Write("cut.jpg", cut);
        ZuderazTalwickApp app;
        PrepareRun(app);
        app.m_CurrentFilePath = photo;
        const QByteArray rebuilt = Rebuild(app, tree, photo);
        const int sos = int(FindMarker(cut, 0xFFDA));
        EXPECT_TRUE(rebuilt.endsWith(cut.mid(sos) + QByteArray("\xFF\xD9", 2)));
    }
}

TEST(HeaderRebuild, StrayBytesOfTheScanAreCleared)
{
    QByteArray bytes = ReadFile(JpegFixture("q75.jpg"));
    const int sos = int(FindMarker(bytes, 0xFFDA));
    bytes[sos + 600] = char(0xFF);
    // A zero in front keeps the planted 0xFF from pairing with an 0xFF that might stand there, so
    // the stray pair is exactly 0xFF 0xD8.
    bytes[sos + 599] = 0;
    bytes[sos + 601] = char(0xD8);
    TestTree tree;
    const QString photo = tree.Write("stray.jpg", bytes);
    ZuderazTalwickApp app;
    PrepareRun(app);
    app.m_CurrentFilePath = photo;
    const QByteArray rebuilt = Rebuild(app, tree, photo);
    // Stray positions count from the SOS marker, not from the start of the file.
    EXPECT_EQ(StrayBytes(app), std::vector<long long>({600}));
    // `m_SaveOffset` is where the scan starts in the rebuilt file. The 0xFF is cleared, which
    // leaves the 0xD8 after it as plain data.
    EXPECT_EQ(rebuilt[int(app.m_SaveOffset) + 600], char(0));
    EXPECT_EQ(rebuilt[int(app.m_SaveOffset) + 601], char(0xD8));
}

TEST(HeaderRebuild, OverLongHuffmanSegmentIsCopiedUnchanged)
{
    const QByteArray photo = ReadFile(JpegFixture("gray.jpg"));
    const int dht = int(FindMarker(photo, 0xFFC4));
    QByteArray longDht = QByteArray("\xFF\xC4\x05\xDC", 4);  // length 1500
    // The mask keeps the filler below 0x80, so no byte of it can look like the start of a marker.
    // 1498 bytes and the 2 of the length field make up the 1500 stated.
    for (int i = 0; i < 1498; ++i)
        longDht += char(i & 0x7F);
    TestTree tree;
    // The long segment goes in front of the photo's own Huffman tables, which stay in the file.
    const QString path = tree.Write("long.jpg", photo.left(dht) + longDht + photo.mid(dht));
    ZuderazTalwickApp app;
    PrepareRun(app);
    app.m_CurrentFilePath = path;
    const QByteArray rebuilt = Rebuild(app, tree, path);
    EXPECT_TRUE(rebuilt.contains(longDht));
}

TEST(DamagedModeWriter, WritesEveryImageOfAConcatenatedFile)
{
    const QByteArray a = ReadFile(JpegFixture("q90.jpg"));
    // The second image's quantisation tables are damaged from their 11th
    // value on; each image's tables are looked up on their own.
    QByteArray b = ReadFile(JpegFixture("q50.jpg"));
    // The search goes on 2 bytes past the marker just found; from the same position it would find
    // that marker again.
    for (long long dqt = FindMarker(b, 0xFFDB); dqt >= 0; dqt = FindMarker(b, 0xFFDB, dqt + 2)) {
        // Offset 5 skips marker, length and table number. The first ten values stay intact for the
        // lookup to recognise the table by.
        for (int i = 10; i < 64; ++i)
            b[int(dqt) + 5 + i] = char(1);
    }
    const QByteArray c = ReadFile(JpegFixture("gray.jpg"));
    TestTree tree;
    // The damage has to change the decoded picture, or the later match with q50.jpg would prove no
    // repair.
    ASSERT_NE(DifferingPixels(tree.Write("b.jpg", b), JpegFixture("q50.jpg")), 0);
    const QByteArray gap(16, '\0');
    const QString path = tree.Write("IMG_0100.jpg", a + gap + b + gap + c);
    ZuderazTalwickApp app;
    PrepareRun(app);
    app.m_CurrentFilePath = path;
    app.m_CurrentFileName = "IMG_0100.jpg";
    app.m_CurrentSuffix = "jpg";
    jpg_repair(app).repairing(path);

    const QString folder = app.m_TempFolderPath;
    EXPECT_EQ(app.m_RepairedPathList,
              QStringList({"IMG_0100.jpg", "IMG_0100_[T1].jpg", "IMG_0100_[T2].jpg",
                           "IMG_0100_[T3].jpg"}));
    // The first image is written twice, as the main photo and as T1; the second and third follow
    // as T2 and T3. T2 has to match the undamaged q50.jpg, so its tables were restored.
    EXPECT_EQ(DifferingPixels(folder + "IMG_0100.jpg", JpegFixture("q90.jpg")), 0);
    EXPECT_EQ(DifferingPixels(folder + "Thumbnail Repaired/IMG_0100_[T1].jpg", JpegFixture("q90.jpg")), 0);
    EXPECT_EQ(DifferingPixels(folder + "Thumbnail Repaired/IMG_0100_[T2].jpg", JpegFixture("q50.jpg")), 0);
    EXPECT_EQ(DifferingPixels(folder + "Thumbnail Repaired/IMG_0100_[T3].jpg", JpegFixture("gray.jpg")), 0);
    for (const RepairedFileList* r = app.m_RepairedFileListHead; r; r = r->pNext) {
        EXPECT_EQ(r->wStatus, 1);
        EXPECT_EQ(r->wRawRow, 1);
    }
    EXPECT_EQ(app.m_RawListHead, nullptr);
}

TEST(RepairedJpegWriter, SecondThumbnailGoesToTheSecondSlot)
{
    // An APP1 thumbnail and an APP13 segment holding two more images, back
    // to back so that the photo still counts as one image with a thumbnail.
    const QByteArray photo = ReadFile(JpegFixture("q75t.jpg"));
    const QByteArray thumb = ReadFile(JpegFixture("thumb.jpg"));
    // The size of 14 takes in the zero byte after the 13 characters of the text.
    const QByteArray payload = QByteArray("Photoshop 3.0", 14) + thumb + thumb;
    const int length = payload.size() + 2;
    const QByteArray app13 = QByteArray("\xFF\xED", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    const int app1 = int(FindMarker(photo, 0xFFE1));
    // The length field counts itself but not the marker, hence the extra 2. The casts to uchar
    // keep bytes from 0x80 up from turning negative before they are joined.
    const int afterApp1 = app1 + 2 + ((uchar(photo[app1 + 2]) << 8) | uchar(photo[app1 + 3]));
    TestTree tree;
    const QString path = tree.Write("IMG_0200.jpg", photo.left(afterApp1) + app13 + photo.mid(afterApp1));
    ZuderazTalwickApp app;
    PrepareRun(app);
    app.m_CurrentFilePath = path;
    app.m_CurrentFileName = "IMG_0200.jpg";
    jpg_repair(app).repairing(path);
    // The APP1 thumbnail and the two APP13 images make three, yet the result has two thumbnail
    // files, T1 and T2.
    EXPECT_EQ(app.m_RepairedPathList,
              QStringList({"IMG_0200.jpg", "IMG_0200_[T1].jpg", "IMG_0200_[T2].jpg"}));
    const QString thumbs = app.m_TempFolderPath + "Thumbnail Repaired/";
    EXPECT_EQ(DifferingPixels(thumbs + "IMG_0200_[T1].jpg", JpegFixture("thumb.jpg")), 0);
    EXPECT_EQ(DifferingPixels(thumbs + "IMG_0200_[T2].jpg", JpegFixture("thumb.jpg")), 0);
}
