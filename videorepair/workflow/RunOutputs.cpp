/*
 * Tells what repair runs made on disk from what lay there before, and deletes by that record.
 * NoteBatch must run before the engine writes, because it judges ownership by what exists at that
 * moment; CleanUp relies on the resulting sets. ClearAllBut does not consult ownership and spares
 * only the kept outputs.
 */
#include "videorepair/workflow/RunOutputs.h"

#include "videorepair/engine/VideoRepairGlobals.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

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
        // Each path is judged once. An output written by a first batch exists when the same source
        // is run again; without this record it would count as foreign and escape CleanUp.
        m_seen.insert(folder);
        m_seen.insert(log);
        m_seen.insert(output);
        if (!m_foreignFiles.contains(log))
            m_ownLogs.insert(log);
    }
}

void RunOutputs::SavedInPlace(const QString& output)
{
    m_savedInPlace.insert(QDir::cleanPath(QFileInfo(output).absoluteFilePath()));
}

void RunOutputs::CleanUp(const QStringList& outputs) const
{
    for (const QString& output : outputs) {
        const QString path = QDir::cleanPath(QFileInfo(output).absoluteFilePath());
        // Keep stores the spelling it was given, so both the listed and the cleaned path are
        // looked up.
        if (!m_foreignFiles.contains(path) && !m_kept.contains(output) && !m_kept.contains(path) &&
            !m_savedInPlace.contains(path))
            QFile::remove(path);
    }
    for (const QString& log : m_ownLogs)
        QFile::remove(log);
    for (const QString& folder : m_ownFolders)
        QDir().rmdir(folder); // only when empty
}

void RunOutputs::ClearAllBut(const QString& folder) const
{
    // Paths found below are cleaned but not made absolute, so folder must be absolute for a kept
    // output to match.
    QSet<QString> kept;
    for (const QString& output : m_kept)
        kept.insert(QDir::cleanPath(QFileInfo(output).absoluteFilePath()));
    QStringList folders;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::cleanPath(it.next());
        const QFileInfo info = it.fileInfo();
        // A link to a folder is removed like a file, leaving its target alone.
        if (info.isDir() && !info.isSymLink())
            folders.append(path);
        else if (!kept.contains(path))
            QFile::remove(path);
    }
    // Deepest first, so that a folder is empty once its own are gone.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.count('/') > b.count('/'); });
    // For example, /t/a/b with three slashes goes before /t/a with two.
    for (const QString& path : folders)
        QDir().rmdir(path); // only when empty
    QDir().rmdir(folder);
}
