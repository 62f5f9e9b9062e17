#pragma once

#include "recovery/saving/QSavingFilesThread.h"

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>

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

// This program started again for its registered work "save" (scan and save
// into `folder`, emptied between runs), timed as a whole process over the
// image `makeImage` prepares.
void TimeSaveProcess(benchmark::State& state, bool (*makeImage)(), const QString& folder);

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

// This program's scan and save (its registered "save" into `ownFolder`) and
// fls -r -p followed by tsk_recover -a into `toolFolder`, in turn as
// TimeAlternating pairs them; `toolArguments` go before the image (a pool
// and volume for APFS). The saved trees, ours below "#Root", are compared
// after the last pair, but for the files `leftOut` names.
void TimeScanAndSaveAgainstSleuthKit(benchmark::State& state, bool (*makeImage)(), const QString& image,
                                     const QStringList& toolArguments, const QString& ownFolder,
                                     const QString& toolFolder, const LeftOut& leftOut = nullptr);

// The files the sleuth kit makes of a volume's own structures (its root's
// "$" names: the allocation bitmap, the catalog), which no scan lists.
bool VolumeStructure(const QString& path);
