#pragma once
// Copies the chosen repaired videos flat into the destination folder of a
// custom save, off the GUI thread, and reports each step by queued signals.
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

class ThreadFileSaving : public QThread
{
    Q_OBJECT
public:
    explicit ThreadFileSaving(QObject* parent = nullptr);
    ~ThreadFileSaving() override;

    void SetInitialSettings(QStringList files, QString folder);

signals:
    void ProgressValue(unsigned int index);
    // A file that was not copied: the target exists, or the copy failed.
    void CopyFailed(QString source);
    void ProgressFinish();

protected:
    void run() override;

private:
    QStringList m_FileList;
    QString m_DestFolder;
    QMutex m_Mutex;
    QWaitCondition m_Condition;
};
