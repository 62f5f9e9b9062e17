#pragma once

#include "recovery/chrome/TaskWindowFrame.h"

// The Load Scan window: the scans saved earlier, to be reopened.
class LoadScanWindow : public TaskWindowFrame
{
    Q_OBJECT
public:
    explicit LoadScanWindow(QWidget* parent = nullptr);

    QString HelpPageFile() const override;
    // Fills the list of saved scans; called right after the window is shown.
    void OnInitialize();
};
