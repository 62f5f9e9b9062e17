#include "photorepair/engine/SaveFile.h"
#include "photorepair/engine/SaveNames.h"
#include "photorepair/engine/SaveQuestions.h"
#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QDir>
#include <QFileInfo>

namespace {

void ClearClashAnswers(ZuderazTalwickApp& app)
{
    app.bOverwriteFile = app.bRenameFile = app.bSkipFile = 0;
    app.bOverwriteAllFiles = app.bRenameAllFiles = app.bSkipAllFiles = 0;
}

} // namespace

int SaveFile::SaveTree(const char* path)
{
    const QString folder = QString::fromUtf8(path);
    if (!QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
        QDir().mkdir(folder);
        return 1;
    }
    m_app.bRenameFolder = 0;
    m_app.bCancelFolder = 0;
    m_app.bOverwriteFolder = 0;
    if (m_app.m_pSaveQuestions)
        m_app.m_pSaveQuestions->AskFolderExists(m_app);
    // A question closed without an answer gives up the save rather than
    // writing into a folder the user did not agree to.
    if (!m_app.bRenameFolder && !m_app.bOverwriteFolder && !m_app.bCancelFolder)
        m_app.bCancelFolder = 1;
    if (m_app.bCancelFolder)
        return 1;
    m_app.m_DestFolderPath = m_app.m_SelectedFolder + '/' + m_app.m_DestFolderName + '/';
    QDir().mkdir(m_app.m_DestFolderPath);
    return 1;
}

QString SaveFile::CheckForFile_FolderNAME(const char* path)
{
    const QString given = QString::fromUtf8(path);
    if (given.isEmpty() || !SaveNames::Taken(given))
        return given;
    if (!m_app.bOverwriteAllFiles && !m_app.bRenameAllFiles && !m_app.bSkipAllFiles) {
        ClearClashAnswers(m_app);
        if (m_app.m_pSaveQuestions)
            m_app.m_pSaveQuestions->AskFileExists(m_app);
        // Closed without an answer: the file in hand is skipped, never
        // written over an existing one.
        if (!m_app.bOverwriteFile && !m_app.bRenameFile && !m_app.bSkipFile &&
            !m_app.bOverwriteAllFiles && !m_app.bRenameAllFiles && !m_app.bSkipAllFiles)
            m_app.bSkipFile = 1;
    }
    if (m_app.bSkipAllFiles || m_app.bSkipFile)
        return QString();
    // Every answer stays in the part of the save folder where the file in
    // hand goes, which the copy knows from what the file is.
    const auto destination = [this](const QString& name) {
        return SaveNames::DestinationPath(m_app.m_DestFolderPath, m_app.m_ClashPart, name);
    };
    if (m_app.bRenameFile) {
        m_app.m_ClashFileName = m_app.m_NewFileName;
        return destination(m_app.m_ClashFileName);
    }
    if (m_app.bOverwriteFile || m_app.bOverwriteAllFiles)
        return destination(m_app.m_ClashFileName);
    // Rename All: the next free number of the process-wide counter.
    QString candidate = given;
    QString newName = m_app.m_ClashFileName;
    while (SaveNames::Taken(candidate)) {
        ++m_app.m_FolderNameCounter;
        newName = SaveNames::CopyName(m_app.m_FolderNameCounter, m_app.m_ClashFileName);
        candidate = destination(newName);
    }
    m_app.m_ClashFileName = newName;
    return candidate;
}
