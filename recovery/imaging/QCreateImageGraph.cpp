#include "recovery/imaging/QCreateImageGraph.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QColor ThemeColour(int code)
{
    switch (code) {
    case 1: return {255, 96, 0};
    case 3: return {241, 95, 116};
    case 4: return {0, 255, 210};
    case 5: return {247, 216, 66};
    case 6: return {96, 138, 232};
    default: return {41, 203, 65};
    }
}

} // namespace

QCreateImageGraph::QCreateImageGraph(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("m_pGauge"));
}

int QCreateImageGraph::percent() const
{
    const double span = m_fMaximum - m_fMinimum;
    if (span <= 0)
        return 0;
    // Rounded as the text shows it: the copy ends one step short of the
    // maximum, which reads as 100 %.
    return static_cast<int>(std::lround((m_fValue - m_fMinimum) * 100.0 / span));
}

void QCreateImageGraph::setPhaseCode(int code)
{
    m_theme = ThemeColour(code);
    update();
}

void QCreateImageGraph::setRange(double minimum, double maximum)
{
    if (minimum > maximum)
        std::swap(minimum, maximum);
    m_fMinimum = minimum;
    m_fMaximum = maximum;
    m_fValue = std::clamp(m_fValue, m_fMinimum, m_fMaximum);
    update();
}

void QCreateImageGraph::setMaximum(double maximum)
{
    m_fMinimum = 0;
    m_fMaximum = maximum;
    if (m_fMaximum < 0)
        std::swap(m_fMinimum, m_fMaximum);
    m_fValue = 0;
    update();
}

void QCreateImageGraph::setValue(double value)
{
    const double pulled = std::clamp(value, m_fMinimum, m_fMaximum);
    if (pulled == m_fValue)
        return;
    m_fValue = pulled;
    update();
}

void QCreateImageGraph::setValue(int value)
{
    setValue(static_cast<double>(value));
}

void QCreateImageGraph::paintEvent(QPaintEvent*)
{
    const int side = std::min(width(), height());
    if (side < 8)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF base(1, 1, side - 2, side - 2);
    const double track = side / 10.0;
    const QRectF arc = base.adjusted(track / 2, track / 2, -track / 2, -track / 2);

    // The track opens at the bottom: it runs from 225 degrees clockwise by 270.
    QPen pen(QColor(60, 60, 72), track, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(pen);
    painter.drawArc(arc, 225 * 16, -270 * 16);

    const double span = m_fMaximum - m_fMinimum;
    const double sweep = span > 0 ? 270.0 * (m_fValue - m_fMinimum) / span : 0;
    if (sweep > 0) {
        pen.setColor(m_theme);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawArc(arc, 225 * 16, static_cast<int>(-sweep * 16));
    }

    const QRectF inner = base.adjusted(track * 1.5, track * 1.5, -track * 1.5, -track * 1.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(50, 50, 60));
    painter.drawEllipse(inner);

    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPixelSize(std::max(8, static_cast<int>(inner.height() / 4)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(inner.adjusted(0, 0, 0, -inner.height() / 5), Qt::AlignCenter,
                     QString::number(percent()) + QLatin1Char('%'));
    font.setPixelSize(std::max(6, static_cast<int>(inner.height() / 10)));
    painter.setFont(font);
    painter.setPen(m_theme);
    painter.drawText(inner.adjusted(0, inner.height() / 3, 0, 0), Qt::AlignCenter,
                     percent() >= 100 ? tr("Completed") : tr("Imaging"));
}
