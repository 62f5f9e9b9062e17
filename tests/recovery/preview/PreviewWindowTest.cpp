/*
 * Drives QPreviewWindow through FilePreview, which takes a path, picks the text, picture or "no
 * preview" view, and removes the file afterwards. Each round therefore writes a new file, and one
 * window is reused to show that the views replace each other. The damaged photo test also catches
 * Qt's messages in a global list while a file is previewed. The last test sends mouse events to
 * the window to check its shape, dragging and close button.
 */
#include "recovery/preview/QPreviewWindow.h"

#include "PreviewTestSupport.h"
#include "recovery/core/GlobalApp.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

QString SavePicture(const QString& folder, const QString& name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 90));
    const QString path = folder + QLatin1Char('/') + name;
    image.save(path, "PNG");
    return path;
}

TEST(QPreviewWindow, ShowsTextPicturesOrNoPreviewAndRemovesTheFile)
{
    WidgetTestState state;
    QTemporaryDir dir;
    QPreviewWindow window;

    const QString text = WriteFile(dir.path(), QStringLiteral("0000000notes.txt"), "Preview text\n");
    FilePreview(window, text);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.textEdit->isVisible());
    EXPECT_FALSE(window.PreviewLabel->isVisible());
    EXPECT_EQ(window.textEdit->toPlainText(), QStringLiteral("Preview text\n"));
    // The seven zeros in front of the file name are left out of the label, while archive.zip below
    // keeps its whole name.
    EXPECT_EQ(window.FileNameLabel->text(), QStringLiteral("notes.txt"));
    EXPECT_FALSE(QFileInfo::exists(text));

    struct Case
    {
        QSize size;
        QSize shown;
    };
    // A picture of up to 373 x 321 keeps its size. Past either limit it is fitted into 370 x 318
    // with its proportions kept and fractions dropped: 374 x 100 gives 100 * 370 / 374 = 98.9, so
    // 370 x 98, and 100 x 322 gives 100 * 318 / 322 = 98.8, so 98 x 318.
    for (const Case& c : {Case{{373, 321}, {373, 321}}, Case{{374, 100}, {370, 98}}, Case{{100, 322}, {98, 318}}}) {
        const QString picture = SavePicture(dir.path(), QStringLiteral("shot.png"), c.size);
        FilePreview(window, picture);
        EXPECT_TRUE(window.PreviewLabel->isVisible());
        EXPECT_FALSE(window.textEdit->isVisible());
        EXPECT_FALSE(window.NoPreviewLabel->isVisible());
        EXPECT_EQ(window.PreviewLabel->pixmap(Qt::ReturnByValue).size(), c.shown) << c.size.width() << "x" << c.size.height();
        EXPECT_FALSE(QFileInfo::exists(picture));
    }

    // Both languages are switched on, and the German picture is expected: German goes before
    // Chinese.
    pApp.m_bGerman = 1;
    pApp.m_bChinese = 1;
    // The extension promises a picture but the bytes are none, so the choice of view cannot rest
    // on the name alone.
    const QString broken = WriteFile(dir.path(), QStringLiteral("broken.jpg"), "no picture here");
    FilePreview(window, broken);
    EXPECT_TRUE(window.NoPreviewLabel->isVisible());
    EXPECT_FALSE(window.PreviewLabel->isVisible());
    ASSERT_FALSE(window.NoPreviewLabel->pixmap(Qt::ReturnByValue).isNull());
    // QImage counts pictures of different formats as unequal, so the resource is converted to the
    // format of the shown one first.
    EXPECT_EQ(window.NoPreviewLabel->pixmap(Qt::ReturnByValue).toImage(),
              QImage(QStringLiteral(":/images/WithText/Boot/img_NoPreview_DE.png"))
                  .convertToFormat(window.NoPreviewLabel->pixmap(Qt::ReturnByValue).toImage().format()));
    EXPECT_FALSE(QFileInfo::exists(broken));

    const QString unknown = WriteFile(dir.path(), QStringLiteral("archive.zip"), "PK");
    FilePreview(window, unknown);
    EXPECT_TRUE(window.NoPreviewLabel->isVisible());
    EXPECT_FALSE(QFileInfo::exists(unknown));

    // An empty path changes nothing.
    FilePreview(window, QString());
    // The label still names the previous file, so the empty path did not touch the window.
    EXPECT_EQ(window.FileNameLabel->text(), QStringLiteral("archive.zip"));
}

// Global because a Qt message handler is a plain function and cannot carry state of its own.
QStringList g_printed;

void KeepPrinted(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_printed << text;
}

// Found photos are often damaged: cut short, or with stray bytes before their
// end marker. They are shown as far as they decode, a photo whose data cannot
// be decoded gets the "no preview" picture, and nothing is printed on the
// program's output, where Qt's own reader prints libjpeg's warnings.
TEST(QPreviewWindow, DamagedPhotosArePreviewedWithoutAWordOnTheOutput)
{
    WidgetTestState state;
    QTemporaryDir dir;
    QPreviewWindow window;
    const QString original = PreviewFixture(QStringLiteral("pictures/photo.jpg"));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray photo = file.readAll();
    // The stray case cuts off the last two bytes and puts them back behind the extra ones, so the
    // photo has to end in exactly this marker.
    ASSERT_TRUE(photo.endsWith("\xff\xd9"));

    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool shown;
    };
    // The garbled bytes are given with their length of 10, because they contain zeros at which a
    // plain string would end.
    const Case cases[] = {
        {"whole.jpg", photo, true},
        {"cut.jpg", photo.left(photo.size() * 3 / 5), true},
        {"stray.jpg", photo.left(photo.size() - 2) + QByteArray(7, '\x5a') + "\xff\xd9", true},
        // A scan before any frame header: libjpeg gives up on it.
        {"garbled.jpg", photo.left(2) + QByteArray("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10) + photo.mid(2),
         false},
    };
    // The window is on the screen before the cases: showing it is no part of them.
    FilePreview(window, WriteFile(dir.path(), QStringLiteral("first.jpg"), photo));
    ASSERT_TRUE(window.isVisible());
    for (const Case& c : cases) {
        const QString path = WriteFile(dir.path(), QString::fromLatin1(c.name), c.bytes);
        // The handler covers both Qt's own reading and the preview, and is put back before the
        // checks, so that it does not swallow later messages.
        const QtMessageHandler previous = qInstallMessageHandler(KeepPrinted);
        g_printed.clear();
        // Qt reads the file first, because FilePreview removes it. The picture is loaded on the
        // left of the && so that its messages are already in the list when the right side looks.
        const bool qtPrints = !QImage(path).isNull() && !g_printed.isEmpty();
        // Cleared again, so that what follows counts only the messages of FilePreview.
        g_printed.clear();
        FilePreview(window, path);
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_printed.isEmpty()) << c.name << ": " << g_printed.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(window.PreviewLabel->isVisible(), c.shown) << c.name;
        EXPECT_EQ(window.NoPreviewLabel->isVisible(), !c.shown) << c.name;
        // At 320 x 240 the photo is within the limits for an unscaled picture, and even the cut
        // one keeps its full size.
        if (c.shown)
            EXPECT_EQ(window.PreviewLabel->pixmap(Qt::ReturnByValue).size(), QSize(320, 240)) << c.name;
        // Zero differing pixels are required, so a comparison that could not run, reported as -1,
        // fails as well.
        if (QLatin1String(c.name) == QLatin1String("whole.jpg"))
            EXPECT_EQ(PixelsDifferingFromImageMagick(window.PreviewLabel->pixmap(Qt::ReturnByValue).toImage(), original), 0);
        // If Qt printed nothing for the cut photo, the silence of FilePreview would prove nothing.
        if (QLatin1String(c.name) == QLatin1String("cut.jpg"))
            EXPECT_TRUE(qtPrints) << "the cut photo is not damaged as the case needs";
    }
}

TEST(QPreviewWindow, FramelessRoundedAndDraggedWithTheLeftButton)
{
    WidgetTestState state;
    QPreviewWindow window;
    window.show();
    EXPECT_EQ(window.size(), QSize(392, 365));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::SplashScreen));
    // The corner lies outside the mask and the middle of the 392 x 365 window inside it, which is
    // how the rounding shows.
    EXPECT_FALSE(window.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.mask().contains(QPoint(196, 182)));

    const QPoint start = window.pos();
    // The same kind of drag with the right button must leave the window where it is.
    PressAt(&window, QPoint(100, 10), Qt::RightButton);
    MoveTo(&window, QPoint(150, 40), Qt::RightButton);
    ReleaseAt(&window, QPoint(150, 40), Qt::RightButton);
    EXPECT_EQ(window.pos(), start);
    PressAt(&window, QPoint(100, 10));
    MoveTo(&window, QPoint(130, 50), Qt::LeftButton);
    ReleaseAt(&window, QPoint(130, 50));
    // The window follows the pointer by the same distance: from (100, 10) to (130, 50) is 30
    // across and 40 down.
    EXPECT_EQ(window.pos(), start + QPoint(30, 40));

    auto* close = window.findChild<QPushButton*>(QStringLiteral("ClosePreviewButton"));
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_FALSE(window.isVisible());
}

} // namespace
