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

// Runs the event loop until `done` or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 60000);

void CloseCompletionDialogs();

class ScanResults;

// The end of a window case: its dialogs closed, its found list emptied, the
// window gone and no drive chosen.
void CloseWindow(std::unique_ptr<ScanResults>& window);

// The volumes the drive list shows for `image` served as disk N ("/dev/rdiskN")
// with sectors of `multiplier` x 512 bytes; system areas and hidden rows left out.
QList<tagDriveInfo> ListImageVolumes(const QString& image, int diskNumber, unsigned int multiplier);

// With SCAN_SHOTS set (a folder), the screen is photographed into it as
// <name>.png; run under xvfb-run for that.
void Shoot(const QString& name);

// Answers the results window's dialogs as a person does: Yes to the Stop
// question, OK to a notice (its text kept as the outcome), the destination
// folder and Start in the destination dialog, Rename All when a saved name
// is taken. The completion dialog is left
// open: it is how a case sees the scan's end, and the case closes it itself.
class WindowPerson;

// The program state a scan-and-recover case starts from: the full edition,
// no optical mode, no job running, no file filter, every kind of file wanted.
void PrepareWholeRecovery();

// Every top-level row of the window's tree marked with a click, then
// Recover, the person choosing `destination`: the saved files by their path
// relative to it, and in `savedCount` the count the closing notice gives
// (-1 without one).
QMap<QString, QString> RecoverEverything(ScanResults& window, WindowPerson& person, const QString& destination,
                                         int* savedCount);

class WindowPerson : public QObject
{
public:
    WindowPerson();
    ~WindowPerson() override;

    QString destination;   // chosen in the destination dialog
    bool answersStop = true;   // off: the case answers the Stop question itself
    QString outcome;       // the text of the last notice
    QStringList notices;   // every notice, in order

private:
    void Look();

    QTimer m_timer;
};
