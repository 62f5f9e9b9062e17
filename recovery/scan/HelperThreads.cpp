#include "recovery/scan/HelperThreads.h"

#include <QMutexLocker>

QTreeExpandThread::~QTreeExpandThread()
{
    m_condition.wakeAll();
    wait();
}

void QTreeExpandThread::InitialSettings(unsigned long id)
{
    // Called from the scan thread that adds folders: a request arriving while
    // the previous one still posts is dropped rather than waited for.
    if (!m_mutex.tryLock())
        return;
    m_nItemId = id;
    if (isRunning())
        m_condition.wakeAll();
    else
        start(QThread::LowPriority);
    m_mutex.unlock();
}

void QTreeExpandThread::run()
{
    QMutexLocker locker(&m_mutex);
    emit SetExpandTree(static_cast<unsigned long>(m_nItemId));
}

QFilterThread::~QFilterThread()
{
    wait();
}

void QFilterThread::run()
{
    emit OnTreeFilterStart();
}
