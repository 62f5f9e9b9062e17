/*
 * Checks the photo repair window through real Qt widgets: where they stand in each interface
 * language, which events lay them out again, how the title strip drags, and whether translated and
 * summary texts fit. Each test builds a ZuderazTalwickApp and then a Window around it, because the
 * window works from the application's state. The language flags are set on the application first;
 * a LanguageChange event, sent directly or caused by loading catalogues, then makes the window
 * take them up. The checks read the widgets' geometry, text and visibility afterwards.
 */
#include "photorepair/dialogs/PhotoImages.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/BrowseRepair.h"
#include "photorepair/workflow/DrgDrp.h"
#include "photorepair/workflow/RepairDialogs.h"
#include "platform/desktop/TextFit.h"
#include "tests/support/TestTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Holds the window under test. The lambda in it keeps a reference to the application, so the
// application must outlive this object; the tests declare it first, and it is therefore destroyed
// last.
struct Window
{
    explicit Window(ZuderazTalwickApp& app) : window(app)
    {
        // Nobody is there to click in a test, so a dialog run modally is answered at once instead
        // of blocking. The button name is stored before close(), so it is already in place for
        // whatever reads it once the dialog closes.
        window.m_runModal = [&app](QDialog* dialog) {
            app.m_CloseButtonName = QStringLiteral("YesBtn");
            dialog->close();
        };
    }
    void ChangeLanguage(int languageType, ZuderazTalwickApp& app)
    {
        // The flags must change before the event is sent, since the layout is chosen from them
        // while the event is handled. sendEvent() returns only after handling, so callers can
        // check geometry straight away.
        SetPhotoLanguageFlags(app, languageType);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&window, &change);
    }
    BrowseRepair window;
};

// The position is local to the window, and the global one is worked out at the moment of the call.
// Once a drag has moved the window, the same local point therefore maps to a different screen
// point. For a move, Qt expects NoButton as the button and the pressed one in the held set; for a
// release it is the other way round.
void Press(QWidget* window, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, window->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

} // namespace

// Each interface language lays the window out with its own rectangles; the
// window keeps its fixed size and the add-files picture of the language.
TEST(MainWindowLayout, RectanglesAndPictureFollowTheLanguage)
{
    InitPhotoImages();
    struct Case
    {
        int languageType;
        // Suffix of the picture names, also printed to identify the row when a check fails: "EN"
        // leads to ":/res/Add fileEN.png".
        const char* picture;
        QRect addFiles;
        QRect title;
        QRect selectAll;
        QRect moreTools;
        // Only the least width and the right edge are fixed here; a longer text moves the left
        // edge.
        QRect save;
        QRect stop;
        QRect status;
    };
    // Rectangles are x, y, width, height.
    const Case cases[] = {
        {0, "EN", {25, 495, 91, 32}, {296, 6, 245, 21}, {50, 210, 65, 20}, {750, 40, 80, 20}, {645, 532, 175, 32},
         {702, 532, 117, 32}, {20, 114, 805, 21}},
        {1, "GR", {25, 495, 120, 32}, {296, 6, 245, 21}, {42, 210, 127, 20}, {750, 40, 88, 20}, {618, 532, 205, 32},
         {702, 532, 117, 32}, {20, 108, 805, 32}},
        {2, "FR", {25, 495, 100, 32}, {296, 6, 245, 21}, {42, 210, 127, 20}, {750, 40, 80, 20}, {604, 532, 213, 32},
         {702, 532, 117, 32}, {20, 108, 805, 32}},
        {3, "IT", {25, 495, 100, 32}, {296, 6, 245, 21}, {42, 210, 127, 20}, {750, 40, 80, 20}, {612, 532, 205, 32},
         {702, 532, 117, 32}, {20, 108, 805, 32}},
        {4, "ES", {25, 495, 100, 32}, {296, 6, 245, 21}, {42, 210, 127, 20}, {750, 40, 80, 20}, {612, 532, 205, 32},
         {702, 532, 117, 32}, {20, 108, 805, 32}},
        {5, "JA", {25, 495, 100, 32}, {320, 6, 245, 21}, {42, 210, 127, 20}, {725, 40, 105, 20}, {608, 532, 205, 32},
         {702, 532, 117, 32}, {20, 108, 805, 32}},
        {6, "CN", {25, 495, 120, 32}, {296, 6, 245, 21}, {42, 210, 127, 20}, {750, 40, 80, 20}, {608, 532, 205, 32},
         {694, 532, 117, 32}, {20, 108, 805, 32}},
    };
    ZuderazTalwickApp app;
    // One window goes through all the rows in turn, so a rectangle left over from the previous
    // language shows up as a failure.
    Window w(app);
    for (const Case& c : cases) {
        w.ChangeLanguage(c.languageType, app);
        BrowseRepair& window = w.window;
        EXPECT_EQ(window.size(), QSize(849, 598)) << c.picture;
        EXPECT_EQ(window.AddFilesBtn->geometry(), c.addFiles) << c.picture;
        EXPECT_EQ(window.label->geometry(), c.title) << c.picture;
        // This label starts ten pixels left of the title, at 286 when the title is at 296, except
        // in Japanese, where both start at 320.
        EXPECT_EQ(window.label_4->geometry().x(), c.title.x() - (c.languageType == 5 ? 0 : 10)) << c.picture;
        // Where the layout's width cuts the caption, it grows to its text.
        EXPECT_EQ(window.label_2->geometry(),
                  QRect(c.selectAll.topLeft(),
                        QSize(std::max(c.selectAll.width(), TextFitWidth(window.label_2)), c.selectAll.height())))
            << c.picture;
        EXPECT_EQ(window.m_MoreToolsButton->geometry(), c.moreTools) << c.picture;
        // The save button grows leftwards to its text, keeping its right edge.
        const int saveWidth = std::max(c.save.width(), TextFitWidth(window.SaveRepairBtn_2));
        // QRect::right() is x + width - 1, hence the + 1. In English the edge is 645 + 175 = 820,
        // so a text needing 200 pixels would put the button at x 620.
        EXPECT_EQ(window.SaveRepairBtn_2->geometry(),
                  QRect(c.save.right() + 1 - saveWidth, c.save.y(), saveWidth, c.save.height()))
            << c.picture;
        EXPECT_EQ(window.StopRepairProcessBtn_2->geometry(), c.stop) << c.picture;
        // The hint takes two lines of its face, ending above the boxes under it.
        const int twoLines = 2 * window.label_5->fontMetrics().lineSpacing() + 2;
        // With a line spacing of 14, two lines need 30 pixels: a 32 pixel rectangle is kept, but
        // the English one of 21 is replaced by one 30 high that starts 32 above the check box and
        // so ends 2 above it.
        EXPECT_EQ(window.label_5->geometry(),
                  c.status.height() >= twoLines
                      ? c.status
                      : QRect(c.status.x(), window.checkBox1_2->y() - 2 - twoLines, c.status.width(), twoLines))
            << c.picture;
        EXPECT_EQ(window.UpdateBtn->geometry(), QRect(408, 35, 43, 25)) << c.picture;
        EXPECT_EQ(window.HelpBtn->geometry(), QRect(362, 35, 43, 25)) << c.picture;
        const QString style = window.m_AddFilesImageButton->styleSheet();
        // The style sheet must name a picture for each of the three faces, and each must also
        // load, because a style sheet text can name a picture that does not exist.
        for (const QString face : {"Add file", "Add file hot", "Add filepress"}) {
            const QString picture = ":/res/" + face + c.picture + ".png";
            EXPECT_TRUE(style.contains("url(" + picture + ")")) << style.toStdString();
            EXPECT_FALSE(QPixmap(picture).isNull()) << picture.toStdString();
        }
    }
    // -1 lies outside the types 0 to 6 used above. The picture of the last row must then be
    // cleared, not kept.
    SetPhotoLanguageFlags(app, -1);
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&w.window, &change);
    EXPECT_EQ(w.window.m_AddFilesImageButton->styleSheet(), QString());
}

// With the interface fixed to Chinese the help buttons are hidden and the
// update buttons stand in their place; Japanese leaves them where they were.
TEST(MainWindowLayout, FixedChineseInterfaceMovesTheUpdateButtons)
{
    ZuderazTalwickApp app;
    // Both settings are made before the window exists, and no event is sent before the first
    // checks, so construction alone has to apply them.
    app.bRavelindLanguage = true;
    SetPhotoLanguageFlags(app, 6);
    Window w(app);
    // isVisible() is false for any child of a hidden window, so the check on the help button means
    // something only after show().
    w.window.show();
    EXPECT_FALSE(w.window.HelpBtn->isVisible());
    EXPECT_EQ(w.window.UpdateBtn->geometry(), QRect(355, 35, 43, 25));
    EXPECT_EQ(w.window.UpdateBtn_2->geometry(), QRect(355, 35, 43, 25));
    // The flag stays on for the rest of the test. Japanese keeps x at 355, while English sets it
    // back to 408.
    w.ChangeLanguage(5, app);
    EXPECT_EQ(w.window.UpdateBtn->geometry(), QRect(355, 35, 43, 25));
    w.ChangeLanguage(0, app);
    EXPECT_EQ(w.window.UpdateBtn->geometry(), QRect(408, 35, 43, 25));
}

// Only a language change lays the window out again; the file list's header
// waits for the first photos, and a change then names its columns again.
TEST(MainWindowLayout, OnlyALanguageChangeRedoesTextsAndLayout)
{
    TestTree tree;
    const QString photo = tree.Write("a.jpg", QByteArray("\xFF\xD8\xFF\xD9", 4));
    ZuderazTalwickApp app;
    Window w(app);
    BrowseRepair& window = w.window;
    window.show();
    // With no photos yet, the large picture button stands in for the ordinary add and start
    // buttons.
    EXPECT_TRUE(window.m_AddFilesImageButton->isVisible());
    EXPECT_FALSE(window.AddFilesBtn->isVisible());
    EXPECT_FALSE(window.StartRepairFilesBtn->isVisible());

    // A rectangle and a text that no layout would produce, so that any relayout is noticed. The
    // font event must leave both alone, and the language event must replace both.
    window.AddFilesBtn->setGeometry(1, 1, 30, 30);
    window.label->setText("moved");
    QEvent font(QEvent::FontChange);
    QApplication::sendEvent(&window, &font);
    EXPECT_EQ(window.AddFilesBtn->geometry(), QRect(1, 1, 30, 30));
    EXPECT_EQ(window.label->text(), "moved");
    w.ChangeLanguage(0, app);
    EXPECT_EQ(window.AddFilesBtn->geometry(), QRect(25, 495, 91, 32));
    EXPECT_EQ(window.label->text(), "Zuderaz Repair for Photo");
    EXPECT_TRUE(window.m_treeFileList->isHeaderHidden());

    // Replaces the file chooser, so that the click below adds this photo without opening a dialog.
    window.m_chooseFiles = [&](QWidget*) { return QStringList{photo}; };
    window.m_AddFilesImageButton->click();
    EXPECT_FALSE(window.m_AddFilesImageButton->isVisible());
    EXPECT_TRUE(window.AddFilesBtn->isVisible());
    EXPECT_TRUE(window.StartRepairFilesBtn->isVisible());
    EXPECT_TRUE(window.checkBox1->isChecked());
    EXPECT_FALSE(window.m_treeFileList->isHeaderHidden());
    // A marker text: it can disappear only if the language change writes the header again.
    window.m_treeFileList->headerItem()->setText(0, "old");
    w.ChangeLanguage(1, app);
    // The texts stay English although the language type is 1, because only the flags were changed.
    // The leading space is part of the column's name.
    EXPECT_EQ(window.m_treeFileList->headerItem()->text(0), " File Name");
    EXPECT_EQ(window.m_treeFileList->headerItem()->text(7), " Modified Date");
}

// The window is dragged by its title strip (the top 67 rows) with the left
// button only; the strip's buttons minimise it and the result screen's Select
// All box is ticked and locked while a run starts.
TEST(MainWindowLayout, TitleStripDragsAndItsButtonsWork)
{
    ZuderazTalwickApp app;
    Window w(app);
    BrowseRepair& window = w.window;
    window.show();
    window.move(100, 100);
    struct Case
    {
        QPoint press;
        Qt::MouseButton button;
        bool moves;
    };
    // Rows 0 to 66 belong to the strip, so a press at y 66 drags and one at y 67 does not.
    const Case cases[] = {{{200, 30}, Qt::LeftButton, true},
                          {{200, 66}, Qt::LeftButton, true},
                          {{200, 67}, Qt::LeftButton, false},
                          {{200, 30}, Qt::RightButton, false}};
    for (const Case& c : cases) {
        // The position is taken anew for each case because earlier drags add up: the window goes
        // from (100, 100) to (130, 120) and then to (160, 140).
        const QPoint before = window.pos();
        Press(&window, QEvent::MouseButtonPress, c.press, c.button, c.button);
        Press(&window, QEvent::MouseMove, c.press + QPoint(30, 20), Qt::NoButton, c.button);
        // By now the window has moved, so this release lies a further (30, 20) away on the screen.
        // It must not move the window a second time.
        Press(&window, QEvent::MouseButtonRelease, c.press + QPoint(30, 20), c.button, Qt::NoButton);
        EXPECT_EQ(window.pos() - before, c.moves ? QPoint(30, 20) : QPoint()) << c.press.y() << " " << c.button;
    }

    // Starts from the opposite of both expected results, so that the call has to change each of
    // them.
    window.checkBox1_2->setEnabled(true);
    window.checkBox1_2->setChecked(false);
    window.OnSetCheckBoxEnabled();
    EXPECT_EQ(window.checkBox1_2->checkState(), Qt::Checked);
    EXPECT_FALSE(window.checkBox1_2->isEnabled());

    window.MiniMaBtn_2->click();
    EXPECT_TRUE(window.windowState() & Qt::WindowMinimized);
    window.showNormal();
    window.closeBtn_2->click();
    EXPECT_FALSE(window.isVisible());
}

// The built catalogues put the window into the chosen language, and removing
// them brings the English texts back.
TEST(MainWindowLayout, ShippedCataloguesTranslateTheWindow)
{
    ZuderazTalwickApp app;
    // Must be set before LoadCatalogues() is called, since the catalogues are taken from the built
    // bundle.
    app.m_ResourcePath =
        QStringLiteral(SUITE_BUNDLE_DIR "/Vuvazove.app/Contents/Resources/Rureduzid.app/Contents/Resources");
    Window w(app);
    BrowseRepair& window = w.window;
    struct Case
    {
        int languageType;
        const char* add;
        const char* moreTools;
        int addWidth;
        const char* completion; // caption of the run's summary dialog
    };
    // English comes last, so it has to return after three translated languages, and the widths
    // must match the layout of each language.
    const Case cases[] = {{1, "Hinzufügen", "Weitere Werkzeuge", 120, "Reparatur abgeschlossen"},
                          {2, "Ajouter", "Plus d'outils", 100, "Réparation terminée"},
                          {6, "添加", "更多工具", 120, "修复完成"},
                          {0, "Add", "More Tools", 91, "Repair Complete"}};
    for (const Case& c : cases) {
        SetPhotoLanguageFlags(app, c.languageType);
        window.LoadCatalogues(c.languageType);
        // Qt posts LanguageChange to top-level windows when translators are installed or removed,
        // so the new texts and layout arrive only once events are processed. The flags are set
        // earlier so that this layout uses the right language.
        QCoreApplication::processEvents();
        EXPECT_EQ(window.AddFilesBtn->text(), QString::fromUtf8(c.add)) << c.languageType;
        EXPECT_EQ(window.m_MoreToolsButton->text(), QString::fromUtf8(c.moreTools)) << c.languageType;
        EXPECT_EQ(window.AddFilesBtn->width(), c.addWidth) << c.languageType;
        EXPECT_EQ(window.CompletionMsgObj->label_3->text(), QString::fromUtf8(c.completion)) << c.languageType;
    }
}

// In every language the add-files picture carries the translated "Add File"
// under its plus, and the file list shows the added photos' dates whole.
TEST(MainWindowLayout, AddPictureAndFileListTextsWhole)
{
    InitPhotoImages();
    ZuderazTalwickApp app;
    app.m_ResourcePath =
        QStringLiteral(SUITE_BUNDLE_DIR "/Vuvazove.app/Contents/Resources/Rureduzid.app/Contents/Resources");
    Window w(app);
    BrowseRepair& window = w.window;
    TestTree tree;
    const QStringList photos = {tree.Write(QStringLiteral("IMG_0001.jpg"), QByteArray(64, 'a')),
                                tree.Write(QStringLiteral("IMG_0002.jpg"), QByteArray(64, 'b'))};
    QPushButton* add = window.m_AddFilesImageButton;
    for (int languageType = 0; languageType < 7; ++languageType) {
        SetPhotoLanguageFlags(app, languageType);
        window.LoadCatalogues(languageType);
        QCoreApplication::processEvents();
        // The expected text comes from the catalogue in force, so no translation has to be
        // repeated here.
        EXPECT_EQ(add->text(), QCoreApplication::translate("BrowseRepair", "Add File")) << languageType;
        EXPECT_GE(add->width(), add->fontMetrics().horizontalAdvance(add->text())) << languageType;
    }
    // The loop ended on type 6, so the photos are added and measured with that language active.
    window.m_chooseFiles = [&](QWidget*) { return photos; };
    window.show();
    add->click();
    QCoreApplication::processEvents();
    QTreeWidget* list = window.m_treeFileList;
    // Stops the test on a wrong count, because topLevelItem() returns null for a missing row and
    // the loop would dereference it.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column : {7, 8}) {
            // An item without a font of its own returns a default QFont, not the one the list
            // draws with, so the list's font is used in that case.
            const QFontMetrics metrics(item->data(column, Qt::FontRole).isValid() ? item->font(column) : list->font());
            EXPECT_GE(list->columnWidth(column), metrics.horizontalAdvance(item->text(column)))
                << column << " " << item->text(column).toStdString();
        }
    }
}

// The run's summary, one line or many (a stopped run names more kinds of
// rows), in fonts of every size the screen may give: every line stands
// below the caption strip and above the OK button, inside the dialog.
TEST(MainWindowLayout, RunSummaryLinesStayBetweenCaptionAndButton)
{
    InitPhotoImages();
    ZuderazTalwickApp app;
    Window w(app);
    CompletionMsg* summary = w.window.CompletionMsgObj;
    const QStringList lines = {"Repaired: 30 of 36 photos.",
                               "Header repaired, picture data still damaged: a.jpg, b.jpg",
                               "Not repaired: c.jpg, d.jpg, e.jpg and 2 more",
                               "No damage found, nothing rebuilt: f.jpg",
                               "Stopped before repair: IMG_0031.jpg, IMG_0032.jpg, IMG_0033.jpg and 3 more"};
    QFont font = summary->label_2->font();
    // The font is set before SetSummary(), so the dialog can fit itself to it. Every size is
    // combined with one to five lines and seven languages, 385 cases on the same dialog.
    for (int pixels = 10; pixels <= 20; ++pixels) {
        font.setPixelSize(pixels);
        summary->label_2->setFont(font);
        for (int count = 1; count <= lines.size(); ++count) {
            for (int languageType = 0; languageType < 7; ++languageType) {
                SCOPED_TRACE(std::to_string(count) + " lines, " + std::to_string(pixels) + " pixels, language "
                             + std::to_string(languageType));
                SetPhotoLanguageFlags(app, languageType);
                summary->SetSummary(QStringList(lines.mid(0, count)).join('\n'), false);
                const QLabel* text = summary->label_2;
                // Long lines may wrap, so the height is asked for at the label's present width,
                // not reckoned from the number of lines.
                const int needed = text->heightForWidth(text->width());
                // Were the text taller than its label, the centring below would give a top above
                // the label, and the later comparisons would mislead.
                ASSERT_LE(needed, text->height());
                // The label centres its lines in its height.
                const int top = text->y() + (text->height() - needed) / 2;
                // bottom() is the last row inside the caption, so the text must start at least one
                // row lower. For example, a label at y 60, 100 high, with text needing 40, has its
                // text from 90 up to 130.
                EXPECT_GT(top, summary->label_3->geometry().bottom());
                // top + needed is the first row below the text, so it may equal the button's y:
                // they touch without overlapping.
                EXPECT_LE(top + needed, summary->OkBtn_2->y());
                EXPECT_LE(summary->OkBtn_2->geometry().bottom(), summary->height());
            }
        }
    }
}
