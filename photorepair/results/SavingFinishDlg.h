#pragma once

#include "photorepair/results/SaveDialogFrame.h"

#include <functional>

class QLabel;
class QPushButton;
class QUrl;

// "Saving Complete": "Image(s) saved successfully." with a link that opens
// the save folder in the desktop's file manager. The path is kept, not shown.
// Lines naming the saved photos still damaged stand under the sentence, the
// dialog growing to show them.
class SavingFinishDlg : public SaveDialogFrame
{
    Q_OBJECT
public:
    SavingFinishDlg(QWidget* parent, ZuderazTalwickApp& app, QString path, QString damageNotes = QString());

    // Opens a folder; tests replace it.
    static std::function<bool(const QUrl&)>& FolderOpener();

    QLabel* label_4;
    QLabel* label_2;
    QLabel* label;
    QPushButton* ViewSavedFiles;
    QLabel* label_3;
    QPushButton* OkButton;

public slots:
    void ShowDestPath();

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;

private:
    const QString m_path;
    const QString m_damageNotes;
};
