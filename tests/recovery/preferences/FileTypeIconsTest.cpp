// The file-type pictures of the Preferences lists: one per type id of the
// shipped catalogue, every one of them a picture the program carries, and
// the generic file picture past the table.
#include "recovery/preferences/FileTypeIcons.h"

#include "recovery/widgets/WidgetImages.h"

#include <QFile>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

TEST(FileTypeIcons, EveryIdHasAPictureTheProgramCarries)
{
    InitWidgetImages();
    const QString generic = QStringLiteral(":/images/Resources/img_File.png");
    for (int id = 0; id < 236; ++id) {
        const QString path = FileTypeIconPath(id);
        EXPECT_TRUE(path.startsWith(QStringLiteral(":/images/Format/"))) << id;
        EXPECT_FALSE(QImage(path).isNull()) << id << " " << path.toStdString();
    }
    EXPECT_EQ(FileTypeIconPath(0), FileTypeIconPath(1));   // two signatures of one type
    for (int id : {236, 255, -1})
        EXPECT_EQ(FileTypeIconPath(id), generic) << id;
    EXPECT_FALSE(QImage(generic).isNull());
    // The lists show the picture at the size they ask for.
    const QIcon icon = SetIconForItem(14);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(48, 48).size(), QSize(48, 48));
    EXPECT_EQ(SetIconForItem(14).pixmap(16, 16).size(), QSize(16, 16));
}
