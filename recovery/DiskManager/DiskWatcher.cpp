#include "recovery/DiskManager/DiskWatcher.h"

#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/VolumeEnumeration.h"
#include "recovery/core/GlobalApp.h"

#include <QFileSystemWatcher>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>

DriveInsertEjectInfo m_driveInsertEjectInfo;
QString strBooterDisk_Main;

namespace {

bool HoldsLostVolume()
{
    // The list is walked only between builds.
    QMutexLocker lock(&DriveListBuildLock());
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != 0 && record->dwVolumeKind == 1)
            return true;
    }
    return false;
}

// The entries of the presence token: one per whole disk or image file.
QSet<QString> PresentDisks()
{
    const QStringList entries = DiskFacts::PresenceToken().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    return QSet<QString>(entries.cbegin(), entries.cend());
}

void Report(const QString& entry)
{
    OnDiskInserted(entry.section(QLatin1Char(':'), 0, 0));
}

} // namespace

void DriveInsertEjectInfo::OnDeviceInsertEjectInfo(const QString&)
{
    if (HoldsLostVolume())
        return;
    // A change met while the results or the image page hold the list is
    // remembered, so that it is taken in once they let go of it.
    pApp.m_bDriveChangePending = pApp.m_bScanSessionOpen || pApp.m_bImagePageOpen || pApp.m_bThreadBusy;
    if (pApp.m_bScanSessionOpen || pApp.m_bImagePageOpen || pApp.m_bCDReadStarted || pApp.m_bThreadBusy)
        return;
    emit OnDriveRefresh();
}

void TakePendingDriveChange()
{
    if (pApp.m_bDriveChangePending)
        m_driveInsertEjectInfo.OnDeviceInsertEjectInfo(QString());
}

void OnDiskInserted(const QString& bsdName)
{
    if (bsdName.contains(QLatin1String("null")))
        return;
    m_driveInsertEjectInfo.OnDeviceInsertEjectInfo(bsdName);
}

void OnDiskEjected(const QString& bsdName)
{
    OnDiskInserted(bsdName);
}

QAutoRefreshDriveThread::QAutoRefreshDriveThread(QObject* parent) : QThread(parent) {}

QAutoRefreshDriveThread::~QAutoRefreshDriveThread()
{
    m_condition.wakeOne();
    quit();
    wait();
}

void QAutoRefreshDriveThread::run()
{
    QMutexLocker lock(&m_mutex);
    // The disks present at start are reported together: one request builds
    // the first list with all of them (a machine without any disk gets its
    // list all the same, so that the splash moves on to the first window).
    QSet<QString> present = PresentDisks();
    OnDiskInserted(QString());

    auto compare = [&present] {
        const QSet<QString> now = PresentDisks();
        // One rebuild takes in every change seen at once: a disk written
        // again in place leaves one entry and brings another, and two
        // reports would build the list twice.
        const QSet<QString> changed = (now - present) + (present - now);
        present = now;
        for (const QString& entry : changed) {
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            if (!name.contains(QLatin1String("null"))) {
                Report(entry);
                break;
            }
        }
    };

    QTimer poll;
    QFileSystemWatcher folderWatcher;
    const QString folder = DiskFacts::ImageFolder();
    if (folder.isEmpty()) {
        QObject::connect(&poll, &QTimer::timeout, compare);
        poll.start(1000);
    } else {
        folderWatcher.addPath(folder);
        QObject::connect(&folderWatcher, &QFileSystemWatcher::directoryChanged, compare);
    }
    exec();
}
