#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QFrame;
class QPushButton;

// The about box: product, version, the system it runs on, a mail to support
// and the licence document.
class AboutDlg : public FramelessDialog
{
    Q_OBJECT
public:
    static constexpr const char* kVersion = "16.3.0.0";

    explicit AboutDlg(QWidget* parent = nullptr);

    // The value after "ProductName:" or "ProductVersion:" (any case) of a
    // sw_vers output.
    static QString SwVersValue(const QString& output, const QString& key);

    QLabel* LabelPixmap;
    QLabel* label;
    QFrame* frame;
    QLabel* label_18;
    QLabel* CopyrightLabel;
    QLabel* label_20;
    QLabel* line1;
    QLabel* label_6;
    QLabel* label_17;
    QLabel* label_16;
    QLabel* line2;
    QLabel* label_22;
    QLabel* OSLabel;
    QLabel* label_15;
    QLabel* VersionLabel;
    QPushButton* SupportBtn;
    QPushButton* LicenseButton;
    QPushButton* CloseButton;

public slots:
    void OpenLicense();
    void OpenSupport();

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    void init();
    void GetSystemInfo();
    void GetSUpport();
};
