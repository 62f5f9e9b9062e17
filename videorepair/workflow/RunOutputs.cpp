#include "videorepair/workflow/RunOutputs.h"

#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void RunOutputs::NoteBatch(const QStringList& sources)
{
    for (const QString& source : sources) {
        const QString folder = RepairedFolderOf(source);
        const QString log = folder + QStringLiteral("/logFile.txt");
        const QString output = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        if (!m_seen.contains(folder) && !QFileInfo::exists(folder))
            m_ownFolders.insert(folder);
        // A file met before this program wrote it is someone else's.
        for (const QString& file : {log, output})
            if (!m_seen.contains(file) && QFileInfo::exists(file))
                m_foreignFiles.insert(file);
        m_seen.insert(folder);
        m_seen.insert(log);
        m_seen.insert(output);
        if (!m_foreignFiles.contains(log))
            m_ownLogs.insert(log);
    }
}

void RunOutputs::CleanUp(const QStringList& outputs) const
{
    for (const QString& output : outputs) {
        const QString path = QDir::cleanPath(QFileInfo(output).absoluteFilePath());
        if (!m_foreignFiles.contains(path) && !m_kept.contains(output) && !m_kept.contains(path))
            QFile::remove(path);
    }
    for (const QString& log : m_ownLogs)
        QFile::remove(log);
    for (const QString& folder : m_ownFolders)
        QDir().rmdir(folder); // only when empty
}
