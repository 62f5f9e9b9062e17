/*
 * Builds the matching dialog on the stack and runs it through m_run. Nothing is returned: the
 * answer stays in the application object.
 */
#include "photorepair/results/DialogSaveQuestions.h"

#include "photorepair/results/AlreadyExistFileDlg.h"
#include "photorepair/results/FolderExist.h"

DialogSaveQuestions::DialogSaveQuestions(Runner run) : m_run(std::move(run))
{
    // Calling an empty std::function would throw.
    if (!m_run)
        m_run = [](QDialog* dialog) { dialog->exec(); };
}

void DialogSaveQuestions::AskFolderExists(ZuderazTalwickApp& app)
{
    FolderExist dialog(app);
    m_run(&dialog);
}

void DialogSaveQuestions::AskFileExists(ZuderazTalwickApp& app)
{
    AlreadyExistFileDlg dialog(app);
    m_run(&dialog);
}
