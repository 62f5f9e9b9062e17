// The result views of a FAT16 volume made by mkfs.fat and mtools (deleted
// files by mdel), scanned by the FAT engine into a results window and used as
// a person does: folder clicks, check boxes in every view, the three lists.
#include "tests/recovery/filesystems/fat/FatScanHarness.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/results/tagNTDIR.h"
#include "recovery/widgets/PictureFlow.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/DeepScanInfoDlg.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/widgets/WidgetTestSupport.h"
#include "tests/support/SleuthKit.h"

#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstring>
#include <functional>

namespace {

QString Image()
{
    return FatImage(QStringLiteral("fat16.img"));
}

bool IsFolder(const tagNTDIR& r)
{
    return r.bAttributes & 0x10;
}

// What the current list has marked, counted from the records themselves.
QPair<unsigned long long, unsigned long long> MarkedInRecords()
{
    const int list = pApp.m_nActiveParentHash;
    unsigned long long files = 0;
    unsigned long long bytes = 0;
    QSet<const tagNTDIR*> seen;
    for (const tagNTDIR* r : qAsConst(pApp.m_hashNTDirById)) {
        if (!r || seen.contains(r) || IsFolder(*r))
            continue;
        seen.insert(r);
        const bool member = list == 1 || (list == 2 && (r->bTypeFlags & 0x60) == 0x60)
                            || (list == 3 && (r->bTypeFlags & 0x04));
        const unsigned char byte = list == 1 ? r->bTreeCheck : list == 2 ? r->bTypeCheck : r->bListCheck;
        if (member && byte == 2) {
            ++files;
            bytes += static_cast<unsigned long long>(r->llFileSize);
        }
    }
    return {files, bytes};
}

bool WaitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QString FileName(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

class ResultViews : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pApp.m_nEdition = 16;
        pApp.m_bCDMode = 0;
        pApp.m_bScanInfoLoaded = 0;
        m_harness = std::make_unique<FatScanHarness>();
        tagDriveInfo* drive = m_harness->drive;
        drive->bFileSystem = 2;
        drive->dwParentId = 3;
        drive->dwDiskType = 1;
        const QString name = QStringLiteral("FATVOL");
        std::memcpy(drive->wszDisplayName, name.utf16(), static_cast<size_t>(name.size()) * 2);
        drive->dwNameLength = static_cast<uint32_t>(name.size() * 2);
        m_found = m_harness->Scan(ScannedImage(), false);
        w = m_harness->Window();
        w->OnHideMacFileSysWidget(QString());
        w->DisplayRootChild();
    }

    void TearDown() override
    {
        m_harness.reset();
    }

    virtual QString ScannedImage() const { return Image(); }

    // The published totals equal what the records of the current list mark.
    void ExpectTotalsFollowTheRecords(const char* step)
    {
        const auto marked = MarkedInRecords();
        EXPECT_EQ(pApp.m_nMarkedFiles, marked.first) << step;
        EXPECT_EQ(pApp.m_nMarkedBytes, marked.second) << step;
    }

    QTreeWidgetItem* RightRow(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it)
            if ((*it)->text(RightColumn::Name) == name)
                return *it;
        return nullptr;
    }

    QTreeWidgetItem* LeftRow(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(w->m_treeLeft); *it; ++it)
            if ((*it)->text(LeftColumn::Name).startsWith(name))
                return *it;
        return nullptr;
    }

    // A click on the check box of a details row or of a left-tree row.
    void ToggleRight(QTreeWidgetItem* row)
    {
        ASSERT_TRUE(row);
        row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        emit w->m_treeRight->itemClicked(row, 0);
    }
    void ToggleLeft(QTreeWidgetItem* row)
    {
        ASSERT_TRUE(row);
        SetLeft(row, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    void SetLeft(QTreeWidgetItem* row, Qt::CheckState state)
    {
        ASSERT_TRUE(row);
        row->setCheckState(0, state);
        emit w->m_treeLeft->itemClicked(row, 0);
    }
    void ClickLeft(QTreeWidgetItem* row)
    {
        ASSERT_TRUE(row);
        emit w->m_treeLeft->itemClicked(row, 0);
    }

    // A mouse click on the name of a left-tree row, past its box and icon.
    void MouseClickLeft(QTreeWidgetItem* row)
    {
        ASSERT_TRUE(row);
        w->m_treeLeft->scrollToItem(row);
        const QRect rect = w->m_treeLeft->visualItemRect(row);
        QTest::mouseClick(w->m_treeLeft->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rect.left() + 48, rect.center().y()));
    }

    // The names of the slides and of the details rows below them.
    QStringList SlideNames() const
    {
        QStringList names;
        for (int i = 0; i < w->m_coverFlow->slideCount(); ++i)
            names.append(w->m_coverFlow->GetFileName(i));
        return names;
    }
    QStringList RowNames() const
    {
        QStringList names;
        for (int i = 0; i < w->m_treeRight->topLevelItemCount(); ++i)
            names.append(w->m_treeRight->topLevelItem(i)->text(RightColumn::Name));
        return names;
    }

    std::unique_ptr<FatScanHarness> m_harness;
    QList<FoundItem> m_found;
    ScanResults* w = nullptr;
};

// The root listing shows the live and deleted entries of the root directory
// that fls lists, with the engine's sizes and check marks.
TEST_F(ResultViews, RootListingHasTheRootDirectoryOfFls)
{
    QSet<QString> expected;
    for (const ListedItem& item : ListWithFls(Image()))
        if (!item.path.contains(QLatin1Char('/')))
            expected.insert(Comparable(item.path, item.deleted));
    QSet<QString> shown;
    for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it) {
        const bool deleted = (*it)->text(RightColumn::Type).contains(QLatin1String("Deleted"));
        shown.insert(Comparable((*it)->text(RightColumn::Name), deleted));
        EXPECT_EQ((*it)->checkState(0), Qt::Checked);
        EXPECT_EQ((*it)->text(RightColumn::Check), QStringLiteral("1"));
    }
    EXPECT_EQ(shown, expected);
    QTreeWidgetItem* readme = RightRow(QStringLiteral("README.TXT"));
    ASSERT_TRUE(readme);
    EXPECT_EQ(readme->text(RightColumn::Bytes), QStringLiteral("700"));
    EXPECT_EQ(readme->text(RightColumn::Size), QStringLiteral("0.68 KB "));
    EXPECT_FALSE(readme->text(RightColumn::Modified).isEmpty());
    EXPECT_EQ(w->m_header->m_pCheckBox->checkState(), Qt::Checked);
    ExpectTotalsFollowTheRecords("after the scan");
}

// A table of clicks in the details view, the left tree and the thumbnail
// view: after each, the totals are the marked files of the list.
TEST_F(ResultViews, TotalsFollowEveryClick)
{
    ExpectTotalsFollowTheRecords("start");
    const unsigned long long all = pApp.m_nMarkedFiles;
    ASSERT_GT(all, 5u);

    ToggleRight(RightRow(QStringLiteral("README.TXT")));
    ExpectTotalsFollowTheRecords("README unchecked");
    EXPECT_EQ(pApp.m_nMarkedFiles, all - 1);
    EXPECT_EQ(LeftRow(QStringLiteral("FATVOL"))->checkState(0), Qt::PartiallyChecked);
    EXPECT_EQ(w->m_header->m_pCheckBox->checkState(), Qt::PartiallyChecked);
    // The same row clicked without changing its box counts nothing.
    emit w->m_treeRight->itemClicked(RightRow(QStringLiteral("README.TXT")), 0);
    ExpectTotalsFollowTheRecords("README clicked again");
    EXPECT_EQ(pApp.m_nMarkedFiles, all - 1);

    QTreeWidgetItem* docs = LeftRow(QStringLiteral("Documents"));
    ToggleLeft(docs);
    ExpectTotalsFollowTheRecords("Documents unchecked");
    EXPECT_EQ(docs->checkState(0), Qt::Unchecked);
    for (int i = 0; i < docs->childCount(); ++i)
        EXPECT_EQ(docs->child(i)->checkState(0), Qt::Unchecked);
    ToggleLeft(docs);
    ExpectTotalsFollowTheRecords("Documents checked again");

    QTreeWidgetItem* photos = LeftRow(QStringLiteral("Photos"));
    ClickLeft(photos);
    ExpectTotalsFollowTheRecords("Photos listed");
    QTreeWidgetItem* holiday = RightRow(QStringLiteral("holiday.jpg"));
    ToggleRight(holiday);
    ExpectTotalsFollowTheRecords("holiday unchecked");
    EXPECT_EQ(photos->checkState(0), Qt::PartiallyChecked);
    ToggleRight(RightRow(QStringLiteral("holiday.jpg")));
    ExpectTotalsFollowTheRecords("holiday checked");
    EXPECT_EQ(photos->checkState(0), Qt::Checked);
    // Clicking the folder label without changing its box changes no mark.
    ClickLeft(photos);
    ExpectTotalsFollowTheRecords("Photos clicked again");

    // The thumbnail view shows the same entries with the same marks.
    w->m_btnIconView->click();
    ASSERT_TRUE(pApp.m_bThumbView);
    ASSERT_GT(w->m_listThumbs->count(), 0);
    EXPECT_EQ(w->m_listThumbs->count(), [&] {
        ClickLeft(photos);
        return w->m_listThumbs->count();
    }());
    auto* item = static_cast<ImageItem*>(w->m_listThumbs->item(0));
    item->setCheckState(Qt::Unchecked);
    emit w->m_listThumbs->itemClicked(item);
    ExpectTotalsFollowTheRecords("thumbnail unchecked");
    EXPECT_EQ(photos->checkState(0), Qt::PartiallyChecked);
    item->setCheckState(Qt::Checked);
    emit w->m_listThumbs->itemClicked(item);
    ExpectTotalsFollowTheRecords("thumbnail checked");

    // The whole list: the root row unchecks and checks everything.
    w->m_btnDetailsView->click();
    SetLeft(LeftRow(QStringLiteral("FATVOL")), Qt::Unchecked);
    ExpectTotalsFollowTheRecords("root unchecked");
    EXPECT_EQ(pApp.m_nMarkedFiles, 0u);
    SetLeft(LeftRow(QStringLiteral("FATVOL")), Qt::Checked);
    ExpectTotalsFollowTheRecords("root checked");
    EXPECT_EQ(pApp.m_nMarkedFiles, all);
}

// A click on a folder box while a listing runs puts the box back from its
// check code and keeps the listed folder selected.
TEST_F(ResultViews, ClickRefusedWhileBusyRestoresTheBox)
{
    QTreeWidgetItem* docs = LeftRow(QStringLiteral("Documents"));
    ASSERT_TRUE(docs);
    pApp.m_bShowingItems = 1;
    docs->setCheckState(0, Qt::Unchecked);
    emit w->m_treeLeft->itemClicked(docs, 0);
    EXPECT_EQ(docs->checkState(0), Qt::Checked);
    pApp.m_bShowingItems = 0;
    pApp.m_bThreadBusy = 1;
    docs->setCheckState(0, Qt::Unchecked);
    emit w->m_treeLeft->itemClicked(docs, 0);
    EXPECT_EQ(docs->checkState(0), Qt::Checked);
    pApp.m_bThreadBusy = 0;
    ExpectTotalsFollowTheRecords("refused clicks");
}

// The File List: one extension folder per extension found, each listing as
// many files as the volume holds with that extension (fls, deleted included).
TEST_F(ResultViews, FileListCountsByExtension)
{
    // fls's files counted by extension, each extension under the name the
    // file-type catalogue gives it (JPG and JPEG are one type).
    QMap<QString, int> byExtension;
    for (const ListedItem& item : ListWithFls(Image())) {
        const QString name = FileName(item.path);
        if (item.folder || !name.contains(QLatin1Char('.')))
            continue;
        const auto id = static_cast<unsigned int>(w->GetExt_ID(name, 1));
        byExtension[w->GetExtensionName(id, 0).toUpper()] += 1;
    }

    const int recordsBefore = [] {
        int n = 0;
        for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
            ++n;
        return n;
    }();
    w->m_btnFileList->click();
    ASSERT_EQ(pApp.m_nActiveParentHash, 2);
    ExpectTotalsFollowTheRecords("File List shown");
    QTreeWidgetItem* root = w->m_treeLeft->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(LeftColumn::Id), QStringLiteral("1"));
    EXPECT_EQ(root->text(LeftColumn::Name), QStringLiteral("FATVOL"));

    QMap<QString, int> listed;
    for (QTreeWidgetItemIterator it(w->m_treeLeft); *it; ++it) {
        if ((*it)->text(LeftColumn::Level) != QLatin1String("2"))
            continue;
        ClickLeft(*it);
        listed[(*it)->text(LeftColumn::Name).toUpper()] += w->m_treeRight->topLevelItemCount();
    }
    EXPECT_EQ(listed, byExtension);

    // No found record changed its id; a second press adds no record.
    for (const FoundItem& item : m_found)
        EXPECT_NE(item.record->qwEntryId, 0u);
    w->m_btnClassicList->click();
    ExpectTotalsFollowTheRecords("back to the Classic List");
    w->m_btnFileList->click();
    int recordsAfter = 0;
    for (const tagNTDIR* r = pApp.m_pNTDirHead; r; r = r->pNext)
        ++recordsAfter;
    EXPECT_EQ(recordsAfter - recordsBefore, listed.size() + [&] {
        int categories = 0;
        for (int i = 0; i < w->m_treeLeft->topLevelItem(0)->childCount(); ++i)
            ++categories;
        return categories;
    }());

    // Unchecking one extension in the File List leaves the Classic List's marks.
    QTreeWidgetItem* extension = nullptr;
    for (QTreeWidgetItemIterator it(w->m_treeLeft); *it && !extension; ++it)
        if ((*it)->text(LeftColumn::Level) == QLatin1String("2"))
            extension = *it;
    ToggleLeft(extension);
    ExpectTotalsFollowTheRecords("extension unchecked");
    w->m_btnClassicList->click();
    ExpectTotalsFollowTheRecords("Classic List after the File List");
}

// The Deleted List holds what `fls -r -d` lists as deleted files, each once,
// and its totals are theirs.
TEST_F(ResultViews, DeletedListHasTheDeletedFilesOfFls)
{
    QProcess fls;
    fls.start(QStringLiteral("fls"), {QStringLiteral("-r"), QStringLiteral("-d"), QStringLiteral("-p"), Image()});
    ASSERT_TRUE(fls.waitForFinished(30000));
    QStringList expected;
    for (const QString& line : QString::fromUtf8(fls.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0 || line.startsWith(QLatin1Char('d')) || line.startsWith(QLatin1Char('v')))
            continue;
        expected.append(Comparable(FileName(line.mid(tab + 1)), true));
    }
    expected.sort();
    ASSERT_FALSE(expected.isEmpty());

    w->m_btnDeletedList->click();
    ASSERT_TRUE(WaitFor([&] { return pApp.m_nActiveParentHash == 3 && !w->m_dlgFileMask->isVisible(); }));
    ASSERT_GT(w->m_treeLeft->topLevelItemCount(), 0);
    ExpectTotalsFollowTheRecords("Deleted List built");

    QStringList listed;
    unsigned long long bytes = 0;
    QList<QTreeWidgetItem*> folders;
    for (QTreeWidgetItemIterator it(w->m_treeLeft); *it; ++it)
        folders.append(*it);
    for (QTreeWidgetItem* folder : folders) {
        ClickLeft(folder);
        for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it) {
            if ((*it)->text(RightColumn::Type).contains(QLatin1String("Folder")))
                continue;
            listed.append(Comparable((*it)->text(RightColumn::Name), true));
            bytes += (*it)->text(RightColumn::Bytes).toULongLong();
        }
    }
    listed.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(pApp.m_nMarkedFiles, static_cast<unsigned long long>(expected.size()));
    EXPECT_EQ(pApp.m_nMarkedBytes, bytes);
    EXPECT_TRUE(pApp.m_strDeletedFoundText.startsWith(QString::number(expected.size()) + QLatin1Char(' ')));

    // Unmarking one deleted file there leaves the Classic List's mark alone.
    ToggleRight(w->m_treeRight->topLevelItem(0));
    ExpectTotalsFollowTheRecords("deleted file unchecked");
    w->m_btnClassicList->click();
    ExpectTotalsFollowTheRecords("Classic List after the Deleted List");
    w->m_btnDeletedList->click();
    ExpectTotalsFollowTheRecords("kept Deleted List");
    EXPECT_EQ(pApp.m_nMarkedFiles, static_cast<unsigned long long>(expected.size() - 1));
}

// The cover flow's size and slides, and its caption on the flow's bottom row,
// centred above its 50-pixel margin, white on the flow's black.
TEST_F(ResultViews, CoverFlowHasItsSizeAndItsCaptionOnItsBottomRow)
{
    w->show();
    QTest::mouseClick(w->m_btnCoverFlowView, Qt::LeftButton);
    ASSERT_TRUE(w->m_coverFlow->isVisible());
    EXPECT_EQ(w->m_coverFlow->minimumSize(), QSize(500, 200));
    EXPECT_EQ(w->m_coverFlow->slideSize(), QSize(120, 100));
    EXPECT_EQ(w->m_coverFlow->backgroundColor(), QColor(Qt::black));
    EXPECT_EQ(w->m_coverFlow->focusPolicy(), Qt::StrongFocus);
    QLabel* caption = w->m_lblCoverFlowCaption;
    ASSERT_EQ(caption->parentWidget(), w->m_coverFlow);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->font().pointSize(), 12);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCoreApplication::processEvents();
    const QRect place = caption->geometry();
    EXPECT_EQ(place.bottom(), w->m_coverFlow->height() - 50 - 1);
    EXPECT_NEAR(place.center().x(), w->m_coverFlow->width() / 2, 2);
}

// The cover flow stays the active view while a person clicks folders and
// switches lists: each time the slides are the entries the rows below list.
TEST_F(ResultViews, CoverFlowFollowsFolderClicksAndListSwitches)
{
    w->show();
    QTest::mouseClick(w->m_btnCoverFlowView, Qt::LeftButton);
    ASSERT_TRUE(pApp.m_bCoverFlowView);
    ASSERT_TRUE(w->m_coverFlow->isVisible());
    ASSERT_TRUE(SlideNames().contains(QStringLiteral("README.TXT")));

    MouseClickLeft(LeftRow(QStringLiteral("Photos")));
    const QStringList photos = SlideNames();
    EXPECT_TRUE(photos.contains(QStringLiteral("holiday.jpg"))) << photos.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(photos.contains(QStringLiteral("README.TXT")));
    EXPECT_EQ(photos, RowNames());
    EXPECT_EQ(w->m_lblCoverFlowCaption->text(), photos.value(0));

    // The File List opens on its categories, in the flow as in the rows.
    QTest::mouseClick(w->m_btnFileList, Qt::LeftButton);
    ASSERT_EQ(pApp.m_nActiveParentHash, 2);
    ASSERT_TRUE(w->m_coverFlow->isVisible());
    EXPECT_TRUE(SlideNames().contains(QStringLiteral("Photos")));
    EXPECT_FALSE(SlideNames().contains(QStringLiteral("README.TXT")));
    EXPECT_EQ(SlideNames(), RowNames());

    // The Deleted List opens on its root, which holds the deleted files of
    // the root folder.
    QTest::mouseClick(w->m_btnDeletedList, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return pApp.m_nActiveParentHash == 3 && !w->m_dlgFileMask->isVisible(); }));
    ASSERT_TRUE(w->m_coverFlow->isVisible());
    EXPECT_TRUE(SlideNames().contains(QStringLiteral("Notes for the team.txt")));
    EXPECT_FALSE(SlideNames().contains(QStringLiteral("README.TXT")));
    EXPECT_EQ(SlideNames(), RowNames());
    MouseClickLeft(LeftRow(QStringLiteral("Photos")));
    EXPECT_TRUE(SlideNames().contains(QStringLiteral("Portrait Of A Cat.png")));
    EXPECT_FALSE(SlideNames().contains(QStringLiteral("holiday.jpg")));
    EXPECT_EQ(SlideNames(), RowNames());

    QTest::mouseClick(w->m_btnClassicList, Qt::LeftButton);
    ASSERT_EQ(pApp.m_nActiveParentHash, 1);
    EXPECT_TRUE(SlideNames().contains(QStringLiteral("README.TXT")));
    EXPECT_EQ(SlideNames(), RowNames());
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/walk17-coverflow-classic.png"));
    w->hide();
}

// The preview frame turned on after the scan in the thumbnail view, in both
// editions: the window keeps one list, the thumbnails, and they list the
// folder clicked in the tree.
TEST_F(ResultViews, ThumbnailViewFollowsTheTreeWithThePreviewOn)
{
    const auto turnPreview = [this](bool on) {
        if ((w->m_swPreview->value() == 100) == on)
            return;
        QTest::mouseClick(w->m_swPreview, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return w->m_swPreview->value() == (on ? 100 : 0) && pApp.m_bPreviewSwitchOn == on; }));
        QTest::qWait(0);
    };
    for (const unsigned char edition : {16, 32}) {
        {
            SCOPED_TRACE(edition == 16 ? "data edition" : "photo edition");
            pApp.m_nEdition = edition;
            w->show();
            QTest::mouseClick(w->m_btnIconView, Qt::LeftButton);
            ASSERT_TRUE(pApp.m_bThumbView);
            turnPreview(true);
            EXPECT_TRUE(w->m_frmPreviewArea->isVisible());
            EXPECT_TRUE(w->m_listThumbs->isVisible());
            EXPECT_FALSE(w->m_treeRight->isVisible()) << "a second list beside the view in use";

            for (int click = 0; click < 2; ++click) {
                MouseClickLeft(LeftRow(QStringLiteral("Photos")));
                EXPECT_NE(ListItemNamed(w->m_listThumbs, QStringLiteral("holiday.jpg")), nullptr);
                EXPECT_EQ(ListItemNamed(w->m_listThumbs, QStringLiteral("README.TXT")), nullptr);
                EXPECT_FALSE(w->m_treeRight->isVisible());
            }
            if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
                w->grab().save(shots + QStringLiteral("/thumbnails-preview-on-%1.png").arg(edition));
            MouseClickLeft(w->m_treeLeft->topLevelItem(0));
            EXPECT_NE(ListItemNamed(w->m_listThumbs, QStringLiteral("README.TXT")), nullptr);

            // The details view brings its own list back, with the preview still on.
            QTest::mouseClick(w->m_btnDetailsView, Qt::LeftButton);
            EXPECT_TRUE(w->m_treeRight->isVisible());
            EXPECT_FALSE(w->m_listThumbs->isVisible());
            QTest::mouseClick(w->m_btnIconView, Qt::LeftButton);
            EXPECT_FALSE(w->m_treeRight->isVisible());
            turnPreview(false);
            EXPECT_FALSE(w->m_treeRight->isVisible());
            w->hide();
        }
    }
    pApp.m_nEdition = 16;
}

// A click on the cover flow or an arrow key moves the row of slides; the
// list below marks the slide it comes to rest on, and the list's arrow keys
// go on from there.
TEST_F(ResultViews, CoverFlowAndListMarkTheSameEntry)
{
    w->show();
    QTest::mouseClick(w->m_btnCoverFlowView, Qt::LeftButton);
    PictureFlow* flow = w->m_coverFlow;
    ASSERT_GE(flow->slideCount(), 4);
    QTreeWidget* list = w->m_treeRight;
    const auto markedRow = [list] {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 && list->currentItem() == selected.first() ? list->indexOfTopLevelItem(selected.first())
                                                                              : -1;
    };
    EXPECT_EQ(markedRow(), 0) << "the list marks the slide shown when the folder opens";

    const QPoint right(flow->width() * 3 / 4, flow->height() / 2);
    const QPoint left(flow->width() / 4, flow->height() / 2);
    struct Step
    {
        const char* what;
        std::function<void()> act;
        int expected;
    };
    const Step steps[] = {
        {"click right", [&] { QTest::mouseClick(flow, Qt::LeftButton, Qt::NoModifier, right); }, 1},
        {"click right again", [&] { QTest::mouseClick(flow, Qt::LeftButton, Qt::NoModifier, right); }, 2},
        {"right arrow", [&] { QTest::keyClick(flow, Qt::Key_Right); }, 3},
        {"click left", [&] { QTest::mouseClick(flow, Qt::LeftButton, Qt::NoModifier, left); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(markedRow(), step.expected);
        ASSERT_TRUE(WaitFor([&] { return flow->centerIndex() == step.expected; }));
        EXPECT_EQ(markedRow(), step.expected);
        EXPECT_EQ(w->m_lblCoverFlowCaption->text(), flow->GetFileName(step.expected));
    }
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(markedRow(), 3);
    ASSERT_TRUE(WaitFor([&] { return flow->centerIndex() == 3; }));
    w->hide();
}

// While a view fills, a person sees all four view buttons disabled; they are
// enabled again once the view is full.
TEST_F(ResultViews, ViewButtonsLockedWhileAViewFills)
{
    w->show();
    QPushButton* const views[] = {w->m_btnIconView, w->m_btnListView, w->m_btnCoverFlowView, w->m_btnDetailsView};
    const char* const names[] = {"icon", "list", "cover flow", "details"};
    QSet<QString> enabledWhileFilling;
    int samples = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!pApp.m_bShowingItems)
            return;
        ++samples;
        for (int i = 0; i < 4; ++i)
            if (views[i]->isEnabled())
                enabledWhileFilling.insert(QString::fromLatin1(names[i]));
    });
    sampler.start(0);
    for (int i = 0; i < 4; ++i) {
        const int before = samples;
        QTest::mouseClick(views[i], Qt::LeftButton);
        EXPECT_GT(samples, before) << names[i];
        for (QPushButton* view : views)
            EXPECT_TRUE(view->isEnabled()) << "after the " << names[i] << " view filled";
    }
    sampler.stop();
    EXPECT_TRUE(enabledWhileFilling.isEmpty()) << QStringList(enabledWhileFilling.values()).join(QLatin1Char(',')).toStdString();
    w->hide();
}

// The space key marks and unmarks as the mouse does: on the selected row of
// the details view, on the selected folder of the left tree (which is listed
// too) and on the selected item of the list view.
TEST_F(ResultViews, SpaceKeyTogglesTheSelectedMark)
{
    w->show();
    const unsigned long long all = pApp.m_nMarkedFiles;
    QTreeWidgetItem* readme = RightRow(QStringLiteral("README.TXT"));
    ASSERT_TRUE(readme);
    w->m_treeRight->setFocus();
    w->m_treeRight->setCurrentItem(readme);
    QTest::keyClick(w->m_treeRight, Qt::Key_Space);
    EXPECT_EQ(readme->checkState(0), Qt::Unchecked);
    EXPECT_EQ(pApp.m_nMarkedFiles, all - 1);
    ExpectTotalsFollowTheRecords("README unmarked by space");
    QTest::keyClick(w->m_treeRight, Qt::Key_Space);
    EXPECT_EQ(readme->checkState(0), Qt::Checked);
    EXPECT_EQ(pApp.m_nMarkedFiles, all);

    QTreeWidgetItem* photos = LeftRow(QStringLiteral("Photos"));
    w->m_treeLeft->setFocus();
    w->m_treeLeft->setCurrentItem(photos);
    QTest::keyClick(w->m_treeLeft, Qt::Key_Space);
    EXPECT_EQ(photos->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(RightRow(QStringLiteral("holiday.jpg")));
    ExpectTotalsFollowTheRecords("Photos unmarked by space");
    QTest::keyClick(w->m_treeLeft, Qt::Key_Space);
    EXPECT_EQ(photos->checkState(0), Qt::Checked);
    EXPECT_EQ(pApp.m_nMarkedFiles, all);

    QTest::mouseClick(w->m_btnListView, Qt::LeftButton);
    ASSERT_GT(w->m_listThumbs->count(), 0);
    QListWidgetItem* item = w->m_listThumbs->currentItem();
    ASSERT_TRUE(item);
    w->m_listThumbs->setFocus();
    QTest::keyClick(w->m_listThumbs, Qt::Key_Space);
    EXPECT_EQ(item->checkState(), Qt::Unchecked);
    EXPECT_EQ(pApp.m_nMarkedFiles, all - 1);
    ExpectTotalsFollowTheRecords("list item unmarked by space");
    w->hide();
}

// Space flips the box of the current row, which a Ctrl+click may have left
// unselected: that row's mark is the one applied, in the details view and in
// the list view, so that what a save takes is what the boxes show.
TEST_F(ResultViews, SpaceMarksTheCurrentRowEvenUnselected)
{
    w->show();
    const auto recordMark = [](const QString& name) {
        for (const tagNTDIR* r : qAsConst(pApp.m_hashNTDirById))
            if (r && !IsFolder(*r) && r->pName && QString::fromUtf16(r->pName) == name)
                return r->bTreeCheck == 2 ? Qt::Checked : Qt::Unchecked;
        return Qt::PartiallyChecked;
    };
    const QString readme = QStringLiteral("README.TXT");
    // A click on the name of an entry of the shown view, with modifiers.
    const auto clickDetails = [this](const QString& name, Qt::KeyboardModifiers modifiers) {
        QTreeWidgetItem* row = RightRow(name);
        ASSERT_TRUE(row);
        w->m_treeRight->scrollToItem(row);
        const QRect rect = w->m_treeRight->visualItemRect(row);
        QTest::mouseClick(w->m_treeRight->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rect.left() + 50, rect.center().y()));
    };
    const auto listItem = [this](const QString& name) -> QListWidgetItem* {
        for (int i = 0; i < w->m_listThumbs->count(); ++i)
            if (w->m_listThumbs->item(i)->text() == name)
                return w->m_listThumbs->item(i);
        return nullptr;
    };
    const auto clickList = [&](const QString& name, Qt::KeyboardModifiers modifiers) {
        QListWidgetItem* item = listItem(name);
        ASSERT_TRUE(item);
        w->m_listThumbs->scrollToItem(item);
        const QRect rect = w->m_listThumbs->visualItemRect(item);
        QTest::mouseClick(w->m_listThumbs->viewport(), Qt::LeftButton, modifiers,
                          QPoint(rect.right() - 4, rect.center().y()));
    };
    struct Case
    {
        const char* what;
        QPushButton* view;
        QWidget* keys;
        std::function<void(const QString&, Qt::KeyboardModifiers)> click;
        std::function<Qt::CheckState()> box;
    };
    const Case cases[] = {
        {"details", w->m_btnDetailsView, w->m_treeRight, clickDetails, [&] { return RightRow(readme)->checkState(0); }},
        {"list", w->m_btnListView, w->m_listThumbs, clickList, [&] { return listItem(readme)->checkState(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::mouseClick(c.view, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems; }));
        c.keys->setFocus();
        c.click(readme, Qt::NoModifier);
        QTest::keyClick(c.keys, Qt::Key_Space);
        ASSERT_EQ(recordMark(readme), c.box());
        // Ctrl+click: no row selected any more, README.TXT still current.
        c.click(readme, Qt::ControlModifier);
        EXPECT_FALSE(qobject_cast<QAbstractItemView*>(c.keys)->selectionModel()->hasSelection());
        for (int press = 0; press < 2; ++press) {
            const Qt::CheckState before = c.box();
            QTest::keyClick(c.keys, Qt::Key_Space);
            EXPECT_NE(c.box(), before) << press;
            EXPECT_EQ(recordMark(readme), c.box()) << press;
            ExpectTotalsFollowTheRecords(c.what);
        }
    }
    w->hide();
}

// "Stop showing items" pressed while a folder fills ends the fill at once in
// every view: the rows made so far stay, the stop button and the progress bar
// go away and the toolbar is usable again.
TEST_F(ResultViews, StopShowingItemsEndsTheFill)
{
    w->show();
    QTreeWidgetItem* root = LeftRow(QStringLiteral("FATVOL"));
    const int whole = w->m_treeRight->topLevelItemCount();
    ASSERT_GT(whole, 4);
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (pApp.m_bShowingItems && w->m_btnStopShowing->isVisible())
            QTest::mouseClick(w->m_btnStopShowing, Qt::LeftButton);
    });
    presser.start(0);
    const std::function<int()> shown[] = {[&] { return w->m_treeRight->topLevelItemCount(); },
                                          [&] { return w->m_listThumbs->count(); },
                                          [&] { return w->m_coverFlow->slideCount(); }};
    QPushButton* const views[] = {w->m_btnDetailsView, w->m_btnIconView, w->m_btnCoverFlowView};
    for (int i = 0; i < 3; ++i) {
        presser.stop();
        QTest::mouseClick(views[i], Qt::LeftButton);
        presser.start(0);
        MouseClickLeft(LeftRow(QStringLiteral("Photos")));
        MouseClickLeft(root);
        EXPECT_GT(shown[i](), 0) << i;
        EXPECT_LT(shown[i](), whole) << i;
        EXPECT_FALSE(w->m_btnStopShowing->isVisible()) << i;
        EXPECT_FALSE(w->m_barShowingItems->isVisible()) << i;
        EXPECT_TRUE(w->m_btnDetailsView->isEnabled()) << i;
        EXPECT_TRUE(w->RecoverButton->isEnabled()) << i;
        EXPECT_FALSE(pApp.m_bShowingItems) << i;
    }
    presser.stop();
    w->hide();
}

// A volume without deleted files, scanned quickly.
class EmptyDeletedList : public ResultViews
{
protected:
    QString ScannedImage() const override { return FatImage(QStringLiteral("nodeleted.img")); }

    // The Deleted List button pressed, with `answer` for the deep-scan
    // question (the filter's progress mask, modal too, comes first).
    void ShowDeletedList(const std::function<void(DeepScanInfoDlg*)>& answer)
    {
        std::function<void(QDialog*)> answerQuestion = [&answer, &answerQuestion](QDialog* dialog) {
            if (auto* question = qobject_cast<DeepScanInfoDlg*>(dialog))
                answer(question);
            else
                AnswerNextModal(answerQuestion);
        };
        if (answer)
            AnswerNextModal(answerQuestion);
        QTest::mouseClick(w->m_btnDeletedList, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return pApp.m_nActiveParentHash == 3 && !w->m_dlgFileMask->isVisible(); }));
        QApplication::processEvents();
    }
};

// After a quick scan the empty Deleted List reads "To list deleted data, Run
// Deep Scan" and asks whether to run one; No leaves the sentence and its
// button. Results reloaded from a saved scan only say there is nothing.
TEST_F(EmptyDeletedList, SaysSoAndOffersADeepScanAfterAQuickScan)
{
    w->show();
    pApp.m_bQuickScan = 1;
    bool asked = false;
    ShowDeletedList([&](DeepScanInfoDlg* deepScan) {
        asked = true;
        QTest::mouseClick(deepScan->NoButton, Qt::LeftButton);
    });
    EXPECT_TRUE(asked);
    EXPECT_EQ(w->m_treeLeft->topLevelItemCount(), 0);
    EXPECT_TRUE(w->m_lblLeftTreeOverlay->isVisible());
    EXPECT_EQ(w->m_lblNoDeletedData->text(), QStringLiteral("To list deleted data,"));
    EXPECT_TRUE(w->m_lblRun->isVisible());
    EXPECT_TRUE(w->m_btnRunDeepScan->isVisible());
    EXPECT_FALSE(pApp.m_bThreadBusy);
    // "Deep Scan" reads as a blue link on the dark panel.
    const QImage link = w->m_btnRunDeepScan->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int blue = 0;
    for (int y = 0; y < link.height(); ++y)
        for (int x = 0; x < link.width(); ++x) {
            const QColor c = link.pixelColor(x, y);
            blue += c.blue() > 160 && c.blue() > c.red() + 60;
        }
    EXPECT_GE(blue, 20);
    if (const QString shots = qEnvironmentVariable("SUITE_SHOTS_DIR"); !shots.isEmpty())
        w->grab().save(shots + QStringLiteral("/walk17-deleted-empty.png"));

    // The Classic List comes back whole; a later press filters again.
    QTest::mouseClick(w->m_btnClassicList, Qt::LeftButton);
    EXPECT_FALSE(w->m_lblLeftTreeOverlay->isVisible());
    EXPECT_GT(w->m_treeLeft->topLevelItemCount(), 0);
    pApp.m_bScanInfoLoaded = 1;
    ShowDeletedList(nullptr);
    EXPECT_EQ(w->m_lblNoDeletedData->text(), QStringLiteral("No deleted data found..."));
    EXPECT_TRUE(w->m_lblLeftTreeOverlay->isVisible());
    EXPECT_FALSE(w->m_lblRun->isVisible());
    EXPECT_FALSE(w->m_btnRunDeepScan->isVisible());
    pApp.m_bScanInfoLoaded = 0;
    w->hide();
}

// Recover on the empty Deleted List, with every file of the Classic List
// marked: it says that nothing is marked, as the other lists do, and asks
// for no destination (where it made an empty "#Root" there).
TEST_F(EmptyDeletedList, RecoverSaysNothingIsMarkedAndAsksForNoDestination)
{
    w->show();
    pApp.m_bQuickScan = 1;
    ASSERT_GT(pApp.m_nMarkedBytes, 0u);
    ShowDeletedList([](DeepScanInfoDlg* deepScan) { QTest::mouseClick(deepScan->NoButton, Qt::LeftButton); });
    ASSERT_EQ(w->m_treeLeft->topLevelItemCount(), 0);
    for (int time = 1; time <= 2; ++time) {
        QStringList shown;
        QString text;
        AnswerNextModal([&](QDialog* dialog) {
            shown << QString::fromLatin1(dialog->metaObject()->className());
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                text += label->text() + QLatin1Char('\n');
            for (const QTextEdit* edit : dialog->findChildren<QTextEdit*>())
                text += edit->toPlainText() + QLatin1Char('\n');
            dialog->done(QDialog::Rejected);
        });
        QTest::mouseClick(w->RecoverButton, Qt::LeftButton);
        ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); })) << "time " << time;
        EXPECT_FALSE(shown.contains(QStringLiteral("QSavingMainWindow"))) << "time " << time;
        EXPECT_TRUE(text.contains(QStringLiteral("No files selected."))) << text.toStdString();
    }
    // Back in the Classic List its marks are Recover's again.
    QTest::mouseClick(w->m_btnClassicList, Qt::LeftButton);
    EXPECT_GT(pApp.m_nMarkedBytes, 0u);
    w->hide();
}

// A deep scan may hand over one deleted file twice (same id, same file
// system): each of the two records counts once in the Deleted List.
// A disk of two file systems gives folders of one id, one in each. The
// Deleted List keeps the folder that holds the deleted file, in that file's
// own file system, and drops the other one of its id that holds none.
TEST_F(ResultViews, DeletedListKeepsTheFolderOfTheDeletedFilesOwnFileSystem)
{
    // A folder under the volume root without deleted files of its own.
    const tagNTDIR* plain = nullptr;
    const tagNTDIR* deleted = nullptr;
    QString plainPath;
    for (const FoundItem& item : m_found) {
        if (item.deleted && !item.folder && !deleted)
            deleted = item.record;
        if (!item.folder || item.deleted || item.path.contains(QLatin1Char('/')) || plain)
            continue;
        bool holdsDeleted = false;
        for (const FoundItem& child : m_found)
            holdsDeleted |= child.deleted && child.path.startsWith(item.path + QLatin1Char('/'));
        if (!holdsDeleted) {
            plain = item.record;
            plainPath = item.path;
        }
    }
    ASSERT_TRUE(plain) << "a folder without deleted files under the root";
    ASSERT_TRUE(deleted);

    // The second file system's folder of that id, beside it under the root,
    // with one deleted file.
    const std::u16string folderName = u"OTHER VOLUME";
    const std::u16string fileName = u"GONE ELSEWHERE.TXT";
    tagNTDIR folder = *plain;
    folder.bFileSystem = static_cast<unsigned char>(plain->bFileSystem + 2);
    ASSERT_TRUE(w->InsertFoldersInTree(&folder, QString::fromStdU16String(folderName), false, plain->bFileSystem));
    QCoreApplication::processEvents();
    tagNTDIR file = *deleted;
    file.qwEntryId = 0x6543210;
    file.qwParentId = plain->qwEntryId;
    file.bFileSystem = folder.bFileSystem;
    ASSERT_TRUE(w->AppendFoundEntry(&file, reinterpret_cast<const QChar*>(fileName.c_str()), true));
    w->m_btnClassicList->click();
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThreadBusy; }));
    ASSERT_TRUE(LeftRow(QStringLiteral("OTHER VOLUME")));

    w->m_btnDeletedList->click();
    ASSERT_TRUE(WaitFor([&] { return pApp.m_nActiveParentHash == 3 && !w->m_dlgFileMask->isVisible(); }));
    QTreeWidgetItem* kept = LeftRow(QStringLiteral("OTHER VOLUME"));
    ASSERT_TRUE(kept);
    EXPECT_FALSE(LeftRow(plainPath)) << plainPath.toStdString() << " holds no deleted file";
    ClickLeft(kept);
    QStringList listed;
    for (QTreeWidgetItemIterator it(w->m_treeRight); *it; ++it)
        listed << (*it)->text(RightColumn::Name);
    EXPECT_EQ(listed, QStringList{QStringLiteral("GONE ELSEWHERE.TXT")});
}

// Two file systems of one scan number their entries alike: beside
// "Documents" and one of its files, a second file system's folder and file
// of the same ids. A save that took the first file system's file (the
// saving thread unmarks its record, then the window follows the records)
// unmarks that file's row and its folder only; a folder event of the save
// for the second file system's folder changes that folder's row only.
TEST_F(ResultViews, ASaveUnmarksTheRowsOfItsOwnFileSystemOnly)
{
    const tagNTDIR* docs = nullptr;
    const tagNTDIR* budget = nullptr;
    for (const FoundItem& item : m_found) {
        if (item.path == QLatin1String("Documents"))
            docs = item.record;
        if (item.path == QLatin1String("Documents/Budget Overview.xls"))
            budget = item.record;
    }
    ASSERT_TRUE(docs && budget);
    const auto other = static_cast<unsigned char>(docs->bFileSystem + 2);
    tagNTDIR folder = *docs;
    folder.bFileSystem = other;
    ASSERT_TRUE(w->InsertFoldersInTree(&folder, QStringLiteral("OTHER VOLUME"), false, docs->bFileSystem));
    QCoreApplication::processEvents();
    tagNTDIR file = *budget;
    file.bFileSystem = other;
    const std::u16string fileName = u"OTHER BUDGET.XLS";
    tagNTDIR* copy = w->AppendFoundEntry(&file, reinterpret_cast<const QChar*>(fileName.c_str()), true);
    ASSERT_TRUE(copy);
    copy->bTreeCheck = 2;
    w->m_btnClassicList->click();
    ASSERT_TRUE(WaitFor([] { return !pApp.m_bShowingItems && !pApp.m_bThreadBusy; }));
    QTreeWidgetItem* ours = LeftRow(QStringLiteral("Documents"));
    QTreeWidgetItem* theirs = LeftRow(QStringLiteral("OTHER VOLUME"));
    ASSERT_TRUE(ours && theirs);
    ASSERT_EQ(ours->text(LeftColumn::Id), theirs->text(LeftColumn::Id));
    ASSERT_EQ(ours->checkState(0), Qt::Checked);
    ASSERT_EQ(theirs->checkState(0), Qt::Checked);

    ClickLeft(ours);
    auto* saved = const_cast<tagNTDIR*>(budget);
    saved->bTreeCheck = saved->bTypeCheck = saved->bListCheck = 1;
    w->UpdateWidgetAfterSaving();
    ASSERT_TRUE(RightRow(QStringLiteral("Budget Overview.xls")));
    EXPECT_EQ(RightRow(QStringLiteral("Budget Overview.xls"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(ours->checkState(0), Qt::PartiallyChecked) << "the saved file's folder";
    EXPECT_EQ(theirs->checkState(0), Qt::Checked) << "the other file system's folder of that id";
    EXPECT_EQ(copy->bTreeCheck, 2);
    ExpectTotalsFollowTheRecords("after the save");
    ClickLeft(theirs);
    ASSERT_TRUE(RightRow(QStringLiteral("OTHER BUDGET.XLS")));
    EXPECT_EQ(RightRow(QStringLiteral("OTHER BUDGET.XLS"))->checkState(0), Qt::Checked);

    // The save's event for the other file system's folder, done.
    w->onCheckUNCHECKEDDirAfterSave(static_cast<unsigned long>(docs->qwEntryId), 0, other);
    EXPECT_EQ(theirs->checkState(0), Qt::Unchecked);
    EXPECT_EQ(ours->checkState(0), Qt::PartiallyChecked);
}

TEST_F(ResultViews, DuplicateDeletedRecordsCountOnceEach)
{
    const tagNTDIR* deleted = nullptr;
    unsigned long long files = 0;
    for (const FoundItem& item : m_found) {
        if (item.deleted && !item.folder) {
            deleted = deleted ? deleted : item.record;
            ++files;
        }
    }
    ASSERT_TRUE(deleted);
    tagNTDIR copy = *deleted;
    ASSERT_TRUE(w->AppendFoundEntry(&copy, reinterpret_cast<const QChar*>(deleted->pName), true));

    w->m_btnDeletedList->click();
    ASSERT_TRUE(WaitFor([&] { return pApp.m_nActiveParentHash == 3 && !w->m_dlgFileMask->isVisible(); }));
    EXPECT_EQ(w->m_nDeletedListFiles, files + 1);
    EXPECT_EQ(pApp.m_nMarkedFiles, files + 1);
    ExpectTotalsFollowTheRecords("duplicate record");
}

}  // namespace

namespace {

// The names a view lists, sorted.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

} // namespace

// A double-click on a folder opens it: in the details list and in the
// thumbnail view the folder becomes the selected, expanded row of the folder
// tree and the view lists its children; nothing happens while a worker runs.
TEST_F(ResultViews, DoubleClickOnAFolderOpensIt)
{
    pApp.m_nActiveParentHash = 1;
    w->show();
    QApplication::processEvents();
    const auto doubleClickRow = [this](const QString& name) {
        QTreeWidgetItem* row = RightRow(name);
        ASSERT_TRUE(row) << name.toStdString();
        w->m_treeRight->scrollToItem(row);
        const QPoint at = w->m_treeRight->visualItemRect(row).center();
        QTest::mouseClick(w->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(w->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    };
    const auto rightNames = [this] {
        QStringList names;
        for (int i = 0; i < w->m_treeRight->topLevelItemCount(); ++i)
            names << w->m_treeRight->topLevelItem(i)->text(RightColumn::Name);
        return Sorted(names);
    };
    const auto current = [this] {
        QTreeWidgetItem* item = w->m_treeLeft->currentItem();
        return item && item->isSelected() ? item->text(LeftColumn::Name) : QString();
    };

    doubleClickRow(QStringLiteral("Documents"));
    EXPECT_TRUE(current().startsWith(QStringLiteral("Documents"))) << current().toStdString();
    EXPECT_EQ(rightNames(), QStringList({"Budget Overview.xls", "Reports 2024"}));
    doubleClickRow(QStringLiteral("Reports 2024"));
    EXPECT_TRUE(current().startsWith(QStringLiteral("Reports 2024"))) << current().toStdString();
    EXPECT_TRUE(LeftRow(QStringLiteral("Documents"))->isExpanded());
    EXPECT_TRUE(LeftRow(QStringLiteral("Reports 2024"))->isExpanded());
    EXPECT_EQ(rightNames(), QStringList({"Quarter One", "summary.doc"}));

    // While a worker thread runs, a double-click opens nothing.
    pApp.m_bThreadBusy = 1;
    doubleClickRow(QStringLiteral("Quarter One"));
    pApp.m_bThreadBusy = 0;
    EXPECT_TRUE(current().startsWith(QStringLiteral("Reports 2024"))) << current().toStdString();
    EXPECT_EQ(rightNames(), QStringList({"Quarter One", "summary.doc"}));

    // The thumbnail view of the root: its folder item opens the same way.
    ClickLeft(LeftRow(QStringLiteral("FATVOL")));
    QTest::mouseClick(w->m_btnIconView, Qt::LeftButton);
    QApplication::processEvents();
    ImageItem* photos = ListItemNamed(w->m_listThumbs, QStringLiteral("Photos"));
    ASSERT_TRUE(photos);
    w->m_listThumbs->scrollToItem(photos);
    const QPoint at = w->m_listThumbs->visualItemRect(photos).center();
    QTest::mouseClick(w->m_listThumbs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w->m_listThumbs->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_TRUE(current().startsWith(QStringLiteral("Photos"))) << current().toStdString();
    QStringList listed;
    for (int i = 0; i < w->m_listThumbs->count(); ++i)
        listed << static_cast<ImageItem*>(w->m_listThumbs->item(i))->ListItemName();
    EXPECT_EQ(listed.size(), 3) << listed.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("holiday.jpg"))) << listed.join(QLatin1String(", ")).toStdString();
}
