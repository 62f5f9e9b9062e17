// The floor under a whole-tree save: creating the scan benchmarks' tree of
// small files (20,480 in 40 folders, or 204,800 in 400 at scale) with no
// source read at all, the way the saving thread creates each file (created
// exclusively, written, dated, closed), beside the ways of spreading that
// work over threads. It tells how much of a save is the destination's own
// cost, and which kind of parallel writing the destination rewards.

#include "BenchMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFilesPerFolder = 512;
constexpr char kData[] = "file 001 of folder 001\n";
const timespec kTimes[2] = {{1600000000, 0}, {1600000000, 0}};

enum class Dating { ByName, ByDescriptor };

void WriteFile(int folder, const std::string& name, Dating dating)
{
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (::write(fd, kData, sizeof kData - 1) < 0) {
        ::close(fd);
        return;
    }
    if (dating == Dating::ByDescriptor)
        ::futimens(fd, kTimes);
    ::close(fd);
    if (dating == Dating::ByName)
        ::utimensat(folder, name.c_str(), kTimes, AT_SYMLINK_NOFOLLOW);
}

std::string FileName(int file)
{
    return std::to_string(file) + " Document number.txt";
}

int MakeFolder(int root, int folder)
{
    const std::string name = "Folder " + std::to_string(folder);
    ::mkdirat(root, name.c_str(), 0755);
    return ::openat(root, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void WholeFolder(int root, int folder, Dating dating)
{
    const int fd = MakeFolder(root, folder);
    for (int f = 0; f < kFilesPerFolder; ++f)
        WriteFile(fd, FileName(f), dating);
    ::close(fd);
}

// Threads taking single files of the folder in hand, the folder finished
// before the next is begun (as a save settles each folder before leaving it).
void FilePool(int root, int threads)
{
    std::mutex mutex;
    std::condition_variable work, done;
    std::deque<std::pair<int, std::string>> queue;
    int busy = 0;
    bool end = false;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (;;) {
                std::pair<int, std::string> job;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    work.wait(lock, [&] { return end || !queue.empty(); });
                    if (queue.empty())
                        return;
                    job = std::move(queue.front());
                    queue.pop_front();
                    ++busy;
                }
                WriteFile(job.first, job.second, Dating::ByDescriptor);
                std::lock_guard<std::mutex> lock(mutex);
                --busy;
                done.notify_all();
            }
        });
    }
    for (int d = 0; d < BenchFolders(); ++d) {
        const int fd = MakeFolder(root, d);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            std::lock_guard<std::mutex> lock(mutex);
            queue.emplace_back(fd, FileName(f));
            work.notify_one();
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return queue.empty() && busy == 0; });
        ::close(fd);
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        end = true;
    }
    work.notify_all();
    for (std::thread& thread : pool)
        thread.join();
}

// Threads taking whole folders: no two create in the same folder at once.
void FolderThreads(int root, int threads)
{
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([root, t, threads] {
            for (int d = t; d < BenchFolders(); d += threads)
                WholeFolder(root, d, Dating::ByDescriptor);
        });
    for (std::thread& thread : pool)
        thread.join();
}

// Times `create` over a fresh folder of the build tree; the files of a run
// are removed outside the timed part.
template <typename Create>
void TimeCreation(benchmark::State& state, Create create)
{
    std::optional<QTemporaryDir> destination;
    for (auto _ : state) {
        state.PauseTiming();
        destination.reset();
        destination.emplace(QStringLiteral(CREATION_BENCH_DIR "/create-XXXXXX"));
        const int root = ::open(QFile::encodeName(destination->path()).constData(), O_RDONLY | O_DIRECTORY);
        state.ResumeTiming();
        create(root);
        state.PauseTiming();
        ::close(root);
        state.ResumeTiming();
    }
    destination.reset();
    state.counters["files"] = static_cast<double>(BenchFolders()) * kFilesPerFolder;
}

void DatedByName(benchmark::State& state)
{
    TimeCreation(state, [](int root) {
        for (int d = 0; d < BenchFolders(); ++d)
            WholeFolder(root, d, Dating::ByName);
    });
}

void DatedByDescriptor(benchmark::State& state)
{
    TimeCreation(state, [](int root) {
        for (int d = 0; d < BenchFolders(); ++d)
            WholeFolder(root, d, Dating::ByDescriptor);
    });
}

void FilesToThreads(benchmark::State& state)
{
    TimeCreation(state, [&state](int root) { FilePool(root, static_cast<int>(state.range(0))); });
}

void FoldersToThreads(benchmark::State& state)
{
    TimeCreation(state, [&state](int root) { FolderThreads(root, static_cast<int>(state.range(0))); });
}

}  // namespace

BENCHMARK(DatedByName)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(DatedByDescriptor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(FilesToThreads)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(FoldersToThreads)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QDir().mkpath(QStringLiteral(CREATION_BENCH_DIR));
    // The last line, the main figure: what whole folders on threads of
    // their own would leave of the one-thread floor.
    return RunBenchmarks(argc, argv,
                         {{QStringLiteral("dated through the descriptor / by name"),
                           QStringLiteral("DatedByDescriptor"), QStringLiteral("DatedByName")},
                          {QStringLiteral("single files to 3 threads / one thread"), QStringLiteral("FilesToThreads/3"),
                           QStringLiteral("DatedByDescriptor")},
                          {QStringLiteral("whole folders to 3 threads / one thread"),
                           QStringLiteral("FoldersToThreads/3"), QStringLiteral("DatedByDescriptor")}});
}
