#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The read-error question of the optical saver: Continue writes 10 (11 with
// "Do this for all files"), Ignore 20 (21); the for-all flag goes to its
// own pointer.
class QInfoDlg : public QDialog
{
    Q_OBJECT
public:
    QInfoDlg(int* answer, int* forAll, const QString& text, QWidget* parent = nullptr);

    QLabel* label_Msg;
    QPushButton* ContinueBtn;
    QPushButton* IgnoreBtn;
    QCheckBox* CheckForAll;

private:
    void Answer(int value);
    int* m_pAnswer;
    int* m_pForAll;
};
