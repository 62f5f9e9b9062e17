#pragma once

#include "photorepair/results/SaveDialogFrame.h"

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTextEdit;

// The sample dialog of an advance repair: Browse picks a sound photo of the
// damaged one's format and arms the reference job of that format; Repair
// (connected by the window) starts it. The window owns the one dialog.
class ReferenceFileDlg : public SaveDialogFrame
{
    Q_OBJECT
public:
    // `chooseFile` asks for the sample with the given file filter ("" =
    // cancelled).
    ReferenceFileDlg(ZuderazTalwickApp& app, std::function<QString(QWidget*, const QString&)> chooseFile);

    enum class Mode { Jpeg, Heic, None };
    // The mode the damaged file's suffix (m_CurrentSuffix) gives.
    Mode CurrentMode() const;
    static QString FilterOf(Mode mode);

    // Back to the state of a fresh press: no path, check box unticked and
    // disabled.
    void Reset();
    // Prepared for Next: Reset, Repair disabled, the prompt of the mode.
    void PrepareForMode();

    QLabel* String_label;
    QPushButton* RefBrowse_Btn;
    QPushButton* RefRepairBtn;
    QPushButton* cancle;
    QLabel* label;
    QFrame* frame;
    QTextEdit* RefPath_Edit;
    QCheckBox* refe_CheckBox;
    QLabel* label_2;

public slots:
    void OnBrowseRefrenceFile();
    void OnCancle();
    // Escape and closing the window answer as Cancel does.
    void reject() override;

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;

private:
    std::function<QString(QWidget*, const QString&)> m_chooseFile;
};
