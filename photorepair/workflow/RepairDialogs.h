#pragma once

#include "photorepair/results/SaveDialogFrame.h"

class QLabel;
class QPushButton;

// "Repair Complete": shown when a repair job has ended.
class CompletionMsg : public SaveDialogFrame
{
    Q_OBJECT
public:
    CompletionMsg(QWidget* parent, ZuderazTalwickApp& app);

    // What the run did, photo by photo, shown under the first line of the
    // message; the dialog grows to hold it. The success mark only when
    // every photo was repaired, else the information sign.
    void SetSummary(const QString& summary, bool allRepaired);

    QLabel* label_3;
    QLabel* label_5;
    QLabel* label_2;
    QPushButton* OkBtn_2;

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;

private:
    QString m_summary;
};

// "This action will clear repair results. Do you want to go back to previous
// screen?": the button that closed it goes to m_CloseButtonName, which
// showing it clears; any other way out answers No.
class BackApplicationDlg : public SaveDialogFrame
{
    Q_OBJECT
public:
    BackApplicationDlg(QWidget* parent, ZuderazTalwickApp& app);

    QLabel* label;
    QLabel* label_2;
    QLabel* label_5;
    QPushButton* YesBtn;
    QPushButton* NoBtn;

public slots:
    void CloseApplication();

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
