#pragma once
// Runs the preview helper with the one video it shows and waits until the
// helper exits. Only the helper this thread started is ever ended.
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

class QProcess;

class ThreadPreview : public QThread
{
    Q_OBJECT
public:
    explicit ThreadPreview(QObject* parent = nullptr);
    ~ThreadPreview() override;

    void SetInitialSettings(QString previewerPath, QString filePath);
    // Ends the helper this thread runs, if any, and waits until the thread
    // has finished, so the next preview can start.
    void EndHelper();

protected:
    void run() override;

private:
    QString m_PreviewerPath;
    QString m_PreviewFile;
    QMutex m_mutex;
    QWaitCondition m_condition;

    // Guards the two below, which the GUI thread reads to end the helper.
    QMutex m_helperLock;
    QProcess* m_pHelper = nullptr;
    bool m_bEndRequested = false;
};
