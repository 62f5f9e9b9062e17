#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Asked when Stop was pressed in the middle of a file: writes 0 (Continue
// Saving), 1 (Save File && Abort) or 2 (Abort Immediately) into the answer;
// closed otherwise, the answer stays as the saving thread set it.
class QAbortSaving : public QDialog
{
    Q_OBJECT
public:
    QAbortSaving(const QString& fileName, int* answer, QWidget* parent = nullptr);

    QLabel* labelAbortMsg;
    QPushButton* continueSaveBtn;
    QPushButton* saveAbortBtn;
    QPushButton* AbortNowBtn;

private:
    void Answer(int value);
    int* m_pAnswer;
};
