#pragma once
// Where the repaired videos are saved: left in their "Repaired" folders or
// copied into a folder the user picks. The dialog only reports the choice.
#include "videorepair/workflow/WorkflowDialog.h"

class QFrame;
class QRadioButton;
class QTextEdit;

class SaveDlgClass : public WorkflowDialog
{
    Q_OBJECT
public:
    explicit SaveDlgClass(QWidget* parent);

    QLabel* label_2;
    QFrame* frame;
    QRadioButton* defaultLoc;
    QRadioButton* customLoc;
    QTextEdit* RefPath_Edit;
    QPushButton* LocBrowse_Btn;
    QPushButton* Save;
    QPushButton* cancle;

    QString strSelectedFolder;

signals:
    void CustomLocation(QString);
    void SavedMsg();

public slots:
    void OnCancle();
    void OnBrowseBtn();
    void OnChnageLocOfRepairedFiles();
    void OnSaveFiles();
    void OnDefaultLoc();

protected:
    // Escape and the window manager's close give the save up as Cancel does.
    void reject() override;
    QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const override;
    Language SelectedLanguage() const override { return ChainLanguage(true); }
    void Retranslate() override;
};

// True when files can be created in `folder`.
bool FolderIsWritable(const QString& folder);
