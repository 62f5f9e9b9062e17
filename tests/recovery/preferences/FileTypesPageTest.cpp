/*
 * Checks the file-types page of the Preferences window and what closing the window does with the
 * ticks made on it. A typical test loads a few signatures, opens the window from the menu, ticks
 * rows or group boxes and closes it. A tick changes bSelected of its record straight away, whereas
 * the working list, read through SignatureFixture::Working(), follows only when a close applies
 * the choice. While a pApp flag says that work is running, that step is held back, and several
 * tests follow the choice through refusal, reopening and the final close. The last test needs no
 * window: it builds the page alone and changes the language under it.
 */
#include "tests/recovery/preferences/PreferencesFixture.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/preferences/FileListSettings.h"
#include "recovery/preferences/QPreferencesMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads the cells from top to bottom, so an expected list also fixes the sort order of the rows.
// Each cell of the column must have an item.
QStringList Column(QTableWidget* table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->item(row, column)->text();
    return texts;
}

// The three ways a person closes the window.
const struct
{
    // Goes into the trace of a failure, since the same checks run once for each way of closing.
    const char* name;
    std::function<void(QPreferencesMainWindow*)> close;
} kCloseWays[] = {
    {"Close", [](QPreferencesMainWindow* window) { QTest::mouseClick(window->CloseButton, Qt::LeftButton); }},
    {"Escape", [](QPreferencesMainWindow* window) { QTest::keyClick(window, Qt::Key_Escape); }},
    {"window system", [](QPreferencesMainWindow* window) { window->windowHandle()->close(); }},
};

// Answers with OK every message that comes up over the window while it
// lives, keeping their texts.
struct MessagesAnswered
{
    // The window must outlive this object, as the timer compares against it. The connection needs
    // no explicit end: the timer is a member and takes it along when it is destroyed.
    explicit MessagesAnswered(QWidget* window)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, window] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // The Preferences window is application-modal and can itself be the active modal
            // widget; without this test it would be searched for an OK button as if it were a
            // message.
            if (!dialog || dialog == window || !dialog->isVisible())
                return;
            auto* edit = dialog->findChild<QTextEdit*>(QStringLiteral("textEdit"));
            // A dialog without a text field still adds an empty string, so the size of the list
            // remains the number of messages answered.
            texts << (edit ? edit->toPlainText().trimmed() : QString());
            dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        });
        // An interval of 0 fires whenever the event loop has nothing else to do, including the
        // nested loop of a modal message. That way a message is answered while the close that
        // raised it is still waiting.
        timer.start(0);
    }
    QTimer timer;
    // Is not cleared between closes, so a test can tell that a later close brought no second
    // message.
    QStringList texts;
};

// Names come in the order of the working list, which the expected lists therefore fix as well.
QStringList WorkingNames()
{
    QStringList working;
    for (const tagAppendHdrFile* r : SignatureFixture::Working())
        working << SignatureFixture::NameOf(r);
    return working;
}

}  // namespace

TEST(PreferencesWindow, PhotoUntickedAndClosedLeavesNoPhotoRecordWorking)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {2, 6, 1, 1, "PNG Image", "png"}, {3, 3, 1, 1, "Movie", "mov"},
                  {4, 2, 1, 1, "PDF Document", "pdf"}, {40, 4, 1, 1, "Plain Text", "txt"}});
    OpenedFromTheMenu opened(fixture.Tree());
    QPreferencesMainWindow* window = opened.window;
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(462, 530));
    EXPECT_TRUE(window->CloseButton->isVisible());
    EXPECT_FALSE(window->AddNewHeaderButton->isVisible());

    QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
    FileListSettings* page = window->m_pFileListSettings;
    ASSERT_TRUE(page->isVisible());
    QTableWidget* photo = page->GroupTable[FileListSettings::Photo];
    ASSERT_TRUE(photo->isVisible());
    // "Movie" has group 3, not 6, yet it is listed here: in this edition the Photo table takes in
    // video too, sorted by name among the pictures.
    EXPECT_EQ(Column(photo, 0), QStringList({"JPEG Image", "Movie", "PNG Image"}));
    EXPECT_EQ(Column(page->GroupTable[FileListSettings::Text], 2), QStringList({"100"}));
    EXPECT_EQ(Column(photo, 2), QStringList({"Exact Size", "Exact Size", "Exact Size"}));
    EXPECT_EQ(page->GroupCheckBox[FileListSettings::Photo]->checkState(), Qt::Checked);
    // 50 + 5 * 31 + 190 = 395, the same height that RowTicksFollowTheRecordsAndTheGroupBox expects
    // after another group has been opened.
    EXPECT_EQ(page->m_pFrameWidget->size(), QSize(440, 50 + 5 * 31 + 190));

    // One click on the group box has to reach its rows too, which the first row shows before the
    // window is closed.
    QTest::mouseClick(page->GroupCheckBox[FileListSettings::Photo], Qt::LeftButton);
    EXPECT_EQ(page->GroupCheckBox[FileListSettings::Photo]->checkState(), Qt::Unchecked);
    EXPECT_EQ(photo->item(0, 0)->checkState(), Qt::Unchecked);
    QTest::mouseClick(window->CloseButton, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());

    QStringList working;
    for (const tagAppendHdrFile* r : SignatureFixture::Working()) {
        EXPECT_NE(r->byGroup, 6);
        working << SignatureFixture::NameOf(r);
    }
    // "Movie" has to be gone as well, which the check on group 6 alone would not notice.
    EXPECT_EQ(working, QStringList({"PDF Document", "Plain Text"}));
    // Opens the options store separately, so the checks below see what was stored and not what the
    // window still holds.
    const auto store = OpenOptionsStore();
    EXPECT_TRUE(store->fileName().endsWith(QStringLiteral(".plist")));
    EXPECT_TRUE(QFileInfo::exists(store->fileName()));
    // The six of the preferences and the survey's, written when the shared windows were made.
    EXPECT_EQ(store->allKeys().size(), 7);
    EXPECT_TRUE(store->value(QStringLiteral("FeedbackPageShow")).toBool());
    EXPECT_EQ(store->value(QStringLiteral("SmallDiskSize")).toString(), QStringLiteral("512 MB"));
}

// The ids do not split at one point: 236 and 240 show an exact size, while 237 and 239, which lie
// between them, show their limit of 100.
TEST(PreferencesWindow, TypesTheCarvingMeasuresShowExactSizeAndTheOthersTheirLimit)
{
    SignatureFixture fixture(16);
    fixture.Load({{95, 7, 1, 1, "Bzip2 Archive", "BZ2"}, {96, 7, 1, 1, "7-Zip Archive", "7Z"},
                  {236, 7, 1, 1, "Tape Archive", "TAR"}, {237, 7, 1, 1, "Cabinet Archive", "CAB"},
                  {240, 8, 1, 1, "SQLite Database", "DB"}, {239, 8, 1, 1, "Compiled HTML Help", "CHM"}});
    OpenedFromTheMenu opened(fixture.Tree());
    QPreferencesMainWindow* window = opened.window;
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
    FileListSettings* page = window->m_pFileListSettings;
    QTableWidget* archives = page->GroupTable[FileListSettings::Archive];
    QTableWidget* others = page->GroupTable[FileListSettings::Text];
    ASSERT_NE(archives, nullptr);
    ASSERT_NE(others, nullptr);
    QTest::mouseClick(page->GroupButton[FileListSettings::Archive], Qt::LeftButton);
    // A digit sorts before letters, so "7-Zip Archive" comes first. The sizes below are in this
    // row order, which puts "Cabinet Archive" and its 100 third.
    EXPECT_EQ(Column(archives, 0), QStringList({"7-Zip Archive", "Bzip2 Archive", "Cabinet Archive", "Tape Archive"}));
    EXPECT_EQ(Column(archives, 2), QStringList({"Exact Size", "Exact Size", "100", "Exact Size"}));
    // Records of group 8 land in the Text table, the same one that takes "Plain Text" of group 4
    // in the first test.
    EXPECT_EQ(Column(others, 0), QStringList({"Compiled HTML Help", "SQLite Database"}));
    EXPECT_EQ(Column(others, 2), QStringList({"100", "Exact Size"}));
}

TEST(PreferencesWindow, RowTicksFollowTheRecordsAndTheGroupBox)
{
    SignatureFixture fixture(32);
    fixture.Load({{1, 6, 1, 1, "b photo", "b"}, {2, 6, 1, 1, "Zeta photo", "z"}, {3, 6, 0, 1, "b second", "b"},
                  {4, 5, 1, 1, "Song", "mp3"}, {5, 2, 1, 1, "Paper", "doc"}});
    OpenedFromTheMenu opened(fixture.Tree());
    QPreferencesMainWindow* window = opened.window;
    EXPECT_EQ(window->size(), QSize(462, 460));
    QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
    // Going to the file-types page makes the window 70 pixels taller than it was on opening.
    EXPECT_EQ(window->size(), QSize(462, 530));
    FileListSettings* page = window->m_pFileListSettings;
    QTableWidget* photo = page->GroupTable[FileListSettings::Photo];
    // Upper case sorts first; unlisted records have no row.
    EXPECT_EQ(Column(photo, 0), QStringList({"Zeta photo", "b photo"}));
    // This edition makes no Document table, so code that walks the groups has to expect a null
    // pointer here.
    EXPECT_EQ(page->GroupTable[FileListSettings::Document], nullptr);

    // A click on the tick of "b photo" clears the record and half-ticks the group.
    const QRect cell = photo->visualItemRect(photo->item(1, 0));
    // Ten pixels in from the left edge of the cell is where the tick is drawn; the middle of the
    // cell would be the text.
    QTest::mouseClick(photo->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 10, cell.center().y()));
    EXPECT_EQ(photo->item(1, 0)->checkState(), Qt::Unchecked);
    // Rows and records run in opposite order here: "b photo" is row 1 but record 0. A tick stored
    // by row number would clear "Zeta photo" instead.
    EXPECT_EQ(SignatureFixture::Records()[0]->bSelected, 0);
    EXPECT_EQ(page->GroupCheckBox[FileListSettings::Photo]->checkState(), Qt::PartiallyChecked);
    // Clicking the size column changes nothing.
    const QRect size = photo->visualItemRect(photo->item(0, 2));
    QTest::mouseClick(photo->viewport(), Qt::LeftButton, {}, size.center());
    // Row 0, whose size cell was clicked, belongs to record 1, and that record must still be
    // selected.
    EXPECT_EQ(SignatureFixture::Records()[1]->bSelected, 1);

    // Opening Audio closes Photo.
    QTest::mouseClick(page->GroupButton[FileListSettings::Audio], Qt::LeftButton);
    EXPECT_FALSE(photo->isVisible());
    EXPECT_TRUE(page->GroupButton[FileListSettings::Audio]->isChecked());
    EXPECT_EQ(page->m_pFrameWidget->size(), QSize(440, 395));

    // A window left by its close request stores the pages as well.
    window->close();
    QStringList working;
    for (const tagAppendHdrFile* r : SignatureFixture::Working())
        working << SignatureFixture::NameOf(r);
    // "b photo" was unticked. "b second" has no row but keeps working, because its selection was
    // never touched. "Paper" drops out although it was loaded as selected, since its group has no
    // table in this edition.
    EXPECT_EQ(working, QStringList({"Zeta photo", "b second", "Song"}));
}

// Space on the current row ticks it as a click does: the record, the group
// box and the list the scan works from follow the tick.
TEST(PreferencesWindow, SpaceTicksARowAsAClickDoes)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {2, 6, 1, 1, "PNG Image", "png"},
                  {4, 2, 1, 1, "PDF Document", "pdf"}});
    OpenedFromTheMenu opened(fixture.Tree());
    QPreferencesMainWindow* window = opened.window;
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
    FileListSettings* page = window->m_pFileListSettings;
    QTableWidget* photo = page->GroupTable[FileListSettings::Photo];
    ASSERT_TRUE(photo->isVisible());
    ASSERT_EQ(Column(photo, 0), QStringList({"JPEG Image", "PNG Image"}));
    window->activateWindow();
    photo->setFocus();
    // Space acts on the current row, so row 0 has to be made current before the key is sent.
    photo->setCurrentCell(0, 0);
    QCheckBox* group = page->GroupCheckBox[FileListSettings::Photo];

    QTest::keyClick(photo, Qt::Key_Space);
    // Stops the test here, because the checks after it mean nothing if the key never arrived.
    ASSERT_EQ(photo->item(0, 0)->checkState(), Qt::Unchecked) << "Space did not reach the row";
    EXPECT_EQ(SignatureFixture::Records()[0]->bSelected, 0);
    EXPECT_EQ(group->checkState(), Qt::PartiallyChecked);
    QTest::keyClick(photo, Qt::Key_Space);
    EXPECT_EQ(SignatureFixture::Records()[0]->bSelected, 1);
    EXPECT_EQ(group->checkState(), Qt::Checked);
    // The third press leaves the row unticked again, which is the state the close below has to
    // apply.
    QTest::keyClick(photo, Qt::Key_Space);
    // A picture is saved only when SUITE_SHOTS_DIR is set; an ordinary run writes none.
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        window->grab().save(shots + QStringLiteral("/file-types-space-unticked.png"));

    QTest::mouseClick(window->CloseButton, Qt::LeftButton);
    QStringList working;
    for (const tagAppendHdrFile* r : SignatureFixture::Working())
        working << SignatureFixture::NameOf(r);
    // The records keep their loaded order, with only "JPEG Image" taken out.
    EXPECT_EQ(working, QStringList({"PNG Image", "PDF Document"}));
}

TEST(PreferencesWindow, ARunningScanKeepsTheWorkingList)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {4, 2, 1, 1, "PDF Document", "pdf"}});
    OpenedFromTheMenu opened(fixture.Tree());
    QTest::mouseClick(opened.window->m_pFileListButton, Qt::LeftButton);
    QTest::mouseClick(opened.window->m_pFileListSettings->GroupCheckBox[FileListSettings::Photo], Qt::LeftButton);
    // Set only after the box was unticked, so the close is the first step that meets the running
    // scan.
    pApp.m_bDeepSearchRunning = 1;
    QString message;
    AcceptNextMessage(&message);
    QTest::mouseClick(opened.window->CloseButton, Qt::LeftButton);
    // Cleared before the checks, as pApp is shared with the tests that follow.
    pApp.m_bDeepSearchRunning = 0;
    EXPECT_TRUE(message.contains(QStringLiteral("running scan"))) << message.toStdString();
    // Both records still work although Photo is unticked on the page: the refusal leaves the list
    // as the scan knows it.
    EXPECT_EQ(SignatureFixture::Working().size(), 2);
}

// A choice that cannot be applied while a deep scan runs stays in the open
// window, however the window is closed, and the next close once the scan has
// ended applies it.
TEST(PreferencesWindow, AChoiceRefusedDuringAScanStaysOpenAndIsAppliedOnceTheScanHasEnded)
{
    for (const auto& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        // A new fixture and window for each way of closing, so a choice applied in one round
        // cannot help the next.
        SignatureFixture fixture(16);
        fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {4, 2, 1, 1, "PDF Document", "pdf"}});
        OpenedFromTheMenu opened(fixture.Tree());
        QPreferencesMainWindow* window = opened.window;
        QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
        QCheckBox* photo = window->m_pFileListSettings->GroupCheckBox[FileListSettings::Photo];
        QTest::mouseClick(photo, Qt::LeftButton);
        ASSERT_EQ(photo->checkState(), Qt::Unchecked);

        pApp.m_bDeepSearchRunning = 1;
        QString message;
        AcceptNextMessage(&message);
        way.close(window);
        // Lets whatever the close left in the event queue run before the window is looked at.
        QCoreApplication::processEvents();
        EXPECT_TRUE(message.contains(QStringLiteral("running scan"))) << message.toStdString();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->m_pFileListSettings->isVisible());
        EXPECT_EQ(photo->checkState(), Qt::Unchecked);
        // The tick stays off on the page while the working list stays whole; this gap between the
        // two is what the next close has to settle.
        EXPECT_EQ(SignatureFixture::Working().size(), 2);

        pApp.m_bDeepSearchRunning = 0;
        way.close(window);
        QCoreApplication::processEvents();
        EXPECT_FALSE(window->isVisible());
        QStringList working;
        for (const tagAppendHdrFile* r : SignatureFixture::Working())
            working << SignatureFixture::NameOf(r);
        EXPECT_EQ(working, QStringList({"PDF Document"}));

        // Opens the same window object again, so the pointer taken at the start remains good. The
        // page must then show the applied choice and not a fresh set of ticks.
        opened.page->m_pSettingsAction->trigger();
        ASSERT_TRUE(window->isVisible());
        QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
        EXPECT_EQ(window->m_pFileListSettings->GroupCheckBox[FileListSettings::Photo]->checkState(),
                  Qt::Unchecked);
        EXPECT_EQ(window->m_pFileListSettings->GroupTable[FileListSettings::Photo]->item(0, 0)->checkState(),
                  Qt::Unchecked);
        // Hides the window without a close request, so the round ends without going through the
        // apply step once more.
        window->hide();
    }
}

// Opened while a deep scan, a save, an image or a lost-volume search runs, the
// window (application-modal, over the Stop of that work) closes at once when
// no file type was chosen. A choice is refused once with the reason; the next
// close leaves it on the page unapplied, and the first close once the work has
// ended applies it.
TEST(PreferencesWindow, RunningWorkLetsTheWindowClose)
{
    const struct
    {
        const char* name;
        // Sets or clears the one pApp flag that stands for this kind of work.
        std::function<void(bool)> run;
    } works[] = {
        {"deep scan", [](bool on) { pApp.m_bDeepSearchRunning = on ? 1 : 0; }},
        {"save, image or lost-volume search", [](bool on) { pApp.m_bThreadBusy = on ? 1 : 0; }},
    };
    for (const auto& work : works) {
        for (const auto& way : kCloseWays) {
            SCOPED_TRACE(std::string(work.name) + ", " + way.name);
            SignatureFixture fixture(16);
            fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {4, 2, 1, 1, "PDF Document", "pdf"}});
            // The work is already running when the window opens, unlike in the test above, where
            // it starts after the choice was made.
            work.run(true);
            OpenedFromTheMenu opened(fixture.Tree());
            QPreferencesMainWindow* window = opened.window;
            ASSERT_TRUE(window->isVisible());
            // Declared after the opened window and therefore destroyed before it. It stays for the
            // whole round, so its count covers all the closes below.
            MessagesAnswered messages(window);
            QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
            way.close(window);
            QCoreApplication::processEvents();
            EXPECT_FALSE(window->isVisible());
            // Nothing was ticked, so the window must go without a word, even though work is
            // running.
            EXPECT_EQ(messages.texts, QStringList());

            opened.page->m_pSettingsAction->trigger();
            ASSERT_TRUE(window->isVisible());
            QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
            QCheckBox* photo = window->m_pFileListSettings->GroupCheckBox[FileListSettings::Photo];
            QTest::mouseClick(photo, Qt::LeftButton);
            ASSERT_EQ(photo->checkState(), Qt::Unchecked);
            way.close(window);
            QCoreApplication::processEvents();
            EXPECT_TRUE(window->isVisible());
            // Ends the test unless exactly one message came, since the next line reads the first
            // entry.
            ASSERT_EQ(messages.texts.size(), 1);
            EXPECT_TRUE(messages.texts[0].contains(QStringLiteral("running scan"))) << messages.texts[0].toStdString();
            // The second close with the same refused choice goes through without asking again: the
            // window hides, the count stays at 1 and the working list still has both names.
            way.close(window);
            QCoreApplication::processEvents();
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(messages.texts.size(), 1);
            EXPECT_EQ(WorkingNames(), QStringList({"JPEG Image", "PDF Document"}));

            work.run(false);
            opened.page->m_pSettingsAction->trigger();
            QTest::mouseClick(window->m_pFileListButton, Qt::LeftButton);
            // The box kept its state while the window was hidden, and this is how the unapplied
            // choice survives until the work has ended.
            EXPECT_EQ(photo->checkState(), Qt::Unchecked);
            way.close(window);
            QCoreApplication::processEvents();
            EXPECT_FALSE(window->isVisible());
            EXPECT_EQ(WorkingNames(), QStringList({"PDF Document"}));
            // Still the one refusal from before: applying the choice after the work has ended
            // raises no message.
            EXPECT_EQ(messages.texts.size(), 1);
        }
    }
}

// The page is built while the edition is 16 and retranslated after pApp has moved to 32. It must
// go by the tables it really has, because going by the current edition would lead it to tables
// that were not made.
TEST(PreferencesWindow, ALanguageChangeRetranslatesThePageForTheEditionItWasBuiltFor)
{
    SignatureFixture fixture(16);
    fixture.Load({{1, 6, 1, 1, "JPEG Image", "jpg"}, {4, 2, 1, 1, "PDF Document", "pdf"}});
    FileListSettings page;
    // Another window of the run made for the photo edition; the data page has no Audio or Video table.
    pApp.m_nEdition = 32;
    // The language menu installs the catalogue; every window is told of the change.
    CatalogueLanguage german(LanguageGerman);
    // The change reaches a window as a posted event.
    QCoreApplication::sendPostedEvents(&page, QEvent::LanguageChange);
    EXPECT_EQ(page.GroupTable[FileListSettings::Audio], nullptr);
    for (const auto group : {FileListSettings::Photo, FileListSettings::Document, FileListSettings::Text}) {
        // The expected text comes from the installed catalogue through the same context and key,
        // so the test holds no German wording of its own.
        EXPECT_EQ(page.GroupTable[group]->horizontalHeaderItem(0)->text(),
                  QCoreApplication::translate("FileListSettings", "File Type"))
            << group;
    }
    // The label keeps the wording of the edition with one combined group for photo, audio and
    // video, although pApp now names another edition.
    EXPECT_EQ(page.GroupLabel[FileListSettings::Photo]->text().trimmed(),
              QCoreApplication::translate("FileListSettings", "Photo, Audio & Video formats"));
}
