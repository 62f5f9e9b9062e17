#pragma once
// Copies the chosen repaired videos out of the folder the engine wrote them
// to, off the GUI thread, and reports each step by queued signals.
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

    // Each file flat into one folder (a custom save).
    void SetInitialSettings(QStringList files, QString folder);
    // Each file to its own target path, whose folder is made when missing.
    void SetInitialSettings(QStringList files, QStringList targets);

signals:
    void ProgressValue(unsigned int index);
    // A file that was not copied: the target exists, or the copy failed.
    void CopyFailed(QString source);
    void ProgressFinish();

protected:
    void run() override;

private:
    static bool CopyToFreeName(const QString& source, const QString& target);
    QStringList m_FileList;
    QStringList m_Targets;
    QMutex m_Mutex;
    QWaitCondition m_Condition;
};
