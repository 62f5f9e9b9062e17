// Which HEIC photos stand whole: heif-enc's photos in its own layout, one
// with two pictures, thumbnails and its data in two "mdat" boxes, and the
// grid photos of the two box orders the rebuild knows; and copies of them
// damaged where the boxes or the coded units are.

#include "tests/photorepair/heic/HeicInputs.h"

#include "photorepair/heic/HeicIntegrity.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray Fixture(const char* name)
{
    return ReadAll(HeicFixture(name));
}

QByteArray Zeroed(QByteArray bytes, int at, int count)
{
    bytes.replace(at, count, QByteArray(count, '\0'));
    return bytes;
}

// The first coded unit's length field, the first four bytes of media data.
int FirstUnit(const QByteArray& bytes)
{
    return bytes.indexOf("mdat") + 4;
}

// Real tiles in a grid, in either box order the rebuild knows (the counts
// the repair's tests use: 48 tiles of an iPhone, 22 of an Android phone).
HeicWriter::Photo GridPhoto(HeicWriter::Order order)
{
    const bool iphone = order == HeicWriter::Order::Iphone;
    HeicWriter::Photo photo;
    photo.order = order;
    photo.units = RealTiles(iphone ? 48 : 22);
    photo.entryCount = iphone ? 51 : 24;
    photo.gridId = iphone ? 49 : 23;
    photo.hvcC = RealHvcC();
    photo.columns = unsigned(photo.units.size());
    return photo;
}

} // namespace

TEST(HeicIntegrity, SoundPhotosOfEveryLayoutStandWholeAndDamagedCopiesDoNot)
{
    const QByteArray photo = Fixture("photo.heic");
    const QByteArray example = Fixture("example.heic");
    ASSERT_EQ(example.count("mdat"), 2);
    const struct
    {
        const char* what;
        QByteArray file;
        bool intact;
    } cases[] = {
        {"heif-enc, one picture", photo, true},
        {"heif-enc, a tile", Fixture("tile-3.heic"), true},
        {"two pictures, thumbnails, two mdat boxes", example, true},
        {"iPhone grid", HeicWriter::Write(GridPhoto(HeicWriter::Order::Iphone)), true},
        {"Android grid", HeicWriter::Write(GridPhoto(HeicWriter::Order::Android)), true},
        {"cut at 60 %", example.left(example.size() * 6 / 10), false},
        {"bytes after the last box", example + QByteArray(16, 'x'), false},
        {"first 64 bytes zeroed", Zeroed(example, 0, 64), false},
        {"item locations zeroed", Zeroed(example, example.indexOf("iloc") + 4, 24), false},
        {"first coded unit's length zeroed", Zeroed(photo, FirstUnit(photo), 4), false},
        {"media data of the second box zeroed", Zeroed(example, example.lastIndexOf("mdat") + 4, 64), false},
        {"empty file", QByteArray(), false},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HeicIntegrity::Intact(c.file), c.intact);
        // The outside reader reads every photo called whole.
        if (c.intact) {
            const QString path = folder.filePath("photo.heic");
            ASSERT_TRUE(WriteAll(path, c.file));
            int code = -1;
            const QString info = HeifInfo(path, &code);
            EXPECT_EQ(code, 0) << info.toStdString();
        }
    }
}
