/*
 * Draws a round gauge with a value arc, an inner disc and a two-line text. The setters store what
 * changed and ask for a repaint; the format setters also note which placeholders occur, and the
 * range, zero position and colour setters can mark the gradient brush as stale. paintEvent() then
 * refreshes the brush and draws everything into an off-screen image, from the background up to the
 * text, before copying it to the widget. The scan phase, stage and language are read from pApp at
 * paint time, so a change there shows only with the next repaint.
 */
#include "recovery/widgets/ScanningGraph.h"

#include "recovery/core/GlobalApp.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// Selects both the caption under the number and the font size that goes with it.
bool TreeStage()
{
    return pApp.m_bDeepScan && pApp.m_bCreatingTreePhase;
}

} // namespace

QScanningGraph::QScanningGraph(QWidget* parent)
    : QScanningGraph(Shape{12, 10, 5056, 4288, 0.89, QRect(32, 172, 5, 5), 5, QRect(173, 172, 5, 5),
                           {{18, 21}, {16, 19}, {20, 23}}},
                     parent)
{
}

QScanningGraph::QScanningGraph(const Shape& shape, QWidget* parent) : QWidget(parent), m_shape(shape)
{
}

QScanningSmallGraph::QScanningSmallGraph(QWidget* parent)
    : QScanningGraph(Shape{11, 9, 5072, 4256, 0.86, QRect(24, 122, 4, 4), 4, QRect(122, 122, 5, 5),
                           {{12, 15}, {11, 14}, {14, 17}}},
                     parent)
{
}

void QScanningGraph::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    // Swapped bounds are accepted: setRange(100, 0) gives 0 to 100, and a value of 150 is then cut
    // to 100.
    if (m_max < m_min)
        qSwap(m_min, m_max);
    m_value = qBound(m_min, m_value, m_max);
    if (!m_gradientData.isEmpty())
        m_rebuildBrush = true;
    update();
}

void QScanningGraph::setMinimum(double minimum)
{
    // A minimum above the maximum becomes the new maximum: with 0 to 100, setMinimum(120) gives
    // 100 to 120.
    setRange(minimum, m_max);
}

void QScanningGraph::setMaximum(double maximum)
{
    // A new maximum starts the gauge afresh.
    m_value = 0;
    // The range is rebuilt around zero and an earlier minimum is lost: 50 gives 0 to 50, and -5
    // gives -5 to 0. Set a different minimum after this call.
    m_min = qMin(0.0, maximum);
    m_max = qMax(0.0, maximum);
    if (!m_gradientData.isEmpty())
        m_rebuildBrush = true;
    update();
}

void QScanningGraph::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = qBound(m_min, value, m_max);
    update();
}

void QScanningGraph::setValue(int value)
{
    // The cast selects the double overload; without it this method would call itself without end.
    setValue(double(value));
}

void QScanningGraph::setNullPosition(double position)
{
    if (position == m_nullPosition)
        return;
    m_nullPosition = position;
    if (!m_gradientData.isEmpty())
        m_rebuildBrush = true;
    update();
}

void QScanningGraph::setBarStyle(BarStyle style)
{
    if (style != m_barStyle) {
        m_barStyle = style;
        update();
    }
}

void QScanningGraph::setOutlinePenWidth(double width)
{
    if (width != m_outlinePenWidth) {
        m_outlinePenWidth = width;
        update();
    }
}

void QScanningGraph::setDataPenWidth(double width)
{
    if (width != m_dataPenWidth) {
        m_dataPenWidth = width;
        update();
    }
}

void QScanningGraph::setDataColors(const QVector<QPair<double, QColor>>& stops)
{
    if (stops == m_gradientData)
        return;
    m_gradientData = stops;
    m_rebuildBrush = true;
    update();
}

void QScanningGraph::setFormat(const QString& format)
{
    if (format == m_format)
        return;
    m_format = format;
    valueFormatChanged();
}

void QScanningGraph::resetFormat()
{
    m_format.clear();
    valueFormatChanged();
}

void QScanningGraph::setDecimals(int decimals)
{
    if (decimals < 0 || decimals == m_decimals)
        return;
    m_decimals = decimals;
    valueFormatChanged();
}

// Records which placeholders the format holds, as bits: 1 for %v, 2 for %p, 4 for %m.
// valueToText() replaces only those flagged, so each change of m_format has to be followed by this
// call.
void QScanningGraph::valueFormatChanged()
{
    m_updateFlags = 0;
    if (m_format.contains(QLatin1String("%v")))
        m_updateFlags |= 1;
    if (m_format.contains(QLatin1String("%p")))
        m_updateFlags |= 2;
    if (m_format.contains(QLatin1String("%m")))
        m_updateFlags |= 4;
    update();
}

QString QScanningGraph::valueToText(double value) const
{
    QString text = m_format;
    if (m_updateFlags & 1)
        text.replace(QLatin1String("%v"), QString::number(value, 'f', m_decimals));
    if (m_updateFlags & 2) {
        // The test for zero also covers an empty range, which would otherwise divide zero by zero.
        // In a range of 0 to 200, a value of 50 gives 25 percent.
        const double percent = value - m_min == 0 ? 0 : (value - m_min) / (m_max - m_min) * 100.0;
        text.replace(QLatin1String("%p"), QString::number(percent, 'f', m_decimals));
    }
    // Counts the whole steps with both ends included: a range of 1 to 100 gives 100.
    if (m_updateFlags & 4)
        text.replace(QLatin1String("%m"), QString::number(m_max - m_min + 1, 'f', m_decimals));
    return text + QLatin1Char('\n') + (TreeStage() ? tr("Completed") : tr("Scanned"));
}

void QScanningGraph::rebuildDataBrushIfNeeded()
{
    if (!m_rebuildBrush)
        return;
    // Cleared before setPalette(), which itself asks for a repaint: that paint finds the flag down
    // and does not set the palette again.
    m_rebuildBrush = false;
    QConicalGradient gradient(0.5, 0.5, m_nullPosition);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    // Conical gradients run counter-clockwise but the value arc runs clockwise, so the stops are
    // mirrored: a stop at 0.25 goes to 0.75, a quarter turn clockwise from the zero position. The
    // stops span a full turn, so on a gauge from 0 the 270-degree arc ends at stop 0.75.
    for (const auto& stop : qAsConst(m_gradientData))
        gradient.setColorAt(1.0 - stop.first, stop.second);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::Highlight, QBrush(gradient));
    setPalette(palette);
}

void QScanningGraph::paintEvent(QPaintEvent*)
{
    const int outerRadius = qMin(width(), height());
    const QRectF baseRect(1, 1, outerRadius - 2, outerRadius - 2);
    QImage image(outerRadius, outerRadius, QImage::Format_ARGB32_Premultiplied);
    {
        // The image starts with undefined pixels, so the background has to be filled first. The
        // inner scope ends this painter before the image is drawn onto the widget.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        rebuildDataBrushIfNeeded();
        drawBackground(painter, image.rect());
        drawBase(painter, baseRect);
        // The full gauge is 270 degrees: in a range of 0 to 100, a value of 50 gives 135.
        const double arcLength = 270.0 / (m_max - m_min) * m_value;
        drawValue(painter, baseRect, m_value, arcLength);
        QRectF innerRect;
        double innerRadius = 0;
        calculateInnerRect(baseRect, outerRadius, innerRect, innerRadius);
        drawInnerBackground(painter, innerRect);
        drawText(painter, innerRect, innerRadius, m_value);
    }
    QPainter widgetPainter(this);
    widgetPainter.fillRect(baseRect, palette().window());
    widgetPainter.drawImage(0, 0, image);
}

void QScanningGraph::drawBackground(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, palette().window());
}

void QScanningGraph::drawBase(QPainter& painter, const QRectF& rect)
{
    switch (m_barStyle) {
    case StyleDonut: {
        const QColor track(36, 36, 55);
        painter.setPen(QPen(track, m_shape.trackWidth, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        painter.setBrush(track);
        // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock. In the
        // larger shape 5056 and 4288 mean a start at 316 degrees and a sweep of 268, ending at
        // 224, which leaves the gap at the bottom.
        painter.drawArc(QRect(int(rect.left() + 5), int(rect.top() + 5), int(rect.width() - 10),
                              int(rect.height() - m_shape.trackHeightCut)),
                        m_shape.trackStart, m_shape.trackSpan);
        break;
    }
    case StylePie:
        painter.setPen(QPen(palette().base().color(), m_outlinePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(palette().base());
        painter.drawEllipse(rect);
        break;
    case StyleLine:
        painter.setPen(QPen(palette().base().color(), m_outlinePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        // Moved inwards by half the pen width so that the stroke stays inside the rectangle;
        // drawValue() uses the same inset to lie on this ring.
        painter.drawEllipse(rect.adjusted(m_outlinePenWidth / 2, m_outlinePenWidth / 2, -m_outlinePenWidth / 2,
                                          -m_outlinePenWidth / 2));
        break;
    }
}

void QScanningGraph::drawValue(QPainter& painter, const QRectF& rect, double value, double arcLength)
{
    // This also catches an empty range, where the bounded value equals m_min and the arc length
    // comes from a division by zero.
    if (value == m_min)
        return;
    if (m_barStyle == StyleLine) {
        painter.setPen(QPen(palette().highlight().color(), m_dataPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(rect.adjusted(m_outlinePenWidth / 2, m_outlinePenWidth / 2, -m_outlinePenWidth / 2,
                                      -m_outlinePenWidth / 2),
                        int(m_nullPosition * 16), int(-arcLength * 16));
        return;
    }
    // Pie and donut both draw a full wedge from the centre. The donut gets its ring shape only
    // when drawInnerBackground() covers the middle, so that has to come later.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(rect.center());
    path.arcTo(rect, m_nullPosition, -arcLength);
    path.lineTo(rect.center());
    // The fallback is the pen colour drawBase() left on the painter, so the base has to be drawn
    // before the value.
    const QColor phase = themeColour(painter.pen().color());
    painter.setBrush(palette().highlight());
    painter.setPen(QPen(phase, m_dataPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(path);
    painter.setPen(QPen(phase, m_shape.startCapPen));
    painter.setBrush(Qt::lightGray);
    // Half a circle, from -135 to 45 degrees, whose lower right side rounds off the start of the
    // arc.
    painter.drawArc(m_shape.startCap, -135 * 16, 180 * 16);
    // The end dot appears only above 99 percent: in a range of 0 to 200, a value of 199 shows it
    // and 197 does not.
    if ((value - m_min) / (m_max - m_min) * 100.0 > 99.0) {
        painter.setPen(QPen(phase, 5));
        painter.drawEllipse(m_shape.endCap);
    }
}

QColor QScanningGraph::phaseColour(unsigned int phase, const QColor& fallback)
{
    static const QColor kColours[6] = {{255, 96, 0}, {41, 203, 65}, {241, 95, 116},
                                       {0, 255, 210}, {247, 216, 66}, {96, 138, 232}};
    // Phases count from 1 and the table from 0; phase 0 and those above 6 take the fallback
    // instead of reading outside the table.
    return phase >= 1 && phase <= 6 ? kColours[phase - 1] : fallback;
}

QColor QScanningGraph::themeColour(const QColor& fallback) const
{
    return phaseColour(pApp.m_nPhaseCode, fallback);
}

void QScanningGraph::calculateInnerRect(const QRectF&, double outerRadius, QRectF& innerRect, double& innerRadius)
{
    // Both radius values are really side lengths. With 200 and a factor of 0.89 the inner side is
    // 178 and the margin 11, so the square is centred at (11, 11, 178, 178).
    innerRadius = m_barStyle == StyleLine ? outerRadius - m_outlinePenWidth : m_shape.innerFactor * outerRadius;
    const double delta = (outerRadius - innerRadius) / 2;
    innerRect = QRectF(delta, delta, innerRadius, innerRadius);
}

void QScanningGraph::drawInnerBackground(QPainter& painter, const QRectF& rect)
{
    if (m_barStyle != StyleDonut)
        return;
    const QColor body(96, 96, 109);
    painter.setPen(QPen(body, 0));
    painter.setBrush(body);
    painter.drawEllipse(rect);
}

void QScanningGraph::drawText(QPainter& painter, const QRectF& rect, double, double value)
{
    if (m_format.isEmpty())
        return;
    const int language = pApp.m_bSpanish ? 0 : pApp.m_bItalian ? 1 : 2;
    QFont font(QStringLiteral("Helvetica Neue"));
    // The rows are Spanish, Italian and everything else, with Spanish winning if both flags are
    // set; the first column is for the tree stage. Italian on the larger shape gets 16 points in
    // that stage and 19 otherwise.
    font.setPointSize(m_shape.textPoints[language][TreeStage() ? 0 : 1]);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, valueToText(value));
}
