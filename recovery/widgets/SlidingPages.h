#pragma once

#include <QEasingCurve>
#include <QPoint>
#include <QStackedWidget>

// A page stack that slides its pages sideways; the drive page keeps its drive
// tiles on such pages and reports which arrows may be pressed.
class CustomSlidesWidget : public QStackedWidget
{
    Q_OBJECT
public:
    enum t_direction { LEFT2RIGHT = 0, RIGHT2LEFT = 1, AUTOMATIC = 2 };

    explicit CustomSlidesWidget(QWidget* parent = nullptr);

    bool IsSliding() const { return m_active; }

signals:
    void animationFinished();
    void buttonHandle(bool previous, bool next);

public slots:
    void setSpeed(int speed) { m_speed = speed; }
    void setAnimation(QEasingCurve::Type type) { m_animationType = type; }
    void setWrap(bool wrap) { m_wrap = wrap; }
    void slideInNext();
    void slideInPrev();
    void slideInIdx(int index, t_direction direction = AUTOMATIC);
    void animationDoneSlot();

private:
    void slideInWgt(QWidget* widget, t_direction direction);

    int m_speed = 500;
    QEasingCurve::Type m_animationType = QEasingCurve::InSine;
    int m_now = 0;
    int m_next = 0;
    bool m_wrap = false;
    QPoint m_pointNow{0, 0};
    bool m_active = false;
};
