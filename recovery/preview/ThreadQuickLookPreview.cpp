/*
 * Shows one extracted file in a separate process and removes the file when that process is gone.
 * QuickLookHelper::Show() ends an earlier helper, passes the settings to the thread, and starts
 * the thread and the poll timer. run() starts the process and watches it in short waits, while the
 * timer slot notices that the thread has ended, removes the file and signals the results window.
 * The mutex guards the settings, process id and close flag that both threads use; the path to
 * remove stays with QuickLookHelper.
 */
#include "recovery/preview/ThreadQuickLookPreview.h"

#include "platform/bundle/BundleLauncher.h"
#include "platform/desktop/QuickLookViewer.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QProcess>
#include <QTimer>

namespace {
constexpr int kPollMs = 40;
}

QString QuickLookHelperProgram(const QString& appPath)
{
    if (appPath.isEmpty())
        return QString();
    const QFileInfo info(appPath);
    if (info.isDir())
        return BundleExecutable(appPath);
    return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

ThreadQuickLookPreview::ThreadQuickLookPreview(QObject* parent)
    : QThread(parent)
{
}

ThreadQuickLookPreview::~ThreadQuickLookPreview()
{
    CloseRunningQuickLook();
}

void ThreadQuickLookPreview::SetInitialSettings(QString appPath, QString filePath, QString name, PreviewFacts facts)
{
    QMutexLocker lock(&m_mutex);
    m_strAppPath = std::move(appPath);
    m_strFilePath = std::move(filePath);
    m_strName = std::move(name);
    m_facts = std::move(facts);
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
    // Waits without the mutex, since run() needs it to see the flag and to finish.
    wait();
    QMutexLocker lock(&m_mutex);
    // Reset after the thread has ended, or the next helper would be killed at its first poll.
    m_bClose = false;
}

void ThreadQuickLookPreview::run()
{
    QString app;
    QString file;
    QString name;
    PreviewFacts facts;
    {
        QMutexLocker lock(&m_mutex);
        app = m_strAppPath;
        file = m_strFilePath;
        name = m_strName;
        facts = m_facts;
    }
    const QFileInfo info(file);
    const QString program = QuickLookHelperProgram(app);
    if (!info.isFile() || !info.exists() || program.isEmpty())
        return;

    // The file is one argument, whatever characters its name holds, and so
    // is each fact the list shows of it. What the
    // helper prints goes where ours goes; nothing is read back from it.
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(program, QuickLookViewerArguments(info.absoluteFilePath(), name, facts));
    if (!helper.waitForStarted()) {
        qWarning() << "The preview helper did not start:" << program << helper.errorString();
        return;
    }
    {
        QMutexLocker lock(&m_mutex);
        m_nPid = helper.processId();
    }
    emit HelperStarted(helper.processId());
    for (;;) {
        // The wait is also the poll interval: the close flag is looked at after each 40 ms in
        // which the helper has not ended.
        if (helper.waitForFinished(kPollMs))
            break;
        QMutexLocker lock(&m_mutex);
        if (m_bClose) {
            helper.kill();
            // Unlocked first so that HelperPid() is not blocked while the killed process winds
            // down.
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
    RemoveShownFile();
}

void QuickLookHelper::CloseRunning()
{
    // The helper has to be gone before the file it shows is removed.
    m_QuickLookThread.CloseRunningQuickLook();
    RemoveShownFile();
}

void QuickLookHelper::RemoveShownFile()
{
    if (m_strShownFile.isEmpty())
        return;
    QFile file(m_strShownFile);
    if (file.exists() && !file.remove())
        qWarning() << "Cannot remove preview file" << m_strShownFile << file.errorString();
    // Forgotten even if the removal failed, so a file is tried once.
    m_strShownFile.clear();
}

void QuickLookHelper::Show(const QString& appPath, const QString& filePath, const QString& name,
                           const PreviewFacts& facts)
{
    // Comes before the path test, so a call with an empty path still closes the running helper. It
    // also leaves the thread stopped, and start() would do nothing on a running one.
    CloseRunning();
    if (filePath.isEmpty() || !QFileInfo(filePath).isFile())
        return;
    m_strShownFile = filePath;
    m_QuickLookThread.SetInitialSettings(appPath, filePath, name, facts);
    m_QuickLookThread.start(QThread::InheritPriority);
    m_pQuickLookTimer->start();
}

void QuickLookHelper::OnQuickLookSlot()
{
    // A run that returned without starting a helper, or one ended by CloseRunning(), is noticed
    // here too, so the timer stops and the signal is sent in those cases as well.
    if (m_QuickLookThread.isRunning())
        return;
    m_pQuickLookTimer->stop();
    RemoveShownFile();
    emit ReturnedFromQuickLook();
}
