#pragma once

#include "platform/desktop/PreviewPanel.h"

#include <QMutex>
#include <QString>
#include <QThread>

class QTimer;

// The program a helper path names: the program inside an application bundle
// ("<Name>.app/Contents/MacOS/<Name>"), or the path itself when it is an
// executable file. Empty when there is none to start.
QString QuickLookHelperProgram(const QString& appPath);

// Shows an extracted file through the separate preview helper program. The
// helper is started as our own child process and only that process is ever
// ended; nothing is searched for by name and no shell is involved.
class ThreadQuickLookPreview : public QThread
{
    Q_OBJECT
public:
    explicit ThreadQuickLookPreview(QObject* parent = nullptr);
    ~ThreadQuickLookPreview() override;

    // `facts`: what the lists say of the file, passed on after its path.
    void SetInitialSettings(QString appPath, QString filePath, QString name = QString(),
                            PreviewFacts facts = PreviewFacts());
    // Ends the helper this thread started, if it still runs, and waits for it.
    void CloseRunningQuickLook();
    // The process id of the running helper; 0 when none runs.
    qint64 HelperPid() const;

signals:
    void HelperStarted(qint64 pid);

protected:
    void run() override;

private:
    mutable QMutex m_mutex;
    QString m_strAppPath;
    QString m_strFilePath;
    QString m_strName;
    PreviewFacts m_facts;
    qint64 m_nPid = 0;
    bool m_bClose = false;
};

// The results window's side of the helper: one thread and one timer, both
// made once. The timer polls while the helper shows a file and is stopped as
// soon as the helper ends.
class QuickLookHelper : public QObject
{
    Q_OBJECT
public:
    explicit QuickLookHelper(QObject* parent = nullptr);
    ~QuickLookHelper() override;

    // Ends a running helper, then shows `filePath` with the helper at
    // `appPath`, under the name and with the facts the list shows; an empty
    // or missing file starts nothing. The file is the
    // copy made for this preview: it is removed once the helper has ended,
    // however it ended, or could not be started.
    void Show(const QString& appPath, const QString& filePath, const QString& name = QString(),
              const PreviewFacts& facts = PreviewFacts());
    // Ends a running helper and removes the file it showed.
    void CloseRunning();

    ThreadQuickLookPreview& Thread() { return m_QuickLookThread; }
    QTimer* Timer() const { return m_pQuickLookTimer; }

signals:
    // The helper has ended: the results window takes the focus back.
    void ReturnedFromQuickLook();

private:
    void OnQuickLookSlot();
    void RemoveShownFile();

    ThreadQuickLookPreview m_QuickLookThread;
    QTimer* m_pQuickLookTimer;
    QString m_strShownFile;
};
