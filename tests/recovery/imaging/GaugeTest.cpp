// The round gauge of the imaging window: the centre text's percentage
// rounded, so the copy's last value one step short of the maximum reads 100;
// the drawing checked pixel by pixel.
#include "recovery/core/GlobalApp.h"
#include "recovery/imaging/QCreateImageGraph.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ImageGauge, PercentIsRoundedToWholeNumbers)
{
    const struct
    {
        double maximum;
        int value;
        int percent;
    } cases[] = {
        {6695, 0, 0},   {6695, 33, 0},    {6695, 34, 1},     {6695, 3347, 50},
        {6695, 6694, 100}, {6695, 6695, 100}, {100, 40, 40},
    };
    WidgetTestState state;
    QCreateImageGraph gauge;
    for (const auto& c : cases) {
        gauge.setMaximum(c.maximum);
        gauge.setValue(c.value);
        EXPECT_EQ(gauge.percent(), c.percent) << c.value << " of " << c.maximum;
    }
}

namespace {

bool Near(QColor a, QColor b, int slack = 24)
{
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack
           && std::abs(a.blue() - b.blue()) <= slack;
}

QString Describe(QColor colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

} // namespace

// The gauge as the imaging window sets it up, drawn offscreen on its 210 x 210
// square: the track and inner disc always, the gradient sector from the null
// position and the start mark once the copy has begun, the end mark past 99 %,
// the marks in the gauge's own green whatever phase a scan left behind.
TEST(ImageGauge, DrawsTheScanGaugeInItsOwnGreen)
{
    WidgetTestState state;
    const QColor window(0, 0, 0);
    const QColor track(36, 36, 55);
    const QColor disc(96, 96, 109);
    const QColor fill(35, 199, 104);
    const QColor theme(41, 203, 65);
    pApp.m_nPhaseCode = 1;   // orange, as a quick scan leaves it
    pApp.m_bDeepScan = 0;
    QCreateImageGraph gauge;
    QPalette palette = gauge.palette();
    palette.setColor(QPalette::Window, window);
    gauge.setPalette(palette);
    gauge.setFixedSize(210, 210);
    gauge.setPhaseCode(2);
    gauge.setNullPosition(-135);
    gauge.setDecimals(0);
    gauge.setDataColors({{0, fill}, {0.5, fill}, {1, fill}});
    gauge.setMaximum(6695);

    struct Case { const char* name; double value; const char* text; bool sector; bool endMark; };
    const Case cases[] = {
        {"at the minimum", 0, "0%\nScanned", false, false},
        {"half way", 3347, "50%\nScanned", true, false},
        {"one step short", 6694, "100%\nScanned", true, true},
        {"above the maximum", 9000, "100%\nScanned", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gauge.setValue(c.value);
        EXPECT_LE(gauge.value(), 6695);
        EXPECT_EQ(gauge.valueToText(gauge.value()), QString::fromLatin1(c.text));
        const QImage image = gauge.grab().toImage();
        ASSERT_EQ(image.size(), QSize(210, 210));
        // The inner disc, 186.9 px across from 11.55 px: its edge, its centre.
        EXPECT_TRUE(Near(image.pixelColor(105, 105), disc)) << Describe(image.pixelColor(105, 105)).toStdString();
        EXPECT_TRUE(Near(image.pixelColor(13, 105), disc)) << Describe(image.pixelColor(13, 105)).toStdString();
        // Left of the disc: the track, or the sector that has swept over it.
        const QColor left = image.pixelColor(8, 105);
        EXPECT_TRUE(Near(left, c.sector ? fill : track)) << Describe(left).toStdString();
        // The round start mark at (32, 172), the end mark at (173, 172).
        const QColor start = image.pixelColor(34, 174);
        EXPECT_EQ(Near(start, theme, 60) || Near(start, QColor(Qt::lightGray), 60), c.sector)
            << Describe(start).toStdString();
        const QColor end = image.pixelColor(175, 174);
        EXPECT_EQ(Near(end, theme, 60), c.endMark) << Describe(end).toStdString();
    }
    // A new maximum starts the gauge afresh.
    gauge.setValue(40);
    gauge.setMaximum(100);
    EXPECT_EQ(gauge.value(), 0);
    pApp.m_nPhaseCode = 0;
}
