#pragma once

#include "common/dialogs/RepairDialogStyle.h"
#include "common/dialogs/StopDialogForm.h"

#include <QDialog>
#include <QRect>

// "Do you want to stop the current process?": the stop question of a repair
// run. It connects neither button; its user connects `OkBtn_2` (Yes) and
// `OkBtn` (No). The photo program runs it with exec(); the video program's is
// application-modal and shown with show(), hidden by the window's slots.
class StopDlg : public QDialog
{
    Q_OBJECT
public:
    StopDlg(QWidget* parent, RepairProgram program, RepairLanguageSource language);

    Ui_StopDialog ui;

    void SetFixedSizeWidget();

public slots:
    void OnCancle();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetTexts();

    RepairProgram m_program;
    RepairLanguageSource m_language;
    RepairDialogStyle::Drag m_drag;
    int m_nWidth = 498;
    int m_nHeight = 174;
    // frame, label_3, label_5, label_2, label_6, label, OkBtn_2, OkBtn
    QRect m_rects[8];
};
