#pragma once

#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>

// Holds the running job (a scan or a save) where it stands while the person
// answers a question about it, so that what the question asks about cannot
// go on, or end, behind it. The job's thread stops at its next pause point
// (every read of the source is one) and says so by Parked; the question is
// asked then, and the job waits until it is answered. Only the thread that
// runs a job stops here; the GUI thread never does.
class JobPause : public QObject
{
    Q_OBJECT
public:
    static JobPause& Instance();

    // Marks the thread it lives on as the one running a job. A hold still
    // unmet when the job ends is dropped: the job ended first.
    class Job
    {
    public:
        Job();
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
    };

    // A piece of work of a thread that helps the job (a writer of a save).
    // It begins only while no hold is asked, and the job says it stands
    // still only once no such piece is under way.
    class Helping
    {
    public:
        Helping();
        ~Helping();
        Helping(const Helping&) = delete;
        Helping& operator=(const Helping&) = delete;
    };

    // GUI: hold the job at its next pause point; Parked names `asker`.
    void Request(QObject* asker);
    // As Request, but only of a job under way; false when none is.
    bool RequestOfRunningJob(QObject* asker);
    // Lets the job go on; a hold not yet met is dropped.
    void Release();
    // The job's thread: waits here while a hold is asked.
    void Point();

signals:
    // The job stands still now (sent from its thread).
    void Parked(QObject* asker);

private:
    QMutex m_mutex;
    QWaitCondition m_released;
    QWaitCondition m_helpersStill;
    int m_helping = 0;
    int m_jobs = 0;
    std::atomic<bool> m_requested{false};
    QObject* m_asker = nullptr;
    unsigned long long m_hold = 0;
};
