#include "photorepair/dialogs/PhotoImages.h"
#include "tests/support/ResourceNames.h"

#include <gtest/gtest.h>

// Every picture the photo program names in its sources loads, and the photo
// look of the stop and exit questions it shares with the video program. The
// shared dialogs also carry the video program's ":/images/" names; those
// belong to the other program and are checked there.
TEST(PhotoPictures, EveryNameTheProgramAsksForLoads)
{
    InitPhotoImages();
    QStringList names = ResourceNamesIn(QStringLiteral("photorepair"));
    names += ResourceNamesIn(QStringLiteral("common/dialogs"), QStringLiteral(":/res/"));
    names.removeDuplicates();

    // The scan sees names with blanks and names set as pixmaps, not only
    // style sheets.
    EXPECT_TRUE(names.contains(QStringLiteral(":/res/all Small-2.png"))) << names.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral(":/res/info.png")));
    EXPECT_GE(names.size(), 8);
    EXPECT_EQ(UnloadablePictures(names), QStringList()) << UnloadablePictures(names).join(QLatin1Char('\n')).toStdString();
}
