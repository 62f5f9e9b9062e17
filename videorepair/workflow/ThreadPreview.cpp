/*
 * Runs an external previewer on one file and keeps its own thread in an event loop until that
 * process exits. SetInitialSettings must come before start; run holds m_mutex throughout, so
 * setting a new file during a preview waits for it to end. EndHelper cuts that wait short by
 * killing the process.
 */
#include "videorepair/workflow/ThreadPreview.h"

#include "videorepair/engine/VideoRepairGlobals.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QProcess>

ThreadPreview::ThreadPreview(QObject* parent) : QThread(parent)
{
    bStopFlag = false;
}

ThreadPreview::~ThreadPreview()
{
    m_condition.wakeAll();
    EndHelper();
}

void ThreadPreview::SetInitialSettings(QString previewerPath, QString filePath)
{
    QMutexLocker lock(&m_mutex);
    m_PreviewerPath = previewerPath;
    m_PreviewFile = filePath;
}

void ThreadPreview::EndHelper()
{
    {
        QMutexLocker lock(&m_helperLock);
        // Set even when no helper is published yet: run then finds the flag after starting the
        // process and kills it itself.
        m_bEndRequested = true;
        // The helper lives on the preview thread: the kill is queued to it.
        if (m_pHelper)
            QMetaObject::invokeMethod(m_pHelper, "kill", Qt::QueuedConnection);
    }
    wait();
    QMutexLocker lock(&m_helperLock);
    m_bEndRequested = false;
}

void ThreadPreview::run()
{
    QMutexLocker lock(&m_mutex);
    QProcess helper;
    QEventLoop loop;
    connect(&helper, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop, &QEventLoop::quit);
    // The one argument is the video's path, whatever characters it holds.
    helper.start(m_PreviewerPath, {m_PreviewFile});
    if (!helper.waitForStarted())
        return;
    {
        QMutexLocker helperLock(&m_helperLock);
        if (m_bEndRequested) {
            helper.kill();
            helper.waitForFinished();
            return;
        }
        m_pHelper = &helper;
    }
    // The process may have ended during waitForStarted already; finished would not come again, and
    // the loop would never quit.
    if (helper.state() != QProcess::NotRunning)
        loop.exec();
    QMutexLocker helperLock(&m_helperLock);
    m_pHelper = nullptr;
}
