#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QCheckBox;
class QLabel;
class QPushButton;

// The read-error question of the optical saver: Continue writes 10 (11 with
// "Do this for all files"), Ignore 20 (21); the for-all flag goes to its
// own pointer. A top-level window centred on the screen; only its buttons
// close it.
class QInfoDlg : public FramelessDialog
{
    Q_OBJECT
public:
    QInfoDlg(int* answer, int* forAll, const QString& text, QWidget* parent = nullptr);

    QLabel* label;
    QLabel* label_Msg;
    QCheckBox* CheckForAll;
    QPushButton* ContinueBtn;
    QPushButton* IgnoreBtn;

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;

private:
    void Answer(int value);
    int* m_pAnswer;
    int* m_pForAll;
};
