#pragma once

#include <QPushButton>

// The window buttons of the frameless title bars: flat, 12 x 12 icons, mouse
// tracking, and signals for the pointer entering, leaving and pressing.
class TitleBarButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TitleBarButton(QWidget* parent = nullptr);

signals:
    void MouseEnter();
    void MouseLeave();
    void MousePressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

class MinimizeButton : public TitleBarButton
{
    Q_OBJECT
public:
    using TitleBarButton::TitleBarButton;
};

class MaximizeButton : public TitleBarButton
{
    Q_OBJECT
public:
    using TitleBarButton::TitleBarButton;
};

class CloseTitleButton : public TitleBarButton
{
    Q_OBJECT
public:
    using TitleBarButton::TitleBarButton;
};
