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
    void NoteBatch(const QStringList& sources);
    // An output that must stay (its copy to the chosen folder failed).
    void Keep(const QString& output) { m_kept.insert(output); }
    // A kept output copied since: it need not stay any more.
    void Release(const QString& output) { m_kept.remove(output); }
    bool IsKept(const QString& output) const { return m_kept.contains(output); }
    bool KeepsAny() const { return !m_kept.isEmpty(); }
    // An output that is itself the saved file: written beside its source
    // (no work folder) and saved at the source location. It always stays.
    void SavedInPlace(const QString& output);
    // Deletes everything under folder but the kept outputs, and the folders
    // that are left empty, folder itself included.
    void ClearAllBut(const QString& folder) const;

    // Deletes the listed outputs and the scan logs beside them that this
    // program made, then the "Repaired" folders it made, when they are empty.
    void CleanUp(const QStringList& outputs) const;

private:
    QSet<QString> m_ownFolders;
    QSet<QString> m_foreignFiles;
    QSet<QString> m_ownLogs;
    QSet<QString> m_seen;
    QSet<QString> m_kept;
    QSet<QString> m_savedInPlace;
};
