// The drive tables of the imaging and lost-volume windows as a person reads
// them: rows in a readable face with their size texts whole, and the refresh
// spinner of every page that lists drives drawn whole in its place.
#include "recovery/imaging/CreateImage.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/DriveListWindow.h"
#include "tests/recovery/imaging/ImagingWindowFixture.h"
#include "tests/recovery/pages/PageTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

namespace {

class DriveTablesLook : public ImagingSourceWindows
{
};

} // namespace

// Create Image lists the served disk and its FAT32 volume: every size is the
// program's size text with one blank before its unit, every row in the drive
// page's 13-point row face and the header in its 14-point face, each size
// whole in its column.
TEST_F(DriveTablesLook, CreateImageRowsReadLikeTheDrivePage)
{
    CreateImage window;
    window.OnInitRange();
    window.show();
    window.ShowDriveList();
    QApplication::processEvents();
    ASSERT_EQ(window.m_pDriveTree->topLevelItemCount(), 1);
    ASSERT_GE(window.m_pDriveTree->topLevelItem(0)->childCount(), 1);
    Shot(QStringLiteral("create-image-table"));
    EXPECT_GE(window.m_pDriveTree->header()->font().pointSize(), 14);
    int rows = 0;
    for (QTreeWidgetItemIterator it(window.m_pDriveTree); *it; ++it, ++rows) {
        const QTreeWidgetItem* row = *it;
        const QString size = row->text(1);
        SCOPED_TRACE(row->text(0).toStdString() + " " + size.toStdString());
        EXPECT_FALSE(size.contains(QStringLiteral("  ")));
        EXPECT_TRUE(size.contains(QRegularExpression(QStringLiteral("^\\d+(\\.\\d\\d?)? [KMGT]B$"))));
        for (int column : {0, 1, 2})
            EXPECT_GE(row->font(column).pointSize(), 13) << column;
        EXPECT_GE(window.m_pDriveTree->columnWidth(1), QFontMetrics(row->font(1)).horizontalAdvance(size));
    }
    EXPECT_GE(rows, 2);
}

// The spinner picture is larger than the labels of the pages' refresh
// notices: each page shows it scaled to its label, whole, as large as the
// label allows.
TEST_F(DriveTablesLook, RefreshSpinnersWholeInTheirLabels)
{
    DriveListWindow drivePage;
    CreateImage createImage;
    createImage.OnInitRange();
    SearchLostVolume lostVolumes;
    struct Page
    {
        const char* name;
        QWidget* window;
        std::function<void()> refresh;
        QLabel* label;
    };
    const Page pages[] = {
        {"drive-page", &drivePage, [&] { drivePage.OnWidgetDisable(); }, drivePage.m_pRefreshAnimation},
        {"create-image", &createImage, [&] { createImage.OnWidgetDisable(); },
         createImage.findChild<QLabel*>(QStringLiteral("m_pRefreshMovieLabel"))},
        {"lost-volumes", &lostVolumes, [&] { lostVolumes.OnWidgetDisable(); }, lostVolumes.m_pRefreshMovieLabel},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        ASSERT_NE(page.label, nullptr);
        page.window->show();
        page.refresh();
        QApplication::processEvents();
        const QMovie* movie = page.label->movie();
        ASSERT_NE(movie, nullptr);
        ASSERT_TRUE(page.label->isVisible());
        const QSize frame = movie->currentPixmap().size();
        const int side = qMin(page.label->width(), page.label->height());
        EXPECT_EQ(frame, QSize(side, side)) << frame.width() << "x" << frame.height() << " in "
                                             << page.label->width() << "x" << page.label->height();
        Shot(QStringLiteral("refresh-spinner-") + QLatin1String(page.name));
        page.window->hide();
        pApp.m_bDriveListRefreshing = 0;
    }
}
