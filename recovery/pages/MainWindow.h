#pragma once

#include "recovery/chrome/MainWindowFrame.h"

// The page "Select What To Recover".
class MainWindow : public MainWindowFrame
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QString HelpPageFile() const override;

protected:
    void changeEvent(QEvent* event) override;
};
