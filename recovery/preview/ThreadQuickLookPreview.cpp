#include "recovery/preview/ThreadQuickLookPreview.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QTimer>

namespace {
constexpr int kPollMs = 40;
}

ThreadQuickLookPreview::ThreadQuickLookPreview(QObject* parent)
    : QThread(parent)
{
}

ThreadQuickLookPreview::~ThreadQuickLookPreview()
{
    CloseRunningQuickLook();
}

void ThreadQuickLookPreview::SetInitialSettings(QString appPath, QString filePath)
{
    QMutexLocker lock(&m_mutex);
    m_strAppPath = std::move(appPath);
    m_strFilePath = std::move(filePath);
}

qint64 ThreadQuickLookPreview::HelperPid() const
{
    QMutexLocker lock(&m_mutex);
    return m_nPid;
}

void ThreadQuickLookPreview::CloseRunningQuickLook()
{
    {
        QMutexLocker lock(&m_mutex);
        m_bClose = true;
    }
    wait();
    QMutexLocker lock(&m_mutex);
    m_bClose = false;
}

void ThreadQuickLookPreview::run()
{
    QString app;
    QString file;
    {
        QMutexLocker lock(&m_mutex);
        app = m_strAppPath;
        file = m_strFilePath;
    }
    const QFileInfo info(file);
    if (!info.isFile() || !info.exists())
        return;

    // The file is one argument, whatever characters its name holds.
    QProcess helper;
    helper.start(app, {info.absoluteFilePath()});
    if (!helper.waitForStarted())
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_nPid = helper.processId();
    }
    emit HelperStarted(helper.processId());
    for (;;) {
        if (helper.waitForFinished(kPollMs))
            break;
        QMutexLocker lock(&m_mutex);
        if (m_bClose) {
            helper.kill();
            lock.unlock();
            helper.waitForFinished();
            break;
        }
    }
    QMutexLocker lock(&m_mutex);
    m_nPid = 0;
}

QuickLookHelper::QuickLookHelper(QObject* parent)
    : QObject(parent)
    , m_pQuickLookTimer(new QTimer(this))
{
    m_pQuickLookTimer->setInterval(kPollMs);
    connect(m_pQuickLookTimer, &QTimer::timeout, this, &QuickLookHelper::OnQuickLookSlot);
}

QuickLookHelper::~QuickLookHelper()
{
    m_pQuickLookTimer->stop();
    m_QuickLookThread.CloseRunningQuickLook();
}

void QuickLookHelper::CloseRunning()
{
    m_QuickLookThread.CloseRunningQuickLook();
}

void QuickLookHelper::Show(const QString& appPath, const QString& filePath)
{
    CloseRunning();
    if (filePath.isEmpty() || !QFileInfo(filePath).isFile())
        return;
    m_QuickLookThread.SetInitialSettings(appPath, filePath);
    m_QuickLookThread.start(QThread::InheritPriority);
    m_pQuickLookTimer->start();
}

void QuickLookHelper::OnQuickLookSlot()
{
    if (m_QuickLookThread.isRunning())
        return;
    m_pQuickLookTimer->stop();
    emit ReturnedFromQuickLook();
}
