/*
 * Builds the about dialog offscreen from settings placed in pApp and compares its labels, links
 * and logo with expected values. Edition, resource path and plist path are set before a dialog is
 * constructed, and the language is switched before a second one is built, so each dialog is
 * checked against the state it started with. Link clicks are caught as URLs and compared in click
 * order. The parser for version text is called directly, without a dialog.
 */
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/TestTree.h"

#include "recovery/about/AboutDlg.h"
#include "recovery/core/GlobalApp.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSysInfo>
#include <QTest>

#include <gtest/gtest.h>

TEST(AboutBox, VersionSystemAndItsTwoLinks)
{
    WidgetTestState state;
    TestTree tree;
    // The edition becomes the first part of the version text, so 16 is expected below as 16.3.0.0.
    pApp.m_nEdition = 16;
    // The space in the folder name is deliberate: the licence link must carry it as %20.
    pApp.m_strProductResourcesPath = tree.MakeDir(QStringLiteral("Product Bundle/Contents/Resources"));
    pApp.m_strAppPlistPath = tree.Write(
        QStringLiteral("own.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>SupportName_EN</key><string>Zuderaz Support</string>\n"
        "<key>SupportLink_EN</key><string>support@zuderaz.example</string>\n"
        "<key>SupportName_FR</key><string>Assistance</string>\n"
        "<key>AboutCopyrightText</key><string></string>\n</dict>\n</plist>\n");
    AboutDlg about;
    about.show();
    EXPECT_EQ(about.size(), QSize(526, 360));
    EXPECT_EQ(about.label_18->text(), QStringLiteral("Zuderaz Data Recovery"));
    EXPECT_EQ(about.label_17->text(), QStringLiteral(": 16.3.0.0"));
    EXPECT_EQ(about.OSLabel->text(), QStringLiteral(": ") + QSysInfo::productType());
    EXPECT_EQ(about.VersionLabel->text(), QStringLiteral(": ") + QSysInfo::productVersion());
    EXPECT_FALSE(about.CopyrightLabel->text().isEmpty());
    EXPECT_EQ(about.SupportBtn->text(), QStringLiteral("Zuderaz Support"));

    UrlCatcher catcher({"mailto", "file"});
    QTest::mouseClick(about.SupportBtn, Qt::LeftButton);
    QTest::mouseClick(about.LicenseButton, Qt::LeftButton);
    // Stops the test here if a click produced no URL, since the next lines index the list.
    ASSERT_EQ(catcher.urls.size(), 2);
    EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("mailto:support@zuderaz.example"));
    EXPECT_EQ(catcher.urls[1].toString(QUrl::FullyEncoded),
              QUrl::fromLocalFile(pApp.m_strProductResourcesPath).toString(QUrl::FullyEncoded)
                  + QStringLiteral("/Eula_EN.pdf"));
    EXPECT_TRUE(catcher.urls[1].toString(QUrl::FullyEncoded).contains(QStringLiteral("Product%20Bundle")));

    // French: the French name; no French address gives "mailto:" alone.
    SetLanguage(LanguageFrench);
    // The catcher is still in place, so this dialog's click is added as the third URL.
    AboutDlg french;
    EXPECT_EQ(french.SupportBtn->text(), QStringLiteral("Assistance"));
    QTest::mouseClick(french.SupportBtn, Qt::LeftButton);
    ASSERT_EQ(catcher.urls.size(), 3);
    EXPECT_EQ(catcher.urls[2].toString(), QStringLiteral("mailto:"));
    pApp.m_strAppPlistPath.clear();
    pApp.m_strProductResourcesPath.clear();
}

TEST(AboutBox, SwVersLinesInAnyCase)
{
    EXPECT_EQ(AboutDlg::SwVersValue(QStringLiteral("ProductName:\tDebian\nProductVersion:\t12.6.3\n"),
                                    QStringLiteral("ProductVersion:")),
              QStringLiteral("12.6.3"));
    // The key matches despite its case, and the last line needs no newline after it.
    EXPECT_EQ(AboutDlg::SwVersValue(QStringLiteral("productversion:\t12.6.3"), QStringLiteral("ProductVersion:")),
              QStringLiteral("12.6.3"));
    EXPECT_EQ(AboutDlg::SwVersValue(QString(), QStringLiteral("ProductVersion:")), QString());
}

// The edition logo of each edition keeps its proportions: the picture is
// shown at its own size, and the round mark in it is as wide as it is high,
// not a tall capsule stretched to the label's shape.
TEST(AboutBox, EditionLogoKeepsItsProportions)
{
    for (int edition : {16, 32}) {
        SCOPED_TRACE(edition);
        WidgetTestState state;
        pApp.m_nEdition = static_cast<unsigned char>(edition);
        AboutDlg about;
        about.show();
        QApplication::processEvents();
        // Saves a picture of the dialog for viewing only when the variable names a folder; the
        // checks do not depend on it.
        if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
            about.grab().save(shots + QStringLiteral("/about-") + QString::number(edition) + QStringLiteral(".png"));
        const QLabel* picture = about.LabelPixmap;
        const QPixmap pixmap = picture->pixmap(Qt::ReturnByValue);
        ASSERT_FALSE(pixmap.isNull());
        EXPECT_FALSE(picture->hasScaledContents());
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // A picture larger than its label would be cropped, so its size must fit in both
        // directions.
        EXPECT_LE(image.width(), picture->width());
        EXPECT_LE(image.height(), picture->height());
        // Grows into the bounding box of all pixels more than half opaque; fainter edge pixels are
        // left out so they don't widen it.
        QRect mark;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    mark |= QRect(x, y, 1, 1);
        // Also keeps the ratio below from dividing by a zero height.
        ASSERT_FALSE(mark.isEmpty());
        // A mark of 100 x 104 gives 0.96 and passes; 100 x 110 gives 0.91 and fails.
        EXPECT_NEAR(double(mark.width()) / mark.height(), 1.0, 0.05) << mark.width() << "x" << mark.height();
    }
}
