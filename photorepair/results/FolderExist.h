#pragma once

#include "photorepair/results/SaveDialogFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Folder Exist": the save folder is already in the chosen folder. Rename
// takes the proposed "Copy(n)_" name, Overwrite saves into the existing
// folder, Cancel gives the save up. The answer goes to the flags of the
// application object; Escape leaves them clear, which the save treats as
// Cancel.
class FolderExist : public SaveDialogFrame
{
    Q_OBJECT
public:
    explicit FolderExist(ZuderazTalwickApp& app);

    void Init();

    QLabel* label_3;
    QLabel* label;
    QLineEdit* FolderNameTxt;
    QLabel* label_2;
    QLineEdit* RenameToText;
    QPushButton* RenameBtn;
    QPushButton* OverwriteBtn;
    QPushButton* CancelBtn;

public slots:
    void RenameProc();
    void OverWriteProc();
    void CancelProc();

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;
};
