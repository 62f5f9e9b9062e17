#include "recovery/DiskManager/MappedSource.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr int kMiB = 1024 * 1024;

// A file of `bytes` whose every byte tells its offset apart, open read-only.
struct PatternFile
{
    explicit PatternFile(int bytes)
    {
        path = dir.filePath(QStringLiteral("source.img"));
        QByteArray data(bytes, '\0');
        for (int i = 0; i < bytes; ++i)
            data[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();
        pattern = data;
        fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    }
    ~PatternFile()
    {
        if (fd > 0)
            close(fd);
    }
    // Cuts the file short under any mapping of it.
    void CutTo(int bytes) const { EXPECT_EQ(truncate(QFile::encodeName(path).constData(), bytes), 0); }

    QTemporaryDir dir;
    QString path;
    QByteArray pattern;
    int fd = -1;
};

// Sums the bytes of a window through a guarded read; -1 when it failed.
long long GuardedSum(const unsigned char* bytes, size_t size)
{
    long long sum = 0;
    const bool read = ReadMapped(bytes, size, [&] {
        for (size_t i = 0; i < size; ++i)
            sum += bytes[i];
    });
    return read ? sum : -1;
}

} // namespace

// A window gives the bytes of the source where they lie, from any offset;
// one that runs past the source's end, or a source that is not a file or a
// block device, gives none, and its bytes are read by pread instead.
TEST(MappedSource, AWindowGivesTheSourcesBytesOrNothing)
{
    PatternFile source(3 * kMiB);
    ASSERT_GT(source.fd, 0);
    const MappedSource mapped(source.fd);
    ASSERT_TRUE(mapped.Maps());
    struct Case
    {
        unsigned long long offset;
        size_t size;
        bool given;
    };
    for (const Case& c : {Case{0, kMiB, true}, Case{512 * 3, 4096 * 5 + 512, true}, Case{3 * kMiB - 512, 512, true},
                          Case{3 * kMiB - 512, 1024, false}, Case{3 * kMiB, 512, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " size " << c.size);
        const MappedSource::Window window = mapped.Map(c.offset, c.size);
        ASSERT_EQ(window.Bytes() != nullptr, c.given);
        if (c.given)
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(window.Bytes()), static_cast<int>(c.size)),
                      source.pattern.mid(static_cast<int>(c.offset), static_cast<int>(c.size)));
    }
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_FALSE(MappedSource(pipeEnds[0]).Maps());
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

// A file cut short under its mapping raises SIGBUS on the pages past its new
// end: a guarded read of them fails and the process goes on, the pages
// before the cut still read, and the window is no longer given.
TEST(MappedSource, ABusErrorUnderAGuardedReadFailsTheRead)
{
    PatternFile source(2 * kMiB);
    ASSERT_GT(source.fd, 0);
    const MappedSource mapped(source.fd);
    const MappedSource::Window window = mapped.Map(kMiB, kMiB);
    ASSERT_NE(window.Bytes(), nullptr);
    long long before = 0;
    for (int i = 0; i < kMiB / 2; ++i)
        before += static_cast<unsigned char>(source.pattern[kMiB + i]);
    source.CutTo(kMiB + kMiB / 2);
    EXPECT_EQ(GuardedSum(window.Bytes(), kMiB), -1);
    // A later fault is caught as well: the first left the signal unblocked.
    EXPECT_EQ(GuardedSum(window.Bytes() + kMiB / 2, 4096), -1);
    EXPECT_EQ(GuardedSum(window.Bytes(), kMiB / 2), before);
    EXPECT_EQ(mapped.Map(kMiB, kMiB).Bytes(), nullptr);
}

// A SIGBUS outside any guarded read takes its usual course.
TEST(MappedSourceDeathTest, ABusErrorOutsideAGuardedReadStillEndsTheProgram)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    PatternFile source(2 * kMiB);
    ASSERT_GT(source.fd, 0);
    const MappedSource mapped(source.fd);
    const MappedSource::Window window = mapped.Map(0, 2 * kMiB);
    ASSERT_NE(window.Bytes(), nullptr);
    // Installs the handler, as a sweep's first guarded read does.
    EXPECT_NE(GuardedSum(window.Bytes(), 4096), -1);
    source.CutTo(kMiB);
    EXPECT_DEATH(
        {
            const volatile unsigned char* past = window.Bytes() + kMiB + 4096;
            static_cast<void>(*past);
        },
        "");
}
