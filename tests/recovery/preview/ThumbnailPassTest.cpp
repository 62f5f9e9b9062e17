#include "recovery/preview/ThumbnailPass.h"

#include "recovery/widgets/ResultViews.h"

#include <QCoreApplication>
#include <QIcon>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void Fill(MyListWidget& list, int count)
{
    list.clear();
    for (int i = 0; i < count; ++i)
        new ImageItem(1, 62, 62, QStringLiteral("p%1.jpg").arg(i), QString(), 0x20, 0, false,
                      static_cast<unsigned long>(i), static_cast<unsigned long>(i), QIcon(),
                      QStringLiteral("p%1.jpg").arg(i), &list);
}

QImage Picture()
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

TEST(ThumbnailPass, VisiblePhotosGetPicturesAndIconsEverywhere)
{
    MyListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setGridSize(QSize(100, 100));
    list.setIconSize(QSize(64, 64));
    list.resize(420, 230);
    list.show();
    Fill(list, 40);
    QCoreApplication::processEvents();
    ThumbnailPass pass;
    int loaded = 0;
    const bool finished = pass.Run(
        list, 64, [](const ImageItem& item) { return item.fId() % 2 == 0; },
        [](const ImageItem&, int size) { return QImage(size, size, QImage::Format_RGB32); },
        [&](const ImageItem&) {
            ++loaded;
            return Picture();
        });
    EXPECT_TRUE(finished);
    EXPECT_GT(loaded, 0);
    EXPECT_LT(loaded, 20);   // the pass ends at the first photo below the view
    EXPECT_TRUE(static_cast<ImageItem*>(list.item(0))->IsImageLoaded());
    EXPECT_EQ(static_cast<ImageItem*>(list.item(1))->m_nIconWidth, 64u);   // an icon item
    EXPECT_TRUE(list.verticalScrollBar()->isEnabled());
}

// An item whose found entry cannot be found stays as it is: no picture, not
// marked loaded, so the next pass tries it again.
TEST(ThumbnailPass, ItemWithoutAFoundEntryStaysUntouched)
{
    MyListWidget list;
    list.setViewMode(QListView::IconMode);
    list.resize(800, 800);
    list.show();
    Fill(list, 2);
    QCoreApplication::processEvents();
    ThumbnailPass pass;
    const auto run = [&](bool entryFound) {
        return pass.Run(
            list, 64, [](const ImageItem&) { return true; }, [](const ImageItem&, int) { return QImage(); },
            [&](const ImageItem& item) -> std::optional<QImage> {
                if (item.fId() == 1 && !entryFound)
                    return std::nullopt;
                return Picture();
            });
    };
    ASSERT_TRUE(run(false));
    const auto* missing = static_cast<ImageItem*>(list.item(1));
    EXPECT_TRUE(static_cast<ImageItem*>(list.item(0))->IsImageLoaded());
    EXPECT_FALSE(missing->IsImageLoaded());
    EXPECT_EQ(missing->m_nIconWidth, 62u);
    ASSERT_TRUE(run(true));
    EXPECT_TRUE(missing->IsImageLoaded());
}

TEST(ThumbnailPass, RefillingTheListEndsThePass)
{
    MyListWidget list;
    list.setViewMode(QListView::IconMode);
    list.resize(800, 800);
    list.show();
    Fill(list, 30);
    ThumbnailPass pass;
    int loaded = 0;
    const bool finished = pass.Run(
        list, 64, [](const ImageItem&) { return true; }, [](const ImageItem&, int) { return QImage(); },
        [&](const ImageItem&) {
            if (++loaded == 3) {
                // Another folder is chosen while the pass runs.
                QTimer::singleShot(0, [&] {
                    Fill(list, 5);
                    pass.ListChanged();
                });
            }
            return Picture();
        });
    EXPECT_FALSE(finished);
    EXPECT_EQ(list.count(), 5);
    EXPECT_LE(loaded, 4);
    EXPECT_FALSE(pass.Running());
}

} // namespace
