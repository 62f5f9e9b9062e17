#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;

// Asks whether an empty Deleted List of a quick scan shall be followed by a
// deep scan; after exec() the checked button is the answer.
class DeepScanInfoDlg : public FramelessDialog
{
    Q_OBJECT
public:
    explicit DeepScanInfoDlg(QWidget* parent = nullptr);

    QPushButton* NoButton;
    QPushButton* YesButton;
    QLabel* PixmapLabel;
    QLabel* label;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
    void FitTexts() override;
};
