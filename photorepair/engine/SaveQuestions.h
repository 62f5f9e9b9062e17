#pragma once

class ZuderazTalwickApp;

// The two questions of a save, asked by the window with its dialogs and
// answered by tests directly. Each sets the answer flags of the application
// object as the dialog's buttons do; a question closed without an answer
// leaves them clear.
class SaveQuestions
{
public:
    virtual ~SaveQuestions() = default;
    // The save folder `m_DestFolderName` exists in `m_SelectedFolder`:
    // bRenameFolder (with the new name in m_DestFolderName), bOverwriteFolder
    // or bCancelFolder.
    virtual void AskFolderExists(ZuderazTalwickApp& app) = 0;
    // `m_ClashFileName` exists in the save folder: one of the six clash
    // answers (Rename stores the proposed name in m_NewFileName).
    virtual void AskFileExists(ZuderazTalwickApp& app) = 0;
};
