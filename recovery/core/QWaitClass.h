#pragma once

#include <QWidget>

// The start-up splash: the first window of the program.
class QWaitClass : public QWidget
{
    Q_OBJECT
public:
    explicit QWaitClass(QWidget* parent = nullptr);
};
