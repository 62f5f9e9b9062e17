#pragma once

#include <QWidget>

// The page "Select What To Recover".
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};
