#pragma once

#include "common/dialogs/CloseDialogForm.h"
#include "common/dialogs/RepairDialogStyle.h"

#include <QDialog>
#include <QRect>

class QString;

// "Are you sure you want to exit?": the exit question of a repair program.
// It returns no dialog result: the object name of the button that closed it
// ("YesBtn" or "NoBtn") goes to the program's answer string, which the caller
// reads after exec(). Showing it clears the answer, so any way out other
// than a click (Escape, the window manager's close) counts as No.
class CloseApplicationDlg : public QDialog
{
    Q_OBJECT
public:
    // `answer` is the program's shared answer string; it must outlive the dialog.
    CloseApplicationDlg(QWidget* parent, QString* answer, RepairProgram program,
                        RepairLanguageSource language);

    Ui_CloseDlg ui;

    void SetFixedSizeWidget();
    // Store one language's rectangles; applied by SetFixedSizeWidget.
    void SetEnglishGeometry();
    void SetGermanGeometry();
    void SetFrenchGeometry();
    void SetItalianGeometry();
    void SetSpanishGeometry();
    void SetJapaneseGeometry();
    void SetChianesGeometry();

public slots:
    void CloseApplication();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetStyles();
    void SetFonts(const QFont& font);
    void StoreGeometry(int messageTop, int messageHeight);

    QString* m_answer;
    RepairProgram m_program;
    RepairLanguageSource m_language;
    RepairDialogStyle::Drag m_drag;
    // frame, label, label_5, label_2, YesBtn, NoBtn
    QRect m_rects[6];
};
