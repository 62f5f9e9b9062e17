#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;

// The summary shown when a scan has found something: a picture, "Scanning
// Completed Successfully!", the caller's summary and advice, and OK.
class MsgInfoDlg : public FramelessDialog
{
    Q_OBJECT
public:
    explicit MsgInfoDlg(QWidget* parent = nullptr);

    // Sized to the texts it holds once the caller has set them: the title on
    // one line, every line of the summary and the advice shown.
    void FitToTexts();

    QLabel* ImageLabel;
    QLabel* ScanCompleteLabel;
    QLabel* DataFoundLabel;
    QPushButton* CloseButton;
    QLabel* BulbLabel;
    QLabel* DeepScanInfoLabel;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    // Puts `label` in a scroll area `height` pixels high where it stood:
    // its text is taller than the screen leaves room for.
    void ScrollLabel(QLabel* label, int height);
};
