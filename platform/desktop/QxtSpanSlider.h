#pragma once

#include <QSlider>

// A horizontal or vertical slider with two handles, a lower and an upper
// value, that the user drags within the slider's range.
class QxtSpanSlider : public QSlider
{
    Q_OBJECT
public:
    enum HandleMovementMode {
        FreeMovement,   // the handles may cross
        NoCrossing,     // the handles may meet but not pass each other
        NoOverlapping,  // the handles keep at least one step apart
    };

    explicit QxtSpanSlider(QWidget* parent = nullptr);
    // Starts with the given span instead of the whole range.
    QxtSpanSlider(int lower, int upper, QWidget* parent = nullptr);

    HandleMovementMode handleMovementMode() const { return m_mode; }
    void setHandleMovementMode(HandleMovementMode mode) { m_mode = mode; }
    int lowerValue() const { return m_lower; }
    int upperValue() const { return m_upper; }
    // Sets both values at once, without the movement rule's pushing.
    void SetInitialSettings(int lower, int upper);

public slots:
    void setLowerValue(int lower);
    void setUpperValue(int upper);
    void setSpan(int lower, int upper);

signals:
    void lowerValueChanged(int lower);
    void upperValueChanged(int upper);
    void spanChanged(int lower, int upper);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum Handle { NoHandle, LowerHandle, UpperHandle };
    int Position(int value) const;
    int ValueAt(const QPoint& point) const;
    QRect HandleRect(int value) const;
    void KeepInRange();

    HandleMovementMode m_mode = FreeMovement;
    int m_lower = 0;
    int m_upper = 0;
    Handle m_pressed = NoHandle;
};
