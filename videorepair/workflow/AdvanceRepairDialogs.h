#pragma once
// The two dialogs of the advance repair: the introduction and the choice of a
// healthy sample video of the same kind.
#include "videorepair/engine/ThreadVideoRepair.h"
#include "videorepair/workflow/WorkflowDialog.h"

class QCheckBox;
class QFrame;
class QTextEdit;

class AdvancedRepairDlg : public WorkflowDialog
{
    Q_OBJECT
public:
    AdvancedRepairDlg(QWidget* parent, QString path);

    QFrame* frame;
    QLabel* label_2;
    QPushButton* NextBtn;
    QPushButton* cancle;
    QLabel* label;

public slots:
    void OnclickedNextDialog();
    void OnCancle();

protected:
    // Escape and the window manager's close give the advance repair up as Cancel does.
    void reject() override;
    QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const override;
    Language SelectedLanguage() const override { return LastSetLanguage(false); }
    void Retranslate() override;
};

class ReferenceFileDlg : public WorkflowDialog
{
    Q_OBJECT
public:
    ReferenceFileDlg(QWidget* parent, QString path);

    QPushButton* RefBrowse_Btn;
    QPushButton* RefRepairBtn;
    QPushButton* cancle;
    QFrame* frame;
    QTextEdit* RefPath_Edit;
    QLabel* label_2;
    QLabel* label;
    QCheckBox* refe_CheckBox;

    // Empties the path and disables Repair and the same-format box.
    void Reset();

public slots:
    void OnBrowseRefrenceFile();
    void OnCancle();

protected:
    // Escape and the window manager's close give the sample up as Cancel does.
    void reject() override;
    QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const override;
    Language SelectedLanguage() const override { return ChainLanguage(false); }
    void Retranslate() override;

private:
    // Only its GetRefFileList is used; the thread is never started.
    ThreadVideoRepair m_Engine;
};
