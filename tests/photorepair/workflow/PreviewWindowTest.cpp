// The preview of the result screen as a person uses it: a click on a result
// row shows its picture in the view, a rebuilt HEIC as heif-convert decodes
// it, and a row without a picture shows the placeholder of the language.

#include "tests/photorepair/engine/RepairFixture.h"
#include "tests/photorepair/heic/HeicInputs.h"
#include "tests/photorepair/workflow/WindowFixture.h"

#include "platform/tools/ToolRunner.h"

#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Six real tiles, 3 by 2, in the layout the stored headers rebuild.
QByteArray StoredLayoutHeic(HeicWriter::Layout* layout)
{
    HeicWriter::Photo photo;
    photo.order = HeicWriter::Order::Iphone;
    photo.units = RealTiles(6);
    photo.entryCount = 40;
    photo.gridId = 36;
    photo.hvcC = RealHvcC();
    photo.columns = 3;
    photo.rows = 2;
    photo.storedLayout = true;
    return HeicWriter::Write(photo, layout);
}

QImage Shown(const QGraphicsView* view)
{
    if (!view->scene())
        return QImage();
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* pixmap = dynamic_cast<QGraphicsPixmapItem*>(item))
            return pixmap->pixmap().toImage();
    }
    return QImage();
}

// The size the view draws its picture at, in screen pixels.
QSizeF DrawnSize(const QGraphicsView* view)
{
    if (!view->scene())
        return QSizeF();
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* pixmap = dynamic_cast<QGraphicsPixmapItem*>(item))
            return view->transform().mapRect(pixmap->sceneBoundingRect()).size();
    }
    return QSizeF();
}

QImage Decoded(const QString& heic, const QString& png)
{
    const ToolOutput out = ToolRunner::Run("heif-convert", {heic, png});
    EXPECT_EQ(out.exitCode, 0) << out.text.constData();
    return QImage(png);
}

} // namespace

TEST(PreviewWindow, RebuiltHeicShowsWhatHeifConvertDecodes)
{
    WindowFixture f;
    f.answers.insert("CompletionMsg", "OkBtn_2");
    HeicWriter::Layout layout;
    QByteArray damaged = StoredLayoutHeic(&layout);
    ASSERT_FALSE(damaged.isEmpty());
    damaged.replace(layout.ftypType + 4, 16, QByteArray(16, '\0'));
    damaged[layout.pitmType + 9] = 5;
    damaged.replace(layout.ilocType + 4, 8 + 16 * 7, QByteArray(8 + 16 * 7, '\0'));
    const QString heic = f.tree.Write("photos/IMG_1.HEIC", damaged);
    const QString jpeg = f.tree.Path("photos/big.jpg");
    ASSERT_EQ(ToolRunner::Run("convert", {"-seed", "3", "-size", "640x360", "plasma:", jpeg}).exitCode, 0);
    f.AddByDialog({heic, jpeg});
    f.window->StartRepairFilesBtn->click();
    ASSERT_TRUE(f.WaitForCompletion());

    QTreeWidgetItem* row = f.InputRow("IMG_1.HEIC");
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(f.Children(row), QStringList({"IMG_1.heic | Repaired"}));
    QTreeWidgetItem* rebuilt = row->child(0);
    f.window->OnItemClicked(rebuilt, 0);
    EXPECT_TRUE(f.window->graphicsView->isVisible());
    EXPECT_FALSE(f.window->Preview_Label->isVisible());
    EXPECT_EQ(f.window->graphicsView->size(), QSize(400, 290));
    // 192 x 128 fits the view: shown at its own size, pixel for pixel what
    // heif-convert decodes (at the view's colour depth).
    const QImage expected = Decoded(f.window->OutputPathOf(rebuilt), f.tree.Path("decoded.png"));
    ASSERT_EQ(expected.size(), QSize(192, 128));
    const QImage shown = Shown(f.window->graphicsView);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB16), expected.convertToFormat(QImage::Format_RGB16));
    // Drawn at that size too, though this is the first picture the view has
    // shown since the window opened.
    EXPECT_EQ(DrawnSize(f.window->graphicsView), QSizeF(192, 128));
    f.Shot(f.window.get(), "preview-heic");
    // The preview's decoded copy is not left behind.
    EXPECT_FALSE(QFileInfo::exists(f.app.RunSubfolder("Preview") + "preview.png"));

    // A picture larger than the view is scaled down to fit, its proportions kept.
    QTreeWidgetItem* big = f.InputRow("big.jpg")->child(0);
    f.window->OnItemClicked(big, 0);
    EXPECT_EQ(Shown(f.window->graphicsView).size(), QSize(400, 225));
    const QSizeF drawn = DrawnSize(f.window->graphicsView);
    const QSize room = f.window->graphicsView->viewport()->size();
    EXPECT_LE(drawn.width(), room.width());
    EXPECT_GE(drawn.width(), room.width() - 6);
    EXPECT_NEAR(drawn.width() / drawn.height(), 400.0 / 225.0, 0.01);

    // A row without a picture of its own: the placeholder, the view hidden.
    f.window->OnItemClicked(row, 0);
    EXPECT_FALSE(f.window->graphicsView->isVisible());
    EXPECT_TRUE(f.window->Preview_Label->isVisible());
    EXPECT_FALSE(f.window->Preview_Label->pixmap(Qt::ReturnByValue).isNull());

    // The next run does not keep the last picture in sight.
    f.window->OnItemClicked(big, 0);
    ASSERT_TRUE(f.window->graphicsView->isVisible());
    f.answers.insert("BackDlg", "YesBtn");
    f.window->BackBtn_2->click();
    f.window->StartRepairFilesBtn->click();
    EXPECT_FALSE(f.window->graphicsView->isVisible());
    ASSERT_TRUE(f.WaitForCompletion(2));
}
