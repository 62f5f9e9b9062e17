#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

// Posts one tree-expansion request of the live folder tree to the GUI thread.
// A request arriving while the previous one is still posting is dropped.
class QTreeExpandThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
    ~QTreeExpandThread() override;
    void InitialSettings(unsigned long id);

signals:
    void SetExpandTree(unsigned long id);

protected:
    void run() override;

private:
    QMutex m_mutex;
    QWaitCondition m_condition;
    unsigned long long m_nItemId = 0;
};

// Posts the start of the Deleted List filter.
class QFilterThread : public QThread
{
    Q_OBJECT
public:
    using QThread::QThread;
    ~QFilterThread() override;

signals:
    void OnTreeFilterStart();

protected:
    void run() override;
};
