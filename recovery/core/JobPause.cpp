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
}

JobPause::Job::~Job()
{
    t_runsJob = false;
    Instance().Release();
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

void JobPause::Release()
{
    QMutexLocker lock(&m_mutex);
    m_requested = false;
    m_asker = nullptr;
    m_released.wakeAll();
}

void JobPause::Point()
{
    if (!t_runsJob || !m_requested.load())
        return;
    QMutexLocker lock(&m_mutex);
    while (m_requested) {
        const unsigned long long hold = m_hold;
        emit Parked(m_asker);
        // A hold asked again as soon as the last one ended is said again.
        while (m_requested && m_hold == hold)
            m_released.wait(&m_mutex);
    }
}
