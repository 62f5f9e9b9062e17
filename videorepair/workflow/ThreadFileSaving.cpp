#include "videorepair/workflow/ThreadFileSaving.h"

#include "videorepair/engine/VideoRepairGlobals.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

ThreadFileSaving::ThreadFileSaving(QObject* parent) : QThread(parent)
{
    bStopFlag = false;
}

ThreadFileSaving::~ThreadFileSaving()
{
    bStopFlag = true;
    m_Condition.wakeAll();
    wait();
}

void ThreadFileSaving::SetInitialSettings(QStringList files, QString folder)
{
    QMutexLocker lock(&m_Mutex);
    m_FileList = files;
    m_DestFolder = folder;
    if (isRunning()) {
        bStopFlag = true;
        m_Condition.wakeAll();
    } else {
        start(QThread::LowPriority);
    }
}

void ThreadFileSaving::run()
{
    QMutexLocker lock(&m_Mutex);
    for (int i = 0; i < m_FileList.size(); ++i) {
        const QString source = m_FileList.at(i);
        emit ProgressValue(unsigned(i));
        const QString target = m_DestFolder + QLatin1Char('/') + QFileInfo(source).fileName();
        // QFile::copy never replaces an existing target.
        if (!QFile::copy(source, target))
            emit CopyFailed(source);
    }
    emit ProgressFinish();
}
