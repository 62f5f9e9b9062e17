#pragma once

#include "photorepair/results/SaveDialogFrame.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "File Exists": a repaired photo of that name is already in the save
// folder. Six answers (Rename, Overwrite, Skip and each "for all"); only the
// single ones when the last run wrote one file. The answer goes to the flags
// of the application object; Escape leaves them clear, which the save treats
// as Skip.
class AlreadyExistFileDlg : public SaveDialogFrame
{
    Q_OBJECT
public:
    explicit AlreadyExistFileDlg(ZuderazTalwickApp& app);

    void InitStart();

    QLabel* label_3;
    QLabel* label;
    QLineEdit* FileNameText;
    QLabel* label_2;
    QLineEdit* RenameFileText;
    QPushButton* RenameBtn;
    QPushButton* OverwriteBtn;
    QPushButton* SkipBtn;
    QPushButton* RenameAllBtn;
    QPushButton* OverwriteAllBtn;
    QPushButton* SkipAllBtn;

public slots:
    void OnOverwriteAllButton();
    void OnRenameAllButton();
    void OnRenameButton();
    void OnSkipAllButton();
    void OnSkipButton();
    void OnWriteButton();

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;
};
