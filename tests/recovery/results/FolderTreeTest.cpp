#include "ResultsFixture.h"

#include <QTextDocumentFragment>

#include "recovery/filetypes/MultiHash.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/SmallDialogs.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

using FolderTree = ResultsWindowFixture;

TEST_F(FolderTree, RootItemOfAVolume)
{
    EXPECT_EQ(pApp.m_pScanResults, m_window.get());
    m_window->AddDirTreeRootItem(1);
    ASSERT_EQ(m_window->m_treeLeft->topLevelItemCount(), 1);
    QTreeWidgetItem* root = m_window->m_treeLeft->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Volume"));
    EXPECT_EQ(root->toolTip(0), QStringLiteral("Volume"));
    EXPECT_EQ(root->text(1), QStringLiteral("1"));
    EXPECT_EQ(root->text(2), QStringLiteral("0"));
    EXPECT_EQ(root->text(5), QStringLiteral("1"));
    EXPECT_EQ(root->text(8), QStringLiteral("1"));
    EXPECT_EQ(root->checkState(0), Qt::Checked);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(+pApp.m_pNTDirHead->pTreeItem, root);
    EXPECT_EQ(NameOf(pApp.m_pNTDirHead), QStringLiteral("Volume"));
    EXPECT_EQ(pApp.m_pCurrentTreeItem, root);
    EXPECT_TRUE(m_window->m_btnClassicList->isChecked());
    EXPECT_EQ(pApp.m_bCreatingTreePhase, 0);
    EXPECT_TRUE(m_window->GetParent(1));

    m_window->CleanList();
    m_window->OnInit();
    m_window->AddDirTreeRootItem(4);
    EXPECT_EQ(+pApp.m_pNTDirHead->qwEntryId, 0u);
    EXPECT_EQ(pApp.m_pNTDirHead->bFileSystem, 0);
}

TEST_F(FolderTree, RootAfterADeepScanShowsCreatingTree)
{
    pApp.m_bQuickScan = 0;
    pApp.m_bDeepScan = 1;
    m_window->AddDirTreeRootItem(2);
    EXPECT_EQ(+pApp.m_pNTDirHead->qwEntryId, 5u);
    EXPECT_EQ(pApp.m_bCreatingTreePhase, 1);
    EXPECT_EQ(m_window->m_lblScanProgress->text(), QStringLiteral("Creating Tree"));
    EXPECT_TRUE(QTextDocumentFragment::fromHtml(m_window->m_lblHeading->text())
                    .toPlainText()
                    .startsWith(QStringLiteral("Software is listing")));
    // Names keep to the tree's width, cut with an ellipsis, rather than a
    // wide column that runs them under the pane's edge.
    EXPECT_EQ(m_window->m_treeLeft->header()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_LE(m_window->m_treeLeft->header()->sectionSize(0), m_window->m_treeLeft->viewport()->width());
}

TEST_F(FolderTree, InsertingFolders)
{
    m_window->AddDirTreeRootItem(1);
    tagNTDIR docs = Entry(10, 1, true, 1);
    QTreeWidgetItem* item = m_window->InsertFoldersInTree(&docs, QStringLiteral("Docs"), true);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), m_window->m_treeLeft->topLevelItem(0));
    EXPECT_EQ(item->text(0), QStringLiteral("Docs"));
    EXPECT_EQ(pApp.m_nFoldersFound, 1u);
    EXPECT_EQ(pApp.m_nProgressCount, 1u);

    // Empty name: the item shows the id, the record keeps the empty name.
    tagNTDIR unnamed = Entry(11, 10, true, 1);
    unnamed.bEntryFlags = 0x01;
    QTreeWidgetItem* child = m_window->InsertFoldersInTree(&unnamed, QString(), false);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent(), item);
    EXPECT_EQ(child->text(0), QStringLiteral("11"));
    EXPECT_EQ(NameOf(pApp.m_pNTDirTail), QString());
    EXPECT_EQ(+pApp.m_pNTDirTail->pTreeItem, child);

    // A parent of another file system, or none, refuses the folder.
    const unsigned long long entries = pApp.m_nEntriesFound;
    tagNTDIR other = Entry(12, 10, true, 2);
    EXPECT_EQ(m_window->InsertFoldersInTree(&other, QStringLiteral("x"), false), nullptr);
    tagNTDIR orphan = Entry(13, 99, true, 1);
    EXPECT_EQ(m_window->InsertFoldersInTree(&orphan, QStringLiteral("y"), false), nullptr);
    EXPECT_EQ(pApp.m_nEntriesFound, entries);

    // After Stop nothing is added.
    pApp.m_bStopProcess = 1;
    tagNTDIR late = Entry(14, 1, true, 1);
    EXPECT_EQ(m_window->InsertFoldersInTree(&late, QStringLiteral("z"), true), nullptr);
    pApp.m_bStopProcess = 0;
    EXPECT_EQ(pApp.m_nEntriesFound, entries);
    EXPECT_EQ(+pApp.m_pNTDirTail->qwEntryId, 11u);
}

TEST_F(FolderTree, ProgressSignalsEverySixtyFourthFolder)
{
    m_window->AddDirTreeRootItem(1);
    QList<unsigned long> reported;
    QObject::connect(m_window.get(), &ScanResults::SearchFoldersProgress,
                     [&](unsigned long count) { reported.append(count); });
    for (unsigned long long id = 10; id < 10 + 130; ++id) {
        tagNTDIR folder = Entry(id, 1, true, 1);
        m_window->InsertFoldersInTree(&folder, QStringLiteral("f"), true);
    }
    EXPECT_EQ(reported, (QList<unsigned long>{64, 128}));
}

TEST_F(FolderTree, ExpansionSlots)
{
    m_window->AddDirTreeRootItem(1);
    tagNTDIR a = Entry(10, 1, true, 1);
    tagNTDIR b = Entry(11, 10, true, 1);
    m_window->InsertFoldersInTree(&a, QStringLiteral("a"), false);
    m_window->InsertFoldersInTree(&b, QStringLiteral("b"), false);
    m_window->OnTreeItemExpand(999);
    EXPECT_FALSE(Item(10)->isExpanded());
    m_window->OnTreeItemExpand(10);
    EXPECT_TRUE(Item(10)->isExpanded());
    m_window->OnExpandedTree();
    EXPECT_FALSE(Item(10)->isExpanded());
    EXPECT_TRUE(Item(1)->isExpanded());
    EXPECT_EQ(m_window->m_treeLeft->currentItem(), Item(1));
}

TEST_F(FolderTree, ExpansionRequestsOnlyWithThePreviewSetting)
{
    m_window->AddDirTreeRootItem(1);
    tagNTDIR a = Entry(10, 1, true, 1);
    tagNTDIR b = Entry(11, 10, true, 1);
    m_window->InsertFoldersInTree(&a, QStringLiteral("a"), false);
    m_window->InsertFoldersInTree(&b, QStringLiteral("b"), false);
    EXPECT_FALSE(Item(10)->isExpanded());

    SetPreviewSetting(true);
    m_window->RefreshScanSettings();
    tagNTDIR c = Entry(12, 10, true, 1);
    m_window->InsertFoldersInTree(&c, QStringLiteral("c"), false);
    EXPECT_TRUE(Item(10)->isExpanded());
}

TEST_F(FolderTree, RenamingAFolderOfTheRootList)
{
    m_window->AddDirTreeRootItem(1);
    tagNTDIR folder = Entry(20, 1, true, 1);
    folder.qwStartLocation = 77;
    QString name = QStringLiteral("OLD");
    m_window->SetDirToTree(&folder, name.data(), 1);
    tagNTDIR update = folder;
    update.qwModifyDate = 1234;
    const QString newName = QStringLiteral("New name");
    m_window->RemoveFromRootList(&update, const_cast<QChar*>(newName.constData()));
    EXPECT_EQ(NameOf(pApp.m_pNTDirTail), newName);
    EXPECT_EQ(+pApp.m_pNTDirTail->qwModifyDate, 1234u);
    EXPECT_EQ(Item(20)->text(0), newName);
    m_window->RemoveFromRootList(nullptr, nullptr);
}

}  // namespace

namespace {

// A volume's root with `files` files in it.
void AddRootWithFiles(ScanResults& window, unsigned long long files)
{
    window.AddDirTreeRootItem(1);
    for (unsigned long long id = 10; id < 10 + files; ++id) {
        tagNTDIR file = ResultsFixture::Entry(id, 1, false, 1);
        const QString name = QStringLiteral("file %1.txt").arg(id);
        window.AppendFoundEntry(&file, name.constData(), true);
    }
}

// Giving the results up shows the busy dialog's steps for every 50 entries
// and for each engine, and leaves every index empty.
TEST_F(FolderTree, CleanListStepsAndEmptiedIndexes)
{
    AddRootWithFiles(*m_window, 119);
    ASSERT_EQ(pApp.m_hashNTDirById.size(), 120);   // with the root
    std::vector<unsigned long> started;
    std::vector<unsigned long> progress;
    int finished = 0;
    QObject listener;   // the fixture's own clean-up is not recorded
    QObject::connect(m_window.get(), &ScanResults::CleanListStarted, &listener,
                     [&](unsigned long m) { started.push_back(m); });
    QObject::connect(m_window.get(), &ScanResults::CleanListProgress, &listener,
                     [&](unsigned long v) { progress.push_back(v); });
    QObject::connect(m_window.get(), &ScanResults::CleanListFinished, &listener, [&] { ++finished; });

    m_window->CleanList();
    EXPECT_EQ(started, std::vector<unsigned long>{127});
    EXPECT_EQ(progress, (std::vector<unsigned long>{0, 50, 100, 121, 122, 123, 124, 125}));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(pApp.m_pNTDirHead, nullptr);
    EXPECT_TRUE(pApp.m_hashNTDirById.isEmpty());
    EXPECT_TRUE(pApp.m_hashFoundByExt.isEmpty());
    EXPECT_TRUE(pApp.m_hashFileListByExt.isEmpty());
    EXPECT_TRUE(pApp.m_hashExtByCategory.isEmpty());
    EXPECT_TRUE(pApp.m_hashCategoryCount.isEmpty());
    EXPECT_TRUE(pApp.m_listFoundExtIds.isEmpty());
    EXPECT_EQ(m_window->m_treeLeft->topLevelItemCount(), 0);
}

// Values a widget showed each time it was painted.
class PaintedValues : public QObject
{
public:
    explicit PaintedValues(QProgressBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    std::vector<int> values;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint)
            values.push_back(m_bar->value());
        return false;
    }

private:
    QProgressBar* m_bar;
};

// Giving up many results moves the busy dialog's bar every 50 entries, many
// times a frame: the bar is drawn for the first step and then at most once a
// frame with the latest value, not once for each step.
TEST_F(FolderTree, CleanListDrawsTheBarAtMostOnceAFrame)
{
    AddRootWithFiles(*m_window, 4999);
    ASSERT_EQ(pApp.m_hashNTDirById.size(), 5000);
    ProgressDlg* busy = m_window->m_dlgBusy;
    auto* frameEnd = busy->findChild<QTimer*>(QStringLiteral("frameWait"));
    ASSERT_NE(frameEnd, nullptr);
    int frames = 0;
    int steps = 0;
    QObject listener;
    QObject::connect(frameEnd, &QTimer::timeout, &listener, [&] { ++frames; });
    QObject::connect(m_window.get(), &ScanResults::CleanListProgress, &listener, [&] { ++steps; });
    PaintedValues painted(busy->progressBar);

    m_window->CleanList();
    EXPECT_EQ(steps, 100 + 5);
    // The dialog's first showing and the first step, then one a frame.
    EXPECT_NE(std::find(painted.values.begin(), painted.values.end(), 0), painted.values.end());
    EXPECT_LE(painted.values.size(), static_cast<size_t>(frames) + 2) << frames << " frames";
}

}  // namespace
