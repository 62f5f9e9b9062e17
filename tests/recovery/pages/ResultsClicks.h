#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class DriveListWindow;
class LoadScanWindow;
class MainWindow;
class QAbortSaving;
class QTreeWidget;
class QTreeWidgetItem;
class ScanResults;
class SearchLostVolume;
struct Person;

// The results window after a scan or a save once it has settled: Recover
// open to a click, nothing being shown, marked or scanned any more.
bool ResultsSettled(ScanResults* results);

// Everything marked again from the root's box (a save unmarks what it
// saved); whether the root stands marked after.
bool MarkAll(ScanResults* results);

// What a case left on screen put away: end notices closed, the results and
// disk windows hidden, the drive page gone, the image folder cleared and the
// drive list built again of no disk.
void PutAwayPages();

// The drive page as a person comes to it: the first page shown (kept in
// `first`) and its Next clicked, the list the page reads again as it opens
// read. Null when the page is not shown or its reading does not end.
DriveListWindow* DrivePageThroughNext(std::unique_ptr<MainWindow>& first);

// The end of a scan just started: its completion dialog closed; false with
// `notice` set where a notice came instead (nothing found, a fault) or the
// scan did not end.
bool ScanEnded(QString* notice);

// Recover with what is marked into `into` (made first); `person` answers the
// save's questions and notes what they showed. Waits for the end notice and
// the saving thread's end.
void RecoverInto(ScanResults* results, const QString& into, Person& person);

// Back from the results, answering the question whether to keep the scan
// with Yes or No.
void ClickBack(ScanResults* results, bool yes);

// Save Scan of the results window into `scanFile`, through its file dialog:
// whether the notice after it says the scan was saved.
bool SaveScanInto(ScanResults* results, const QString& scanFile);

// Load Scan on the drive page and the saved scan `scanFile` chosen in its
// list: the Load Scan window, ready for Recover, or null.
LoadScanWindow* ChooseSavedScan(DriveListWindow* page, const QString& scanFile);

// Back from `results`, Load Scan on `page`, the saved scan `scanFile` and
// Recover: the reopened results, settled and all marked, else null.
ScanResults* ReopenedThroughLoadScan(ScanResults* results, DriveListWindow* page, const QString& scanFile);

// A click on a row of a tree, scrolled into view first.
void ClickTreeRow(QTreeWidget* tree, QTreeWidgetItem* row);

// The lost-volume window put away: its search stopped, the window deleted,
// the drive it chose let go.
void PutAwaySearch(SearchLostVolume*& search);

// The preferences as the program's first start leaves them: their window
// made anew writes its defaults into the case's new settings store, and
// with them the lost-volume search hides volumes of 512 MB or less.
void FirstStartPreferences();

// Search on the lost-volume window's disk row `disk`, as a person takes it:
// when the end notice says the preferences hid volumes of their small size,
// "Hide partitions with size less than or equal to" is unticked through the
// window's Settings... and the disk searched again. The last end notice,
// empty when a search did not end.
QString SearchListingSmallVolumes(SearchLostVolume* search, QTreeWidgetItem* disk);

// The count of "N file(s) saved." in the end notices, 0 when none says it.
int SavedCountIn(const QStringList& messages);

// The files an end notice names below its line that holds `heading`, as
// they stand there (paths, perhaps with a reason after them).
QStringList NamedBelow(const QStringList& messages, const QString& heading);

// A list on one line, for a failure's message.
std::string Joined(const QStringList& list);

// Recover into `into` held in the middle of a file: the saving thread waits
// at the `heldAt`th piece of the first file `isCut` takes (pieces as the
// file's own bar counts them, or as the whole save's bar where
// `byOverallBar`) until Stop has been pressed; `abortWith` answers the
// question of the file in hand. False when the save did not end.
bool RecoverStopped(ScanResults* results, const QString& into, Person& stopping,
                    const std::function<bool(const QString& current)>& isCut, int heldAt, bool byOverallBar,
                    const std::function<void(QAbortSaving*)>& abortWith);
