#pragma once
// What the repair runs of this program made on disk, so that the exit
// clean-up removes only those: the outputs and scan logs the engine wrote and
// the "Repaired" folders that did not exist before.
#include <QSet>
#include <QString>
#include <QStringList>

class RunOutputs
{
public:
    // Before a batch: notes which of the batch's folders and files exist
    // already and so belong to someone else.
    void NoteBatch(const QStringList& sources, const QString& destDir);
    // An output that must stay (its copy to the chosen folder failed).
    void Keep(const QString& output) { m_kept.insert(output); }
    bool IsKept(const QString& output) const { return m_kept.contains(output); }

    // Deletes the listed outputs and the scan logs beside them that this
    // program made, then the "Repaired" folders it made, when they are empty.
    void CleanUp(const QStringList& outputs) const;

    // The "Repaired" folder of a source, as the engine chooses it.
    static QString RepairedFolderOf(const QString& source, const QString& destDir);

private:
    QSet<QString> m_ownFolders;
    QSet<QString> m_foreignFiles;
    QSet<QString> m_ownLogs;
    QSet<QString> m_seen;
    QSet<QString> m_kept;
};
