#include "videorepair/workflow/ThreadFileSaving.h"

#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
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
    QStringList targets;
    for (const QString& file : files)
        targets.append(folder + QLatin1Char('/') + QFileInfo(file).fileName());
    SetInitialSettings(files, targets);
}

void ThreadFileSaving::SetInitialSettings(QStringList files, QStringList targets)
{
    QMutexLocker lock(&m_Mutex);
    m_FileList = files;
    m_Targets = targets;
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
        const QFileInfo target(m_Targets.value(i));
        // An output that already lies at its target is saved.
        if (QFileInfo(source).absoluteFilePath() == target.absoluteFilePath() && target.exists())
            continue;
        // QFile::copy never replaces an existing target.
        if (!QDir().mkpath(target.absolutePath()) || !QFile::copy(source, target.filePath()))
            emit CopyFailed(source);
    }
    emit ProgressFinish();
}
