#include "tests/support/ResourceNames.h"
#include "videorepair/workflow/VideoImages.h"

#include <gtest/gtest.h>

// Every picture the video program names loads: its own sources and the video
// look of the stop and exit questions it shares with the photo program.
TEST(VideoPictures, EveryNameTheProgramAsksForLoads)
{
    InitVideoImages();
    QStringList names = ResourceNamesIn(QStringLiteral("videorepair"));
    names += ResourceNamesIn(QStringLiteral("common/dialogs"), QStringLiteral(":/images/"));
    names.removeDuplicates();

    EXPECT_TRUE(names.contains(QStringLiteral(":/images/all Small-1.png"))) << names.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral(":/images/Help.png")));
    EXPECT_TRUE(names.contains(QStringLiteral(":/images/Product.png")));
    EXPECT_GE(names.size(), 10);
    EXPECT_EQ(UnloadablePictures(names), QStringList()) << UnloadablePictures(names).join(QLatin1Char('\n')).toStdString();
}
