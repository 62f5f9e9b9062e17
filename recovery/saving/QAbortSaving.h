#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QPushButton;

// Asked when Stop was pressed in the middle of a file: writes 0 (Continue
// Saving), 1 (Save File && Abort) or 2 (Abort Immediately) into the answer.
// A top-level window centred on the screen; only its buttons close it.
class QAbortSaving : public FramelessDialog
{
    Q_OBJECT
public:
    QAbortSaving(const QString& fileName, int* answer, QWidget* parent = nullptr);

    QLabel* labelAbortMsg;
    QPushButton* continueSaveBtn;
    QPushButton* saveAbortBtn;
    QPushButton* AbortNowBtn;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    void Answer(int value);
    QString m_strFileName;
    int* m_pResult;
};
