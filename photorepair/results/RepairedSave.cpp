/*
 * Takes one save from the folder dialog to the closing notice. Paths and answer flags live in the
 * shared application object, so order matters: the flags are cleared, the folder is probed,
 * SaveTree is given the save folder, and only then does the copy read m_DestFolderPath. The copy's
 * outcome decides the notice: a message box when something failed, the finishing dialog when files
 * were copied without a failure, nothing when every row was skipped.
 */
#include "photorepair/results/RepairedSave.h"

#include "photorepair/engine/SaveFile.h"
#include "photorepair/results/MessageBox.h"
#include "photorepair/results/SavingFinishDlg.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryFile>

RepairedSave::RepairedSave(ZuderazTalwickApp& app, QWidget* window, MessageBox* messageBox, Seams seams)
    : m_app(app), m_window(window), m_messageBox(messageBox), m_seams(std::move(seams))
{
    // An empty seam gets the real dialog here; damageLeft and unrepaired have no default and are
    // tested before they are called.
    if (!m_seams.chooseFolder) {
        m_seams.chooseFolder = [](QWidget* parent) {
            return QFileDialog::getExistingDirectory(parent, tr("Select Folder"), QDir::homePath(),
                                                     QFileDialog::ShowDirsOnly);
        };
    }
    if (!m_seams.showFinished) {
        m_seams.showFinished = [this](QWidget* parent, const QString& path, const QString& damageNotes) {
            SavingFinishDlg dialog(parent, m_app, path, damageNotes);
            dialog.exec();
        };
    }
}

// A folder counts as writable when a file can really be made in it: this
// also refuses read-only mounts, whatever the permission bits say.
bool RepairedSave::IsWritableFolder(const QString& folder)
{
    // The X's become a unique name, so no existing file is hit, and the destructor deletes the
    // probe on return.
    QTemporaryFile probe(folder + QStringLiteral("/.rureduzid-XXXXXX"));
    return probe.open();
}

SaveOutcome RepairedSave::SaveImage(QTreeWidget* resultTree)
{
    const QString chosen = m_seams.chooseFolder(m_window);
    // Stored before the test, so a cancelled dialog leaves m_SaveDestPath empty while
    // m_SelectedFolder keeps the earlier choice.
    m_app.m_SaveDestPath = chosen;
    if (chosen.isEmpty())
        return {};
    m_app.m_SelectedFolder = chosen;
    // CopyOne takes bOverwriteFile or bOverwriteAllFiles as leave to replace a file, so an answer
    // from the last save must not survive into this one.
    m_app.bOverwriteFile = m_app.bRenameFile = m_app.bSkipFile = 0;
    m_app.bOverwriteAllFiles = m_app.bRenameAllFiles = m_app.bSkipAllFiles = 0;
    m_app.bCancelFolder = m_app.bRenameFolder = 0;
    m_app.m_SavedFileCount = 0;

    if (!IsWritableFolder(chosen)) {
        m_messageBox->ShowInfo(tr("Selected destination path is read-only (restricted by the operating system).") +
                               '\n' + tr("Select a different location to proceed."));
        return {};
    }
    CheckSizeOnDisk();
    // CheckSizeOnDisk returns true in every case, so a cancel has to be read from this flag.
    if (m_app.bCancelFolder)
        return {};
    if (m_app.bRenameFolder)
        m_app.m_SaveDestPath += '/' + m_app.m_DestFolderName;
    const SaveOutcome outcome = CopyFileNew(resultTree);
    // Saved is not mended: the photos still damaged are named in whichever
    // notice follows.
    const auto few = [](const QStringList& names) {
        // Five names give the first three and then "and 2 more"; three names get no tail.
        constexpr int kNamed = 3;
        QString text = QStringList(names.mid(0, kNamed)).join(QStringLiteral(", "));
        if (names.size() > kNamed)
            text += ' ' + tr("and %1 more").arg(names.size() - kNamed);
        return text;
    };
    QStringList damageNotes;
    if (!outcome.stillDamaged.isEmpty())
        damageNotes << tr("Saved, picture data still damaged: %1").arg(few(outcome.stillDamaged));
    if (!outcome.tablesDamaged.isEmpty())
        damageNotes << tr("Saved, tables still damaged: %1").arg(few(outcome.tablesDamaged));
    const QStringList unrepaired = m_seams.unrepaired ? m_seams.unrepaired() : QStringList();
    if (!unrepaired.isEmpty())
        damageNotes << tr("Not saved, not repaired: %1").arg(few(unrepaired));

    // "Saved successfully" only when every chosen file was written; otherwise
    // the notice says how many were and names the others.
    if (!outcome.failedFolders.isEmpty() || !outcome.failedFiles.isEmpty()) {
        // A long list would push the box off the screen; the rows keep their
        // ticks for another try.
        const auto named = [](const QStringList& names) {
            constexpr int kNamed = 5;
            QStringList shown = names.mid(0, kNamed);
            if (names.size() > kNamed)
                shown << tr("and %1 more").arg(names.size() - kNamed);
            return shown;
        };
        QStringList lines;
        // Skipped files are outside the total: 3 copied, 1 failed and 2 skipped read as 3 of 4.
        lines << tr("%1 of %2 image(s) saved.")
                     .arg(outcome.copied)
                     .arg(outcome.copied + outcome.failedFiles.size());
        if (!outcome.failedFolders.isEmpty())
            lines << tr("These folders could not be made:") << named(outcome.failedFolders);
        if (!outcome.failedFiles.isEmpty())
            lines << tr("These files could not be saved:") << named(outcome.failedFiles);
        lines << damageNotes;
        m_messageBox->ShowInfo(lines.join('\n'));
    }
    else if (outcome.copied > 0)
        m_seams.showFinished(m_window, chosen + '/' + m_app.m_DestFolderName, damageNotes.join('\n'));
    return outcome;
}

// Measures no size: it builds the save folder's path and hands it to SaveTree. A choice of
// /home/u/Pics and the name Fixed give /home/u/Pics/Fixed/, and DirCopy appends subfolder names
// straight to that, so the last slash has to stay.
bool RepairedSave::CheckSizeOnDisk()
{
    m_app.m_DestFolderName = m_app.m_TempFolderName;
    m_app.m_DestFolderPath = m_app.m_SelectedFolder + '/' + m_app.m_DestFolderName + '/';
    SaveFile saveFile(m_app);
    saveFile.SaveTree(m_app.m_DestFolderPath.toUtf8().constData());
    return true;
}

// Needs m_DestFolderPath from CheckSizeOnDisk, since only the source folder is passed on.
SaveOutcome RepairedSave::CopyFileNew(QTreeWidget* resultTree)
{
    return ResultCopy(m_app).DirCopy(m_app.m_TempFolderPath, resultTree, m_seams.damageLeft);
}
