// The marks of the three lists after every action that changes marks, on the
// FAT32 volume of the scan tests (mkfs.fat and mtools, files deleted with
// mdel) scanned through the results window. Each row acts in one list; then
// every list is read through its details view, the thumbnail view and the
// cover flow: its folder boxes, its views and its status line agree with one
// another, it marks what it marked before less what a save took, and
// Recover from it saves exactly the files it shows marked.
#include "recovery/DiskManager/tagDriveInfo.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QSavingProgress.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/Switches.h"
#include "tests/recovery/saving/ViewClicks.h"
#include "tests/recovery/scan/ScanWindowSupport.h"
#include "tests/support/SleuthKit.h"
#include "tests/support/VolumeRecord.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <memory>
#include <string>

namespace {

QString ScanImage()
{
    return QStringLiteral(SUITE_FIXTURE_DIR "/scan/scan-fat32.img");
}

enum class Action { Save, SaveSkippingAClash, AbortImmediately, Listing, Preview, SearchReveal, DeepScan };

const char* ActionName(Action action)
{
    switch (action) {
    case Action::Save: return "save";
    case Action::SaveSkippingAClash: return "Recover with a clash answered Skip";
    case Action::AbortImmediately: return "Abort Immediately during a save";
    case Action::Listing: return "a listing";
    case Action::Preview: return "a preview";
    case Action::SearchReveal: return "a search reveal";
    case Action::DeepScan: return "deep scan from the results";
    }
    return "";
}

const char* ListName(int list)
{
    return list == 1 ? "Classic List" : list == 2 ? "File List" : "Deleted List";
}

// A found file as the lists name it apart: entry id and file-system code.
using Key = QPair<qulonglong, uint>;

Key KeyOf(const QTreeWidgetItem* row)
{
    return {row->text(RightColumn::Id).toULongLong(), row->text(RightColumn::FileSystem).toUInt()};
}

bool IsFileRow(const QTreeWidgetItem* row)
{
    return EntryRow::IsFileType(row->text(RightColumn::Type));
}

struct ShownFile
{
    QString path;   // below the list's root, as a save lays it out
    bool deleted = false;
    long long size = 0;
    Qt::CheckState state = Qt::Unchecked;
};

// One list as its details view shows it.
struct ShownList
{
    QMap<Key, ShownFile> files;

    QSet<Key> Marked() const
    {
        QSet<Key> marked;
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            if (it->state == Qt::Checked)
                marked.insert(it.key());
        return marked;
    }
    QStringList MarkedPaths() const
    {
        QStringList paths;
        for (const ShownFile& file : files)
            if (file.state == Qt::Checked)
                paths << file.path;
        paths.sort();
        return paths;
    }
    Key KeyOfPath(const QString& path) const
    {
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            if (it->path == path)
                return it.key();
        return {};
    }
};

std::string Joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(", ")).toStdString();
}

// The state a folder's box stands for, given what it holds.
Qt::CheckState FolderRule(int checked, int unchecked, int partly, Qt::CheckState empty)
{
    if (checked + unchecked + partly == 0)
        return empty;
    if (partly > 0 || (checked > 0 && unchecked > 0))
        return Qt::PartiallyChecked;
    return checked > 0 ? Qt::Checked : Qt::Unchecked;
}

QString Keys(const QSet<Key>& keys, const ShownList& names)
{
    QStringList texts;
    for (const Key& key : keys)
        texts << (names.files.contains(key) ? names.files.value(key).path
                                            : QStringLiteral("#%1/%2").arg(key.first).arg(key.second));
    texts.sort();
    return texts.join(QStringLiteral(", "));
}

class ListMarks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareDiskScanState();
        pApp.m_bImageSource = 1;
        if (!pApp.m_pDosPartition)
            pApp.m_pDosPartition = new CDosPartition;
        std::memset(&m_drive, 0, sizeof m_drive);
        MakeVolumeRecord(m_drive, ScanImage(), QFileInfo(ScanImage()).size() / 512, 2);
        m_drive.dwDiskType = 1;
        m_drive.dwSectorMultiplier = 1;
        const QString label = QStringLiteral("SCANVOL");
        std::memcpy(m_drive.wszDisplayName, label.utf16(), static_cast<size_t>(label.size()) * 2);
        m_drive.dwNameLength = static_cast<uint32_t>(label.size() * 2);
    }

    void TearDown() override { CloseScanWindow(m_window); }

    // A quick scan in a new window, to its end.
    bool OpenQuickScan()
    {
        CloseScanWindow(m_window);
        if (!OpenScanWindow(m_window, &m_drive) || !WaitForScanEnd())
            return false;
        CloseCompletionDialogs();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    bool WaitForScanEnd()
    {
        return WaitFor([this] {
            return !m_window->m_threadFileSys.isRunning() && !pApp.m_bThreadBusy && m_window->m_btnStop->isHidden()
                   && CompletionDialog();
        });
    }

    static bool Idle()
    {
        return !pApp.m_bShowingItems && !pApp.m_bThumbnailsLoading && !pApp.m_bMarkingChildren
               && !pApp.m_bThreadBusy;
    }

    QPushButton* ListButton(int list) const
    {
        return list == 1   ? m_window->m_btnClassicList
               : list == 2 ? m_window->m_btnFileList
                           : m_window->m_btnDeletedList;
    }

    bool ShowList(int list)
    {
        if (pApp.m_nActiveParentHash != list)
            QTest::mouseClick(ListButton(list), Qt::LeftButton);
        return WaitFor([this, list] {
            return pApp.m_nActiveParentHash == list && Idle() && !m_window->m_dlgFileMask->isVisible();
        }, 20000);
    }

    bool ShowView(QPushButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        return WaitFor(Idle, 20000);
    }

    bool ClickFolder(QTreeWidgetItem* row)
    {
        ClickText(m_window->m_treeLeft, row);
        return WaitFor(Idle, 20000);
    }

    // A row's path below the list's root.
    static QString PathOf(const QTreeWidgetItem* row)
    {
        QStringList names;
        for (const QTreeWidgetItem* at = row; at->parent(); at = at->parent())
            names.prepend(at->text(LeftColumn::Name));
        return names.join(QLatin1Char('/'));
    }

    QList<QTreeWidgetItem*> FolderRows() const
    {
        m_window->m_treeLeft->expandAll();
        QList<QTreeWidgetItem*> rows;
        for (QTreeWidgetItemIterator it(m_window->m_treeLeft); *it; ++it)
            rows << *it;
        return rows;
    }

    QTreeWidgetItem* FolderRow(const QString& path) const
    {
        for (QTreeWidgetItem* row : FolderRows())
            if (PathOf(row) == path)
                return row;
        return nullptr;
    }

    QTreeWidgetItem* RightRowEndingWith(const QString& name) const
    {
        for (QTreeWidgetItemIterator it(m_window->m_treeRight); *it; ++it)
            if ((*it)->text(RightColumn::Name).endsWith(name))
                return *it;
        return nullptr;
    }

    // Reads a list through its details view, folder by folder, and checks
    // that every folder box stands for what the folder holds; with `views`,
    // the thumbnail view and the cover flow show the same boxes, and the
    // status line counts what is marked.
    ShownList Read(int list, bool views, const std::string& where)
    {
        ShownList shown;
        EXPECT_TRUE(ShowList(list)) << where;
        EXPECT_TRUE(ShowView(m_window->m_btnDetailsView)) << where;
        const QList<QTreeWidgetItem*> rows = FolderRows();
        QHash<QTreeWidgetItem*, QList<Key>> filesOf;
        QHash<QTreeWidgetItem*, Qt::CheckState> boxOf;
        for (QTreeWidgetItem* row : rows) {
            EXPECT_TRUE(ClickFolder(row)) << where;
            boxOf.insert(row, row->checkState(LeftColumn::Name));
            const QString folder = PathOf(row);
            for (QTreeWidgetItemIterator it(m_window->m_treeRight); *it; ++it) {
                if (!IsFileRow(*it))
                    continue;
                ShownFile file;
                file.path = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + (*it)->text(RightColumn::Name);
                file.deleted = (*it)->text(RightColumn::Type).trimmed().startsWith(QLatin1String("Deleted"));
                file.size = (*it)->text(RightColumn::Bytes).toLongLong();
                file.state = (*it)->checkState(RightColumn::Name);
                shown.files.insert(KeyOf(*it), file);
                filesOf[row] << KeyOf(*it);
            }
        }
        // Bottom up: each box against its subfolders' boxes and its files.
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            int checked = 0, unchecked = 0, partly = 0;
            for (int i = 0; i < (*row)->childCount(); ++i) {
                const Qt::CheckState state = boxOf.value((*row)->child(i));
                checked += state == Qt::Checked;
                unchecked += state == Qt::Unchecked;
                partly += state == Qt::PartiallyChecked;
            }
            for (const Key& key : filesOf.value(*row)) {
                checked += shown.files.value(key).state == Qt::Checked;
                unchecked += shown.files.value(key).state == Qt::Unchecked;
            }
            const Qt::CheckState box = boxOf.value(*row);
            EXPECT_EQ(box, FolderRule(checked, unchecked, partly, box))
                << where << ": folder box of \"" << PathOf(*row).toStdString() << "\"";
        }
        if (!views)
            return shown;

        // The same boxes in the thumbnail view and under the cover flow.
        for (QPushButton* view : {m_window->m_btnIconView, m_window->m_btnCoverFlowView}) {
            const std::string in = where + (view == m_window->m_btnIconView ? " thumbnails" : " cover flow");
            EXPECT_TRUE(ShowView(view)) << in;
            for (QTreeWidgetItem* row : rows) {
                EXPECT_TRUE(ClickFolder(row)) << in;
                EXPECT_EQ(row->checkState(LeftColumn::Name), boxOf.value(row))
                    << in << ": folder box of \"" << PathOf(row).toStdString() << "\" after its listing";
                QList<Key> listed;
                auto compare = [&](const Key& key, bool file, Qt::CheckState state) {
                    if (file) {
                        listed << key;
                        EXPECT_EQ(state, shown.files.value(key).state)
                            << in << ": " << shown.files.value(key).path.toStdString();
                    }
                };
                if (view == m_window->m_btnIconView) {
                    for (int i = 0; i < m_window->m_listThumbs->count(); ++i) {
                        auto* item = static_cast<ImageItem*>(m_window->m_listThumbs->item(i));
                        compare({item->fId(), item->GetFileSystemType()}, !(item->GetAttribute() & 0x10),
                                item->checkState());
                    }
                } else {
                    for (QTreeWidgetItemIterator it(m_window->m_treeRight); *it; ++it)
                        compare(KeyOf(*it), IsFileRow(*it), (*it)->checkState(RightColumn::Name));
                }
                std::sort(listed.begin(), listed.end());
                QList<Key> inDetails = filesOf.value(row);
                std::sort(inDetails.begin(), inDetails.end());
                EXPECT_EQ(listed, inDetails) << in << ": files of \"" << PathOf(row).toStdString() << "\"";
            }
        }
        EXPECT_TRUE(ShowView(m_window->m_btnDetailsView)) << where;

        // The status line: what is marked, or what the list holds.
        unsigned long long files = 0, bytes = 0;
        for (const ShownFile& file : shown.files) {
            files += file.state == Qt::Checked;
            bytes += file.state == Qt::Checked ? static_cast<unsigned long long>(file.size) : 0;
        }
        int markedRows = 0;
        for (QTreeWidgetItem* row : rows)
            markedRows += row->checkState(LeftColumn::Name) != Qt::Unchecked;
        const QString status = m_window->m_lblStatus->text();
        if (files == 0 || bytes == 0) {
            EXPECT_TRUE(status.contains(QStringLiteral(" files found in "))) << where << ": " << status.toStdString();
        } else {
            EXPECT_EQ(status.toStdString(), QStringLiteral("Marked %1 in %2 files in %3 folders")
                                                .arg(pApp.GetSizeString(static_cast<long long>(bytes)))
                                                .arg(files)
                                                .arg(markedRows)
                                                .toStdString())
                << where;
        }
        return shown;
    }

    // Recover from the list shown, into `destination`: the files saved, by
    // their paths below "#Root".
    QStringList Recover(const QString& destination, const std::string& where)
    {
        m_person.destination = destination;
        m_person.notices.clear();
        QTest::mouseClick(m_window->RecoverButton, Qt::LeftButton);
        EXPECT_TRUE(WaitFor([this] { return !m_person.notices.isEmpty() && !m_window->m_threadSaving.isRunning(); }))
            << where;
        EXPECT_TRUE(WaitFor(Idle)) << where;
        QStringList saved;
        const QString root = destination + QStringLiteral("/#Root");
        QDirIterator walk(root, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            saved << QDir(root).relativeFilePath(walk.next());
        saved.sort();
        return saved;
    }

    // Every list marked whole, then one item of each taken out, each list
    // its own: a folder of the Classic List, an extension of the File List,
    // a file of the Deleted List.
    void MarkEveryListItsOwnWay()
    {
        for (int list : {1, 2, 3}) {
            const std::string where = std::string("marking the ") + ListName(list);
            ASSERT_TRUE(ShowList(list)) << where;
            ASSERT_TRUE(ShowView(m_window->m_btnDetailsView)) << where;
            QTreeWidgetItem* root = m_window->m_treeLeft->topLevelItem(0);
            ASSERT_TRUE(root) << where;
            for (int click = 0; click < 2 && root->checkState(LeftColumn::Name) != Qt::Checked; ++click) {
                ClickCheckBox(m_window->m_treeLeft, root);
                ASSERT_TRUE(WaitFor(Idle)) << where;
            }
            ASSERT_EQ(root->checkState(LeftColumn::Name), Qt::Checked) << where;
            if (list == 1 || list == 2) {
                const QString path = list == 1 ? QStringLiteral("Letters") : QStringLiteral("Miscellaneous/CSV");
                QTreeWidgetItem* out = FolderRow(path);
                ASSERT_TRUE(out) << where;
                ClickCheckBox(m_window->m_treeLeft, out);
            } else {
                // The deleted folder "Trash"; a deleted name may have lost
                // its first letter.
                QTreeWidgetItem* folder = nullptr;
                for (QTreeWidgetItem* row : FolderRows())
                    folder = row->text(LeftColumn::Name).endsWith(QLatin1String("rash")) ? row : folder;
                ASSERT_TRUE(folder) << where;
                ASSERT_TRUE(ClickFolder(folder)) << where;
                QTreeWidgetItem* out = RightRowEndingWith(QStringLiteral("discarded note.txt"));
                ASSERT_TRUE(out) << where;
                ClickCheckBox(m_window->m_treeRight, out);
            }
            ASSERT_TRUE(WaitFor(Idle)) << where;
        }
    }

    // The saving thread stands still after the first piece of the first file
    // of several pieces, until the person has pressed Stop.
    struct HeldSave
    {
        QSemaphore release;
        std::atomic<bool> held{false};
        std::atomic<unsigned long> pieces{0};
        QString file;
        QMetaObject::Connection range;
        QMetaObject::Connection step;
        QTimer watch;   // the person, looking for the save standing still
    };

    void HoldSave(HeldSave& hold)
    {
        QSavingFilesThread* thread = &m_window->m_threadSaving;
        hold.range = QObject::connect(thread, &QSavingFilesThread::SetProgressTemp, thread,
                                      [&hold](unsigned long pieces) { hold.pieces = pieces; }, Qt::DirectConnection);
        hold.step = QObject::connect(thread, &QSavingFilesThread::StepPrgTemp, thread, [&hold, thread] {
            if (hold.held || hold.pieces < 2)
                return;
            hold.file = thread->m_strCurrentFile;
            hold.held = true;
            hold.release.tryAcquire(1, 60000);
        }, Qt::DirectConnection);
        QObject::connect(&hold.watch, &QTimer::timeout, [this, &hold] {
            QSavingProgress* progress = m_window->m_dlgSavingProgress;
            if (!hold.held || !progress)
                return;
            hold.watch.stop();
            QTest::mouseClick(progress->stopBtn, Qt::LeftButton);
            hold.release.release();
        });
        hold.watch.start(10);
    }

    // The view a save or a search starts from: each list has its own, so
    // that every view is met.
    QPushButton* ActionView(int list) const
    {
        return list == 1   ? m_window->m_btnDetailsView
               : list == 3 ? m_window->m_btnIconView
                           : m_window->m_btnCoverFlowView;
    }

    void Act(Action action, int list, const ShownList& before, QSet<Key>* saved, QSet<Key>* kept,
             const std::string& where)
    {
        ASSERT_TRUE(ShowList(list)) << where;
        ASSERT_TRUE(ShowView(ActionView(list))) << where;
        ASSERT_TRUE(ClickFolder(m_window->m_treeLeft->topLevelItem(0))) << where;
        switch (action) {
        case Action::Save: {
            QTemporaryDir destination;
            const QStringList files = Recover(destination.path(), where);
            EXPECT_EQ(Joined(files), Joined(before.MarkedPaths())) << where << ": the save";
            for (const QString& path : files)
                saved->insert(before.KeyOfPath(path));
            break;
        }
        case Action::SaveSkippingAClash: {
            // One marked file is there already: Skip keeps it, and its mark.
            const QStringList marked = before.MarkedPaths();
            ASSERT_FALSE(marked.isEmpty()) << where;
            QTemporaryDir destination;
            const QString taken = destination.path() + QStringLiteral("/#Root/") + marked.first();
            ASSERT_TRUE(QDir().mkpath(QFileInfo(taken).path())) << where;
            QFile file(taken);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept") == 4) << where;
            file.close();
            m_person.skipsClashes = true;
            const QStringList files = Recover(destination.path(), where);
            m_person.skipsClashes = false;
            EXPECT_EQ(Joined(files), Joined(marked)) << where << ": the save";
            file.open(QIODevice::ReadOnly);
            EXPECT_EQ(file.readAll(), QByteArray("kept")) << where << ": the file answered Skip";
            for (const QString& path : marked)
                (path == marked.first() ? kept : saved)->insert(before.KeyOfPath(path));
            break;
        }
        case Action::AbortImmediately: {
            HeldSave hold;
            HoldSave(hold);
            m_person.abortsImmediately = true;
            QTemporaryDir destination;
            const QStringList files = Recover(destination.path(), where);
            m_person.abortsImmediately = false;
            QObject::disconnect(hold.range);
            QObject::disconnect(hold.step);
            ASSERT_TRUE(hold.held) << where << ": no file of several pieces was saved";
            ASSERT_FALSE(m_person.notices.isEmpty()) << where;
            EXPECT_TRUE(m_person.notices.last().startsWith(QStringLiteral("Saving stopped.")))
                << where << ": " << m_person.notices.last().toStdString();
            // The file cut short keeps its mark, as everything not reached.
            for (const QString& path : files) {
                const Key key = before.KeyOfPath(path);
                EXPECT_TRUE(before.Marked().contains(key)) << where << ": " << path.toStdString();
                (path.endsWith(hold.file) ? kept : saved)->insert(key);
            }
            EXPECT_FALSE(kept->isEmpty()) << where << ": the file cut short was not kept";
            break;
        }
        case Action::Listing: {
            // Every folder listed in the cover flow, which gives a whole
            // folder's box to its files, and every subfolder of the volume
            // opened from the details view.
            ASSERT_TRUE(ShowView(m_window->m_btnCoverFlowView)) << where;
            for (QTreeWidgetItem* row : FolderRows())
                ASSERT_TRUE(ClickFolder(row)) << where;
            ASSERT_TRUE(ShowView(m_window->m_btnDetailsView)) << where;
            ASSERT_TRUE(ClickFolder(m_window->m_treeLeft->topLevelItem(0))) << where;
            QStringList subfolders;
            for (QTreeWidgetItemIterator it(m_window->m_treeRight); *it; ++it)
                if (EntryRow::IsFolderType((*it)->text(RightColumn::Type)))
                    subfolders << (*it)->text(RightColumn::Name);
            for (const QString& name : subfolders) {
                ASSERT_TRUE(ClickFolder(m_window->m_treeLeft->topLevelItem(0))) << where;
                QTreeWidgetItem* row = RightRowEndingWith(name);
                ASSERT_TRUE(row) << where;
                const QRect rect = m_window->m_treeRight->visualItemRect(row);
                QTest::mouseDClick(m_window->m_treeRight->viewport(), Qt::LeftButton, Qt::NoModifier,
                                   QPoint(rect.left() + 50, rect.center().y()));
                ASSERT_TRUE(WaitFor(Idle)) << where;
            }
            break;
        }
        case Action::Preview: {
            // With the preview on, a click on every file of every folder in
            // the details view and in the thumbnail view.
            QTest::mouseClick(m_window->m_swPreview, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([this] { return m_window->m_swPreview->value() == 100; })) << where;
            for (QPushButton* view : {m_window->m_btnDetailsView, m_window->m_btnIconView}) {
                ASSERT_TRUE(ShowView(view)) << where;
                for (QTreeWidgetItem* folder : FolderRows()) {
                    ASSERT_TRUE(ClickFolder(folder)) << where;
                    if (view == m_window->m_btnDetailsView) {
                        QList<QTreeWidgetItem*> files;
                        for (QTreeWidgetItemIterator it(m_window->m_treeRight); *it; ++it)
                            if (IsFileRow(*it))
                                files << *it;
                        for (QTreeWidgetItem* row : files) {
                            ClickText(m_window->m_treeRight, row);
                            ASSERT_TRUE(WaitFor(Idle)) << where;
                        }
                    } else {
                        QListWidget* thumbs = m_window->m_listThumbs;
                        for (int i = 0; i < thumbs->count(); ++i) {
                            thumbs->scrollToItem(thumbs->item(i));
                            QTest::mouseClick(thumbs->viewport(), Qt::LeftButton, Qt::NoModifier,
                                              thumbs->visualItemRect(thumbs->item(i)).center());
                            ASSERT_TRUE(WaitFor(Idle)) << where;
                        }
                    }
                }
            }
            QTest::mouseClick(m_window->m_swPreview, Qt::LeftButton);
            ASSERT_TRUE(WaitFor([this] { return m_window->m_swPreview->value() == 0; })) << where;
            break;
        }
        case Action::SearchReveal: {
            // A file in a subfolder found by its name: its folder is listed
            // and the file selected.
            auto* box = qobject_cast<CustomSearchWidget*>(m_window->m_searchBox);
            ASSERT_TRUE(box) << where;
            const QString name = list == 3 ? QStringLiteral("draft") : QStringLiteral("Tomato");
            box->m_pLineEdit->setText(name);
            QTest::mouseClick(box->m_pFindButton, Qt::LeftButton);
            ASSERT_TRUE(WaitFor(Idle)) << where;
            QString revealed;
            if (pApp.m_bThumbView) {
                auto* item = static_cast<ImageItem*>(m_window->m_listThumbs->currentItem());
                revealed = item && item->isSelected() ? item->ListItemName() : QString();
            } else if (QTreeWidgetItem* row = m_window->m_treeRight->currentItem(); row && row->isSelected()) {
                revealed = row->text(RightColumn::Name);
            }
            EXPECT_TRUE(revealed.contains(name)) << where << ": revealed \"" << revealed.toStdString() << "\"";
            break;
        }
        case Action::DeepScan:
            QTest::mouseClick(m_window->DeepScanButton, Qt::LeftButton);
            ASSERT_TRUE(WaitForScanEnd()) << where;
            CloseCompletionDialogs();
            break;
        }
    }

    NoMachineDisks m_noMachineDisks;
    tagDriveInfo m_drive;
    std::unique_ptr<ScanResults> m_window;
    WindowPerson m_person;
};

}  // namespace

// Each row: one action in one list. Then every list, the others first:
// folder boxes, thumbnails, cover flow and status line against its details
// view, its marks against those it had less what the action saved, and
// Recover from it against its marks (each such save also a save in that list
// for the lists read after it).
TEST_F(ListMarks, EveryListKeepsItsOwnMarksAndRecoverSavesWhatItShows)
{
    struct Case
    {
        Action action;
        int list;
    };
    QList<Case> cases;
    for (Action action : {Action::Save, Action::SaveSkippingAClash, Action::AbortImmediately, Action::Listing,
                          Action::Preview, Action::SearchReveal, Action::DeepScan})
        for (int list : {1, 3, 2})
            cases << Case{action, list};

    ASSERT_TRUE(OpenQuickScan());
    // The Classic List shows the files fls lists.
    QStringList listed;
    for (const ListedItem& item : ListWithFls(ScanImage()))
        if (!item.folder)
            listed << Comparable(item.path, item.deleted);
    QStringList shownFiles;
    for (const ShownFile& file : Read(1, false, "the quick scan").files)
        shownFiles << Comparable(file.path, file.deleted);
    listed.sort();
    shownFiles.sort();
    ASSERT_EQ(Joined(shownFiles), Joined(listed));

    for (const Case& c : cases) {
        const std::string row = std::string(ActionName(c.action)) + " in the " + ListName(c.list);
        SCOPED_TRACE(row);
        // A deep scan is offered once, after a quick scan.
        if (c.action == Action::DeepScan)
            ASSERT_TRUE(OpenQuickScan());
        MarkEveryListItsOwnWay();
        if (HasFatalFailure())
            return;
        QMap<int, ShownList> before;
        for (int list : {1, 2, 3})
            before.insert(list, Read(list, false, row + ", before"));

        QSet<Key> saved;   // saved by the action
        QSet<Key> kept;    // met by the action but left marked: a skipped clash, a file cut short
        Act(c.action, c.list, before.value(c.list), &saved, &kept, row);
        if (HasFatalFailure())
            return;

        QList<int> order;
        for (int list : {1, 2, 3})
            if (list != c.list)
                order << list;
        order << c.list;
        for (int list : order) {
            const std::string where = row + ", then the " + ListName(list);
            const ShownList shown = Read(list, true, where);
            if (c.action == Action::Save && c.list == 3 && list == 1)
                Shoot(QStringLiteral("classic-list-after-a-deleted-list-save"));
            QSet<Key> expected;
            if (c.action == Action::DeepScan) {
                // New results: everything found is marked in a list not yet
                // saved from.
                for (auto it = shown.files.constBegin(); it != shown.files.constEnd(); ++it)
                    expected.insert(it.key());
            } else {
                expected = before.value(list).Marked();
            }
            expected -= saved;
            EXPECT_EQ(Keys(shown.Marked(), shown).toStdString(), Keys(expected, shown).toStdString())
                << where << ": marks";

            QTemporaryDir destination;
            const QStringList files = Recover(destination.path(), where);
            EXPECT_EQ(Joined(files), Joined(shown.MarkedPaths())) << where << ": Recover";
            if (shown.Marked().isEmpty())
                EXPECT_TRUE(!m_person.notices.isEmpty()
                            && m_person.notices.last().contains(QStringLiteral("No files selected.")))
                    << where;
            for (const QString& path : files)
                saved.insert(shown.KeyOfPath(path));
        }
    }
}
