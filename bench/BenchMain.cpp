#include "BenchMain.h"

#include "platform/system/LocalTimeZone.h"
#include "recovery/core/BackgroundFree.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace {

QMap<QString, std::function<void()>>& OnceJobs()
{
    static QMap<QString, std::function<void()>> jobs;
    return jobs;
}

QString& OwnProgram()
{
    static QString program;
    return program;
}

// The environment the benchmark was started with: every child gets it, so an
// outside tool runs as the user runs it, not with what this program set for
// itself at its start (the children of this program set that again).
std::vector<std::string>& StartEnvironment()
{
    static std::vector<std::string> variables;
    return variables;
}

void KeepStartEnvironment()
{
    for (char** variable = environ; *variable; ++variable)
        StartEnvironment().emplace_back(*variable);
}

struct ChildRun
{
    bool ok = false;
    double seconds = 0;
    double processorSeconds = 0;   // user and system time of the child and its own children
};

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs a program with stdout discarded and waits for it.
ChildRun RunChild(const QString& program, const QStringList& arguments)
{
    ChildRun run;
    std::vector<std::string> strings{program.toStdString()};
    for (const QString& argument : arguments)
        strings.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& variable : StartEnvironment())
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // wait4 counts the child's waited-for children in its own figures.
    run.processorSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The peak resident memory of a run of `program`, in KiB. A child spawned
// from this process inherits its high-water mark at exec (the kernel keeps
// the largest of the old and new address space), so the peak is taken by
// /usr/bin/time, a small process whose own child starts afresh.
long long MeasuredPeakKiB(const QString& program, const QStringList& arguments)
{
    QTemporaryFile report;
    if (!report.open())
        return -1;
    const ChildRun run = RunChild(QStringLiteral("/usr/bin/time"),
                                  QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"),
                                              report.fileName(), program}
                                      + arguments);
    if (!run.ok)
        return -1;
    bool number = false;
    const long long kib = QString::fromLatin1(report.readAll()).trimmed().toLongLong(&number);
    return number ? kib : -1;
}

double Seconds(double time, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond: return time / 1e9;
    case benchmark::kMicrosecond: return time / 1e6;
    case benchmark::kMillisecond: return time / 1e3;
    case benchmark::kSecond: return time;
    }
    return time;
}

// Keeps each benchmark's time per iteration in seconds while the console shows
// it: the median of the repetitions where it has them, else the mean.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            QString name = QString::fromStdString(run.run_name.function_name);
            if (!run.run_name.args.empty())
                name += QLatin1Char('/') + QString::fromStdString(run.run_name.args);
            if (median || !m_fromMedian.contains(name)) {
                seconds.insert(name, Seconds(run.GetAdjustedRealTime(), run.time_unit));
                for (const auto& [counter, value] : run.counters)
                    counters[name].insert(QString::fromStdString(counter), value.value);
                if (median)
                    m_fromMedian.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    QMap<QString, double> seconds;
    QMap<QString, QMap<QString, double>> counters;

private:
    QSet<QString> m_fromMedian;
};

constexpr char kScaleVariable[] = "BENCH_FILES";
constexpr int kFilesPerFolder = 512;
constexpr int kScaleFiles = 204800;

// The seconds TimedRelease measured since the last reset: the release as the
// person waits for it, and the freeing it left to its own thread.
double& ReleaseSeconds()
{
    static double seconds = 0;
    return seconds;
}

double& SettleSeconds()
{
    static double seconds = 0;
    return seconds;
}

// The processor time TimedRelease's release and settling took, every thread
// of this process counted (the freeing thread's included).
double& ReleaseProcessorSeconds()
{
    static double seconds = 0;
    return seconds;
}

// User and system time of every thread of this process so far.
double OwnProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// The scans TimeScans is timing, whose clock stops while TimedRelease runs.
benchmark::State*& TimedScans()
{
    static benchmark::State* state = nullptr;
    return state;
}

// The lines of the alternating pairs, printed after the ratio lines.
QStringList& PairLines()
{
    static QStringList lines;
    return lines;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// "0.52 [0.48–0.60]": the median of the ratios and their spread.
QString Spread(const std::vector<double>& ratios)
{
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    return QStringLiteral("%1 [%2–%3]")
        .arg(Median(ratios), 0, 'f', 2)
        .arg(*lowest, 0, 'f', 2)
        .arg(*highest, 0, 'f', 2);
}

// The wall and processor times of ours and theirs, pair by pair.
class PairFigures
{
public:
    void Add(const ChildRun& ours, const ChildRun& theirs)
    {
        m_oursWall.push_back(ours.seconds);
        m_theirsWall.push_back(theirs.seconds);
        m_oursCpu.push_back(ours.processorSeconds);
        m_theirsCpu.push_back(theirs.processorSeconds);
        m_wallRatios.push_back(ours.seconds / theirs.seconds);
        m_cpuRatios.push_back(ours.processorSeconds / std::max(theirs.processorSeconds, 1e-6));
    }

    // The medians as counters; the lines of both ratios, processor time first.
    void Report(benchmark::State& state, const QString& label) const
    {
        if (m_wallRatios.empty())
            return;
        state.counters["ours s"] = Median(m_oursWall);
        state.counters["theirs s"] = Median(m_theirsWall);
        state.counters["ours cpu s"] = Median(m_oursCpu);
        state.counters["theirs cpu s"] = Median(m_theirsCpu);
        PairLines() << QStringLiteral("%1, processor time = %2 (%3 s / %4 s)")
                           .arg(label, Spread(m_cpuRatios))
                           .arg(Median(m_oursCpu), 0, 'f', 2)
                           .arg(Median(m_theirsCpu), 0, 'f', 2)
                    << QStringLiteral("%1 = %2 (%3 s / %4 s, %5 pairs)")
                           .arg(label, Spread(m_wallRatios))
                           .arg(Median(m_oursWall), 0, 'f', 2)
                           .arg(Median(m_theirsWall), 0, 'f', 2)
                           .arg(m_wallRatios.size());
    }

private:
    std::vector<double> m_oursWall, m_theirsWall, m_oursCpu, m_theirsCpu, m_wallRatios, m_cpuRatios;
};

// Set in a process started for one registered job ("--once").
bool& RunningOnce()
{
    static bool once = false;
    return once;
}

// "--files N" taken out of the arguments into the environment, where the
// scale is read and which every child of this program inherits.
void TakeScaleArgument(int& argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) != "--files")
            continue;
        qputenv(kScaleVariable, argv[i + 1]);
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        return;
    }
}

} // namespace

bool AtScale()
{
    return qEnvironmentVariableIntValue(kScaleVariable) == kScaleFiles;
}

int BenchFolders()
{
    return (AtScale() ? kScaleFiles : 20480) / kFilesPerFolder;
}

QString ScaledImage(const char* folder, const char* stem, const char* suffix)
{
    return QStringLiteral("%1/%2-%3%4")
        .arg(QString::fromUtf8(folder), QString::fromUtf8(stem), AtScale() ? QStringLiteral("200k") : QStringLiteral("20k"),
             QString::fromUtf8(suffix));
}

QStringList ScaledMakerArguments()
{
    return AtScale() ? QStringList{QString::number(BenchFolders())} : QStringList{};
}

bool MakeScaledImage(const QString& image, const char* script)
{
    return QFileInfo::exists(image)
           || QProcess::execute(QString::fromUtf8(script), QStringList{image} + ScaledMakerArguments()) == 0;
}

void TimedRelease(const std::function<void()>& release)
{
    // A process started for one job ends right after it, as the program ends
    // once its window is closed: the results go as the closing gives them up,
    // and the end leaves the freeing thread to the process's own end.
    if (RunningOnce()) {
        release();
        return;
    }
    // Most scans here run on this thread, where the program runs them on a
    // scan thread: what they posted to the window (its tree, its first
    // polish) the program's event loop would have handled meanwhile, and the
    // small blocks they freed would lie in the scan thread's own heap arena,
    // never merged by the window's next large request. Both are done first,
    // outside the release's time.
    if (TimedScans())
        TimedScans()->PauseTiming();
    const double processorBefore = OwnProcessorSeconds();
    const auto paused = std::chrono::steady_clock::now();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    release();
    const auto released = std::chrono::steady_clock::now();
    // The next scan starts on a quiet heap, so that the freeing thread's work
    // is counted neither in the release nor in the scan.
    WaitForBackgroundFrees();
    ReleaseSeconds() += std::chrono::duration<double>(released - start).count();
    SettleSeconds() += std::chrono::duration<double>(start - paused).count()
                       + std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();
    ReleaseProcessorSeconds() += OwnProcessorSeconds() - processorBefore;
    if (TimedScans())
        TimedScans()->ResumeTiming();
}

void RegisterOnce(const QString& name, std::function<void()> job)
{
    OnceJobs().insert(name, std::move(job));
}

void TimeOwnProcess(benchmark::State& state, const QString& name, const std::function<void()>& afterRun)
{
    ChildRun run;
    for (auto _ : state) {
        run = RunChild(OwnProgram(), {QStringLiteral("--once"), name});
        if (!run.ok) {
            state.SkipWithError("the program did not finish its work");
            return;
        }
        state.SetIterationTime(run.seconds);
        if (afterRun)
            afterRun();
    }
    state.counters["peak KiB"] = static_cast<double>(OwnPeakKiB(name));
    if (afterRun)
        afterRun();
}

void TimeTool(benchmark::State& state, const QString& program, const QStringList& arguments,
              const std::function<void()>& afterRun)
{
    // One run outside the timing counts the lines; the timed runs write to
    // /dev/null like the work of this program.
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        state.SkipWithError("the outside tool did not run");
        return;
    }
    state.counters["lines"] = static_cast<double>(tool.readAllStandardOutput().count('\n'));
    if (afterRun)
        afterRun();
    ChildRun run;
    for (auto _ : state) {
        run = RunChild(program, arguments);
        if (!run.ok) {
            state.SkipWithError("the outside tool failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        if (afterRun)
            afterRun();
    }
    state.counters["peak KiB"] = static_cast<double>(PeakKiB(program, arguments));
    if (afterRun)
        afterRun();
}

// Reads the file to its end, so that it stands in the page cache.
static void ReadThrough(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    std::vector<char> buffer(4 << 20);
    while (file.read(buffer.data(), static_cast<qint64>(buffer.size())) > 0) {
    }
}

// Tools run one after the other, timed together.
ChildRun RunTools(const std::vector<ToolRun>& tools)
{
    ChildRun all;
    all.ok = true;
    for (const ToolRun& tool : tools) {
        const ChildRun run = RunChild(tool.program, tool.arguments);
        all.ok &= run.ok;
        all.seconds += run.seconds;
        all.processorSeconds += run.processorSeconds;
    }
    return all;
}

void TimeAlternating(benchmark::State& state, const AlternatingPair& pair)
{
    for (const QString& source : pair.sources)
        ReadThrough(source);
    const auto runOurs = [&pair] { return RunChild(OwnProgram(), {QStringLiteral("--once"), pair.ownJob}); };
    const auto runTheirs = [&pair] { return RunTools(pair.theirs); };
    PairFigures figures;
    bool oursFirst = true;
    for (auto _ : state) {
        ChildRun ours, theirs;
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == oursFirst;
            if (pair.beforeRun)
                pair.beforeRun(oursNow);
            if (oursNow)
                ours = runOurs();
            else
                theirs = runTheirs();
        }
        oursFirst = !oursFirst;
        if (!ours.ok || !theirs.ok) {
            state.SkipWithError(ours.ok ? "the outside tool failed" : "the program did not finish its work");
            return;
        }
        state.SetIterationTime(ours.seconds);
        figures.Add(ours, theirs);
    }
    // Both outputs of the last pair stand.
    const QString difference = pair.compare ? pair.compare() : QString();
    if (pair.beforeRun) {
        pair.beforeRun(true);
        pair.beforeRun(false);
    }
    state.counters["outputs equal"] = difference.isEmpty() ? 1 : 0;
    PairLines() << QStringLiteral("%1, outputs %2").arg(pair.label, difference.isEmpty() ? QStringLiteral("equal")
                                                                   : QStringLiteral("differ: ") + difference);
    figures.Report(state, pair.label);
}

void TimeInProcessAlternating(benchmark::State& state, const InProcessPair& pair)
{
    if (!pair.make()) {
        state.SkipWithError(pair.unmade);
        return;
    }
    // The tool's lines, counted once outside the timing.
    QProcess tool;
    tool.start(pair.theirs.program, pair.theirs.arguments);
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        state.SkipWithError("the outside tool did not run");
        return;
    }
    state.counters["lines"] = static_cast<double>(tool.readAllStandardOutput().count('\n'));
    std::vector<ToolRun> theirTools{pair.theirs};
    theirTools.insert(theirTools.end(), pair.alsoTheirs.begin(), pair.alsoTheirs.end());
    PairFigures figures;
    unsigned long long files = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        ChildRun ours, theirs;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) != oursFirst) {
                theirs = RunTools(theirTools);
                continue;
            }
            ReleaseSeconds() = SettleSeconds() = ReleaseProcessorSeconds() = 0;
            const double processorBefore = OwnProcessorSeconds();
            const auto start = std::chrono::steady_clock::now();
            files = pair.work();
            ours.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                           - ReleaseSeconds() - SettleSeconds();
            ours.processorSeconds = OwnProcessorSeconds() - processorBefore - ReleaseProcessorSeconds();
            ours.ok = true;
        }
        oursFirst = !oursFirst;
        if (!theirs.ok) {
            state.SkipWithError("the outside tool failed");
            return;
        }
        state.SetIterationTime(ours.seconds);
        figures.Add(ours, theirs);
    }
    state.counters["files"] = static_cast<double>(files);
    figures.Report(state, pair.label);
}

long long OwnPeakKiB(const QString& name)
{
    return PeakKiB(OwnProgram(), {QStringLiteral("--once"), name});
}

long long PeakKiB(const QString& program, const QStringList& arguments)
{
    return MeasuredPeakKiB(program, arguments);
}

int RunBenchmarks(int argc, char** argv, const std::vector<BenchRatio>& ratios)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TakeScaleArgument(argc, argv);
    KeepStartEnvironment();
    // Started as the program starts.
    PinLocalTimeZone();
    QApplication app(argc, argv);
    OwnProgram() = QCoreApplication::applicationFilePath();
    if (argc == 3 && QByteArray(argv[1]) == "--once") {
        const auto job = OnceJobs().constFind(QString::fromLocal8Bit(argv[2]));
        if (job == OnceJobs().constEnd())
            return 2;
        RunningOnce() = true;
        (*job)();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const BenchRatio& ratio : ratios) {
        const bool counted = !ratio.counter.isEmpty();
        const double ours = counted ? reporter.counters.value(ratio.ours).value(ratio.counter, 0)
                                    : reporter.seconds.value(ratio.ours, 0);
        const double theirs = counted ? reporter.counters.value(ratio.theirs).value(ratio.counter, 0)
                                      : reporter.seconds.value(ratio.theirs, 0);
        if (ours > 0 && theirs > 0)
            std::printf("%s = %.2f\n", ratio.label.toUtf8().constData(), ours / theirs);
        else
            std::printf("%s = n/a (not run)\n", ratio.label.toUtf8().constData());
    }
    for (const QString& line : PairLines())
        std::printf("%s\n", line.toUtf8().constData());
    return 0;
}

void TimeScans(benchmark::State& state, const std::function<bool()>& make,
               const std::function<unsigned long long()>& scan, const char* unmade)
{
    if (!make()) {
        state.SkipWithError(unmade);
        return;
    }
    unsigned long long files = 0;
    ReleaseSeconds() = SettleSeconds() = 0;
    const auto start = std::chrono::steady_clock::now();
    TimedScans() = &state;
    for (auto _ : state)
        files = scan();
    TimedScans() = nullptr;
    const double scans = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                         - ReleaseSeconds() - SettleSeconds();
    state.counters["files"] = static_cast<double>(files);
    if (ReleaseSeconds() > 0 && scans > 0)
        state.counters["release / scan"] = ReleaseSeconds() / scans;
}
