#include "FatScanHarness.h"
#include "SavingHarness.h"
#include "SavingPerson.h"
#include "ViewClicks.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/saving/HtmlFileList.h"
#include "recovery/saving/QAbortSaving.h"
#include "recovery/saving/QFileExistDlg.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "tests/support/PrintedMessages.h"
#include "tests/support/WaitFor.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "recovery/widgets/ResultViews.h"
#include "platform/desktop/WhenExposed.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonObject>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <sys/stat.h>

#include <functional>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <thread>

namespace {

bool WaitFor(const bool& flag, int ms = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!flag && timer.elapsed() < ms)
        QTest::qWait(20);
    return flag;
}

}

// The Recover command of the results window, end to end on a scanned FAT16
// image: marks, destination dialog, progress with both bars, the saved tree
// equal to what icat reads, a second save that asks about every clash and
// takes Copy1_ names with Rename All.
TEST(SavingWindow, RecoverSavesTheMarkedTreeAndRenamesOnASecondSave)
{
    FatScanHarness harness;
    const QString image = FatImage(QStringLiteral("fat16.img"));
    const QByteArray imageHash = FileHash(image);
    const QList<FoundItem> found = harness.Scan(image, false);
    harness.ReadyForSaving();
    ScanResults* window = harness.Window();
    window->show();
    window->RecoverButton->setEnabled(true);

    // Marks: the folder "Documents" with everything in it, and two root files.
    QMap<QString, const FoundItem*> marked;
    QList<tagNTDIR*> markedRecords;   // files and folders, as the views mark them
    unsigned long long bytes = 0, files = 0;
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 1;
    pApp.m_pNTDirHead->bTreeCheck = 3;
    for (const FoundItem& item : found) {
        const bool take = item.path.startsWith(QLatin1String("Documents")) || item.path == QLatin1String("README.TXT")
                          || item.path == QLatin1String("Fragmented File.dat");
        if (!take)
            continue;
        markedRecords << const_cast<tagNTDIR*>(item.record);
        if (!item.folder) {
            marked.insert(item.path, &item);
            bytes += static_cast<unsigned long long>(item.size);
            ++files;
        }
    }
    ASSERT_GE(marked.size(), 4);
    auto mark = [&] {
        for (tagNTDIR* r : markedRecords)
            r->bTreeCheck = 2;
        pApp.m_pNTDirHead->bTreeCheck = 3;
        pApp.m_nMarkedBytes = bytes;
        pApp.m_nMarkedFiles = files;
        pApp.m_nMarkedFolders = 3;
    };
    mark();

    bool bothBars = false;
    QObject::connect(&window->m_threadSaving, &QSavingFilesThread::ShowHideProgressTemp, window, [&](bool shown) {
        if (shown && window->m_dlgSavingProgress && window->m_dlgSavingProgress->prgBarTemp->isVisible()
            && window->m_dlgSavingProgress->prgBarMain->isVisible())
            bothBars = true;
        if (shown && !bothBars)
            return;
        static bool shot = false;
        if (!shot) {
            shot = true;
            Shoot(QStringLiteral("progress-dialog"));
        }
    });

    QTemporaryDir destination;
    Person person;
    person.destination = destination.path();
    person.Watch();
    QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(person.finished)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(window->m_threadSaving));
    EXPECT_TRUE(bothBars) << "the progress dialog did not show both bars";
    ASSERT_FALSE(person.messages.isEmpty());
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("%1 file(s) saved.").arg(files)))
        << person.messages.last().toStdString();

    QMap<QString, ListedItem> byPath;
    for (const ListedItem& item : ListWithFls(image))
        byPath.insert(Comparable(item.path, item.deleted), item);
    const QMap<QString, long long> modified = ModifiedWithFls(image);
    QStringList saved;
    QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        saved << QDir(destination.path() + QStringLiteral("/#Root")).relativeFilePath(walk.next());
    saved.sort();
    EXPECT_EQ(saved, QStringList(marked.keys())) << "only the marked files are saved";
    for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
        const ListedItem listed = byPath.value(Comparable(it.key(), (*it)->deleted));
        EXPECT_TRUE(FileBytes(destination.path() + QStringLiteral("/#Root/") + it.key())
                    == ReadWithIcat(image, listed.inode))
            << it.key().toStdString();
        EXPECT_EQ((*it)->record->bTreeCheck, 1) << "a saved file loses its mark";
        // The time the volume stores, to its two seconds.
        EXPECT_EQ(QFileInfo(destination.path() + QStringLiteral("/#Root/") + it.key()).lastModified().toSecsSinceEpoch(),
                  modified.value(it.key(), -1))
            << it.key().toStdString();
    }
    EXPECT_EQ(pApp.m_nMarkedFiles, 0u);

    // Again, with the same marks: every name clashes; Rename All once.
    mark();
    Person again;
    again.destination = destination.path();
    again.renameAll = true;
    again.Watch();
    QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(again.finished));
    EXPECT_TRUE(WaitForThread(window->m_threadSaving));
    EXPECT_EQ(again.clashes, 1);
    for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
        const QFileInfo original(destination.path() + QStringLiteral("/#Root/") + it.key());
        EXPECT_TRUE(FileBytes(original.path() + QStringLiteral("/Copy1_") + original.fileName())
                    == FileBytes(original.filePath()))
            << it.key().toStdString();
    }

    // The volume the source lives on is refused, by its device.
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(destination.path()).constData(), &st), 0);
    QString node;
    QDirIterator dev(QStringLiteral("/dev"), QDir::System | QDir::Files, QDirIterator::Subdirectories);
    while (dev.hasNext() && node.isEmpty()) {
        const QString path = dev.next();
        struct stat d;
        if (::stat(QFile::encodeName(path).constData(), &d) == 0 && S_ISBLK(d.st_mode) && d.st_rdev == st.st_dev)
            node = path;
    }
    if (!node.isEmpty()) {
        const QString keep = pApp.m_strSourcePath;
        pApp.m_strSourcePath = node;
        mark();
        Person refused;
        refused.destination = destination.path();
        refused.Watch();
        QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor(refused.finished));
        EXPECT_TRUE(refused.messages.last().contains(QStringLiteral("Source and destination volume are same.")))
            << refused.messages.last().toStdString();
        EXPECT_FALSE(window->m_threadSaving.isRunning());
        pApp.m_strSourcePath = keep;
    }
    EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
    pApp.m_pDosPartition = nullptr;

    if (!qEnvironmentVariableIsEmpty("SAVING_SHOTS")) {
        int answer = -1;
        QAbortSaving abort(QStringLiteral("Very long file name of the first quarter.csv"), &answer, window);
        abort.show();
        Shoot(QStringLiteral("abort-dialog"));
    }
}

// A save of one small file ends within milliseconds, and the question about
// a name already there comes right after the start: either may come before
// the X server has mapped the progress dialog. Recover prints no "XCB error"
// all the same, round after round into the same folder, chosen in the
// program's own folder dialog. The person answers only what is on the
// screen. Run by ctest under xvfb-run with the xcb platform.
TEST(XcbSaving, RecoverAndItsQuestionsPrintNoXcbError)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs the xcb platform (xvfb-run)";
    FatScanHarness harness;
    const QString image = FatImage(QStringLiteral("fat16.img"));
    const QList<FoundItem> found = harness.Scan(image, false);
    harness.ReadyForSaving();
    ScanResults* window = harness.Window();
    window->show();
    ASSERT_TRUE(WaitFor([window] { return OnScreen(window); }, 10000));
    window->RecoverButton->setEnabled(true);
    const FoundItem* readme = nullptr;
    for (const FoundItem& item : found)
        if (item.path == QLatin1String("README.TXT"))
            readme = &item;
    ASSERT_NE(readme, nullptr);

    QTemporaryDir destination;
    PrintedMessages printed;
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 1;
        const_cast<tagNTDIR*>(readme->record)->bTreeCheck = 2;
        pApp.m_pNTDirHead->bTreeCheck = 3;
        pApp.m_nMarkedBytes = static_cast<unsigned long long>(readme->size);
        pApp.m_nMarkedFiles = 1;
        Person person;
        person.destination = destination.path();
        person.ownFolderDialog = true;
        person.renameAll = true;
        person.Watch();
        QTest::mouseClick(window->RecoverButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor(person.finished)) << "the save did not end";
        EXPECT_TRUE(WaitForThread(window->m_threadSaving));
        EXPECT_EQ(person.chosen, destination.path());
        EXPECT_EQ(person.clashes, round == 1 ? 0 : 1);
        EXPECT_TRUE(person.messages.last().contains(QStringLiteral("1 file(s) saved."))) << person.messages.last().toStdString();
        // Time for the X server's late answers.
        QTest::qWait(300);
    }
    EXPECT_TRUE(PrintedMessages::texts.filter(QStringLiteral("XCB error")).isEmpty())
        << PrintedMessages::texts.join(QLatin1Char('\n')).toStdString();
    pApp.m_pDosPartition = nullptr;
}

// The saving thread's progress as it reaches the dialog, the signals sent
// from another thread in the order the savers send them while the window is
// busy: the dialog shows the latest file, pieces and files begun, and a file
// line or piece count sent before "Updating list..." never shows after it.
TEST(SavingWindow, ProgressDialogShowsTheLatestStateAndNothingALaterSignalOverrode)
{
    FatScanHarness harness;
    ScanResults* window = harness.Window();
    QSavingFilesThread& saving = window->m_threadSaving;
    auto fromThread = [](const std::function<void()>& speak) { std::thread(speak).join(); };
    auto saveFile = [&saving](const QString& name, unsigned long pieces) {
        emit saving.StepPrgValue();
        emit saving.ShowHideProgressTemp(true);
        emit saving.SetProgressMsg3(QStringLiteral("File: ") + name);
        emit saving.SetProgressTemp(pieces);
        for (unsigned long i = 0; i < pieces; ++i)
            emit saving.StepPrgTemp();
    };
    fromThread([&] {
        emit saving.ProcessStart();
        emit saving.SetProgressMsg1(QStringLiteral("Saving Files..."));
        emit saving.SetProgressRange(4);
        emit saving.SetProgressMsg2(QStringLiteral("Folder: /saved/#Root/"));
        saveFile(QStringLiteral("one.txt"), 2);
        saveFile(QStringLiteral("two.txt"), 3);
        emit saving.SavingProgress(1);   // a saver counting the file's position
        saveFile(QStringLiteral("three.txt"), 5);
    });
    // Until the dialog shows what is expected, then a while more for any
    // refresh still to come.
    auto settle = [](const std::function<bool()>& shown) {
        QElapsedTimer timer;
        timer.start();
        while (!shown() && timer.elapsed() < 10000)
            QTest::qWait(10);
        QTest::qWait(150);
    };
    settle([&] {
        return window->m_dlgSavingProgress && window->m_dlgSavingProgress->prgBarTemp->value() == 5;
    });
    QSavingProgress* dialog = window->m_dlgSavingProgress;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->prgMsg1->text(), QStringLiteral("Saving Files..."));
    EXPECT_EQ(dialog->prgMsg2->text(), QStringLiteral("Folder: /saved/#Root/"));
    EXPECT_EQ(dialog->prgMsg3->text(), QStringLiteral("File: three.txt"));
    // The overall bar counts files done and the part of the file in hand.
    const int steps = SavingProgressRelay::MainSteps(4);
    EXPECT_EQ(dialog->prgBarMain->maximum(), 4 * steps);
    EXPECT_EQ(dialog->prgBarMain->value(), 3 * steps);
    EXPECT_TRUE(dialog->prgBarTemp->isVisible());
    EXPECT_EQ(dialog->prgBarTemp->maximum(), 5);
    EXPECT_EQ(dialog->prgBarTemp->value(), 5);

    // The last file and the end follow before the window looks again.
    fromThread([&] {
        saveFile(QStringLiteral("four.txt"), 9);
        emit saving.OnUncheckAllSelectedItem(7);
        emit saving.SavingProgress(7);
    });
    settle([&] { return dialog->prgBarTemp->value() == 7; });
    EXPECT_EQ(dialog->prgMsg3->text(), QStringLiteral("Updating list..."));
    EXPECT_EQ(dialog->prgBarMain->value(), 4 * steps);
    EXPECT_EQ(dialog->prgBarTemp->maximum(), 7);
    EXPECT_EQ(dialog->prgBarTemp->value(), 7);
}

// Marks set by clicks on the check boxes of the list view and of the
// thumbnail view, as a person sets them: the details view shows the same
// marks, and Recover saves exactly those files with the bytes icat reads.
TEST(SavingWindow, MarksClickedInTheListAndThumbnailViewsAreWhatRecoverSaves)
{
    FatScanHarness harness;
    const QString image = FatImage(QStringLiteral("fat16.img"));
    const QByteArray imageHash = FileHash(image);
    const QList<FoundItem> found = harness.Scan(image, false);
    harness.ReadyForSaving();
    ScanResults* w = harness.Window();
    w->OnHideMacFileSysWidget(QString());
    w->DisplayRootChild();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

    // Everything starts marked: clear the volume's box.
    QTreeWidgetItem* volume = w->m_treeLeft->topLevelItem(0);
    ASSERT_TRUE(volume);
    ClickCheckBox(w->m_treeLeft, volume);
    ASSERT_EQ(pApp.m_nMarkedFiles, 0u);

    const struct
    {
        QPushButton* view;
        const char* folder;   // in the left tree; empty: the volume
        const char* path;
        bool deleted;
    } picks[] = {
        {w->m_btnListView, "", "README.TXT", false},
        {w->m_btnListView, "", "Fragmented File.dat", false},
        {w->m_btnIconView, "Photos", "Photos/holiday.jpg", false},
        {w->m_btnIconView, "Photos", "Photos/Portrait Of A Cat.png", true},
    };
    QMap<QString, const FoundItem*> marked;
    unsigned long long bytes = 0;
    for (const auto& pick : picks) {
        const std::string where = pick.path;
        const FoundItem* file = nullptr;
        for (const FoundItem& item : found)
            if (!item.folder && item.deleted == pick.deleted
                && Comparable(item.path, pick.deleted) == Comparable(QLatin1String(pick.path), pick.deleted))
                file = &item;
        ASSERT_TRUE(file) << where;
        QTest::mouseClick(pick.view, Qt::LeftButton);
        QTreeWidgetItem* folder = *pick.folder ? Row(w->m_treeLeft, LeftColumn::Name, QLatin1String(pick.folder))
                                               : volume;
        ASSERT_TRUE(folder) << where;
        ClickText(w->m_treeLeft, folder);
        ASSERT_TRUE(w->m_listThumbs->isVisible()) << where;
        ASSERT_EQ(w->m_listThumbs->viewMode(),
                  pick.view == w->m_btnIconView ? QListView::IconMode : QListView::ListMode) << where;
        // Marks are refused while thumbnails load; a person waits for them.
        QElapsedTimer loading;
        loading.start();
        while ((pApp.m_bThumbnailsLoading || pApp.m_bShowingItems) && loading.elapsed() < 30000)
            QTest::qWait(20);
        ImageItem* item = nullptr;
        for (int i = 0; i < w->m_listThumbs->count() && !item; ++i) {
            auto* candidate = static_cast<ImageItem*>(w->m_listThumbs->item(i));
            if (candidate->fId() == file->record->qwEntryId)
                item = candidate;
        }
        ASSERT_TRUE(item) << where;
        ASSERT_EQ(item->checkState(), Qt::Unchecked) << where;
        ClickCheckBox(w->m_listThumbs, item);
        EXPECT_EQ(item->checkState(), Qt::Checked) << where;
        marked.insert(file->path, file);
        bytes += static_cast<unsigned long long>(file->size);
        EXPECT_EQ(pApp.m_nMarkedFiles, static_cast<unsigned long long>(marked.size())) << where;
        EXPECT_EQ(pApp.m_nMarkedBytes, bytes) << where;
    }

    // The details view shows the marks the thumbnails took.
    QTest::mouseClick(w->m_btnDetailsView, Qt::LeftButton);
    ClickText(w->m_treeLeft, Row(w->m_treeLeft, LeftColumn::Name, QStringLiteral("Photos")));
    for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it) {
        const bool picked = (*it)->text(RightColumn::Name).startsWith(QLatin1String("holiday"))
                            || (*it)->text(RightColumn::Name).endsWith(QLatin1String("ortrait Of A Cat.png"));
        EXPECT_EQ((*it)->checkState(0), picked ? Qt::Checked : Qt::Unchecked) << (*it)->text(RightColumn::Name).toStdString();
    }

    // The save starts from the thumbnails of Photos.
    QTest::mouseClick(w->m_btnIconView, Qt::LeftButton);
    ClickText(w->m_treeLeft, Row(w->m_treeLeft, LeftColumn::Name, QStringLiteral("Photos")));
    QElapsedTimer shown;
    shown.start();
    while ((pApp.m_bThumbnailsLoading || pApp.m_bShowingItems) && shown.elapsed() < 30000)
        QTest::qWait(20);
    int checkedThumbs = 0;
    for (int i = 0; i < w->m_listThumbs->count(); ++i)
        checkedThumbs += w->m_listThumbs->item(i)->checkState() == Qt::Checked;
    ASSERT_EQ(checkedThumbs, 2);

    QTemporaryDir destination;
    Person person;
    person.destination = destination.path();
    person.Watch();
    QTest::mouseClick(w->RecoverButton, Qt::LeftButton);
    ASSERT_TRUE(WaitFor(person.finished)) << "the save did not end";
    EXPECT_TRUE(WaitForThread(w->m_threadSaving));
    ASSERT_FALSE(person.messages.isEmpty());
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("%1 file(s) saved.").arg(marked.size())))
        << person.messages.last().toStdString();
    // The saved pictures' boxes are cleared with the tree's.
    QApplication::processEvents();
    for (int i = 0; i < w->m_listThumbs->count(); ++i)
        EXPECT_EQ(w->m_listThumbs->item(i)->checkState(), Qt::Unchecked)
            << static_cast<ImageItem*>(w->m_listThumbs->item(i))->ListItemName().toStdString();

    QMap<QString, ListedItem> byPath;
    for (const ListedItem& item : ListWithFls(image))
        byPath.insert(Comparable(item.path, item.deleted), item);
    QStringList saved;
    QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        saved << QDir(destination.path() + QStringLiteral("/#Root")).relativeFilePath(walk.next());
    saved.sort();
    EXPECT_EQ(saved, QStringList(marked.keys())) << "only the clicked files are saved";
    for (auto it = marked.constBegin(); it != marked.constEnd(); ++it) {
        const ListedItem listed = byPath.value(Comparable(it.key(), (*it)->deleted));
        ASSERT_FALSE(listed.inode.isEmpty()) << it.key().toStdString();
        EXPECT_TRUE(FileBytes(destination.path() + QStringLiteral("/#Root/") + it.key())
                    == ReadWithIcat(image, listed.inode))
            << it.key().toStdString();
    }
    EXPECT_EQ(pApp.m_nMarkedFiles, 0u);
    EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
    pApp.m_pDosPartition = nullptr;
}

namespace {

// The item of the open popup menu whose text is `text`, clicked.
void ClickPopupItem(const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) {
        QTimer::singleShot(20, [text] { ClickPopupItem(text); });
        return;
    }
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << text.toStdString();
    menu->close();
}

// Notes and closes the next message box; busy dialogs shown meanwhile are
// left alone.
void AnswerNextMessage(QString* text)
{
    QTimer::singleShot(20, [text] {
        auto* message = qobject_cast<MessageDlgBase*>(QApplication::activeModalWidget());
        if (!message || !message->isVisible())
            return AnswerNextMessage(text);
        *text = message->textEdit->toPlainText();
        message->accept();
    });
}

// A right click on a row of a view, as the window system delivers it.
void RightClick(QTreeWidget* tree, QTreeWidgetItem* row)
{
    const QPoint at = tree->visualItemRect(row).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &event);
}

class SavingCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data edition's window, which offers the export.
        pApp.m_nEdition = 16;
        harness = std::make_unique<FatScanHarness>();
        image = FatImage(ImageName());
        imageHash = FileHash(image);
        found = harness->Scan(image, false);
        harness->drive->bFileSystem = 2;
        harness->drive->dwParentId = 1;
        pApp.m_pDosPartition = &harness->engine;
        pApp.m_bThreadBusy = 0;
        pApp.m_bStopProcess = 0;
        w = harness->Window();
        w->OnHideMacFileSysWidget(QString());
        w->DisplayRootChild();
        w->show();
    }
    virtual QString ImageName() const { return QStringLiteral("fat16.img"); }
    void TearDown() override
    {
        EXPECT_EQ(FileHash(image), imageHash) << "the source image was written";
        pApp.m_pDosPartition = nullptr;
        pApp.m_bThreadBusy = 0;
        QSavingMainWindow::SetChooser(nullptr);
    }
    // A click on a list's button; true once the window shows that list.
    static bool ShowList(QAbstractButton* button, int list)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        QElapsedTimer wait;
        wait.start();
        while (pApp.m_nActiveParentHash != list && wait.elapsed() < 20000)
            QTest::qWait(20);
        return pApp.m_nActiveParentHash == list;
    }
    // Every entry unmarked, the views following; then the named row.
    QTreeWidgetItem* UnmarkAllAndFind(const QString& name)
    {
        for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            r->bTreeCheck = 1;
        w->UpdateWidgetAfterSaving();
        return RightRow(name);
    }
    QTreeWidgetItem* RightRow(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it)
            if ((*it)->text(0) == name)
                return *it;
        return nullptr;
    }
    // Recover clicked, the person answering into `destination`; true once
    // the end notice is answered and the save has ended.
    bool RecoverWith(Person& person, const QString& destination)
    {
        person.destination = destination;
        person.Watch();
        QTest::mouseClick(w->RecoverButton, Qt::LeftButton);
        return WaitFor(person.finished) && WaitForThread(w->m_threadSaving);
    }

    std::unique_ptr<FatScanHarness> harness;
    QString image;
    QByteArray imageHash;
    QList<FoundItem> found;
    ScanResults* w = nullptr;
};

// The commands on a volume whose names hold punctuation.
class PunctuatedNames : public SavingCommands
{
protected:
    QString ImageName() const override { return QStringLiteral("fat16-punctuated.img"); }
};

}

// Recover from the context menu of the details view: the row under the
// menu is marked and everything marked is saved; refused while a worker runs
// (with a notice) and while the thumbnails load (without a word).
TEST_F(SavingCommands, ContextMenuRecoverMarksTheRowAndSavesTheMarks)
{
    // Only README.TXT stays unmarked at first; the menu marks it.
    QTreeWidgetItem* readme = UnmarkAllAndFind(QStringLiteral("README.TXT"));
    ASSERT_TRUE(readme);
    ASSERT_EQ(readme->checkState(0), Qt::Unchecked);
    w->m_treeRight->clearSelection();
    readme->setSelected(true);

    // Refused before any dialog but the notice; whatever else comes up is
    // noted and closed, so that a refusal missed cannot hold the test.
    const struct
    {
        const char* what;
        std::function<void(bool)> busy;
        const char* notice;   // nullptr: none
    } refusals[] = {
        {"a worker runs", [](bool on) { pApp.m_bThreadBusy = on ? 1 : 0; }, "Application Running"},
        {"the thumbnails load", [](bool on) { pApp.m_bThumbnailsLoading = on ? 1 : 0; }, nullptr},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        refusal.busy(true);
        QString noticeText;
        if (refusal.notice)
            AnswerNextMessage(&noticeText);
        QStringList others;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&others, &refusal] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || (refusal.notice && qobject_cast<MessageDlgBase*>(modal)))
                return;
            others << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        watch.start(20);
        QTimer::singleShot(0, [] { ClickPopupItem(QStringLiteral("&Recover...")); });
        RightClick(w->m_treeRight, readme);
        QTest::qWait(100);
        watch.stop();
        refusal.busy(false);
        if (refusal.notice)
            EXPECT_TRUE(noticeText.contains(QLatin1String(refusal.notice))) << noticeText.toStdString();
        EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(readme->checkState(0), Qt::Unchecked);
        EXPECT_FALSE(w->m_threadSaving.isRunning());
    }

    QTemporaryDir destination;
    Person person;
    person.destination = destination.path();
    person.Watch();
    QTimer::singleShot(0, [] { ClickPopupItem(QStringLiteral("&Recover...")); });
    RightClick(w->m_treeRight, readme);
    ASSERT_TRUE(WaitFor(person.finished));
    EXPECT_TRUE(WaitForThread(w->m_threadSaving));
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("1 file(s) saved."))) << person.messages.last().toStdString();

    QStringList saved;
    QDirIterator walk(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext())
        saved << walk.next();
    ASSERT_EQ(saved.size(), 1) << saved.join(QLatin1Char(' ')).toStdString();
    QString inode;
    for (const ListedItem& item : ListWithFls(image))
        if (item.path == QLatin1String("README.TXT"))
            inode = item.inode;
    EXPECT_TRUE(FileBytes(destination.path() + QStringLiteral("/#Root/README.TXT")) == ReadWithIcat(image, inode));
}

// Every found byte marked is not the whole result when an empty file is
// left unmarked: Recover saves the marked files and not that one.
TEST_F(SavingCommands, AnEmptyFileLeftUnmarkedIsNotSaved)
{
    const FoundItem* readme = nullptr;
    for (const FoundItem& item : found)
        if (item.path == QLatin1String("README.TXT"))
            readme = &item;
    ASSERT_TRUE(readme);
    tagNTDIR empty = *readme->record;
    empty.qwEntryId = 0x6543210;
    empty.llFileSize = 0;
    const std::u16string name = u"EMPTY.TXT";
    ASSERT_TRUE(w->AppendFoundEntry(&empty, reinterpret_cast<const QChar*>(name.c_str()), true));
    ++pApp.m_nFilesFound;   // as the engine counts a file it finds
    for (tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        r->bTreeCheck = 2;
    w->UpdateWidgetAfterSaving();
    ClickText(w->m_treeLeft, w->m_treeLeft->topLevelItem(0));
    QTreeWidgetItem* row = RightRow(QStringLiteral("EMPTY.TXT"));
    ASSERT_TRUE(row);
    ClickCheckBox(w->m_treeRight, row);
    ASSERT_EQ(row->checkState(0), Qt::Unchecked);
    ASSERT_EQ(pApp.m_nMarkedBytes, pApp.m_nBytesFound) << "every found byte is marked";
    const unsigned long long files = pApp.m_nMarkedFiles;

    QTemporaryDir destination;
    Person person;
    ASSERT_TRUE(RecoverWith(person, destination.path()));
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("%1 file(s) saved.").arg(files)))
        << person.messages.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(destination.path() + QStringLiteral("/#Root/EMPTY.TXT")));
}

// After a save the status line of a list shown again is that of the marks
// left, not the one the list had before the save.
TEST_F(SavingCommands, ListShownAgainAfterASaveShowsNoOldMarks)
{
    QTreeWidgetItem* readme = UnmarkAllAndFind(QStringLiteral("README.TXT"));
    ASSERT_TRUE(readme);
    ClickCheckBox(w->m_treeRight, readme);
    ASSERT_EQ(readme->checkState(0), Qt::Checked);
    ASSERT_TRUE(w->m_lblStatus->text().startsWith(QStringLiteral("Marked "))) << w->m_lblStatus->text().toStdString();

    QTemporaryDir destination;
    Person person;
    ASSERT_TRUE(RecoverWith(person, destination.path()));
    QTest::qWait(50);
    EXPECT_TRUE(person.messages.last().contains(QStringLiteral("1 file(s) saved."))) << person.messages.last().toStdString();
    EXPECT_TRUE(w->m_lblStatus->text().contains(QStringLiteral("files found in")))
        << w->m_lblStatus->text().toStdString();

    ASSERT_TRUE(ShowList(w->m_btnFileList, 2));
    ASSERT_TRUE(ShowList(w->m_btnClassicList, 1));
    EXPECT_TRUE(w->m_lblStatus->text().contains(QStringLiteral("files found in")))
        << w->m_lblStatus->text().toStdString();
}

// Export File List as a person makes it, in the save dialog: a name typed
// without a suffix is saved as that name with ".htm", and the page a browser
// shows lists every file and folder that fls lists, by its name as it is.
TEST_F(PunctuatedNames, ExportFileListKeepsNamesWholeAndSavesAnHtmPage)
{
    pApp.m_strHtmlHeadTemplatePath = QStringLiteral(SUITE_RESOURCE_DIR "/recovery/HeaderStartHTM");
    pApp.m_strHtmlTailTemplatePath = QStringLiteral(SUITE_RESOURCE_DIR "/recovery/HeaderEndHTM");
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QTemporaryDir folder;
    const QString typed = folder.filePath(QStringLiteral("found files"));
    AnswerNextModalWhere([](QDialog* dialog) { return qobject_cast<QFileDialog*>(dialog) != nullptr; },
                         [typed](QDialog* dialog) {
                             auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                             if (!edit)
                                 return dialog->reject();
                             edit->clear();
                             QTest::keyClicks(edit, typed);
                             QTest::keyClick(edit, Qt::Key_Return);
                         });
    QString message;
    AnswerNextMessage(&message);
    QTimer::singleShot(0, [] { ClickPopupItem(QStringLiteral("Export File List")); });
    QTest::mouseClick(w->m_btnResume, Qt::LeftButton);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
    EXPECT_TRUE(message.contains(QStringLiteral("File list exported successfully."))) << message.toStdString();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("found files.htm")});

    QFile file(typed + QStringLiteral(".htm"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // Both scripts of the page, run by node over a few stand-ins for the
    // page's elements: every folder of the left pane clicked in turn, and the
    // cells of the rows it shows printed.
    QByteArray scripts;
    for (int open = html.indexOf("<script>"); open >= 0; open = html.indexOf("<script>", open + 1))
        scripts += html.mid(open + 8, html.indexOf("</script>", open) - open - 8) + "\n";
    const QByteArray page = R"(
function Element() { this.children = []; this.style = {}; this.className = ""; this.text = ""; }
Element.prototype.appendChild = function (c) { this.children.push(c); };
Object.defineProperty(Element.prototype, "firstChild", { get: function () { return this.children[0]; } });
Object.defineProperty(Element.prototype, "textContent", {
  get: function () { return this.text; },
  set: function (t) { this.text = t; this.children = []; } });
var ids = {};
var document = { createElement: function () { return new Element(); },
                 getElementById: function (id) { return ids[id] || (ids[id] = new Element()); } };
)" + scripts + R"(
var seen = { folders: [], rows: [] };
ids.folders.children.forEach(function (div) {
  seen.folders.push(div.text);
  div.onclick();
  ids.rows.children.forEach(function (tr) {
    seen.rows.push(tr.children.map(function (td) { return td.text; }));
  });
});
process.stdout.write(JSON.stringify(seen));
)";
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-")});
    ASSERT_TRUE(node.waitForStarted());
    node.write(page);
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().constData();
    const QJsonObject seen = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    QStringList folders;
    for (const QJsonValue& text : seen.value(QStringLiteral("folders")).toArray())
        folders << text.toString();
    // Each file as the page shows it: its folder's path below the top folder, and its name.
    QStringList files;
    for (const QJsonValue& row : seen.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray cells = row.toArray();
        ASSERT_EQ(cells.size(), 6);
        files << cells.at(5).toString().section(QLatin1Char('\\'), 1) + QLatin1Char('|') + cells.at(0).toString();
    }
    int listed = 0;
    for (const ListedItem& item : ListWithFls(image)) {
        SCOPED_TRACE(item.path.toStdString());
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (item.folder) {
            EXPECT_EQ(folders.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(name)
                                                        + QStringLiteral(" \\(\\d+\\)$")))
                          .size(),
                      1)
                << folders.join(QLatin1String(", ")).toStdString();
        } else {
            const QString where = item.path.section(QLatin1Char('/'), 0, -2).replace(QLatin1Char('/'), QLatin1Char('\\'));
            EXPECT_TRUE(files.contains(where + QLatin1Char('|') + name)) << files.join(QLatin1String(", ")).toStdString();
        }
        ++listed;
    }
    EXPECT_EQ(listed, 7);
}

// A click on the box of the folder the details view lists changes the boxes
// of its rows where they stand, as the master box does: the records follow,
// and the view stays where the person scrolled it.
TEST_F(SavingCommands, AFolderBoxChangesTheListedRowsWhereTheyStand)
{
    QTreeWidgetItem* photos = Row(w->m_treeLeft, LeftColumn::Name, QStringLiteral("Photos"));
    ASSERT_TRUE(photos);
    const unsigned long photosId = photos->text(LeftColumn::Id).toULong();
    const tagNTDIR* real = nullptr;
    for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, photosId))
        if (e && e->pName && QString::fromUtf16(e->pName) == QLatin1String("holiday.jpg"))
            real = e;
    ASSERT_TRUE(real);
    // Enough files that the view scrolls.
    std::vector<std::u16string> names;
    names.reserve(80);
    std::vector<std::unique_ptr<tagNTDIR>> made;
    for (int n = 0; n < 80; ++n) {
        auto record = std::make_unique<tagNTDIR>(*real);
        names.push_back(QStringLiteral("more-%1.jpg").arg(n, 2, 10, QLatin1Char('0')).toStdU16String());
        record->pName = names.back().data();
        record->qwEntryId = 9000 + static_cast<unsigned long long>(n);
        MultiInsert(pApp.m_hashFoundByExt, photosId, record.get());
        made.push_back(std::move(record));
    }
    ClickText(w->m_treeLeft, photos);
    ASSERT_TRUE(WaitFor([this] { return !pApp.m_bShowingItems && w->m_treeRight->topLevelItemCount() > 80; }));
    QScrollBar* bar = w->m_treeRight->verticalScrollBar();
    ASSERT_TRUE(WaitFor([bar] { return bar->maximum() > 0; }, 5000)) << w->m_treeRight->height();
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();
    for (const Qt::CheckState wanted : {Qt::Unchecked, Qt::Checked}) {
        SCOPED_TRACE(wanted == Qt::Checked ? "checked" : "unchecked");
        ClickCheckBox(w->m_treeLeft, photos);
        ASSERT_TRUE(WaitFor([this] { return !pApp.m_bShowingItems && !pApp.m_bMarkingChildren && w; }));
        EXPECT_EQ(photos->checkState(LeftColumn::Name), wanted);
        int rows = 0;
        for (int i = 0; i < w->m_treeRight->topLevelItemCount(); ++i, ++rows)
            EXPECT_EQ(w->m_treeRight->topLevelItem(i)->checkState(RightColumn::Name), wanted) << i;
        EXPECT_GT(rows, 80);
        for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, photosId))
            if (e && e->qwParentId == photosId)
                EXPECT_EQ(e->bTreeCheck, wanted == Qt::Checked ? 2 : 1) << e->qwEntryId;
        EXPECT_EQ(w->m_header->m_pCheckBox->checkState(), wanted);
        EXPECT_EQ(bar->value(), scrolled) << "the view was listed again from its top";
    }
    for (auto it = pApp.m_hashFoundByExt.begin(); it != pApp.m_hashFoundByExt.end();) {
        const bool ours = std::any_of(made.cbegin(), made.cend(), [&it](const auto& m) { return m.get() == it.value(); });
        it = ours ? pApp.m_hashFoundByExt.erase(it) : std::next(it);
    }
}

// While a save runs, the status line follows the lowered marked totals at
// every sixteenth folder event in the Classic List, every second in the File
// List and every fifth in the Deleted List.
TEST_F(SavingCommands, StatusLineFollowsTheSaveNowAndThen)
{
    const int saved = pApp.m_nActiveParentHash;
    pApp.m_nMarkedBytes = 1536;
    pApp.m_nMarkedFiles = 12;
    pApp.m_nMarkedFolders = 3;
    const struct {
        int list;
        int every;
    } cases[] = {{1, 16}, {2, 2}, {3, 5}};
    for (const auto& c : cases) {
        pApp.m_nActiveParentHash = c.list;
        QList<int> rewritten;
        for (int call = 0; call < 3 * c.every; ++call) {
            w->m_lblStatus->setText(QStringLiteral("before"));
            // An id no entry has: only the status line can change.
            w->onCheckUNCHECKEDDirAfterSave(0x7ffffff0UL, 1, 2);
            if (w->m_lblStatus->text() != QLatin1String("before")) {
                rewritten << call;
                EXPECT_TRUE(w->m_lblStatus->text().startsWith(QStringLiteral("Marked ")))
                    << w->m_lblStatus->text().toStdString();
                EXPECT_TRUE(w->m_lblStatus->text().contains(QStringLiteral(" 12 files in 3 folders")))
                    << w->m_lblStatus->text().toStdString();
            }
        }
        ASSERT_EQ(rewritten.size(), 3) << "list " << c.list;
        EXPECT_EQ(rewritten[1] - rewritten[0], c.every) << "list " << c.list;
        EXPECT_EQ(rewritten[2] - rewritten[1], c.every) << "list " << c.list;
    }
    pApp.m_nActiveParentHash = saved;
    pApp.m_nMarkedBytes = pApp.m_nMarkedFiles = pApp.m_nMarkedFolders = 0;
}

// Export File List from the Resume menu, started while the File List is
// shown: the window goes back to the Classic List, and the page's script,
// run by node, holds every folder and file of the scan.
TEST_F(SavingCommands, ExportFileListFromTheResumeMenuWritesAPageNodeCanRead)
{
    pApp.m_strHtmlHeadTemplatePath = QStringLiteral(SUITE_RESOURCE_DIR "/recovery/HeaderStartHTM");
    pApp.m_strHtmlTailTemplatePath = QStringLiteral(SUITE_RESOURCE_DIR "/recovery/HeaderEndHTM");
    ASSERT_TRUE(ShowList(w->m_btnFileList, 2));

    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("found & <listed>.htm"));
    QString proposed;
    HtmlFileList::SetFileChooser([&](QWidget*, const QString& name) {
        proposed = name;
        return page;
    });
    QString message;
    AnswerNextMessage(&message);
    ASSERT_TRUE(w->m_btnResume->isEnabled());
    ASSERT_TRUE(w->m_btnResume->isVisible());
    ASSERT_TRUE(w->m_menuResume);
    QTimer::singleShot(0, [] { ClickPopupItem(QStringLiteral("Export File List")); });
    QTest::mouseClick(w->m_btnResume, Qt::LeftButton);
    HtmlFileList::SetFileChooser(nullptr);
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Zuderaz-"))) << proposed.toStdString();
    EXPECT_FALSE(proposed.contains(QLatin1Char(':')));
    EXPECT_TRUE(message.contains(QStringLiteral("File list exported successfully."))) << message.toStdString();
    EXPECT_EQ(pApp.m_nActiveParentHash, 1) << "the window stays on the File List";
    EXPECT_TRUE(w->m_btnClassicList->isChecked());

    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    EXPECT_FALSE(html.contains("######")) << "a placeholder was left";
    // The first script element holds the page's data; node runs it and
    // prints what it built.
    const int open = html.indexOf("<script>");
    const int close = html.indexOf("</script>", open);
    ASSERT_TRUE(open >= 0 && close > open);
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral("-")});
    ASSERT_TRUE(node.waitForStarted());
    node.write(html.mid(open + 8, close - open - 8) + "\nprocess.stdout.write(JSON.stringify(dirs));\n");
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(60000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().constData();
    const QJsonArray dirs = QJsonDocument::fromJson(node.readAllStandardOutput()).array();
    QStringList files;
    QStringList folders;
    for (const QJsonValue& dir : dirs) {
        const QJsonArray statement = dir.toArray();
        ASSERT_GE(statement.size(), 3);
        folders << statement.first().toString().section(QLatin1Char('*'), 0, 0).section(QLatin1Char('\\'), -1);
        for (int i = 1; i < statement.size() - 1; ++i)
            if (statement.at(i).isString())
                files << statement.at(i).toString().section(QLatin1Char('*'), 0, 1);
    }
    for (const FoundItem& item : found) {
        const QString name = item.path.section(QLatin1Char('/'), -1);
        if (item.folder)
            EXPECT_TRUE(folders.contains(name)) << item.path.toStdString();
        else
            EXPECT_TRUE(files.contains(name + QLatin1Char('*') + QString::number(item.size))) << item.path.toStdString();
    }
}
