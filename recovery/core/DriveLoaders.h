#pragma once

#include <QAtomicInt>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// The splash's loader: after a short pause (none before the program's first
// list) it rebuilds the drive list and reports the end of the build.
class QThreadDevicesLoad : public QThread
{
    Q_OBJECT
public:
    explicit QThreadDevicesLoad(QObject* parent = nullptr);
    ~QThreadDevicesLoad() override;

    // The pause before each build but the first (two seconds); tests change it.
    static void SetStartDelay(int milliseconds);
    // True once the pause is over: the build may already have read the disks.
    bool Building() const;

signals:
    void OnLoadingDevices();

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    QAtomicInt m_building{0};
};

// The windows' loader: the same rebuild, announced before it starts and
// reported when it ends, without the pause.
class QThreadLoad : public QThread
{
    Q_OBJECT
public:
    explicit QThreadLoad(QObject* parent = nullptr);
    ~QThreadLoad() override;

signals:
    void OnLoading();
    void OnRefreshing();

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
};
