#include "photorepair/results/ResultCopy.h"

#include "photorepair/engine/SaveFile.h"
#include "photorepair/engine/SaveNames.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

bool IsCopiedKind(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toUpper();
    return suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG") ||
           suffix == QLatin1String("HEIC");
}

// Writes the new file beside the old one under a temporary name and renames
// it over the old one, so a failed copy never costs the file already saved.
bool ReplaceWithCopy(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = in.read(buffer, sizeof buffer);
        if (got < 0) {
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
        if (out.write(buffer, got) != got) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

} // namespace

ResultCopy::ResultCopy(ZuderazTalwickApp& app) : m_app(app) {}

void ResultCopy::MakeFolder(const QString& path, SaveOutcome* outcome)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return;
    if (!QDir().mkdir(path))
        outcome->failedFolders << path;
}

SaveOutcome ResultCopy::DirCopy(const QString& sourceFolder, QTreeWidget* resultTree,
                                const std::function<DamageLeft(const QTreeWidgetItem*)>& damageLeft)
{
    SaveOutcome outcome;
    QString source = sourceFolder;
    if (!source.endsWith('/'))
        source += '/';
    MakeFolder(m_app.m_DestFolderPath, &outcome);
    if (QFileInfo(source + SaveNames::kHeicFolder).isDir())
        MakeFolder(m_app.m_DestFolderPath + SaveNames::kHeicFolder, &outcome);
    MakeFolder(m_app.m_DestFolderPath + SaveNames::kThumbFolder, &outcome);

    // A file that could not be written keeps its tick, so that the person
    // can save it again once the destination is mended.
    QList<QTreeWidgetItem*> failed;
    for (QTreeWidgetItemIterator it(resultTree); *it; ++it) {
        QTreeWidgetItem* row = *it;
        if (row->checkState(0) != Qt::Checked || row->isHidden())
            continue;
        const QString name = row->text(0);
        // Rows of camera RAW inputs stand for their extracted previews,
        // which are rows of their own.
        const int failedBefore = outcome.failedFiles.size();
        const int copiedBefore = outcome.copied;
        if (IsCopiedKind(name))
            CopyOne(source, name, row->data(0, Qt::UserRole).toString(), &outcome);
        if (outcome.failedFiles.size() > failedBefore)
            failed << row;
        const DamageLeft left =
            outcome.copied > copiedBefore && damageLeft ? damageLeft(row) : DamageLeft::None;
        if (left == DamageLeft::PictureData)
            outcome.stillDamaged << name;
        else if (left == DamageLeft::Tables)
            outcome.tablesDamaged << name;
        row->setCheckState(0, Qt::Unchecked);
    }
    for (QTreeWidgetItemIterator it(resultTree); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Checked)
            (*it)->setCheckState(0, Qt::Unchecked);
    }
    for (QTreeWidgetItem* row : failed)
        row->setCheckState(0, Qt::Checked);
    m_app.bOverwriteFolder = 0;
    m_app.m_SavedFileCount = static_cast<unsigned short>(outcome.copied);
    return outcome;
}

void ResultCopy::CopyOne(const QString& source, const QString& name, const QString& writtenAt,
                         SaveOutcome* outcome)
{
    // From where the run wrote it into the same part of the save folder;
    // the clash question answers in that part too.
    const QString part = SaveNames::PartOf(source, name, writtenAt);
    const QString from = source + part + name;
    QString to = SaveNames::DestinationPath(m_app.m_DestFolderPath, part, name);
    m_app.m_ClashFileName = name;
    m_app.m_ClashPart = part;
    if (SaveNames::Taken(to)) {
        SaveFile check(m_app);
        to = check.CheckForFile_FolderNAME(to.toUtf8().constData());
        if (to.isEmpty()) {
            ++outcome->skipped;
            return;
        }
    }
    bool written = false;
    if (SaveNames::Taken(to)) {
        // Only an overwrite answer leads back to a name that is taken; a
        // folder of that name is never replaced.
        const bool overwrite = m_app.bOverwriteFile || m_app.bOverwriteAllFiles;
        const QFileInfo target(to);
        if (overwrite && target.isFile() && !target.isSymLink())
            written = ReplaceWithCopy(from, to);
    } else {
        written = QFile::copy(from, to);
    }
    if (written)
        ++outcome->copied;
    else
        outcome->failedFiles << name;
}
