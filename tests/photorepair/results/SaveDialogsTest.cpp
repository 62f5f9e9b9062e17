/*
 * Builds the save dialogs and the message box without showing them and checks their texts, sizes
 * and visible buttons against the app's fields. The calls that would leave the test, opening a
 * folder and running a box, go through replaceable functions, which a test swaps for a recorder
 * and puts back before it ends.
 */
#include "photorepair/results/AlreadyExistFileDlg.h"
#include "photorepair/results/MessageBox.h"
#include "photorepair/results/SavingFinishDlg.h"
#include "photorepair/shell/ZuderazTalwickApp.h"
#include "tests/support/TestTree.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

TEST(AlreadyExistFileDlg, OffersAnswersForAllOnlyAfterSeveralOutputs)
{
    TestTree tree;
    ZuderazTalwickApp app;
    app.m_DestFolderPath = tree.Path() + '/';
    app.m_ClashFileName = QStringLiteral("a_[T1].jpg");
    app.m_ClashPart = QStringLiteral("Thumbnail Repaired/");
    tree.Write("Thumbnail Repaired/a_[T1].jpg", "x");
    // The clashing name and its first copy both exist, so the proposal has to move on to Copy(2).
    tree.Write("Thumbnail Repaired/Copy(1)_a_[T1].jpg", "x");
    for (unsigned short outputs : {1, 2}) {
        app.m_OutputFileCount = outputs;
        AlreadyExistFileDlg dialog(app);
        EXPECT_EQ(dialog.RenameFileText->text(), "Copy(2)_a_[T1].jpg");
        EXPECT_EQ(dialog.FileNameText->text(), "a_[T1].jpg");
        EXPECT_TRUE(dialog.FileNameText->isReadOnly());
        // The dialog is never shown, so isVisible() would be false for every button; isVisibleTo()
        // tells whether it would appear along with the dialog.
        EXPECT_EQ(dialog.RenameAllBtn->isVisibleTo(&dialog), outputs != 1);
        EXPECT_EQ(dialog.SkipAllBtn->isVisibleTo(&dialog), outputs != 1);
        EXPECT_TRUE(dialog.RenameBtn->isVisibleTo(&dialog));
    }
}

TEST(AlreadyExistFileDlg, SizeFollowsTheLanguage)
{
    ZuderazTalwickApp app;
    struct Case
    {
        bool ZuderazTalwickApp::*flag;
        QSize size;
    } cases[] = {{&ZuderazTalwickApp::bEnLocale, {480, 284}},
                 {&ZuderazTalwickApp::bItalian, {480, 260}},
                 {&ZuderazTalwickApp::bJapanese, {360, 240}}};
    for (const Case& c : cases) {
        ZuderazTalwickApp fresh;
        // Cleared first so that the Italian and Japanese cases do not run with English set as
        // well; the English case sets it again on the next line.
        fresh.bEnLocale = false;
        fresh.*c.flag = true;
        AlreadyExistFileDlg dialog(fresh);
        EXPECT_EQ(dialog.size(), c.size);
    }
}

TEST(SavingFinishDlg, LinkOpensTheSaveFolderWithoutShowingIt)
{
    ZuderazTalwickApp app;
    QList<QUrl> opened;
    // The replacement holds a reference to the local list `opened`, so the former opener has to be
    // back in place before this test returns.
    auto before = SavingFinishDlg::FolderOpener();
    SavingFinishDlg::FolderOpener() = [&](const QUrl& url) { opened << url; return true; };
    const QString path = QStringLiteral("/tmp/a \"quoted\" folder/RepairedFiles");
    SavingFinishDlg dialog(nullptr, app, path);
    EXPECT_EQ(dialog.label->text(), "Image(s) saved successfully.");
    for (QLabel* label : dialog.findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains("quoted"));
    dialog.ViewSavedFiles->click();
    // A second click must open the same folder again: the link stays usable and its address does
    // not change.
    dialog.ViewSavedFiles->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toLocalFile(), path);
    EXPECT_EQ(opened[1], opened[0]);
    SavingFinishDlg::FolderOpener() = before;
}

TEST(MessageBox, MessageAreaNarrowsOutsideEnglish)
{
    ZuderazTalwickApp english;
    MessageBox box(nullptr, english);
    EXPECT_EQ(box.label_2->width(), 331);
    EXPECT_EQ(box.size(), QSize(494, 176));
    EXPECT_FALSE(box.NoBtn->isVisibleTo(&box));
    ZuderazTalwickApp german;
    german.bEnLocale = false;
    german.bGermanLocale = true;
    MessageBox other(nullptr, german);
    EXPECT_EQ(other.label_2->width(), 261);
}

TEST(MessageBox, ALongNameWrapsWithinTheMessageInEveryLanguage)
{
    const QString name = "IMG_20231224_183015_holiday_at_grandmothers_house_christmas_eve_HDR_final.jpg";
    for (bool english : {true, false}) {
        SCOPED_TRACE(english ? "English" : "German");
        ZuderazTalwickApp app;
        app.bEnLocale = english;
        app.bGermanLocale = !english;
        MessageBox box(nullptr, app);
        const auto runner = MessageBox::Runner();
        QString shown;
        // ShowInfo hands the box to this function, which only notes the text, so the test does not
        // wait for someone to close it.
        MessageBox::Runner() = [&](MessageBox* b) { shown = b->label_2->text(); };
        box.ShowInfo("These files could not be saved:\n" + name + '\n' + name);
        MessageBox::Runner() = runner;
        // Zero-width spaces may stand in the shown text as places to break a long name. They are
        // taken out before comparing, since the visible characters must be unchanged.
        EXPECT_EQ(shown.remove(QChar(0x200B)), "These files could not be saved:\n" + name + '\n' + name);
        // A word that cannot be broken would push the minimum width past the label. The next
        // checks ask that the wrapped lines fit its height and stay above the button.
        EXPECT_LE(box.label_2->minimumSizeHint().width(), box.label_2->width());
        EXPECT_LE(box.label_2->heightForWidth(box.label_2->width()), box.label_2->height());
        EXPECT_LT(box.label_2->geometry().bottom(), box.YesBtn->geometry().top());
        EXPECT_TRUE(box.rect().contains(box.YesBtn->geometry()));
    }
}
