#include "recovery/scan/ScanThread.h"

#include "recovery/DiskManager/SourceReaders.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/ScanSettings.h"

#include <QMutexLocker>

std::atomic<bool> ScanThread::s_bStopRequested{false};

void ScanThread::RequestStop()
{
    s_bStopRequested = true;
    pApp.m_bStopProcess = 1;
    // A scan held for a question goes on to its end.
    JobPause::Instance().Release();
}

ScanThread::ScanThread(QObject* parent) : QThread(parent)
{
}

ScanThread::~ScanThread()
{
    if (isRunning())
        RequestStop();
    m_condition.wakeAll();
    wait();
}

bool ScanThread::StartJob()
{
    // A job that has ended is only returning from run(): let it finish.
    if (isRunning() && !m_bJobActive.load())
        wait();
    if (isRunning())
        return false;
    // The abort flag belongs to the job it was raised for; a late answer to
    // the Stop question must not end this one.
    pApp.m_bStopProcess = 0;
    s_bStopRequested = false;
    m_bJobActive = true;
    start(QThread::LowPriority);
    return true;
}

void ScanThread::run()
{
    {
        QMutexLocker locker(&m_mutex);
        pApp.m_bThreadBusy = 1;
        if (!pApp.m_bStopProcess) {
            LoadScanSettings();
            const SourceReaderScope readers;
            // A hold unmet when the job ends is dropped; a Stop after that
            // holds nothing (see ScanResults::OnStop).
            const JobPause::Job pausable;
            Job();
        }
        const bool completed = !pApp.m_bStopProcess && !s_bStopRequested;
        const QString summary = pApp.GetSizeString(static_cast<long long>(pApp.m_nBytesFound),
                                                   static_cast<unsigned long>(pApp.m_nFilesFound),
                                                   static_cast<unsigned long>(pApp.m_nFoldersFound));
        // The window learns of the end through queued signals: the flags say
        // the job is over before the first of them arrives, so what the person
        // does on seeing the end (Back, a mark, the close box) is not refused
        // as still scanning. The deep-scan flag frees the lists for the
        // settings to change.
        pApp.m_bDeepSearchRunning = 0;
        pApp.m_bThreadBusy = 0;
        pApp.m_bStopProcess = 0;
        m_bJobActive = false;
        emit HideMacFileSysWidget(summary);
        emit SetExpandedTree();
        emit ShowRootChildItems(completed);
        AfterEndSignals();
    }
}
