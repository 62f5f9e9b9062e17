#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a save: three message lines, the overall bar and the bar
// of the file being written, and Stop, which asks the saving thread to stop
// (it then asks whether to finish the current file).
class QSavingProgress : public QDialog
{
    Q_OBJECT
public:
    explicit QSavingProgress(QWidget* parent = nullptr);

    QLabel* prgMsg1;
    QLabel* prgMsg2;
    QLabel* prgMsg3;
    QProgressBar* prgBarMain;
    QProgressBar* prgBarTemp;
    QPushButton* stopBtn;

public slots:
    void OnStopSaving();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
