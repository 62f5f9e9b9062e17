#pragma once

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

// What every scan thread shares: one job per request, run at low priority,
// ending with the three end signals that let the results window show the
// summary and the tree. Threads never touch widgets; the window receives
// their signals queued.
class ScanThread : public QThread
{
    Q_OBJECT
public:
    explicit ScanThread(QObject* parent = nullptr);
    // A job still running is asked to stop, then waited for: the window that
    // owns the thread goes away only after its worker.
    ~ScanThread() override;

    // The Stop button's Yes: ends the running job early. The engines may
    // clear the abort flag to list what they found; the job still counts as
    // stopped.
    static void RequestStop();

signals:
    void HideMacFileSysWidget(const QString& summary);
    void SetExpandedTree();
    void ShowRootChildItems(bool completed);
    void OnStopProcess(int enable);

protected:
    // Starts the job when the thread is idle; the parameters are stored by the
    // caller under m_mutex. A thread already busy refuses without blocking the
    // caller and without touching the abort flag of the running job.
    bool StartJob();
    void run() override;
    // The engine work of one job, on the worker thread.
    virtual void Job() = 0;
    // After the end signals (the photo edition's whole-disk notice).
    virtual void AfterEndSignals() {}

    QMutex m_mutex;
    QWaitCondition m_condition;

private:
    std::atomic<bool> m_bJobActive{false};   // from the start request until the job has set its end flags
    static std::atomic<bool> s_bStopRequested;
};
