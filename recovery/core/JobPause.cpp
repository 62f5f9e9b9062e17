#include "recovery/core/JobPause.h"

#include <QMutexLocker>

namespace {

thread_local bool t_runsJob = false;

}

JobPause& JobPause::Instance()
{
    static JobPause pause;
    return pause;
}

JobPause::Job::Job()
{
    t_runsJob = true;
    JobPause& pause = Instance();
    QMutexLocker lock(&pause.m_mutex);
    ++pause.m_jobs;
}

JobPause::Job::~Job()
{
    t_runsJob = false;
    JobPause& pause = Instance();
    {
        QMutexLocker lock(&pause.m_mutex);
        --pause.m_jobs;
    }
    pause.Release();
}

JobPause::Helping::Helping()
{
    JobPause& pause = Instance();
    QMutexLocker lock(&pause.m_mutex);
    while (pause.m_requested)
        pause.m_released.wait(&pause.m_mutex);
    ++pause.m_helping;
}

JobPause::Helping::~Helping()
{
    JobPause& pause = Instance();
    QMutexLocker lock(&pause.m_mutex);
    if (--pause.m_helping == 0)
        pause.m_helpersStill.wakeAll();
}

void JobPause::Request(QObject* asker)
{
    QMutexLocker lock(&m_mutex);
    // A second Stop before the job stood still asks nothing new.
    if (m_requested)
        return;
    m_asker = asker;
    ++m_hold;
    m_requested = true;
}

bool JobPause::RequestOfRunningJob(QObject* asker)
{
    QMutexLocker lock(&m_mutex);
    // A job that has just ended has nothing to hold, and a hold left
    // standing would stop the next job with no one to ask.
    if (m_jobs == 0)
        return false;
    if (!m_requested) {
        m_asker = asker;
        ++m_hold;
        m_requested = true;
    }
    return true;
}

void JobPause::Release()
{
    QMutexLocker lock(&m_mutex);
    m_requested = false;
    m_asker = nullptr;
    m_released.wakeAll();
    m_helpersStill.wakeAll();
}

void JobPause::Point()
{
    if (!t_runsJob || !m_requested.load())
        return;
    QMutexLocker lock(&m_mutex);
    while (m_requested) {
        // The helpers end the piece in hand first: the question is asked
        // over work that stands still.
        while (m_requested && m_helping > 0)
            m_helpersStill.wait(&m_mutex);
        if (!m_requested)
            break;
        const unsigned long long hold = m_hold;
        emit Parked(m_asker);
        // A hold asked again as soon as the last one ended is said again.
        while (m_requested && m_hold == hold)
            m_released.wait(&m_mutex);
    }
}
