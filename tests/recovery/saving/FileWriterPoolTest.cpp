// The writer threads of a save under bounds far tighter than the save's:
// whatever the bounds make the caller wait for (bytes, files or folders in
// flight), every file given is written whole, dated, and finished, and the
// caller is never left waiting.
#include "recovery/saving/DestinationFolder.h"
#include "recovery/saving/FileWriterPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One run of the test. The first three numbers after the label shape the pool, the last three the
// load put on it.
struct PoolCase
{
    const char* what;
    int writers;
    size_t maxBytes;
    size_t maxFiles;
    int folders;
    int filesPerFolder;
    int bytesPerFile;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PoolCase; without it a case would be printed as raw bytes.
void PrintTo(const PoolCase& c, std::ostream* os)
{
    *os << c.what;
}

class FileWriterPoolBounds : public ::testing::TestWithParam<PoolCase>
{
};

TEST_P(FileWriterPoolBounds, EveryFileGivenIsWrittenWholeAndDated)
{
    const PoolCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const DestinationFolder destination = DestinationFolder::Open(root.path());
    ASSERT_TRUE(destination.IsOpen());
    // Declared outside the pool's scope, so the files can still be compared once the pool is gone.
    std::vector<std::shared_ptr<const DestinationFolder>> folders;
    std::vector<std::shared_ptr<FileWriterPool::File>> files;
    int waits = 0;
    {
        FileWriterPool pool(c.writers, c.maxBytes, c.maxFiles);
        for (int f = 0; f < c.folders; ++f) {
            folders.push_back(std::make_shared<const DestinationFolder>(
                destination.EnterOrMake(QStringLiteral("Folder %1").arg(f))));
            ASSERT_TRUE(folders.back()->IsOpen());
            for (int n = 0; n < c.filesPerFolder; ++n) {
                auto file = std::make_shared<FileWriterPool::File>();
                file->name = QStringLiteral("File %1").arg(n);
                // Names folder and file, so long enough contents differ from file to file: with 10
                // bytes, file 3 of folder 0 holds "0/3:0/3:0/". The loop may overshoot by part of
                // a text, which the resize cuts off.
                const std::string text = std::to_string(f) + "/" + std::to_string(n) + ":";
                while (file->data.size() < static_cast<size_t>(c.bytesPerFile))
                    file->data.insert(file->data.end(), text.begin(), text.end());
                file->data.resize(static_cast<size_t>(c.bytesPerFile));
                file->dated = true;
                // Different for each file as long as a folder has at most 1000 of them: file 7 of
                // folder 2 gets 1500002007.
                file->modified.tv_sec = 1500000000 + f * 1000 + n;
                files.push_back(file);
                pool.Give(folders.back(), file, [&waits] { ++waits; });
            }
        }
        pool.Drain([&waits] { ++waits; });
        for (const auto& file : files)
            EXPECT_TRUE(pool.Finished(*file));
        EXPECT_FALSE(pool.Full());
    }
    // Follows the order of giving: file n of folder f sits at f * filesPerFolder + n.
    int index = 0;
    for (int f = 0; f < c.folders; ++f) {
        const QString folder = root.path() + QStringLiteral("/Folder %1").arg(f);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.filesPerFolder) << folder.toStdString();
        for (int n = 0; n < c.filesPerFolder; ++n, ++index) {
            const FileWriterPool::File& file = *files[static_cast<size_t>(index)];
            EXPECT_EQ(file.state, FileWriterPool::State::Written) << f << "/" << n;
            const QString path = folder + QLatin1Char('/') + file.name;
            QFile saved(path);
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = saved.readAll();
            // The expected bytes are read from the file object itself, so its data must outlast
            // the write.
            EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(file.data.data()),
                                        static_cast<int>(file.data.size())))
                << path.toStdString();
            EXPECT_EQ(QFileInfo(path).lastModified().toSecsSinceEpoch(), file.modified.tv_sec) << path.toStdString();
        }
    }
}

// Each case presses on one bound and leaves the others slack. With 64 bytes allowed, two files of
// 40 (80 bytes) do not fit together, while all 120 files stay below the limit of 1000. The 150
// folders hold 450 files and 2250 bytes in all, far under both limits, so only the number of
// folders can matter there.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FileWriterPoolBounds,
    ::testing::Values(PoolCase{"one writer, one file in flight", 1, 1 << 20, 1, 3, 40, 10},
                      PoolCase{"three writers, bytes for one file", 3, 64, 1000, 4, 30, 40},
                      PoolCase{"three writers, a few files in flight", 3, 1 << 20, 5, 6, 50, 3},
                      PoolCase{"more folders than are held open", 3, 1 << 20, 4096, 150, 3, 5},
                      PoolCase{"one writer, more folders than are held open", 1, 1 << 20, 4096, 100, 2, 1}));

}  // namespace
