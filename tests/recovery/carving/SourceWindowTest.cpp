#include "DocumentTestSupport.h"

#include "recovery/carving/SourceWindow.h"

#include <algorithm>

namespace {

using SourceWindowTest = PlacedFileTest;

constexpr uint64_t kWindowBytes = 65536;

bool AllZero(const SourceWindow& w, uint64_t from, uint64_t to)
{
    const unsigned char* p = w.At(from, to - from);
    return p && std::all_of(p, p + (to - from), [](unsigned char b) { return b == 0; });
}

// Windows take over the storage of earlier ones on the same thread: none may
// show an earlier window's bytes where it holds no data of its own.
TEST_F(SourceWindowTest, AReusedWindowShowsZerosWhereItReadNothing)
{
    // 4096 + 200000 + 65536 bytes, none of them zero.
    const QString path = Place(QByteArray(200000, 'x'));
    const uint64_t sourceBytes = 4096 + 200000 + 65536;
    const auto readWhole = [&] {
        SourceWindow full(m_fs, path, 0, kWindowBytes);
        ASSERT_TRUE(full.Load(0));
        ASSERT_EQ(full.Valid(), kWindowBytes);
        ASSERT_EQ(full.U8(kWindowBytes - 1), 'x');
    };
    readWhole();
    {
        // Before its first read.
        SourceWindow w(m_fs, path, 0, kWindowBytes);
        EXPECT_TRUE(AllZero(w, 0, kWindowBytes));
    }
    readWhole();
    SourceWindow w(m_fs, path, 0, kWindowBytes);
    // A short read at the end of the source: zeros behind its data.
    const uint64_t tail = sourceBytes - 1000;
    ASSERT_TRUE(w.Load(tail));
    EXPECT_EQ(w.Base() + w.Valid(), sourceBytes);
    EXPECT_EQ(w.U8(sourceBytes - 1), 0x5A);
    EXPECT_TRUE(AllZero(w, sourceBytes, w.End()));
    // Grown and not read again: zeros throughout.
    w.Resize(2 * kWindowBytes, false);
    EXPECT_TRUE(AllZero(w, w.Base(), w.End()));
    // A read that finds nothing: zeros throughout.
    ASSERT_TRUE(w.Load(0));
    EXPECT_FALSE(w.Load(sourceBytes + 4096));
    EXPECT_TRUE(AllZero(w, w.Base(), w.End()));
}

TEST_F(SourceWindowTest, WindowsAliveAtOnceKeepTheirOwnBytes)
{
    QByteArray file(200000, 'x');
    std::fill(file.begin() + 100000, file.end(), 'y');
    const QString path = Place(file);
    SourceWindow first(m_fs, path, 0, kWindowBytes);
    ASSERT_TRUE(first.Load(4096));
    {
        SourceWindow second(m_fs, path, 0, kWindowBytes);
        ASSERT_TRUE(second.Load(4096 + 100000));
        EXPECT_EQ(second.U8(4096 + 100000), 'y');
    }
    EXPECT_EQ(first.U8(4096), 'x');
    EXPECT_EQ(first.U8(4096 + kWindowBytes - 1), 'x');
}

} // namespace
