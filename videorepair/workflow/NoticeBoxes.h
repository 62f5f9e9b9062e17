#pragma once
// The window's small reusable boxes: a notice with an information picture,
// a notice with a tick and a Yes/No question. Callers set the message, then
// show the box.
#include "videorepair/workflow/WorkflowDialog.h"

class QFrame;

class DemoDlgClass : public WorkflowDialog
{
    Q_OBJECT
public:
    explicit DemoDlgClass(QWidget* parent);

    QFrame* frame;
    QLabel* label;
    QPushButton* OkBtn;
    QLabel* label_2;
    QLabel* label_5;
    QLabel* label_3;

public slots:
    void OnOk();

protected:
    QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const override;
    Language SelectedLanguage() const override { return ChainLanguage(true); }
    void Retranslate() override;
};

class DemoMsgClass : public WorkflowDialog
{
    Q_OBJECT
public:
    explicit DemoMsgClass(QWidget* parent);

    QFrame* frame;
    QLabel* label;
    QPushButton* CancelBtn;
    QLabel* label_5;
    QPushButton* YesBtn;
    QLabel* label_2;

    // Whether Yes or No was pressed since the last ClearAnswer: a box closed
    // with Escape has no answer.
    bool Answered() const { return m_bAnswered; }
    void ClearAnswer();

public slots:
    void OnYesBtn();
    void CloseApplication();

protected:
    QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const override;
    Language SelectedLanguage() const override { return English; }
    void Retranslate() override;
    void changeEvent(QEvent* event) override;

private:
    bool m_bAnswered = false;
};

class ReferenceRepairedDlg : public WorkflowDialog
{
    Q_OBJECT
public:
    explicit ReferenceRepairedDlg(QWidget* parent);

    QFrame* frame;
    QPushButton* OkBtn;
    QLabel* label_2;
    QLabel* label_3;
    QLabel* label_5;

public slots:
    void OnOk();

protected:
    QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const override;
    Language SelectedLanguage() const override { return ChainLanguage(false); }
    void Retranslate() override;
};

// The summary that closes every repair run.
class repairFinishDialog : public WorkflowDialog
{
    Q_OBJECT
public:
    // partCount: repaired files that came back only in part.
    repairFinishDialog(QWidget* parent, int repairedCount, int failedCount, int partCount = 0);

    QFrame* frame;
    QPushButton* OkBtn;
    QLabel* label_2;
    QLabel* label_3;
    QLabel* repairedLabl;

public slots:
    void OnOK();

protected:
    QList<QPair<QWidget*, QRect>> GeometryFor(Language language) const override;
    Language SelectedLanguage() const override { return LastSetLanguage(true); }
    void Retranslate() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A run that repaired no file says so, without the tick of success.
    bool m_bNothingRepaired = false;
    int m_nPartCount = 0;
    int m_nFailedCount = 0;
};
