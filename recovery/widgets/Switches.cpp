/*
 * Runs on/off switches as sliders whose handle glides between two rest values on a timer. A
 * release of the left button sets the state byte from the handle's own position and starts the
 * timer; each tick takes one step away from the end the byte names, and the byte flips on arrival,
 * just before the signal. The bytes live in pApp, so switches of one kind share them and must not
 * outlive it.
 */
#include "recovery/widgets/Switches.h"

#include "recovery/core/GlobalApp.h"

#include <QLabel>
#include <QMouseEvent>

GlidingSwitch::GlidingSwitch(unsigned char* state, int low, int high, int step, int intervalMs, QWidget* parent)
    : QSlider(parent), m_pState(state), m_nLow(low), m_nHigh(high), m_nStep(step), m_nInterval(intervalMs)
{
    connect(&m_timer, &QTimer::timeout, this, &GlidingSwitch::timercall);
}

void GlidingSwitch::mousePressEvent(QMouseEvent* event)
{
    // The slider's own handling would drag the handle or page it.
    if (event->buttons() & Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void GlidingSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Another switch may have changed the shared byte, so it is taken from this handle. Anywhere
    // but at the low end counts as high, and a click in mid-glide sends the handle down.
    StateByte() = value() != m_nLow ? 1 : 0;
    m_timer.start(m_nInterval);
}

void GlidingSwitch::enterEvent(QEvent*)
{
    setCursor(Qt::PointingHandCursor);
}

// Clamping makes the handle land exactly on the end, which the equality tests rely on. From 15 to
// 85 a step of 5 takes 14 ticks, a step of 10 takes 7.
bool GlidingSwitch::Step(QTimer& timer, int step)
{
    if (StateByte() == 1) {
        setValue(qMax(m_nLow, value() - step));
        if (value() == m_nLow) {
            StateByte() = 0;
            timer.stop();
            return true;
        }
    } else {
        setValue(qMin(m_nHigh, value() + step));
        if (value() == m_nHigh) {
            StateByte() = 1;
            timer.stop();
            return true;
        }
    }
    return false;
}

void GlidingSwitch::timercall()
{
    if (Step(m_timer, m_nStep))
        emit toggled();
}

PreviewSwitch::PreviewSwitch(QWidget* parent)
    : GlidingSwitch(&pApp.m_bPreviewSwitchOn, 0, 100, 5, 10, parent)
{
}

DeepScanSwitch::DeepScanSwitch(QWidget* parent)
    : GlidingSwitch(&pApp.m_bDeepScanDrivePage, 0, 100, 5, 10, parent)
{
    // Every page lays it over a 29x16 base picture of the same size.
    setOrientation(Qt::Horizontal);
    // QSlider's default range stops at 99: the high end of 100 would never be reached and the
    // timer would run on.
    setRange(0, 100);
    setFixedSize(29, 16);
}

RecoverSwitch::RecoverSwitch(int index, int autoStep, QWidget* parent)
    : GlidingSwitch(&pApp.m_bRecoverSwitch[index], 15, 85, 5, 15, parent), m_nAutoStep(autoStep)
{
    connect(&m_autoTimer, &QTimer::timeout, this, &RecoverSwitch::autotimercall);
}

// The direction comes from the state byte as it stands: 1 glides down, 0 up.
void RecoverSwitch::StartAutoGlide()
{
    m_autoTimer.start(15);
}

void RecoverSwitch::autotimercall()
{
    if (Step(m_autoTimer, m_nAutoStep))
        emit autotoggled();
}

// The slider's wheel handling would move the handle without updating the state byte.
void RecoverSwitch::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void DressSwitch(QLabel* base, QSlider* handle, bool on)
{
    base->setPixmap(QPixmap(on ? QStringLiteral(":/images/Resources/img_TurnoffPreview.png")
                               : QStringLiteral(":/images/Resources/img_TurnonPreview.png")));
    handle->setStyleSheet(QStringLiteral("QSlider::groove:horizontal {border: 1px;height: 16px;}"
                                         "QSlider::handle:horizontal {image: url(:/images/Resources/%1);width: 17px;"
                                         "height:16px;margin: -5px 0;border-radius: 0px;}")
                              .arg(on ? QStringLiteral("img_SliderOff.png") : QStringLiteral("img_SliderOn.png")));
}
