/*
 * Copies a list of files to their targets on a low-priority thread. SetInitialSettings stores
 * sources and targets, paired by index, and starts run, which copies them one after another and
 * signals progress, failures and the end. run holds m_Mutex for its whole batch, so a
 * SetInitialSettings call made meanwhile blocks its caller until the batch is done.
 */
#include "videorepair/workflow/ThreadFileSaving.h"

#include "platform/files/FreeNames.h"
#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <unistd.h>

ThreadFileSaving::ThreadFileSaving(QObject* parent) : QThread(parent)
{
    bStopFlag = false;
}

ThreadFileSaving::~ThreadFileSaving()
{
    bStopFlag = true;
    m_Condition.wakeAll();
    wait();
}

void ThreadFileSaving::SetInitialSettings(QStringList files, QString folder)
{
    QStringList targets;
    for (const QString& file : files)
        targets.append(folder + QLatin1Char('/') + QFileInfo(file).fileName());
    SetInitialSettings(files, targets);
}

void ThreadFileSaving::SetInitialSettings(QStringList files, QStringList targets)
{
    QMutexLocker lock(&m_Mutex);
    m_FileList = files;
    m_Targets = targets;
    if (isRunning()) {
        bStopFlag = true;
        m_Condition.wakeAll();
    } else {
        start(QThread::LowPriority);
    }
}

// A file already at the target keeps its place: the copy takes the first free
// name beside it, created new, so nothing there is ever replaced.
bool ThreadFileSaving::CopyToFreeName(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QString created;
    const int fd = FreeNames::CreateFree(target, &created);
    if (fd < 0)
        return false;
    QFile out;
    // QFile takes over the descriptor only once open succeeds; on failure it must be closed here
    // and the empty file made by CreateFree removed.
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        QFile::remove(created);
        return false;
    }
    bool ok = true;
    // Reads take at most 1 MiB (1 << 20 bytes): a 2.5 MiB file gives two full blocks and a half
    // one, then an empty block ends the loop.
    QByteArray block;
    while (ok && !(block = in.read(1 << 20)).isEmpty())
        ok = out.write(block) == block.size();
    // An empty block means end of file or a read error, and in.error() tells them apart; flush
    // brings out write errors still held in the buffer.
    ok = ok && in.error() == QFileDevice::NoError && out.flush();
    out.close();
    if (!ok)
        QFile::remove(created);
    return ok;
}

void ThreadFileSaving::run()
{
    QMutexLocker lock(&m_Mutex);
    for (int i = 0; i < m_FileList.size(); ++i) {
        const QString source = m_FileList.at(i);
        emit ProgressValue(unsigned(i));
        const QFileInfo target(m_Targets.value(i));
        // An output that already lies at its target is saved.
        if (QFileInfo(source).absoluteFilePath() == target.absoluteFilePath() && target.exists())
            continue;
        if (!QDir().mkpath(target.absolutePath()) || !CopyToFreeName(source, target.filePath()))
            emit CopyFailed(source);
    }
    emit ProgressFinish();
}
