/*
 * Declares three modal-style guides built on FramelessDialog, each concerned with a permission or
 * protection step on a Mac. They share one pattern: a constructor, child widgets held as public
 * raw pointers, and three protected overrides that supply a geometry for a language, the widgets
 * to place and the translated texts. The two how-to dialogs also have public slots for signals to
 * reach, while the offer dialog has none and keeps a variant byte instead.
 */
#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;

// How to switch System Integrity Protection off from the recovery
// environment; OK only closes it, the operation is not started.
class T2M1RecoveryModeInfo : public FramelessDialog
{
    Q_OBJECT
public:
    explicit T2M1RecoveryModeInfo(QWidget* parent = nullptr);

    QPushButton* OkButton;
    QLabel* InfoLabel;
    QLabel* LineLabel;
    QLabel* Step1Image;
    QPushButton* RecoveryModeButton;
    QLabel* LineLabel_2;
    QPushButton* SupportLinkButton;
    QLabel* Step1Desc;
    QLabel* Step2Desc;
    QLabel* Step3Desc;
    QLabel* InfoLabelText;
    QLabel* InfoLabelText_2;
    QLabel* InfoLabelText_3;
    QLabel* InfoLabelText_4;
    QLabel* InfoLabelText_5;

public slots:
    void RecoveryModeStep();
    void EmailTechSupport();

protected:
    // Const, so the geometry has to follow from the language argument and the present state,
    // without changing the dialog.
    DialogGeometry GeometryFor(LanguageType language) const override;
    // Labels and buttons travel as plain QWidget pointers, so one list can hold both kinds.
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};

// The deep-scan offer on a T2 (32) or Apple-silicon (16) Mac.
class T2M1MessageDialog : public FramelessDialog
{
    Q_OBJECT
public:
    // The chip kind has no default, so the caller must know it before building the dialog;
    // explicit keeps a bare number from turning into a dialog by conversion.
    explicit T2M1MessageDialog(unsigned char chipKind, QWidget* parent = nullptr);

    QLabel* PixmapLabel;
    QPushButton* CancelButton;
    QPushButton* EnableExtensionButton;
    QLabel* EnableExtensionLabel;
    QPushButton* DisableSIPButton;
    QLabel* DisableSIPLabel;
    unsigned char m_nVariant;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};

// How to grant Full Disk Access; OK closes it and the scan is not started.
class T2M1FullDiskAccessDialog : public FramelessDialog
{
    Q_OBJECT
public:
    explicit T2M1FullDiskAccessDialog(QWidget* parent = nullptr);

    QLabel* FullDiskPixmapLabel;
    QPushButton* OKButton;
    QLabel* LineLabel;
    QLabel* AssignFullDiskLabel;
    QPushButton* OpenSecurityButton;
    QLabel* Step1DescLabel;
    QLabel* Step2DescLabel;
    QLabel* Step3DescDataLabel;
    QLabel* Step4DescLabel;
    QLabel* Step1Label;
    QLabel* Step2Label;
    QLabel* Step3Label;
    QLabel* Step4Label;
    QPushButton* HelpButton;
    QLabel* Step3DescPhotoLabel;

public slots:
    void OpenSecurityPreferences();
    void OpenHelp();

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};
