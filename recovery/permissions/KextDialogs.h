#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;

// Labels and buttons that the guidance dialogs share in look.
QLabel* GuidanceText(QWidget* parent, const char* name, int points = 15);
QLabel* StepNumber(QWidget* parent, const char* name);
QPushButton* GuidanceButton(QWidget* parent, const char* name, const QString& image, bool checkable = true);
// The picture folder of the interface language, in the geometry order
// (":/images/SIP/EN/" and its kin).
QString GuidancePictureFolder(const QString& base);

// The steps to the first approval of the kernel extension. Next asks the
// stager, then shows the hint and Continue, which the caller connects.
class AllowKEXTLoadDialog : public FramelessDialog
{
    Q_OBJECT
public:
    explicit AllowKEXTLoadDialog(QWidget* parent = nullptr);

    QLabel* ExtensionBlockedLabel;
    QLabel* SecurityAllowedLabel;
    QPushButton* CloseButton;
    QPushButton* FinishedButton;
    QLabel* Fig1Label;
    QLabel* Fig2Label;
    QLabel* LineLabel;
    QLabel* Step1DescLabel;
    QLabel* Step2DescLabel;
    QLabel* Step3DescLabel;
    QPushButton* NextButton;
    QLabel* Step1Label;
    QLabel* Step2Label;
    QLabel* Step3Label;
    QLabel* HintLabel;
    QLabel* MovieLabel;
    QLabel* LoadingLabel;

public slots:
    void OnNext();

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    bool m_bHigherOS;
};

// The steps to allow an extension that macOS knows but the user has not
// allowed yet; it runs nothing itself.
class AllowKEXTPendingDialog : public FramelessDialog
{
    Q_OBJECT
public:
    explicit AllowKEXTPendingDialog(QWidget* parent = nullptr);

    QLabel* Fig1Pixmap;
    QLabel* Fig2Pixmap;
    QLabel* Fig3Pixmap;
    QPushButton* FinishedButton;
    QLabel* Fig1Label;
    QLabel* Fig2Label;
    QLabel* Fig3Label;
    QLabel* LineLabel;
    QLabel* Step1DescLabel;
    QLabel* Step2DescLabel;
    QLabel* Step3DescLabel;
    QLabel* Step4DescLabel;
    QLabel* Step1Label;
    QLabel* Step2Label;
    QLabel* Step3Label;
    QLabel* Step4Label;
    QLabel* HintLabel;
    QPushButton* CancelButton;
    QLabel* MovieLabel;
    QLabel* LoadingLabel;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};

// The notice before the approval guidance: Next or Cancel, read after exec().
class KEXTMessageDialog : public FramelessDialog
{
    Q_OBJECT
public:
    explicit KEXTMessageDialog(QWidget* parent = nullptr);

    QLabel* PixmapLabel;
    QPushButton* NextButton;
    QPushButton* CancelButton;
    QLabel* label;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};
