#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class ZuderazTalwickApp;

// What one save did: files written, files left out by an answer, and the
// folders and files that could not be written.
struct SaveOutcome
{
    int copied = 0;
    int skipped = 0;
    QStringList failedFolders;
    QStringList failedFiles;
    // Names of the rows written whose picture data is still damaged, and of
    // those with a table the repair could not mend.
    QStringList stillDamaged;
    QStringList tablesDamaged;
};

// What a result row's file still holds of the photo's damage.
enum class DamageLeft { None, PictureData, Tables };

// Copies the checked, visible rows of the result list from the run's output
// folder into the save folder that SaveFile::SaveTree prepared
// (`m_DestFolderPath`), keeping the "Thumbnail Repaired" and "HEIC_Repaired"
// parts. Every name that is already there goes through the clash question;
// an overwrite replaces the old file only once the new one is complete.
// Every row ends unchecked.
class ResultCopy
{
public:
    explicit ResultCopy(ZuderazTalwickApp& app);

    // `damageLeft` tells what of its damage a row's file still holds.
    SaveOutcome DirCopy(const QString& sourceFolder, QTreeWidget* resultTree,
                        const std::function<DamageLeft(const QTreeWidgetItem*)>& damageLeft = {});

private:
    void MakeFolder(const QString& path, SaveOutcome* outcome);
    // `writtenAt`: where the run wrote the row's file (its path), or empty.
    void CopyOne(const QString& source, const QString& name, const QString& writtenAt, SaveOutcome* outcome);

    ZuderazTalwickApp& m_app;
};
