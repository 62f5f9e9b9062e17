#pragma once

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// A line printed after the runs: the real time of the benchmark `ours` over
// that of `theirs` (named as registered, with their arguments: "Scan/1"), the
// median of the repetitions where they have them, as "label = 0.31".
struct BenchRatio
{
    QString label;
    QString ours;
    QString theirs;
    QString counter = QString(); // set: that counter of both instead of the time
};

// Work that is also timed as a whole process, the way an outside tool runs:
// the program started again with "--once <name>" does `job` once and exits.
void RegisterOnce(const QString& name, std::function<void()> job);

// The two process timings below set each iteration's time: register their
// benchmarks with UseManualTime().

// Times this program started again for the registered work `name`, start-up
// and exit included; the counter "peak KiB" holds its peak resident memory.
// `afterRun`, untimed, clears what a run left (a folder of saved files).
void TimeOwnProcess(benchmark::State& state, const QString& name, const std::function<void()>& afterRun = {});

// Times an outside tool as a process, its output discarded; the counters hold
// the lines it writes and its peak memory. A tool that fails skips the
// benchmark.
void TimeTool(benchmark::State& state, const QString& program, const QStringList& arguments,
              const std::function<void()>& afterRun = {});

// A whole process of ours and the outside tools' doing the same work, timed
// in turn so that a change in the machine's load meets both alike: `pairs`
// runs of each (the benchmark's iterations), the first of a pair alternating
// between the two. Theirs may be several tools run one after the other (a
// listing, then an extraction), timed together.
struct ToolRun
{
    QString program;
    QStringList arguments;
};
struct AlternatingPair
{
    QString label;           // of the printed line, "save / tsk_recover -a"
    QString ownJob;          // registered with RegisterOnce
    std::vector<ToolRun> theirs;
    // Untimed, before every run of ours (true) or theirs: empties the folder
    // that side writes into.
    std::function<void(bool ours)> beforeRun;
    // Untimed, after the last pair, both outputs in place: what differs
    // between the two, empty when nothing does.
    std::function<QString()> compare;
    // What both sides read, read once before the pairs: otherwise the run
    // that comes first reads it from the disk and the other from memory.
    QStringList sources = {};
};
// Sets each iteration's time to that of ours (register with UseManualTime()
// and Iterations(pairs)); the counters hold the medians of both, of wall and
// of processor time (user and system, children included). After the runs a
// line "label = median [lowest–highest]" of the pairs' wall-time ratios is
// printed, then that of processor time, and whether the outputs were equal;
// the last such line of the program ends its output.
void TimeAlternating(benchmark::State& state, const AlternatingPair& pair);

// Work in this process (a scan, the drive list) and an outside tool doing the
// same, timed in turn as TimeAlternating times two processes: ours by the
// wall clock and by the processor time of every thread of this process (the
// freeing thread's included) over `work`, TimedRelease's part left out;
// theirs as a process.
// Register with UseManualTime() and Iterations(pairs); the counters and the
// two lines after the runs are those of TimeAlternating.
struct InProcessPair
{
    QString label;   // "quick scan in process / fls -r -p"
    std::function<bool()> make;
    std::function<unsigned long long()> work;   // what it found: the counter "files"
    ToolRun theirs;
    const char* unmade = "the benchmark image could not be made";
    std::vector<ToolRun> alsoTheirs = {};   // run after `theirs`, timed with it
};
void TimeInProcessAlternating(benchmark::State& state, const InProcessPair& pair);

// The peak resident memory in KiB of this program started again for the
// registered work `name`; -1 when it fails.
long long OwnPeakKiB(const QString& name);

// The peak resident memory in KiB of a run of `program` (stdout discarded);
// -1 when it cannot run or fails.
long long PeakKiB(const QString& program, const QStringList& arguments);

// The scale of the scan and save benchmarks: 20,480 files in 40 folders of
// 512, or 204,800 in 400 when the program is started with "--files 204800" or
// with BENCH_FILES=204800 in its environment. Each scale has its own images,
// made once and kept side by side in the build folder.
bool AtScale();
int BenchFolders();
// The image at the current scale in the folder: stem "fat32", suffix ".img"
// give "fat32-20k.img" or "fat32-200k.img".
QString ScaledImage(const char* folder, const char* stem, const char* suffix);
// The arguments a maker script takes after the image: none, or the folders.
QStringList ScaledMakerArguments();
// Whether the image is there, made by the maker script when it was not.
bool MakeScaledImage(const QString& image, const char* script);

// Gives back a scan's results (`release`: the window's CleanList and the
// engine's CleanUp) and adds the time it took to that of the scans timed by
// TimeScans, whose counter "release / scan" compares it with the scan's own.
// The clock of the scans stops meanwhile: neither the release nor what is
// settled around it (the window's posted work, the freeing thread's) counts
// as scanning. In a process started for one job ("--once") the release
// just runs, as the window's closing runs it before the program ends.
void TimedRelease(const std::function<void()>& release);

// Times `scan` in this process over the image `make` prepares (a failed
// preparation skips the benchmark with `unmade`), TimedRelease's part left
// out; the counter "files" holds what the last scan found, and
// "release / scan" the share of each run that TimedRelease measured against
// the rest of it.
void TimeScans(benchmark::State& state, const std::function<bool()>& make,
               const std::function<unsigned long long()>& scan, const char* unmade);

// The main of a benchmark program: an offscreen application; with
// "--once <name>" the registered work, else every benchmark and then the
// ratio lines, the last one being the program's main figure.
int RunBenchmarks(int argc, char** argv, const std::vector<BenchRatio>& ratios);
