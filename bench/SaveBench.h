#pragma once

#include "recovery/saving/QSavingFilesThread.h"

#include <QString>
#include <QStringList>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

class ScanResults;

// What the save benchmarks share, whatever the file system: the saving
// thread on its own, the results window's Recover command as a person goes
// through it, and the sleuth kit's tsk_recover -a beside them.

// Saves everything the scan found (the whole tree) into `destination`
// through the saving thread alone.
SavingReport SaveInto(const QString& destination);

// SaveInto a fresh folder named by `pattern` (a QTemporaryDir template) for
// every run of `state`; the saved files of a run are removed outside the
// timed part. The last run's report.
SavingReport TimeSavesInto(benchmark::State& state, const QString& pattern);

// Marks every found entry as the check box of the root folder does.
void MarkEverything();

// Recover in `window`, the destination dialog answered with a fresh folder
// below `folder` and Start, and the closing message taken as the end: what a
// person waits for, dialogs and progress included. The saved files of a run
// are removed outside the timed part.
void TimeSavesThroughWindow(benchmark::State& state, ScanResults* window, const char* folder);

// Removes a folder and everything below it (nothing when it is missing).
void RemoveFolder(const QString& path);
// Empties (or makes) the folder the whole-process saves write into.
void EmptyFolder(const QString& path);

// Which of the files of a saved tree (by path relative to its top) a
// comparison leaves out.
using LeftOut = std::function<bool(const QString& path)>;

// The files below `ours` and below `theirs` by path (relative to each) and
// bytes, but for those `leftOut` names: empty when the two trees hold the
// same files with the same bytes, else what differs.
QString CompareTrees(const QString& ours, const QString& theirs, const LeftOut& leftOut = nullptr);

// tsk_recover -a of `image` into `folder`, emptied between runs, as a whole
// process, over the image `makeImage` prepares.
void TimeTskRecover(benchmark::State& state, bool (*makeImage)(), const QString& image, const QString& folder);

// The whole-process saves of one volume against the sleuth kit: this
// program's scan and save of everything (its registered work "save") as a
// process, tsk_recover -a alone, and the two in turn as TimeAlternating
// pairs them, fls -r -p before tsk_recover -a. `toolArguments` go before the
// image (a pool and volume for APFS); each side saves into a folder of its
// own, emptied between runs, and the saved trees (ours below "#Root") are
// compared after the last pair, but for the files `leftOut` names.
struct SleuthKitSave
{
    bool (*makeImage)();
    QString image;
    QStringList toolArguments;
    QString ownFolder;
    QString toolFolder;
    std::function<void()> scanAndSave;   // into ownFolder
    LeftOut leftOut = nullptr;
    int runs = 5;
};

// Registers ScanAndSaveProcess, TskRecoverAll and ScanAndSaveAgainstSleuthKit
// and runs every benchmark, with the ratio line of the first two before
// `ratios` (the last of them the program's main figure).
int RunSleuthKitSaves(int argc, char** argv, const SleuthKitSave& save, std::vector<BenchRatio> ratios = {});

// The files the sleuth kit makes of a volume's own structures (its root's
// "$" names: the allocation bitmap, the catalog), which no scan lists.
bool VolumeStructure(const QString& path);
