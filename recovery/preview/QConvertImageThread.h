#pragma once

#include <QMutex>
#include <QThread>

// Emits ConvertImage() from a thread of its own, so that the thumbnail pass
// connected to it runs once more, later, through the GUI thread's event loop.
// A start while a job still runs is dropped.
class QConvertImageThread : public QThread
{
    Q_OBJECT
public:
    explicit QConvertImageThread(QObject* parent = nullptr);
    ~QConvertImageThread() override;

    void Start();

signals:
    void ConvertImage();

protected:
    void run() override;

private:
    QMutex m_mutex;
};
