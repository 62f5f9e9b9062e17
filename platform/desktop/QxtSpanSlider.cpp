/*
 * Keeps a pair of values on top of QSlider's range and does its own drawing and mouse handling. A
 * press picks a handle and is then treated as a first move: the point becomes a value, the setter
 * for that handle applies the movement mode, and setSpan sorts, clamps, stores and announces the
 * pair. Painting and hit testing share Position, so handles are grabbed where they are drawn. A
 * change of range sends the pair through setSpan again.
 */
#include "platform/desktop/QxtSpanSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

constexpr int kHandle = 12;

} // namespace

QxtSpanSlider::QxtSpanSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    // Shrinking the range to 0..10 turns a span of 0..99 into 0..10; growing it to 0..200 leaves
    // 0..99 as it is.
    connect(this, &QSlider::rangeChanged, this, [this] { KeepInRange(); });
    m_lower = minimum();
    m_upper = maximum();
}

QxtSpanSlider::QxtSpanSlider(int lower, int upper, QWidget* parent) : QxtSpanSlider(parent)
{
    m_lower = lower;
    m_upper = upper;
}

// Sorts the pair and repaints but emits no signal, unlike setSpan.
void QxtSpanSlider::SetInitialSettings(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
    update();
}

void QxtSpanSlider::KeepInRange()
{
    setSpan(std::clamp(m_lower, minimum(), maximum()), std::clamp(m_upper, minimum(), maximum()));
}

// The arguments may come in either order: 80 and 50 are stored as 50..80. The lower value is
// announced before the upper one is stored; spanChanged comes last, with both in place, and is
// emitted even when neither changed.
void QxtSpanSlider::setSpan(int lower, int upper)
{
    const int low = std::clamp(std::min(lower, upper), minimum(), maximum());
    const int high = std::clamp(std::max(lower, upper), minimum(), maximum());
    if (low != m_lower) {
        m_lower = low;
        emit lowerValueChanged(low);
    }
    if (high != m_upper) {
        m_upper = high;
        emit upperValueChanged(high);
    }
    emit spanChanged(m_lower, m_upper);
    update();
}

void QxtSpanSlider::setLowerValue(int lower)
{
    switch (m_mode) {
    case NoCrossing:
        lower = std::min(lower, m_upper);
        break;
    case NoOverlapping:
        // With the upper value at 50, a request for 60 is held at 49; NoCrossing would allow 50.
        lower = std::min(lower, m_upper - 1);
        break;
    case FreeMovement:
        break;
    }
    setSpan(lower, m_upper);
}

void QxtSpanSlider::setUpperValue(int upper)
{
    switch (m_mode) {
    case NoCrossing:
        upper = std::max(upper, m_lower);
        break;
    case NoOverlapping:
        upper = std::max(upper, m_lower + 1);
        break;
    case FreeMovement:
        break;
    }
    setSpan(m_lower, upper);
}

// Gives the pixel of a handle's centre. The travel is one handle shorter than the widget, so
// handles at both ends stay inside: 212 pixels wide with a range of 0..100, value 50 lies at 100 +
// 6 = 106.
int QxtSpanSlider::Position(int value) const
{
    const int length = (orientation() == Qt::Horizontal ? width() : height()) - kHandle;
    return QStyle::sliderPositionFromValue(minimum(), maximum(), value, std::max(0, length)) + kHandle / 2;
}

int QxtSpanSlider::ValueAt(const QPoint& point) const
{
    const int length = (orientation() == Qt::Horizontal ? width() : height()) - kHandle;
    // Undoes Position's half-handle offset; points beyond the travel count as its nearest end.
    const int at = (orientation() == Qt::Horizontal ? point.x() : point.y()) - kHandle / 2;
    return QStyle::sliderValueFromPosition(minimum(), maximum(), std::clamp(at, 0, std::max(0, length)),
                                           std::max(0, length));
}

QRect QxtSpanSlider::HandleRect(int value) const
{
    const int at = Position(value);
    if (orientation() == Qt::Horizontal)
        return {at - kHandle / 2, 0, kHandle, height()};
    return {0, at - kHandle / 2, width(), kHandle};
}

void QxtSpanSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool horizontal = orientation() == Qt::Horizontal;
    // Inset by half a handle, so the groove ends at the handles' outermost centres.
    const QRect groove = horizontal ? QRect(kHandle / 2, height() / 2 - 3, width() - kHandle, 6)
                                    : QRect(width() / 2 - 3, kHandle / 2, 6, height() - kHandle);
    painter.setPen(QColor(0x99, 0x99, 0x99));
    painter.setBrush(QColor(0xB1, 0xB1, 0xB1));
    painter.drawRect(groove);
    const int from = Position(m_lower);
    const int to = Position(m_upper);
    painter.setBrush(QColor(0x33, 0x99, 0xFF));
    painter.drawRect(horizontal ? QRect(from, groove.top(), to - from, groove.height())
                                : QRect(groove.left(), from, groove.width(), to - from));
    // Drawn last to cover the bar's ends; where the handles overlap, the upper one is on top.
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(HandleRect(m_lower), 3, 3);
    painter.drawRoundedRect(HandleRect(m_upper), 3, 3);
}

void QxtSpanSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The nearer handle is taken; on a tie the one the press lies beyond.
    const int at = orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y();
    const int toLower = std::abs(at - Position(m_lower));
    const int toUpper = std::abs(at - Position(m_upper));
    // With both handles at 106, a press at 103 takes the lower and one at 109 the upper, so a
    // handle that may not cross the other can still move that way.
    m_pressed = toLower < toUpper || (toLower == toUpper && at < Position(m_lower)) ? LowerHandle : UpperHandle;
    setSliderDown(true);
    // Brings the handle to the pointer at once, without waiting for a drag.
    mouseMoveEvent(event);
    event->accept();
}

void QxtSpanSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == NoHandle) {
        event->ignore();
        return;
    }
    const int value = ValueAt(event->pos());
    if (m_pressed == LowerHandle)
        setLowerValue(value);
    else
        setUpperValue(value);
    event->accept();
}

void QxtSpanSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Later moves are ignored until the next left press.
    m_pressed = NoHandle;
    setSliderDown(false);
    event->accept();
}
