#pragma once

#include "recovery/widgets/FramelessDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

// The progress of a save: three message lines, the overall bar and the bar
// of the file being written, and Stop, which holds the save, asks for
// confirmation and then asks the saving thread to stop (it then asks whether
// to finish the current file). Only the results window closes it.
class QSavingProgress : public FramelessDialog
{
    Q_OBJECT
public:
    explicit QSavingProgress(QWidget* parent = nullptr);

    QLabel* prgMsg1;
    QProgressBar* prgBarMain;
    QLabel* prgMsg2;
    QProgressBar* prgBarTemp;
    QLabel* prgMsg3;
    QPushButton* stopBtn;

public slots:
    void OnStopSaving();
    // The Stop question, asked once the save stands still for it.
    void AskStop(QObject* asker);

protected:
    DialogGeometry GeometryFor(LanguageType language) const override;
    QList<QWidget*> PlacedWidgets() const override;
    void retranslateUi() override;
};
