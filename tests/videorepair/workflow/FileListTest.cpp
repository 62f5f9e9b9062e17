// The add-file list: which files are taken, duplicates, ids and sizes.
#include "WorkflowHarness.h"

#include "tests/support/CellText.h"
#include "videorepair/workflow/NoticeBoxes.h"

#include "videorepair/workflow/WorkflowGlobals.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

// Drives a TestWindow through the add list and the repair list and checks what they show: which
// files are taken, ids and sizes, check box rules, column widths, header fonts and colours. Except
// for the size table, each test holds a temporary folder, a ModalScript that records the notices,
// and the window. Results reach the repair list in a fixed order: AddFiles, OnRepairMOVFiles, then
// signals of the window's engine for the batch start, each file and RepairFinish. Click handlers
// are called directly, because changing a check state from code sends no click. The language flag
// and refeDlg live outside the window.
TEST(FileList, SizeTextIsAlwaysMegabytes)
{
    // Half of a hundredth of a megabyte is 5242.88 bytes, so 5242 rounds down to 0.00 and 5243 up
    // to 0.01. Zero bytes read "0", while a small file that rounds to nothing keeps its two
    // decimals. Other trailing zeros go: 1572864 / 1048576 gives "1.5". The last row keeps eight
    // digits in all, so 4768371.58 ends as "4768371.6".
    const QList<QPair<qint64, QString>> table{{0, "0"},
                                              {512, "0.00"},
                                              {1000, "0.00"},
                                              {5242, "0.00"},
                                              {5243, "0.01"},
                                              {51617, "0.05"},
                                              {1048575, "1"},
                                              {1048576, "1"},
                                              {1572864, "1.5"},
                                              {1234567890, "1177.38"},
                                              {Q_INT64_C(5000000000000), "4768371.6"}};
    for (const auto& row : table)
        EXPECT_EQ(VideoRepairWindow::GetSizeOfItem(row.first), row.second) << row.first;
}

TEST(FileList, SuffixesDuplicatesAndIds)
{
    // The folder is removed with its contents when the test ends, links and refused files
    // included.
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    const QString d = dir.path();
    struct Entry { QString name; bool taken; };
    // Suffixes in any case; a name typed into the chooser that is not taken
    // is named in one notice.
    const QList<Entry> table{
        {"a.MOV", true},   {"A.mov", true},    // two files on Linux, not a duplicate
        {"clip.MTS", true}, {"clip.mts", true}, {"clip.m2ts", true}, {"clip.M2TS", true},
        {"clip.Mov", true}, {"clip.Mp4", true}, {"c.webm", true},   {"c.txt", false},
        {"noext", false},   {"d.3g2", true},
    };
    QStringList paths;
    for (const Entry& e : table)
        paths << MakeFile(d + "/" + e.name, 2048);
    // A directory with a video suffix: the suffix alone does not get it taken, and the notice
    // lists it with the file that does not exist.
    QDir().mkpath(d + "/folder.mov");
    paths << d + "/folder.mov" << d + "/typed.mp4";
    AddFiles(window, paths);

    // Column 0 holds the file name. Comparing the whole list also pins the order: rows stand in
    // the order the paths were given, with the refused ones left out.
    QStringList names;
    for (int i = 0; i < window.m_AddFileTree->topLevelItemCount(); ++i)
        names << window.m_AddFileTree->topLevelItem(i)->text(0);
    QStringList expected;
    for (const Entry& e : table)
        if (e.taken)
            expected << e.name;
    EXPECT_EQ(names, expected);
    // Four refused paths of two kinds give one dialog, not four. Its text has a line per kind, the
    // missing ones first.
    EXPECT_EQ(modals.shown, QStringList{"DemoDlg"});
    EXPECT_EQ(modals.texts.value(0),
              "No such file: folder.mov, typed.mp4.\nNot a video this program repairs: c.txt, noext.");
    // The records are emptied so that the counts after the second add cover that add alone.
    modals.shown.clear();
    modals.texts.clear();
    for (int i = 0; i < window.m_AddFileTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = window.m_AddFileTree->topLevelItem(i);
        // Ids start at 2 and a refused file uses none up: d.3g2 is the tenth file taken and gets 2
        // + 9 = 11, although c.txt and noext came before it.
        EXPECT_EQ(row->text(3), QString::number(2 + i));
        EXPECT_EQ(row->text(2), "0.00");
        // Column 5 keeps the exact byte count beside the rounded text of column 2, where 2048
        // bytes already read 0.00.
        EXPECT_EQ(row->text(5), "2048");
        EXPECT_EQ(row->checkState(0), Qt::Checked);
    }

    // The same file by another spelling of its path is a duplicate: one
    // notice per duplicate, and the ids go on from where they were.
    QFile::link(d + "/a.MOV", d + "/link.MOV");
    // Three of the four paths lead to files already listed: the same path, one with "/./" in it,
    // and a link to a.MOV. Comparing path strings would miss the last two. new.avi comes last,
    // which shows that a duplicate does not stop the rest of the add.
    AddFiles(window, {d + "/a.MOV", d + "/./A.mov", d + "/link.MOV", MakeFile(d + "/new.avi")});
    EXPECT_EQ(modals.shown, QStringList({"DemoDlg", "DemoDlg", "DemoDlg"}));
    EXPECT_EQ(modals.texts.value(0), "Files already added to list will be skipped.");
    const int n = window.m_AddFileTree->topLevelItemCount();
    EXPECT_EQ(n, expected.size() + 1);
    // Ten files were taken before, so new.avi gets id 12. The three duplicates used up no ids.
    EXPECT_EQ(window.m_AddFileTree->topLevelItem(n - 1)->text(3), QString::number(2 + expected.size()));
}

TEST(FileList, FirstAddWithOnlyRefusedFilesStillSetsUpTheList)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    // The one file is refused, so the list has no rows, yet the columns, the hidden add button,
    // the checked select-all box and the global flag are all set as after a normal add.
    AddFiles(window, {MakeFile(dir.path() + "/x.txt")});
    EXPECT_EQ(window.m_AddFileTree->columnCount(), 9);
    EXPECT_TRUE(window.m_pAddImageBtn->isHidden());
    EXPECT_EQ(window.ui.SelectAllBtn->checkState(), Qt::Checked);
    EXPECT_TRUE(bAdd_Video_Files);
}

TEST(FileList, CheckRulesOfTheAddList)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    AddFiles(window, {MakeFile(dir.path() + "/1.mov"), MakeFile(dir.path() + "/2.mov"), MakeFile(dir.path() + "/3.mov")});
    EXPECT_TRUE(window.ui.RepairBtn->isEnabled());

    window.m_AddFileTree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // setCheckState sends no itemClicked, so the handler is called by hand. The null item shows
    // that the result comes from a count over the rows and not from the clicked one.
    window.OnItemClicked(nullptr, 0);
    // One of three rows is off: the select-all box goes to its middle state, and Repair stays
    // enabled because two rows are still checked.
    EXPECT_EQ(window.ui.SelectAllBtn->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(window.ui.RepairBtn->isEnabled());

    for (int i = 1; i < 3; ++i)
        window.m_AddFileTree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    // With no row checked there is nothing to repair, so the button goes off together with the
    // select-all box.
    window.OnItemClicked(nullptr, 0);
    EXPECT_EQ(window.ui.SelectAllBtn->checkState(), Qt::Unchecked);
    EXPECT_FALSE(window.ui.RepairBtn->isEnabled());

    // The select-all handler has to write the state into each row and also bring Repair back,
    // which the previous step disabled.
    window.OnCheckBoxbtnClicked(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.m_AddFileTree->topLevelItem(i)->checkState(0), Qt::Checked);
    EXPECT_TRUE(window.ui.RepairBtn->isEnabled());

    // Space never toggles a check box.
    window.m_AddFileTree->setCurrentItem(window.m_AddFileTree->topLevelItem(1));
    // By default a Qt item view toggles the current row's check box on Space. The row is made
    // current first and is checked at this point, so a toggle would show as Unchecked.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(window.m_AddFileTree, &space);
    EXPECT_EQ(window.m_AddFileTree->topLevelItem(1)->checkState(0), Qt::Checked);
}

TEST(FileList, ClickOnAFailedRowExplainsAndUnchecks)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    AddFiles(window, {MakeFile(dir.path() + "/a.mov"), MakeFile(dir.path() + "/b.mov")});
    // The repair list is filled from the checked rows of the add list. The calls below play the
    // engine's part: a batch of two, a.mov failed, b.mov repaired, then the end of the run.
    window.OnRepairMOVFiles();
    window.engine.BatchStart(2);
    window.engine.File("a.mov", false);
    window.engine.File("b.mov", true);
    emit window.engine.RepairFinish();

    QTreeWidgetItem* failed = window.m_RepairTree->topLevelItem(0);
    // The view flips the box before it reports a click, so the handler meets a failed row that is
    // already checked and has to take the check back.
    failed->setCheckState(0, Qt::Checked);
    window.OnRepairItemClicked(failed, 0);
    EXPECT_EQ(failed->checkState(0), Qt::Unchecked);
    EXPECT_EQ(modals.texts.last(), "This video is severely damaged. Run advance repair option to repair it before saving.");
    // refeDlg is the notice just shown. Its picture must not be the tick used for success.
    EXPECT_FALSE(refeDlg->label_5->styleSheet().contains("Mark.png")) << refeDlg->label_5->styleSheet().toStdString();
    EXPECT_FALSE(window.ui.saveBtn->isEnabled()); // the failed row is still " Action2" "1"

    window.OnSelectAllClicked(false);
    EXPECT_FALSE(window.ui.saveBtn->isEnabled());
    // Select all passes over the failed row: b.mov gets its check and enables Save, while a.mov
    // stays unchecked.
    window.OnSelectAllClicked(true);
    EXPECT_EQ(window.m_RepairTree->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(failed->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(window.ui.saveBtn->isEnabled());
}

// Dates are shown whole, and the path takes the room the other columns leave:
// it is cut only once the list is full, not to "/tmp/…t.mp4" beside empty space.
TEST(FileList, DatesWholeAndPathsCutOnlyWhenTheListIsFull)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    // The window is shown so that the columns are laid out at their real widths before they are
    // measured.
    window.show();
    const QString path = MakeFile(dir.path() + "/damaged-clip.mp4", 2048);
    AddFiles(window, {path, MakeFile(dir.path() + "/b.mov", 2048)});
    QTreeWidget* list = window.m_AddFileTree;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Measures a cell's text in the font it is drawn with: the item's own font if one is set,
    // otherwise the list's. Using the list's font throughout would give wrong widths for cells
    // with a font of their own.
    const auto textWidth = [list](const QTreeWidgetItem* item, int column) {
        const QVariant own = item->data(column, Qt::FontRole);
        return QFontMetrics(own.isValid() ? own.value<QFont>() : list->font()).horizontalAdvance(item->text(column));
    };
    int widestPath = 0;
    for (int row = 0; row < 2; ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        widestPath = std::max(widestPath, textWidth(item, 1));
        // Columns 7 and 8 hold the dates. Width is checked twice: as a plain comparison with the
        // text, and through CellTextWhole.
        for (int column : {7, 8}) {
            EXPECT_GE(list->columnWidth(column), textWidth(item, column))
                << column << " " << item->text(column).toStdString();
            EXPECT_TRUE(CellTextWhole(list, item, column)) << column << " " << item->text(column).toStdString();
        }
    }
    // The last column is as wide as its dates; the others fill the rest.
    int shown = 0;
    // Adds up the visible columns before the last; a hidden one takes no room and counts as 0.
    for (int column = 0; column < 8; ++column)
        shown += list->isColumnHidden(column) ? 0 : list->columnWidth(column);
    // The text width stands in for the last column's own width, because a tree view stretches its
    // last section by default and that width could include empty space.
    shown += textWidth(list->topLevelItem(0), 8);
    EXPECT_LE(shown, list->width());
    // Either the widest path fits, or the list is full to within 20 pixels. In a list 800 wide, a
    // cut path passes when the columns take 780 or more and fails when they take 700.
    EXPECT_TRUE(list->columnWidth(1) >= widestPath || shown >= list->width() - 20)
        << list->columnWidth(1) << " " << shown << " " << list->width();
}

// After a run every text of the repair list is whole, its action buttons
// included and in view; only the path (and a name too long for the room the
// other columns leave) is cut, in the middle.
TEST(FileList, RepairListTextsWholeAndButtonsInView)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    window.show();
    // The file of 3 * 1048576 bytes and the small one give the size column different texts to fit.
    AddFiles(window, {MakeFile(dir.path() + "/clip.mov", 3 * 1048576), MakeFile(dir.path() + "/b.mov")});
    window.OnRepairMOVFiles();
    window.engine.BatchStart(2);
    window.engine.File("clip.mov", false);
    window.engine.File("b.mov", true);
    emit window.engine.RepairFinish();
    // Cell positions are settled only for a window on screen, so the geometry is read after the
    // window system has exposed it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50); // the buttons are placed in their cells by a queued layout

    QTreeWidget* list = window.m_RepairTree;
    const QRect view = list->viewport()->rect();
    int shown = 0;
    for (int column = 0; column < list->columnCount(); ++column)
        shown += list->isColumnHidden(column) ? 0 : list->columnWidth(column);
    // The columns must fit without sideways scrolling. On failure the message lists each visible
    // column with its width, as "index:width".
    EXPECT_LE(shown, view.width()) << [&] { std::string s; for (int c = 0; c < list->columnCount(); ++c) if (!list->isColumnHidden(c)) s += std::to_string(c) + ":" + std::to_string(list->columnWidth(c)) + " "; return s; }();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        // The path column is left out, as it is the one that may be cut. The names used here are
        // short enough to be whole as well.
        for (int column : {ColFileName, ColSize, ColModified, ColCreated, ColStatus})
            EXPECT_TRUE(CellTextWhole(list, item, column))
                << column << " \"" << item->text(column).toStdString() << "\" in " << list->columnWidth(column);
        // The button list runs parallel to the rows, so the row index finds the button that
        // belongs to the item.
        const QPushButton* button = window.m_RowButtonList[row].button;
        // visualItemRect spans the whole row, so it is cut down to the strip of the action column.
        // The strip starts at the section's position in the viewport, which takes scrolling into
        // account.
        const QRect cell = list->visualItemRect(item).intersected(
            QRect(list->header()->sectionViewportPosition(ColAction), 0, list->columnWidth(ColAction), view.height()));
        // geometry() is relative to the button's parent, so comparing it with the cell counts on
        // the buttons being children of the viewport.
        const QRect at = button->geometry();
        const std::string where = button->text().toStdString() + " at " + std::to_string(at.x()) + "," +
                                  std::to_string(at.y()) + " " + std::to_string(at.width()) + "x" +
                                  std::to_string(at.height()) + " in " + std::to_string(cell.x()) + "," +
                                  std::to_string(cell.y()) + " " + std::to_string(cell.width()) + "x" +
                                  std::to_string(cell.height());
        EXPECT_TRUE(cell.contains(at)) << where;
        // Not implied by the check before: the cell is limited to the height of the view but not
        // to its width, so a button could lie inside its cell and still be past the right edge.
        EXPECT_TRUE(view.contains(at)) << where;
        // Leaves at least 8 pixels of the button's width free beside the text, so the label is not
        // cut by the frame.
        EXPECT_LE(QFontMetricsF(button->font()).horizontalAdvance(button->text()), button->width() - 8)
            << button->text().toStdString();
    }
    // The path column gives way first, but not below the smallest width the header allows.
    EXPECT_GE(list->columnWidth(ColPath), list->header()->minimumSectionSize());
}

// Results that say what was recovered are longer than any status of the
// list: where they leave no room, they give some back, cut and whole on
// hover, so that every row's name and path keep a part one can read.
TEST(FileList, LongResultsLeaveTheNameAndPathReadable)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    window.show();
    // Long folder and file names and long results compete for the same width, which forces the
    // columns to share it.
    const QString folder = dir.path() + "/a folder with a rather long name for its holiday clips";
    const QStringList names{"a_rather_long_name_for_a_holiday_clip_of_the_summer.mov", "second_clip_of_the_day.mp4"};
    AddFiles(window, {MakeFile(folder + '/' + names[0]), MakeFile(folder + '/' + names[1])});
    window.OnRepairMOVFiles();
    window.engine.BatchStart(2);
    // The signals are sent one by one here because the frame counts decide the text. The clips
    // report 1226 against 1228 and 31 against 31. The counts go out before WriteStatus, which
    // closes the file's result.
    for (const auto& [name, decoded] : {std::make_pair(names[0], 1226), std::make_pair(names[1], 31)}) {
        emit window.engine.WriteProcessingStatus(name);
        emit window.engine.FramesDecoded(name, decoded, decoded == 31 ? 31u : 1228u, false);
        emit window.engine.WriteStatus(true, false, name);
    }
    emit window.engine.RepairFinish();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTreeWidget* list = window.m_RepairTree;
    // Makes sure the long text really is in the list; with a short status the width checks below
    // would prove nothing.
    ASSERT_EQ(list->topLevelItem(1)->text(ColStatus), "31 frame(s) recovered, with decoding errors");
    int shown = 0;
    for (int column = 0; column < list->columnCount(); ++column)
        shown += list->isColumnHidden(column) ? 0 : list->columnWidth(column);
    EXPECT_LE(shown, list->viewport()->width());
    const QFontMetrics metrics(list->font());
    // "second_cl" is the measure of readable: a column may cut its text but must keep room for
    // about nine characters.
    for (int column : {int(ColFileName), int(ColPath)})
        EXPECT_GE(list->columnWidth(column), metrics.horizontalAdvance("second_cl")) << column;
    // Every status the list can show by itself stays whole.
    for (const char* status : {"Queued", "Processing", "Completed", "Awaiting Action", "Aborted"})
        EXPECT_GE(list->columnWidth(ColStatus), metrics.horizontalAdvance(status)) << status;
}

// The header of both lists is smaller while the Spanish interface is active,
// and follows a change of the language.
TEST(FileList, SpanishHeadersAreSmaller)
{
    QTemporaryDir dir;
    ModalScript modals;
    SetVideoLanguageFlags(4);
    TestWindow window; // English again: the window starts from English
    // The flag is set again after construction, and the event tells the window about it. sendEvent
    // delivers at once and does not take ownership, so the same event on the stack can be sent a
    // second time below.
    SetVideoLanguageFlags(4);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    AddFiles(window, {MakeFile(dir.path() + "/a.mov")});
    window.OnRepairMOVFiles();
    // QFontInfo reports the size of the font in use. QFont::pixelSize would give -1 for a font
    // whose size was set in points.
    const auto pixels = [](const QWidget* widget) { return QFontInfo(widget->font()).pixelSize(); };
    EXPECT_EQ(QFontInfo(window.m_AddFileTree->header()->font()).pointSize(), 11);
    // The repair list's header is compared with its own list rather than with a fixed number,
    // since only the difference matters here.
    EXPECT_LT(pixels(window.m_RepairTree->header()), pixels(window.m_RepairTree));

    // Both lists exist by now, so this covers the other direction: headers already built must go
    // back to full size when the language changes.
    SetVideoLanguageFlags(0);
    QCoreApplication::sendEvent(&window, &change);
    EXPECT_EQ(QFontInfo(window.m_AddFileTree->header()->font()).pointSize(), 12);
    EXPECT_EQ(pixels(window.m_RepairTree->header()), pixels(window.m_RepairTree));
}

// Both lists wear the program's look, not the desktop's: a grey header, the
// blue of a chosen row and the program's own check box faces.
TEST(FileList, ListsWearTheProgramsLook)
{
    QTemporaryDir dir;
    ModalScript modals;
    TestWindow window;
    window.show();
    AddFiles(window, {MakeFile(dir.path() + "/1.mov"), MakeFile(dir.path() + "/2.mov")});
    window.OnRepairMOVFiles();
    // A style sheet that names a missing picture simply draws none, so the check box faces are
    // looked up in the resources directly.
    EXPECT_FALSE(QPixmap(QStringLiteral(":/images/Mark select.png")).isNull());
    EXPECT_FALSE(QPixmap(QStringLiteral(":/images/U-Mark.png")).isNull());
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (QTreeWidget* list : {static_cast<QTreeWidget*>(window.m_AddFileTree), static_cast<QTreeWidget*>(window.m_RepairTree)}) {
        SCOPED_TRACE(list->objectName().toStdString());
        list->setHeaderHidden(false);
        // The row is made current and also selected, and pending events are run, so that the
        // grabbed picture shows the selection.
        list->setCurrentItem(list->topLevelItem(1));
        list->topLevelItem(1)->setSelected(true);
        QCoreApplication::processEvents();
        const QImage header = list->header()->grab().toImage();
        ASSERT_FALSE(header.isNull());
        // Sampled 4 pixels from the right edge at half height, away from the header texts, so that
        // the pixel is background.
        EXPECT_EQ(QColor(header.pixel(header.width() - 4, header.height() / 2)), QColor(185, 185, 185));
        // The row's rectangle is in viewport coordinates, so it is the viewport that is grabbed
        // and not the whole list, whose header would shift the rows down.
        const QRect row = list->visualItemRect(list->topLevelItem(1));
        const QImage rows = list->viewport()->grab().toImage();
        EXPECT_EQ(QColor(rows.pixel(row.right() - 3, row.center().y())), QColor(0x33, 0x99, 0xff));
    }
}
