#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QPushButton;
class QTextEdit;

// The end-user licence agreement, read from the product's Resources folder in
// the interface language. Both buttons are checkable and end the dialog as
// accepted; the caller reads which one is checked.
class QLicenseAgreement : public FramelessDialog
{
    Q_OBJECT
public:
    explicit QLicenseAgreement(QWidget* parent = nullptr);

    // Loads the agreement file of the interface language; a missing file
    // leaves the text empty, with no fallback to another language.
    void GetLicenseEntry();
    // "<Resources>/Eula_XX.txt" for the interface language.
    static QString AgreementFilePath();

    QTextEdit* AgreementTextEdit;
    QLabel* label;
    QPushButton* AgreeButton;
    QPushButton* DisagreeButton;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};
