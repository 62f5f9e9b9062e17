#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

class QSavingFilesThread;

// What the progress dialog shows of the saving thread's busy signals, as of
// the latest of them. Values are whole; a text or range is due only once.
struct SavingProgressState
{
    int mainValue = 0;   // files done, and the part of the file in hand, in steps of the overall bar
    int tempValue = 0;   // pieces (or percent) of the current file written
    int tempRange = 0;
    QString folder;
    QString file;
    bool tempRangeDue = false;
    bool folderDue = false;
    bool fileDue = false;
};

// Stands between the saving thread and the results window for the signals
// the thread emits several times per file. A queued signal per emit costs an
// event, a lock and a wake-up of the window each, which held a save of many
// small files back more than its reads and writes; the relay takes them in
// the thread, keeps the latest state and asks the window for one refresh at
// a time. The signals that reset the bars are noted here in the order the
// thread emits them, so that a refresh never shows state they overrode.
class SavingProgressRelay : public QObject
{
    Q_OBJECT
public:
    explicit SavingProgressRelay(QObject* parent = nullptr);

    // Takes the thread's signals that reset the bars directly, in the
    // thread, so that they fall in order with the updates below.
    void Listen(const QSavingFilesThread* thread);

    // The state as of now, its texts and range marked given; the next
    // change asks for a refresh again.
    SavingProgressState Take();

    // The overall bar moves by files done and by the part written of the
    // file in hand: it has this many steps per file, as many as fit.
    static int MainSteps(unsigned long files);

    // Updates, called in the saving thread (the window's slots for the
    // thread's busy signals forward here).
    void OnStepMain();
    void OnFolder(const QString& text);
    void OnFile(const QString& text);
    void OnTempRange(unsigned long range);
    void OnStepTemp();
    void OnTempValue(unsigned long value);
    void OnTempBarShown(bool shown);

signals:
    // The state changed since the last Take; sent once until then.
    void RefreshDue();
    // The per-file bar is to be shown or hidden; sent on a change only.
    void TempBarShown(bool shown);

private:
    void OnStart();
    void OnRange(unsigned long files);
    void OnListUpdate();
    // The overall bar's value from the files begun and the per-file bar.
    void UpdateMain();
    // Ends an update made under `lock`: asks for a refresh unless one is asked.
    void Changed(QMutexLocker& lock);

    QMutex m_mutex;
    SavingProgressState m_state;
    bool m_refreshAsked = false;
    bool m_tempBarShown = false;
    int m_begun = 0;        // files begun since the range was set
    int m_steps = 1;        // steps of the overall bar per file
    bool m_listing = false; // every file is behind: the lists are updated
};
