#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;

// The dialogs that point to the laboratory service: a web request form and a
// telephone number of the interface language, and contacts outside the US.
class LabDialogBase : public FramelessDialog
{
    Q_OBJECT
public:
    QLabel* PixmapLabel;
    QLabel* TopDescLabel;
    QLabel* FreeConsultNoLabel;
    QLabel* LeftWebRequestLabel;
    QPushButton* WebRequestFormBtn;
    QLabel* RightWebRequestLabel;
    QLabel* CallUsNoLabel;
    QPushButton* OutsideUSButton;
    QPushButton* CloseButton;

public slots:
    void OnWebRequestForm();
    void GoToOutsideUSLink();

protected:
    enum Kind { Service, Consult, ConsultForData };
    LabDialogBase(Kind kind, const char* formName, QWidget* parent);

    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void PlaceExtras() override;

private:
    Kind m_kind;
};

class LabServiceDlg : public LabDialogBase
{
    Q_OBJECT
public:
    explicit LabServiceDlg(QWidget* parent = nullptr);
};

// Offered when the user quits a start page; Close is checkable.
class LabConsultDlg : public LabDialogBase
{
    Q_OBJECT
public:
    explicit LabConsultDlg(QWidget* parent = nullptr);
};

// Offered when the user quits the results window; Close is checkable.
class LabConsultDlgForData : public LabDialogBase
{
    Q_OBJECT
public:
    explicit LabConsultDlgForData(QWidget* parent = nullptr);
};
