#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// Turns reports of disks coming and going into requests to rebuild the
// drive list, unless the moment is unsafe for a rebuild.
class DriveInsertEjectInfo : public QObject
{
    Q_OBJECT
public:
    // The refresh decision for one report; runs on the watcher thread.
    void OnDeviceInsertEjectInfo(const QString& bsdName);

signals:
    void OnDriveRefresh();
};

extern DriveInsertEjectInfo m_driveInsertEjectInfo;

// Both reports are treated alike: a name holding "null" is ignored.
void OnDiskInserted(const QString& bsdName);
void OnDiskEjected(const QString& bsdName);

// Asks for the rebuild that a disk change met while the list was held back
// still waits for; nothing when none waits or the moment is still unsafe.
void TakePendingDriveChange();

// The watcher thread: it reports every whole disk present when it starts,
// then every disk that appears or disappears. On the system's disks it
// compares the kernel's block devices once a second; with an image folder
// it follows the folder.
class QAutoRefreshDriveThread : public QThread
{
    Q_OBJECT
public:
    explicit QAutoRefreshDriveThread(QObject* parent = nullptr);
    ~QAutoRefreshDriveThread() override;

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
};
