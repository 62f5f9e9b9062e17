#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

#include "recovery/DiskManager/tagDriveInfo.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/TestDiskNames.h"
#include "tests/support/WaitFor.h"

class ScanResults;

void CloseCompletionDialogs();

// After a scan of `window` has ended: its completion dialog says files were
// found (`outcome`, the person's record of the end, explains one missing)
// and is closed; a click on the first volume of the left tree unmarks
// everything, a second marks it all again. `marked` gets the files marked.
void ExpectFoundAndMarkAll(ScanResults& window, const QString& outcome, unsigned long long* marked);

// A results window, shown, that scans `drive` as the drive page starts it
// (the quick scan, or the deep scan of the window's Deep Scan);
// false when the scan does not start. `beforeScan` sees the window made,
// before its scan starts.
bool OpenScanWindow(std::unique_ptr<ScanResults>& window, tagDriveInfo* drive, bool deep = false,
                    const std::function<void(ScanResults&)>& beforeScan = {});

// Closes the completion dialogs, gives up the window's list and the window,
// and leaves no drive selected.
void CloseScanWindow(std::unique_ptr<ScanResults>& window);

// Scans `drive` deep through a results window, as the drive window's deep
// scan does, and gives the end notice's text once every scan thread ended;
// empty when the window did not open or the scan did not end.
QString DeepScanEndNotice(tagDriveInfo& drive);
// The end notice lists `folder` first among the folders read in part; with
// `folder` empty, it names no folder.
void ExpectFolderNamed(const QString& notice, const QString& folder);

// The program state a scan of a disk through the window starts from: the data
// edition, neither disc nor image mode, no job running, every file sought.
void PrepareDiskScanState();

// The volumes the drive list shows for `image` served as disk N ("/dev/rdiskN",
// N of the tests' own range, see TestDiskNames.h) with sectors of
// `multiplier` x 512 bytes; system areas and hidden rows left out. `image`
// may be a device node, whose size in bytes `size` then gives.
QList<tagDriveInfo> ListImageVolumes(const QString& image, int diskNumber, unsigned int multiplier,
                                     long long size = -1);

// The record of `image` served as disk N, as the drive list shows the whole
// disk (its tile, scanned whole).
tagDriveInfo ImageDiskRecord(const QString& image, int diskNumber, unsigned int multiplier, long long size = -1);

// The volumes the drive list shows for a loop device the test attached, as
// the disks list it (the machine's own disks left out); empty when the disks
// do not list it.
QList<tagDriveInfo> LoopDeviceVolumes(const QString& device);

// With SCAN_SHOTS set (a folder), the screen is photographed into it as
// <name>.png; run under xvfb-run for that.
void Shoot(const QString& name);

// Answers the results window's dialogs as a person does: Yes to the Stop
// question, OK to a notice (its text kept as the outcome), the destination
// folder and Start in the destination dialog, Rename All (or Skip) when a
// saved name is taken, "Abort Immediately" when asked about the file under
// way, if told to. The completion dialog is left
// open: it is how a case sees the scan's end, and the case closes it itself.
class WindowPerson;

// Every top-level row of the window's tree marked with a click, then
// Recover, the person choosing `destination`: the saved files by their path
// relative to it, and in `savedCount` the count the closing notice gives
// (-1 without one).
QMap<QString, QString> RecoverEverything(ScanResults& window, WindowPerson& person, const QString& destination,
                                         int* savedCount);
// Recover of what is marked now, the person choosing `destination`; what
// it saved and counted as RecoverEverything gives them.
QMap<QString, QString> RecoverMarked(ScanResults& window, WindowPerson& person, const QString& destination,
                                     int* savedCount);

class WindowPerson : public QObject
{
public:
    WindowPerson();
    ~WindowPerson() override;

    QString destination;   // chosen in the destination dialog
    bool answersStop = true;   // off: the case answers the Stop question itself
    bool skipsClashes = false;   // Skip, not Rename All, for a name already saved
    bool abortsImmediately = false;   // off: the question about the file under way is closed unanswered
    QString outcome;       // the text of the last notice
    QStringList notices;   // every notice, in order
    int clashes = 0;       // the questions about a name already saved

private:
    void Look();

    QTimer m_timer;
};
