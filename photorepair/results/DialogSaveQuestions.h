#pragma once

#include "photorepair/engine/SaveQuestions.h"

#include <functional>

class QDialog;

// Asks the save questions with the program's dialogs. `run` shows a dialog
// modally; tests replace it to press a button of the dialog.
class DialogSaveQuestions : public SaveQuestions
{
public:
    using Runner = std::function<void(QDialog*)>;
    explicit DialogSaveQuestions(Runner run = {});

    void AskFolderExists(ZuderazTalwickApp& app) override;
    void AskFileExists(ZuderazTalwickApp& app) override;

private:
    Runner m_run;
};
