#pragma once

#include "photorepair/results/SaveDialogFrame.h"

class QLabel;
class QPushButton;
class QTextEdit;

// The end-user licence agreement, shown by the start-up before the main
// window: the text of the interface language from the Resources folder and
// two checkable buttons, each of which ends the dialog as accepted. The
// start-up reads which one is checked; Escape and the window manager's close
// end it rejected with neither checked.
class QLicenseAgreement : public SaveDialogFrame
{
    Q_OBJECT
public:
    QLicenseAgreement(QWidget* parent, ZuderazTalwickApp& app);

    // "<Resources>/Eula_XX.txt" of the first language flag set, in the order
    // German, French, Italian, Spanish, Chinese, Japanese, English; empty
    // with none set.
    QString AgreementFilePath() const;
    // The agreement file as plain text; a missing or unreadable file leaves
    // the text box empty.
    void GetLicenseEntry();

    QPushButton* DisagreeButton;
    QPushButton* AgreeButton;
    QTextEdit* AgreementTextEdit;
    QLabel* label;    // the product logo
    QLabel* label_2;  // the caption strip

protected:
    void SetTexts() override;
    void SetFixedSizeWidget() override;
};
