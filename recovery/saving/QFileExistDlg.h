#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asked when a saved file's name is already taken in the folder being
// filled. Every answer sets one of the six name-clash choices of pApp and
// clears the other five; Rename also writes the typed name, which must be
// one name that is free in that folder (tested through the folder's
// descriptor), or the dialog asks again.
class QFileExistDlg : public QDialog
{
    Q_OBJECT
public:
    QFileExistDlg(QString* newName, const QString& existingName, int folderDescriptor, QWidget* parent = nullptr);

    QLabel* FileNameLabel;
    QLabel* FileNameValueLabel;
    QLabel* RenameToLabel;
    QLineEdit* RenameToValueLabel;
    QLabel* label_Msg;
    QPushButton* RenameBtn;
    QPushButton* RenAllBtn;
    QPushButton* SkipBtn;
    QPushButton* SkipAllBtn;
    QPushButton* OverBtn;
    QPushButton* OverAllBtn;

    // Why a typed name cannot be used; empty when it can.
    static QString RefusalOf(const QString& typed, int folderDescriptor);

private:
    void Choose(unsigned char* choice);
    void OnRename();
    QString* m_pNewName;
    int m_nFolder;
};
