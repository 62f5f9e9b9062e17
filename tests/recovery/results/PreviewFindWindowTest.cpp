// The results window of a FAT32 volume of photos made by mkfs.fat and mtools,
// used as a person does: double-clicking found files opens their preview,
// the thumbnail view and the cover flow show the pictures, and the find box
// steps through the matching names.
#include "tests/recovery/filesystems/fat/FatScanHarness.h"
#include "tests/recovery/preview/PreviewTestSupport.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"

#include "platform/desktop/PreviewPanel.h"
#include "platform/desktop/QuickLookViewer.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/filetypes/MultiHash.h"
#include "recovery/preview/PreviewFolder.h"
#include "recovery/preview/QPreviewWindow.h"
#include "recovery/preview/ThreadQuickLookPreview.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/Switches.h"
#include "tests/support/QueuedSpy.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMimeDatabase>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The text a message dialog shows.
QString MessageText(QDialog* dialog)
{
    QString text;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        text += label->text();
    for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
        text += edit->toPlainText();
    return text;
}

class PreviewFindWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_bScanInfoLoaded = 0;
        pApp.m_nBootMode = 16;
        m_harness = std::make_unique<FatScanHarness>();
        tagDriveInfo* drive = m_harness->drive;
        drive->bFileSystem = 2;
        drive->dwParentId = 3;
        drive->dwDiskType = 1;
        const QString name = QStringLiteral("PHOTOS");
        std::memcpy(drive->wszDisplayName, name.utf16(), static_cast<size_t>(name.size()) * 2);
        drive->dwNameLength = static_cast<uint32_t>(name.size() * 2);
        m_harness->Scan(PreviewFixture(QStringLiteral("photos.img")), false);
        pApp.m_pDosPartition = &m_harness->engine;
        w = m_harness->Window();
        w->OnHideMacFileSysWidget(QString());
        w->DisplayRootChild();
        w->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        w->hide();
        pApp.m_strQuickLookHelperPath.clear();
        pApp.m_pDosPartition = nullptr;
        pApp.m_nBootMode = 0;
        m_harness.reset();
    }

    QTreeWidgetItem* RightRow(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it)
            if ((*it)->text(RightColumn::Name) == name)
                return *it;
        return nullptr;
    }

    // A folder row of id 600 below the root of the Classic List, of the
    // root's file system; the entries filed under it are the test's own.
    QTreeWidgetItem* NewFolderRow(const QString& name)
    {
        QTest::mouseClick(w->m_btnClassicList, Qt::LeftButton);
        QTreeWidgetItem* root = WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThreadBusy; })
                                    ? w->m_treeLeft->topLevelItem(0)
                                    : nullptr;
        if (!root)
            return nullptr;
        auto* row = new QTreeWidgetItem(root);
        row->setText(LeftColumn::Name, name);
        row->setText(LeftColumn::Id, QStringLiteral("600"));
        row->setText(LeftColumn::FileSystem, root->text(LeftColumn::FileSystem));
        return row;
    }

    // A double-click on a row of the details view, as the mouse gives it.
    void DoubleClick(QTreeWidgetItem* row)
    {
        ASSERT_TRUE(row);
        w->m_treeRight->scrollToItem(row);
        const QPoint at = w->m_treeRight->visualItemRect(row).center();
        QTest::mouseClick(w->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    WidgetTestState m_state;
    std::unique_ptr<FatScanHarness> m_harness;
    ScanResults* w = nullptr;
};

// On a recovery system the file opens in the preview window: pictures as
// ImageMagick decodes them, text as text, and nothing stays in the folder.
TEST_F(PreviewFindWindow, DoubleClickShowsFoundFilesInThePreviewWindow)
{
    pApp.m_nBootMode = 32;
    for (const char* name : {"photo.jpg", "picture.png", "picture.gif", "picture.tif"}) {
        DoubleClick(RightRow(QString::fromLatin1(name)));
        ASSERT_TRUE(w->m_dlgPreview) << name;
        EXPECT_TRUE(w->m_dlgPreview->isVisible()) << name;
        EXPECT_TRUE(w->m_dlgPreview->PreviewLabel->isVisible()) << name;
        EXPECT_EQ(w->m_dlgPreview->FileNameLabel->text(), QString::fromLatin1(name));
        const QImage shown = w->m_dlgPreview->PreviewLabel->pixmap(Qt::ReturnByValue).toImage();
        EXPECT_EQ(PixelsDifferingFromImageMagick(shown, PreviewFixture(QStringLiteral("pictures/") + name)), 0)
            << name;
        EXPECT_TRUE(RightRow(QString::fromLatin1(name))->isSelected()) << name;
        EXPECT_EQ(PreviewFolder::Run().FileCount(), 0) << name;
        w->m_dlgPreview->close();
    }
    DoubleClick(RightRow(QStringLiteral("notes.txt")));
    EXPECT_TRUE(w->m_dlgPreview->textEdit->isVisible());
    EXPECT_EQ(w->m_dlgPreview->textEdit->toPlainText(), QStringLiteral("Preview text\nsecond line\n"));
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
    w->m_dlgPreview->close();
}

// While thumbnails are made, a worker runs or marks are passed on, a
// double-click opens nothing.
TEST_F(PreviewFindWindow, DoubleClickWhileBusyDoesNothing)
{
    pApp.m_nBootMode = 32;
    const std::function<void(int)> busyFlags[] = {[](int on) { pApp.m_bThumbnailsLoading = on; },
                                                   [](int on) { pApp.m_bThreadBusy = on; },
                                                   [](int on) { pApp.m_bMarkingChildren = on; }};
    for (const auto& busy : busyFlags) {
        busy(1);
        DoubleClick(RightRow(QStringLiteral("photo.jpg")));
        busy(0);
        EXPECT_TRUE(!w->m_dlgPreview || !w->m_dlgPreview->isVisible());
        EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
    }
}

// A normal start shows the file in the preview panel, which removes the
// extracted file when it closes.
TEST_F(PreviewFindWindow, DoubleClickOpensThePreviewPanel)
{
    QImage shown;
    QString title;
    AnswerNextModal([&](QDialog* dialog) {
        if (auto* panel = qobject_cast<PreviewPanel*>(dialog)) {
            title = panel->windowTitle();
            if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
                panel->grab().save(shots + QStringLiteral("/hW-preview-panel.png"));
            for (QLabel* label : panel->findChildren<QLabel*>())
                if (!label->pixmap(Qt::ReturnByValue).isNull())
                    shown = label->pixmap(Qt::ReturnByValue).toImage();
        }
        dialog->reject();
    });
    // The title is the name the list shows, whatever name the file written
    // for the preview was given (blanks and "_" become "-" there).
    QTreeWidgetItem* row = RightRow(QStringLiteral("photo.jpg"));
    row->setText(RightColumn::Name, QStringLiteral("IMG_1 photo.jpg"));
    DoubleClick(row);
    EXPECT_EQ(title, QStringLiteral("IMG_1 photo.jpg"));
    // The 320 x 240 photo fits the panel's 1024 x 768 box: shown as it is,
    // not blown up.
    EXPECT_EQ(shown.size(), QSize(320, 240));
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
              QImage(PreviewFixture(QStringLiteral("pictures/photo.jpg"))).convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
    EXPECT_TRUE(row->isSelected());
}

// A video, a sound and a PDF open in the preview panel as what they are:
// name, kind, size and dates as the list shows them, none of their bytes.
// Each way out of the panel removes the extracted file.
TEST_F(PreviewFindWindow, FilesThatAreNoPictureShowWhatTheyAreNotTheirBytes)
{
    struct Case
    {
        const char* name;
        const char* closeBy;   // "Escape", "reject" or "close"
    };
    for (const Case& c : {Case{"clip.mp4", "Escape"}, Case{"sound.wav", "reject"}, Case{"paper.pdf", "close"}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        QStringList shownTexts;
        bool pictureShown = false;
        bool extractedWhileShown = false;
        AnswerNextModal([&](QDialog* dialog) {
            ASSERT_TRUE(qobject_cast<PreviewPanel*>(dialog));
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (!label->isVisible())
                    continue;
                pictureShown = pictureShown || !label->pixmap(Qt::ReturnByValue).isNull();
                if (!label->text().isEmpty())
                    shownTexts << label->text();
            }
            for (QPlainTextEdit* edit : dialog->findChildren<QPlainTextEdit*>())
                if (edit->isVisible())
                    shownTexts << edit->toPlainText();
            for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                if (edit->isVisible())
                    shownTexts << edit->toPlainText();
            extractedWhileShown = PreviewFolder::Run().FileCount() == 1;
            if (qstrcmp(c.closeBy, "Escape") == 0)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (qstrcmp(c.closeBy, "reject") == 0)
                dialog->reject();
            else
                dialog->close();
        });
        QTreeWidgetItem* row = RightRow(name);
        ASSERT_TRUE(row);
        DoubleClick(row);
        const QString kind = QMimeDatabase().mimeTypeForFile(PreviewFixture(QStringLiteral("pictures/") + name)).comment();
        ASSERT_FALSE(row->text(RightColumn::Size).isEmpty());
        ASSERT_FALSE(row->text(RightColumn::Modified).isEmpty());
        QStringList expected{name, QStringLiteral("Kind: ") + kind, QStringLiteral("Size: ") + row->text(RightColumn::Size)};
        if (!row->text(RightColumn::Created).isEmpty())
            expected << QStringLiteral("Created: ") + row->text(RightColumn::Created);
        expected << QStringLiteral("Modified: ") + row->text(RightColumn::Modified);
        EXPECT_EQ(shownTexts, QStringList{expected.join(QLatin1Char('\n'))});
        EXPECT_FALSE(pictureShown);
        EXPECT_TRUE(extractedWhileShown);
        EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
        EXPECT_TRUE(row->isSelected());
    }
}

// The preview helper this project builds, in its bundle beside the program.
const QString kBuiltHelper = QStringLiteral(SUITE_BUNDLE_DIR "/DazuzevDodezirorer.app/Contents/Resources/"
                                            "DazuzevDodezirorer.app/Contents/MacOS/Glimmet.app");

// The arguments a running process was started with, its program first.
// A child counts as started once its exec has passed the point of no return
// (its start pipe closes there), while the kernel may still be laying out
// the new program; until it is done the argument list reads empty. It is
// read once it is there: a process that has ended never shows one, and
// gives none.
QStringList CommandLine(qint64 pid)
{
    QByteArray line;
    const bool laidOut = QTest::qWaitFor([&] {
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            return true;
        line = file.readAll();
        return !line.isEmpty();
    }, 10000);
    if (!laidOut)
        return {};
    QList<QByteArray> parts = line.split('\0');
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList arguments;
    for (const QByteArray& part : qAsConst(parts))
        arguments << QString::fromLocal8Bit(part);
    return arguments;
}

bool Alive(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Counts the preview panels that come up in this process (and closes them).
class PanelWatch
{
public:
    PanelWatch()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* panel = qobject_cast<PreviewPanel*>(QApplication::activeModalWidget())) {
                ++shown;
                panel->reject();
            }
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
};

// With the helper beside the program, a double-click shows the file through
// it, in a process of its own: the extracted file is its first argument
// (what the list says of it follows), no
// panel holds the window up, the next file ends the helper of the one
// before, and leaving the results ends the helper and removes its file.
TEST_F(PreviewFindWindow, DoubleClickShowsTheFileThroughTheHelper)
{
    ASSERT_FALSE(QuickLookHelperProgram(kBuiltHelper).isEmpty());
    pApp.m_strQuickLookHelperPath = kBuiltHelper;
    PanelWatch panels;
    QueuedSpy started(&w->m_QuickLook->Thread(), &ThreadQuickLookPreview::HelperStarted);
    qint64 before = 0;
    for (const char* name : {"photo.jpg", "clip.mp4"}) {
        SCOPED_TRACE(name);
        DoubleClick(RightRow(QString::fromLatin1(name)));
        ASSERT_TRUE(started.wait(20000));
        const qint64 pid = started.takeFirst().at(0).toLongLong();
        const QStringList arguments = CommandLine(pid);
        ASSERT_GE(arguments.size(), 2);
        EXPECT_EQ(QFileInfo(arguments.at(0)).canonicalFilePath(),
                  QFileInfo(QuickLookHelperProgram(kBuiltHelper)).canonicalFilePath());
        EXPECT_EQ(QFileInfo(arguments.at(1)).absolutePath(), QDir(PreviewFolder::Run().Path()).absolutePath());
        EXPECT_EQ(PreviewFolder::Run().FileCount(), 1);
        // The helper is up with its window, not ended by an error.
        QTest::qWait(500);
        EXPECT_TRUE(Alive(pid));
        EXPECT_FALSE(Alive(before));
        before = pid;
    }
    EXPECT_EQ(panels.shown, 0);

    AnswerNextModal([](QDialog* dialog) {
        auto* question = qobject_cast<ExtendedMessageDlg*>(dialog);
        ASSERT_TRUE(question);
        question->NoButton->click();
    });
    w->m_btnBack->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(Alive(before));
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
}

// Through the helper, a video, a sound and a PDF are described as the panel
// describes them: under the listed name, with the size and dates the list
// shows. The helper's own arguments open its window here.
TEST_F(PreviewFindWindow, TheHelperDescribesFilesThatAreNoPictureAsTheListDoes)
{
    ASSERT_FALSE(QuickLookHelperProgram(kBuiltHelper).isEmpty());
    pApp.m_strQuickLookHelperPath = kBuiltHelper;
    QueuedSpy started(&w->m_QuickLook->Thread(), &ThreadQuickLookPreview::HelperStarted);
    for (const char* file : {"clip.mp4", "sound.wav", "paper.pdf"}) {
        SCOPED_TRACE(file);
        const QString name = QString::fromLatin1(file);
        QTreeWidgetItem* row = RightRow(name);
        ASSERT_TRUE(row);
        DoubleClick(row);
        ASSERT_TRUE(started.wait(20000));
        const QStringList arguments = CommandLine(started.takeFirst().at(0).toLongLong());
        ASSERT_GE(arguments.size(), 2);
        QPointer<PreviewPanel> viewer = OpenQuickLookViewer(arguments.mid(1));
        ASSERT_TRUE(viewer);
        if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
            viewer->grab().save(shots + QStringLiteral("/helper-") + name + QStringLiteral(".png"));
        QStringList shownTexts;
        for (QLabel* label : viewer->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                shownTexts << label->text();
        const QString kind = QMimeDatabase().mimeTypeForFile(PreviewFixture(QStringLiteral("pictures/") + name)).comment();
        ASSERT_FALSE(row->text(RightColumn::Modified).isEmpty());
        QStringList expected{name, QStringLiteral("Kind: ") + kind, QStringLiteral("Size: ") + row->text(RightColumn::Size)};
        if (!row->text(RightColumn::Created).isEmpty())
            expected << QStringLiteral("Created: ") + row->text(RightColumn::Created);
        expected << QStringLiteral("Modified: ") + row->text(RightColumn::Modified);
        EXPECT_EQ(shownTexts, QStringList{expected.join(QLatin1Char('\n'))}) << shownTexts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(viewer->windowTitle(), name);
        viewer->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return viewer.isNull(); }, 5000));
    }
    w->m_QuickLook->CloseRunning();
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
}

// A helper that crashes or cannot be run shows nothing and leaves the window
// as it was; without a helper the preview panel shows the file.
TEST_F(PreviewFindWindow, AFailingOrMissingHelperLeavesTheWindowWorking)
{
    QTemporaryDir dir;
    const QString crashes = WriteFile(dir.path(), QStringLiteral("crashes"), "#!/bin/sh\nkill -SEGV $$\n");
    const QString garbage = WriteFile(dir.path(), QStringLiteral("garbage"), QByteArray(64, '\x7f'));
    for (const QString& program : {crashes, garbage})
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& helper : {crashes, garbage}) {
        SCOPED_TRACE(helper.toStdString());
        pApp.m_strQuickLookHelperPath = helper;
        PanelWatch panels;
        QSignalSpy returned(w->m_QuickLook, &QuickLookHelper::ReturnedFromQuickLook);
        DoubleClick(RightRow(QStringLiteral("photo.jpg")));
        ASSERT_TRUE(!returned.isEmpty() || returned.wait(20000));
        EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
        EXPECT_EQ(panels.shown, 0);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->m_treeRight->isEnabled());
    }

    for (const QString& missing : {QString(), dir.path() + QStringLiteral("/Glimmet.app")}) {
        pApp.m_strQuickLookHelperPath = missing;
        QImage shown;
        AnswerNextModal([&](QDialog* dialog) {
            if (auto* panel = qobject_cast<PreviewPanel*>(dialog))
                for (QLabel* label : panel->findChildren<QLabel*>())
                    if (!label->pixmap(Qt::ReturnByValue).isNull())
                        shown = label->pixmap(Qt::ReturnByValue).toImage();
            dialog->reject();
        });
        DoubleClick(RightRow(QStringLiteral("photo.jpg")));
        EXPECT_EQ(shown.size(), QSize(320, 240)) << missing.toStdString();
        EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
    }
}

// Records, for each caption the view paints, its width and the room the
// style gives it (text rectangle less the text margins on both sides).
class CaptionRoomDelegate : public QStyledItemDelegate
{
public:
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &o, o.widget);
        rooms[o.text] = {o.fontMetrics.horizontalAdvance(o.text), text.width() - 2 * margin};
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::map<QString, std::pair<int, int>> rooms;
};

// The thumbnail view replaces the icons of the visible photos by their
// pictures; the cover flow and the details rows follow each other.
// Captions of names that differ only near their end ("spacer-a.bin",
// "spacer-b.bin") are shown whole, so they can be told apart.
TEST_F(PreviewFindWindow, ThumbnailCaptionsWholeAndApart)
{
    QTest::mouseClick(w->m_btnIconView, Qt::LeftButton);
    QApplication::processEvents();
    const int count = w->m_listThumbs->count();
    ASSERT_GT(count, 5);
    QSet<QString> captions;
    for (int i = 0; i < count; ++i) {
        auto* item = static_cast<ImageItem*>(w->m_listThumbs->item(i));
        EXPECT_EQ(item->text(), item->ListItemName());
        EXPECT_GE(w->m_listThumbs->visualItemRect(item).width(),
                  QFontMetrics(item->font()).horizontalAdvance(item->ListItemName()))
            << item->ListItemName().toStdString();
        captions.insert(item->text());
    }
    EXPECT_EQ(captions.size(), count);

    // What the view draws: each caption's text room, beside the check box
    // and inside the style's margins, holds the whole caption, so the view
    // elides none of them.
    CaptionRoomDelegate measure;
    QAbstractItemDelegate* own = w->m_listThumbs->itemDelegate();
    w->m_listThumbs->setItemDelegate(&measure);
    w->m_listThumbs->resize(1200, 800);
    w->m_listThumbs->grab();
    w->m_listThumbs->setItemDelegate(own);
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/thumbnail-captions.png"));
    ASSERT_GT(measure.rooms.size(), 5u);
    for (const auto& [caption, room] : measure.rooms)
        EXPECT_LE(room.first, room.second) << caption.toStdString();
}

TEST_F(PreviewFindWindow, ThumbnailsAndCoverFlowShowThePictures)
{
    OpenOptionsStore()->setValue(QStringLiteral("ShowThumbPreview"), true);
    QTest::mouseClick(w->m_btnIconView, Qt::LeftButton);
    ImageItem* photo = ListItemNamed(w->m_listThumbs, QStringLiteral("picture.png"));
    ASSERT_TRUE(photo);
    ASSERT_TRUE(WaitFor([&] { return photo->IsImageLoaded() && !pApp.m_bThumbnailsLoading; }));
    // The 200 x 150 picture keeps its proportions: 62 wide, as high as that
    // makes it, centred on a transparent square.
    const QImage thumb = photo->icon().pixmap(62, 62).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = QImage(PreviewFixture(QStringLiteral("pictures/picture.png")))
                                .scaled(62, 62, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(thumb.size(), QSize(62, 62));
    ASSERT_EQ(expected.size(), QSize(62, 46));
    const int top = (62 - expected.height()) / 2;
    EXPECT_EQ(thumb.copy(0, top, 62, expected.height()), expected);
    for (int y : {0, top - 1, top + expected.height(), 61})
        EXPECT_EQ(qAlpha(thumb.pixel(31, y)), 0) << y;
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);

    QTest::mouseClick(w->m_btnCoverFlowView, Qt::LeftButton);
    ASSERT_TRUE(w->m_coverFlow->isVisible());
    ASSERT_GT(w->m_coverFlow->slideCount(), 7);
    ASSERT_EQ(w->m_coverFlow->slideCount(), w->m_treeRight->topLevelItemCount());
    for (int i = 0; i < w->m_coverFlow->slideCount(); ++i)
        EXPECT_EQ(w->m_coverFlow->GetSid(i), w->m_treeRight->topLevelItem(i)->text(RightColumn::Id).toULong()) << i;
    EXPECT_TRUE(w->m_coverFlow->isSlideLoaded(0));

    // Row to slide, then slide to row.
    const int last = w->m_coverFlow->slideCount() - 1;
    w->m_treeRight->setCurrentItem(w->m_treeRight->topLevelItem(last));
    EXPECT_EQ(w->m_lblCoverFlowCaption->text(), w->m_coverFlow->GetFileName(last));
    w->PressedSlideIndex(w->m_coverFlow->GetSid(1), w->m_coverFlow->GetFileSystemType(1));
    EXPECT_TRUE(w->m_treeRight->topLevelItem(1)->isSelected());
    EXPECT_FALSE(w->m_treeRight->topLevelItem(last)->isSelected());
    EXPECT_EQ(w->m_lblCoverFlowCaption->text(), w->m_coverFlow->GetFileName(1));
    for (int i = 0; i < w->m_coverFlow->slideCount(); ++i) {
        if (w->m_coverFlow->GetFileName(i) != QLatin1String("picture.gif"))
            continue;
        w->m_coverFlow->showSlide(i);
        ASSERT_TRUE(WaitFor([&] { return w->m_coverFlow->isSlideLoaded(i); }));
        EXPECT_EQ(PixelsDifferingFromImageMagick(w->m_coverFlow->slide(i),
                                                 PreviewFixture(QStringLiteral("pictures/picture.gif"))),
                  0);
    }
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
}

// Until a slide's own picture is loaded, a photo shows the file picture
// and any other file nothing.
TEST_F(PreviewFindWindow, CoverFlowSlidesStartWithThePlaceholderOfTheirKind)
{
    QTest::mouseClick(w->m_btnCoverFlowView, Qt::LeftButton);
    ASSERT_TRUE(w->m_coverFlow->isVisible());
    const QImage filePicture(QStringLiteral(":/images/Resources/img_File.png"));
    ASSERT_FALSE(filePicture.isNull());
    const QStringList photoSuffixes{"jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff"};
    QStringList photos, others;
    for (int i = 0; i < w->m_coverFlow->slideCount(); ++i) {
        if (w->m_coverFlow->isSlideLoaded(i))
            continue;
        const QString name = w->m_coverFlow->GetFileName(i);
        if (photoSuffixes.contains(QFileInfo(name).suffix().toLower())) {
            photos << name;
            EXPECT_EQ(w->m_coverFlow->slide(i), filePicture) << name.toStdString();
        } else {
            others << name;
            EXPECT_TRUE(w->m_coverFlow->slide(i).isNull()) << name.toStdString();
        }
    }
    EXPECT_FALSE(photos.isEmpty());
    EXPECT_FALSE(others.isEmpty());
}

// A running preview asked for by the engine shows the found photo in the
// scan panel; it is decoded from the private folder, which is empty
// afterwards, and clearing the list waits for the preview thread.
TEST_F(PreviewFindWindow, RunningPreviewShowsAFoundPhoto)
{
    tagNTDIR* photo = nullptr;
    for (tagNTDIR* r : qAsConst(pApp.m_hashNTDirById))
        if (r && r->pName && QString::fromUtf16(r->pName) == QLatin1String("picture.png"))
            photo = r;
    ASSERT_TRUE(photo);
    w->m_lblPreview->clear();
    w->FATRunningPreview(photo, QStringLiteral("picture.png"));
    ASSERT_TRUE(WaitFor([&] { return !w->m_lblPreview->pixmap(Qt::ReturnByValue).isNull(); }));
    EXPECT_EQ(PixelsDifferingFromImageMagick(w->m_lblPreview->pixmap(Qt::ReturnByValue).toImage(),
                                             PreviewFixture(QStringLiteral("pictures/picture.png"))),
              0);
    w->CleanList();
    EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
}

// "picture" in every list and view: each match is revealed once, selected in
// the view, then the search says it has no more.
TEST_F(PreviewFindWindow, FindNextVisitsEveryMatchOnceInEachListAndView)
{
    auto* box = qobject_cast<CustomSearchWidget*>(w->m_searchBox);
    ASSERT_TRUE(box);
    struct Case
    {
        QPushButton* list;
        QPushButton* view;
    };
    const Case cases[] = {{w->m_btnClassicList, w->m_btnDetailsView}, {w->m_btnClassicList, w->m_btnIconView},
                          {w->m_btnFileList, w->m_btnListView},       {w->m_btnFileList, w->m_btnCoverFlowView},
                          {w->m_btnClassicList, w->m_btnCoverFlowView}};
    for (const Case& c : cases) {
        QTest::mouseClick(c.list, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThreadBusy; }));
        QTest::mouseClick(c.view, Qt::LeftButton);
        const QString where = c.list->text() + QLatin1Char('/') + c.view->toolTip();
        auto selectedName = [&]() -> QString {
            if (pApp.m_bColumnView || pApp.m_bThumbView) {
                auto* item = static_cast<ImageItem*>(w->m_listThumbs->currentItem());
                return item && item->isSelected() ? item->ListItemName() : QString();
            }
            QTreeWidgetItem* row = w->m_treeRight->currentItem();
            return row && row->isSelected() ? row->text(RightColumn::Name) : QString();
        };

        QString message;
        QStringList found;
        box->m_pLineEdit->setText(QStringLiteral("PICTURE"));
        AnswerNextModal([&](QDialog* dialog) {
            message += MessageText(dialog);
            dialog->accept();
        });
        for (int step = 0; step < 5 && message.isEmpty(); ++step) {
            QTest::mouseClick(step == 0 ? box->m_pFindButton : box->m_pFindNextButton, Qt::LeftButton);
            if (message.isEmpty()) {
                found << selectedName();
                if (pApp.m_bCoverFlowView) {
                    EXPECT_EQ(w->m_lblCoverFlowCaption->text(), found.last()) << qPrintable(where);
                }
            }
            QApplication::processEvents();
        }
        found.sort();
        EXPECT_EQ(found, QStringList({QStringLiteral("picture.gif"), QStringLiteral("picture.png"),
                                      QStringLiteral("picture.tif")}))
            << qPrintable(where);
        EXPECT_TRUE(message.contains(QStringLiteral("No more matching entries found."))) << qPrintable(where);
        EXPECT_TRUE(box->m_pLineEdit->text().isEmpty());
    }
}

// Entries added while a search runs are neither met halfway nor repeated,
// and a match whose folder has no row in the left tree is passed over.
TEST_F(PreviewFindWindow, FindWalksASnapshotAndPassesOverHiddenMatches)
{
    auto* box = qobject_cast<CustomSearchWidget*>(w->m_searchBox);
    ASSERT_TRUE(box);
    auto made = [](const char* name, unsigned long long id, unsigned long long parent) {
        auto record = std::make_unique<tagNTDIR>();
        std::memset(record.get(), 0, sizeof(tagNTDIR));
        record->qwEntryId = id;
        record->qwParentId = parent;
        record->bAttributes = 0x20;
        record->bFileSystem = 1;
        record->llFileSize = 10;
        static std::vector<std::u16string> names;
        names.push_back(QString::fromLatin1(name).toStdU16String());
        record->pName = names.back().data();
        return record;
    };
    auto hidden = made("picture-hidden.jpg", 900, 777);   // folder 777 has no row
    MultiInsert(pApp.m_hashFoundByExt, 777UL, hidden.get());

    QString message;
    AnswerNextModal([&](QDialog* dialog) {
        message += MessageText(dialog);
        dialog->accept();
    });
    QStringList found;
    box->m_findFile.FindName(QStringLiteral("picture"));
    found << w->m_treeRight->currentItem()->text(RightColumn::Name);
    auto late = made("picture-late.jpg", 901, 1);
    MultiInsert(pApp.m_hashFoundByExt, 1UL, late.get());
    for (int step = 0; step < 4 && message.isEmpty(); ++step) {
        box->m_findFile.FindNext(QStringLiteral("picture"));
        if (message.isEmpty())
            found << w->m_treeRight->currentItem()->text(RightColumn::Name);
        QApplication::processEvents();
    }
    // The made records leave the index before the list is freed.
    for (auto it = pApp.m_hashFoundByExt.begin(); it != pApp.m_hashFoundByExt.end();)
        it = it.value() == hidden.get() || it.value() == late.get() ? pApp.m_hashFoundByExt.erase(it) : std::next(it);
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("picture.gif"), QStringLiteral("picture.png"),
                                  QStringLiteral("picture.tif")}));
    EXPECT_TRUE(message.contains(QStringLiteral("No more matching entries found.")));
}

// Two file systems of one scan may file entries under the same folder id:
// revealing an entry lists that folder by the entry's own file system, so
// the entry's row is there to be selected, whichever row of the id the tree
// has, in every view.
TEST_F(PreviewFindWindow, RevealingAnEntryListsItsFolderByItsOwnFileSystem)
{
    auto* box = qobject_cast<CustomSearchWidget*>(w->m_searchBox);
    ASSERT_TRUE(box);
    // A folder of the scanned file system; only it has a row in the tree.
    QTreeWidgetItem* folderRow = NewFolderRow(QStringLiteral("shared"));
    ASSERT_TRUE(folderRow);
    const unsigned int code = folderRow->text(LeftColumn::FileSystem).toUInt();
    const unsigned int other = code + 1;

    std::vector<std::u16string> names;
    names.reserve(2);
    auto made = [&names](const char* name, unsigned long long id, unsigned int fileSystem) {
        auto record = std::make_unique<tagNTDIR>();
        std::memset(record.get(), 0, sizeof(tagNTDIR));
        record->qwEntryId = id;
        record->qwParentId = 600;
        record->bAttributes = 0x20;
        record->bFileSystem = static_cast<unsigned char>(fileSystem);
        record->llFileSize = 10;
        names.push_back(QString::fromLatin1(name).toStdU16String());
        record->pName = names.back().data();
        return record;
    };
    auto own = made("twin-own.txt", 901, code);
    auto foreign = made("twin-other.txt", 902, other);
    MultiInsert(pApp.m_hashFoundByExt, 600UL, own.get());
    MultiInsert(pApp.m_hashFoundByExt, 600UL, foreign.get());

    const struct
    {
        const char* text;
        const char* row;
        const char* absent;
    } cases[] = {{"twin-other", "twin-other.txt", "twin-own.txt"}, {"twin-own", "twin-own.txt", "twin-other.txt"},
                 {"twin-other", "twin-other.txt", "twin-own.txt"}};
    // What the shown view holds selected, and whether it shows an entry.
    const auto selected = [this]() -> QString {
        if (pApp.m_bColumnView || pApp.m_bThumbView) {
            auto* item = static_cast<ImageItem*>(w->m_listThumbs->currentItem());
            return item && item->isSelected() ? item->ListItemName() : QString();
        }
        QTreeWidgetItem* row = w->m_treeRight->currentItem();
        return row && row->isSelected() ? row->text(RightColumn::Name) : QString();
    };
    const auto shown = [this](const QString& name) {
        if (pApp.m_bColumnView || pApp.m_bThumbView) {
            for (int i = 0; i < w->m_listThumbs->count(); ++i)
                if (static_cast<ImageItem*>(w->m_listThumbs->item(i))->ListItemName() == name)
                    return true;
            return false;
        }
        return RightRow(name) != nullptr;
    };
    for (QPushButton* view : {w->m_btnDetailsView, w->m_btnIconView, w->m_btnListView, w->m_btnCoverFlowView}) {
        QTest::mouseClick(view, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading; }));
        for (const auto& c : cases) {
            SCOPED_TRACE(view->toolTip().toStdString() + ": " + c.text);
            box->m_findFile.FindName(QString::fromLatin1(c.text));
            ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading; }));
            EXPECT_EQ(w->m_treeLeft->currentItem(), folderRow);
            EXPECT_EQ(selected(), QLatin1String(c.row));
            EXPECT_FALSE(shown(QLatin1String(c.absent)));
            if (pApp.m_bCoverFlowView) {
                EXPECT_EQ(w->m_lblCoverFlowCaption->text(), QLatin1String(c.row));
            }
        }
    }
    for (auto it = pApp.m_hashFoundByExt.begin(); it != pApp.m_hashFoundByExt.end();)
        it = it.value() == own.get() || it.value() == foreign.get() ? pApp.m_hashFoundByExt.erase(it) : std::next(it);
    delete folderRow;
}

// Return in the search box while a folder is being listed does nothing, as
// Find and Find Next do: the listing ends with that folder's rows only, in
// every view, and no search has run inside it.
TEST_F(PreviewFindWindow, ReturnWhileAFolderIsListedStartsNoSearch)
{
    auto* box = qobject_cast<CustomSearchWidget*>(w->m_searchBox);
    ASSERT_TRUE(box);
    // A folder of 250 files: its listing lets the event loop run on the way.
    QTreeWidgetItem* folderRow = NewFolderRow(QStringLiteral("bulk"));
    ASSERT_TRUE(folderRow);
    QTreeWidgetItem* root = folderRow->parent();
    const unsigned int code = folderRow->text(LeftColumn::FileSystem).toUInt();
    folderRow->setText(LeftColumn::Check, QStringLiteral("0"));
    folderRow->setCheckState(LeftColumn::Name, Qt::Unchecked);
    constexpr int kFiles = 250;
    std::vector<std::u16string> names;
    names.reserve(kFiles);
    std::vector<std::unique_ptr<tagNTDIR>> made;
    for (int n = 0; n < kFiles; ++n) {
        auto record = std::make_unique<tagNTDIR>();
        std::memset(record.get(), 0, sizeof(tagNTDIR));
        record->qwEntryId = 7000 + static_cast<unsigned long long>(n);
        record->qwParentId = 600;
        record->bAttributes = 0x20;
        record->bFileSystem = static_cast<unsigned char>(code);
        record->llFileSize = 10;
        names.push_back(QStringLiteral("bulk-%1.txt").arg(n, 3, 10, QLatin1Char('0')).toStdU16String());
        record->pName = names.back().data();
        MultiInsert(pApp.m_hashFoundByExt, 600UL, record.get());
        made.push_back(std::move(record));
    }
    w->m_treeLeft->expandItem(root);
    w->activateWindow();
    QApplication::setActiveWindow(w);

    // The names the shown view lists.
    const auto shownNames = [this] {
        QStringList shown;
        if (pApp.m_bColumnView || pApp.m_bThumbView) {
            for (int i = 0; i < w->m_listThumbs->count(); ++i)
                shown << static_cast<ImageItem*>(w->m_listThumbs->item(i))->ListItemName();
        } else {
            for (int row = 0; row < w->m_treeRight->topLevelItemCount(); ++row)
                shown << w->m_treeRight->topLevelItem(row)->text(RightColumn::Name);
        }
        return shown;
    };
    for (QPushButton* view : {w->m_btnDetailsView, w->m_btnIconView, w->m_btnListView, w->m_btnCoverFlowView}) {
        SCOPED_TRACE(view->toolTip().toStdString());
        QTest::mouseClick(view, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading; }));
        // From the root, so that the click on the folder lists it anew.
        QTest::mouseClick(w->m_treeLeft->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w->m_treeLeft->visualItemRect(root).center());
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading; }));
        box->m_pLineEdit->clear();
        const DialogCatcher dialogs;
        bool typed = false;
        const QObject duringThisClick;
        QTimer::singleShot(0, &duringThisClick, [&] {
            if (!pApp.m_bShowingItems)
                return;
            typed = true;
            QTest::keyClicks(box->m_pLineEdit, QStringLiteral("picture"));
            QTest::keyClick(box->m_pLineEdit, Qt::Key_Return);
        });
        w->m_treeLeft->scrollToItem(folderRow);
        QTest::mouseClick(w->m_treeLeft->viewport(), Qt::LeftButton, Qt::NoModifier,
                          w->m_treeLeft->visualItemRect(folderRow).center());
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading; }));
        EXPECT_TRUE(typed);
        const QStringList shown = shownNames();
        EXPECT_EQ(shown.size(), kFiles);
        const QStringList strangers = shown.filter(QRegularExpression(QStringLiteral("^(?!bulk-)")));
        EXPECT_TRUE(strangers.isEmpty()) << strangers.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(w->m_treeLeft->currentItem(), folderRow);
        EXPECT_TRUE(dialogs.m_shown.isEmpty()) << dialogs.m_shown.join(QLatin1Char(' ')).toStdString();
    }
    for (auto it = pApp.m_hashFoundByExt.begin(); it != pApp.m_hashFoundByExt.end();) {
        const bool ours = std::any_of(made.cbegin(), made.cend(), [&it](const auto& m) { return m.get() == it.value(); });
        it = ours ? pApp.m_hashFoundByExt.erase(it) : std::next(it);
    }
    delete folderRow;
}

// Eighteen photos IMG_1 to IMG_18 in the root folder: Return starts the
// search on "IMG_1" and goes on with every further press, as Ctrl+G does; the
// matches come in the order the details list shows them, each once.
TEST_F(PreviewFindWindow, ReturnAndCtrlGWalkTheMatchesInListOrder)
{
    auto* box = qobject_cast<CustomSearchWidget*>(w->m_searchBox);
    ASSERT_TRUE(box);
    QTreeWidgetItem* photo = RightRow(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo);
    const unsigned long long rootId = photo->text(RightColumn::Parent).toULongLong();
    const tagNTDIR* real = nullptr;
    for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(rootId)))
        if (e && e->qwEntryId == photo->text(RightColumn::Id).toULongLong())
            real = e;
    ASSERT_TRUE(real);
    std::vector<std::u16string> names;
    names.reserve(18);
    std::vector<std::unique_ptr<tagNTDIR>> made;
    for (int n = 1; n <= 18; ++n) {
        auto record = std::make_unique<tagNTDIR>(*real);
        names.push_back(QStringLiteral("IMG_%1.JPG").arg(n).toStdU16String());
        record->pName = names.back().data();
        record->qwEntryId = 5000 + static_cast<unsigned long long>(n);
        MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(rootId), record.get());
        made.push_back(std::move(record));
    }
    QTest::mouseClick(w->m_btnClassicList, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThreadBusy; }));
    QTest::mouseClick(w->m_btnDetailsView, Qt::LeftButton);
    w->activateWindow();
    QApplication::setActiveWindow(w);

    QString message;
    AnswerNextModal([&](QDialog* dialog) {
        message += MessageText(dialog);
        dialog->accept();
    });
    box->m_pLineEdit->setText(QStringLiteral("IMG_1"));
    QStringList found;
    for (int step = 0; step < 12 && message.isEmpty(); ++step) {
        if (step % 2 == 0)
            QTest::keyClick(box->m_pLineEdit, Qt::Key_Return);
        else
            QTest::keyClick(w, Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        QTreeWidgetItem* row = w->m_treeRight->currentItem();
        if (message.isEmpty() && row && row->isSelected())
            found << row->text(RightColumn::Name);
    }
    QStringList listed;
    for (int row = 0; row < w->m_treeRight->topLevelItemCount(); ++row) {
        const QString name = w->m_treeRight->topLevelItem(row)->text(RightColumn::Name);
        if (name.startsWith(QLatin1String("IMG_1")))
            listed << name;
    }
    for (auto it = pApp.m_hashFoundByExt.begin(); it != pApp.m_hashFoundByExt.end();) {
        const bool ours = std::any_of(made.cbegin(), made.cend(), [&it](const auto& m) { return m.get() == it.value(); });
        it = ours ? pApp.m_hashFoundByExt.erase(it) : std::next(it);
    }
    EXPECT_EQ(listed.size(), 10);
    EXPECT_EQ(found, listed);
    EXPECT_EQ(found.value(0), QStringLiteral("IMG_1.JPG"));
    EXPECT_EQ(found.value(1), QStringLiteral("IMG_10.JPG"));
    EXPECT_EQ(found.value(9), QStringLiteral("IMG_18.JPG"));
    EXPECT_TRUE(message.contains(QStringLiteral("No more matching entries found."))) << message.toStdString();
}

// Two file systems of one scan may number entries alike: a slide brought to
// the centre by a click stays there with its own caption, and the list marks
// its own row, whichever of the two it is.
TEST_F(PreviewFindWindow, CoverFlowTellsEntriesOfOneIdApartByTheirFileSystem)
{
    QTreeWidgetItem* photo = RightRow(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(photo);
    const unsigned long long rootId = photo->text(RightColumn::Parent).toULongLong();
    const tagNTDIR* real = nullptr;
    for (const tagNTDIR* e : MultiValues(pApp.m_hashFoundByExt, static_cast<unsigned long>(rootId)))
        if (e && e->qwEntryId == photo->text(RightColumn::Id).toULongLong())
            real = e;
    ASSERT_TRUE(real);
    // The two of one id, and a neighbour of another id on each side.
    const struct
    {
        const char16_t* name;
        unsigned long long id;
        int fileSystem;
    } entries[] = {{u"neighbour-1.jpg", 7001, 0}, {u"twin-a.jpg", 7000, 0}, {u"twin-b.jpg", 7000, 1},
                   {u"neighbour-2.jpg", 7002, 0}};
    std::vector<std::u16string> names;
    names.reserve(std::size(entries));
    std::vector<std::unique_ptr<tagNTDIR>> made;
    for (const auto& entry : entries) {
        auto record = std::make_unique<tagNTDIR>(*real);
        names.emplace_back(entry.name);
        record->pName = names.back().data();
        record->qwEntryId = entry.id;
        record->bFileSystem = static_cast<unsigned char>(real->bFileSystem + entry.fileSystem);
        MultiInsert(pApp.m_hashFoundByExt, static_cast<unsigned long>(rootId), record.get());
        made.push_back(std::move(record));
    }
    QTest::mouseClick(w->m_btnClassicList, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThreadBusy; }));
    QTest::mouseClick(w->m_btnCoverFlowView, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems; }));
    PictureFlow* flow = w->m_coverFlow;
    QList<int> twins;
    for (int i = 0; i < flow->slideCount(); ++i)
        if (flow->GetSid(i) == 7000)
            twins << i;
    ASSERT_EQ(twins.size(), 2);
    ASSERT_EQ(twins.at(1), twins.at(0) + 1);
    for (int target : twins) {
        SCOPED_TRACE(flow->GetFileName(target).toStdString());
        // From the neighbour on the side away from the other twin, chosen in
        // the list below the flow.
        const int from = target == twins.at(0) ? target - 1 : target + 1;
        ASSERT_TRUE(from >= 0 && from < flow->slideCount());
        ASSERT_NE(flow->GetSid(from), 7000UL);
        QTreeWidgetItem* fromRow = w->m_treeRight->topLevelItem(from);
        w->m_treeRight->scrollToItem(fromRow);
        const QRect rect = w->m_treeRight->visualItemRect(fromRow);
        QTest::mouseClick(w->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 50, rect.center().y()));
        ASSERT_TRUE(WaitFor([&] { return flow->centerIndex() == from; }));
        QTest::qWait(200);   // at rest there
        const QPoint side(from > target ? flow->width() / 4 : flow->width() * 3 / 4, flow->height() / 2);
        QTest::mouseClick(flow, Qt::LeftButton, Qt::NoModifier, side);
        WaitFor([&] { return flow->centerIndex() == target; }, 1500);
        QTest::qWait(200);
        EXPECT_EQ(flow->centerIndex(), target);
        EXPECT_EQ(w->m_lblCoverFlowCaption->text(), flow->GetFileName(target));
        QTreeWidgetItem* current = w->m_treeRight->currentItem();
        ASSERT_TRUE(current);
        EXPECT_EQ(current->text(RightColumn::Name), flow->GetFileName(target));
        EXPECT_EQ(current->text(RightColumn::FileSystem).toUInt(), flow->GetFileSystemType(target));
    }
    for (auto it = pApp.m_hashFoundByExt.begin(); it != pApp.m_hashFoundByExt.end();) {
        const bool ours = std::any_of(made.cbegin(), made.cend(), [&it](const auto& m) { return m.get() == it.value(); });
        it = ours ? pApp.m_hashFoundByExt.erase(it) : std::next(it);
    }
}

// Case is ignored, the text is plain, and nothing found says so at once.
TEST_F(PreviewFindWindow, SearchTextMatchesNamesIgnoringCaseOnly)
{
    auto* box = qobject_cast<CustomSearchWidget*>(w->m_searchBox);
    ASSERT_TRUE(box);
    struct Case
    {
        const char* text;
        const char* first;   // empty: nothing found
    };
    for (const Case& c : {Case{"NOTES.TXT", "notes.txt"}, Case{"ArGe.B", "large.bmp"}, Case{"pic*", ""},
                          Case{"?hoto", ""}}) {
        QString message;
        if (!*c.first) {
            AnswerNextModal([&](QDialog* dialog) {
                message += MessageText(dialog);
                dialog->accept();
            });
        }
        box->m_findFile.FindName(QString::fromLatin1(c.text));
        if (*c.first) {
            ASSERT_TRUE(w->m_treeRight->currentItem()) << c.text;
            EXPECT_EQ(w->m_treeRight->currentItem()->text(RightColumn::Name), QString::fromLatin1(c.first));
            EXPECT_TRUE(message.isEmpty()) << c.text;
        } else {
            QApplication::processEvents();
            EXPECT_TRUE(message.contains(QStringLiteral("No matching entries found."))) << c.text;
        }
        QApplication::processEvents();
    }
}

}  // namespace

// With the preview turned on after the scan, a click on a found photo in the
// thumbnails or in the list shows it in the preview frame, as ImageMagick
// decodes it (scaled down when it is larger than the frame); a file that is
// no photo shows the no-preview picture, and no copy stays behind.
TEST_F(PreviewFindWindow, AClickShowsTheFoundPhotoInThePreviewFrame)
{
    QTest::mouseClick(w->m_swPreview, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return w->m_swPreview->value() == 100; }));
    QTest::qWait(0);
    const auto shown = [this] {
        const QPixmap pixmap = w->m_lblPreview->pixmap(Qt::ReturnByValue);
        return pixmap.toImage();
    };
    const auto sameAsImageMagick = [&](const char* name) {
        const QImage picture = shown();
        const QImage original(PreviewFixture(QStringLiteral("pictures/") + QLatin1String(name)));
        if (picture.size() == original.size())
            return PixelsDifferingFromImageMagick(picture, PreviewFixture(QStringLiteral("pictures/") + QLatin1String(name))) == 0;
        // Scaled down to the frame, its proportions kept.
        const QSize room = w->m_frmPreviewArea->contentsRect().size();
        return picture.size() == original.size().scaled(room, Qt::KeepAspectRatio);
    };
    struct Click
    {
        const char* view;
        const char* name;
        bool photo;
    };
    const Click clicks[] = {{"thumbnails", "picture.png", true}, {"thumbnails", "photo.jpg", true},
                            {"thumbnails", "notes.txt", false}, {"details", "large.bmp", true},
                            {"details", "picture.gif", true},   {"details", "notes.txt", false}};
    const QImage placeholder = shown();
    for (const Click& c : clicks) {
        SCOPED_TRACE(std::string(c.view) + " " + c.name);
        if (qstrcmp(c.view, "thumbnails") == 0) {
            if (!pApp.m_bThumbView)
                QTest::mouseClick(w->m_btnIconView, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return !pApp.m_bThumbnailsLoading && !pApp.m_bShowingItems; }));
            ImageItem* item = ListItemNamed(w->m_listThumbs, QLatin1String(c.name));
            ASSERT_TRUE(item);
            w->m_listThumbs->scrollToItem(item);
            QTest::mouseClick(w->m_listThumbs->viewport(), Qt::LeftButton, Qt::NoModifier,
                              w->m_listThumbs->visualItemRect(item).center());
        } else {
            if (!pApp.m_bDetailsView)
                QTest::mouseClick(w->m_btnDetailsView, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return !pApp.m_bShowingItems; }));
            QTreeWidgetItem* row = RightRow(QLatin1String(c.name));
            ASSERT_TRUE(row);
            w->m_treeRight->scrollToItem(row);
            QTest::mouseClick(w->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier,
                              w->m_treeRight->visualItemRect(row).center());
        }
        EXPECT_TRUE(w->m_frmPreviewArea->isVisible());
        EXPECT_NE(shown(), placeholder) << "the frame still shows what it showed before the click";
        if (c.photo) {
            EXPECT_TRUE(sameAsImageMagick(c.name)) << shown().width() << "x" << shown().height();
        } else {
            EXPECT_EQ(shown(), QImage(QStringLiteral(":/images/WithText/img_NoPreview_EN.png")).convertToFormat(shown().format()));
        }
        EXPECT_EQ(PreviewFolder::Run().FileCount(), 0);
        // Once laid out, the frame shows the picture whole.
        QTest::qWait(20);
        EXPECT_TRUE(w->m_lblPreview->contentsRect().contains(QRect(QPoint(0, 0), shown().size()))
                    || w->m_lblPreview->size().expandedTo(shown().size()) == w->m_lblPreview->size())
            << w->m_lblPreview->width() << "x" << w->m_lblPreview->height();
        if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
            w->grab().save(shots + QStringLiteral("/preview-frame-") + QLatin1String(c.view) + QLatin1Char('-')
                           + QLatin1String(c.name) + QStringLiteral(".png"));
    }
}
