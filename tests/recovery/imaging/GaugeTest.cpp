// The round gauge's centre text: the percentage rounded, so the copy's last
// value one step short of the maximum reads 100.
#include "recovery/imaging/QCreateImageGraph.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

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
