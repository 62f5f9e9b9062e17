#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asked when a saved file's name is already taken in the folder being
// filled. Every answer sets one of the six name-clash choices of pApp and
// clears the other five; Rename also writes the typed name, which must be
// one name that is free in that folder (tested through the folder's
// descriptor), or the dialog asks again. A top-level window centred on the
// screen; only its buttons close it.
class QFileExistDlg : public FramelessDialog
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

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    void Choose(unsigned char* choice);
    void OnRename();
    QString* m_pNewName;
    int m_nFolder;
};
