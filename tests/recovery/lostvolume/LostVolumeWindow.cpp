/*
 * Drives the lost-volume window over one disk image, with a timer-run helper answering the modal
 * dialogs. Open links the image into a temporary folder served as the machine's disks, builds the
 * drive list and shows the window. Search then clicks the disk's row and the button, and waits
 * while the helper collects the end notice. The window, helper and fixture share pApp and the
 * global drive list, so TearDown ends the threads before it frees what they use.
 */
#include "tests/recovery/lostvolume/LostVolumeWindow.h"

#include "platform/disk/DiskFacts.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/SettingsStores.h"
#include "recovery/core/SmallDiskLimit.h"
#include "recovery/filesystems/apfs/QAPFS.h"
#include "recovery/filesystems/exfat/CexFAT.h"
#include "recovery/filesystems/fat/CDosPartition.h"
#include "recovery/filesystems/hfs/MacFileSys.h"
#include "recovery/filesystems/ntfs/NTFileSys.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/results/ScanResults.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "tests/recovery/pages/PageTestSupport.h"
#include "tests/support/CompletionDialog.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstring>

using Column = SearchLostVolume::Column;

void ClickRow(QTreeWidget* tree, QTreeWidgetItem* row)
{
    tree->scrollToItem(row);
    // visualItemRect is in viewport coordinates, so the click goes to the viewport, not the tree;
    // the scroll above brings the row into view first.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(row).center());
}

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

LostVolumePerson::LostVolumePerson()
{
    // A modal dialog runs its own event loop, so the timer still fires while the code that opened
    // the dialog is blocked.
    connect(&m_timer, &QTimer::timeout, this, [this] { Look(); });
    m_timer.start(10);
}

LostVolumePerson::~LostVolumePerson()
{
    // The chooser is static and would otherwise outlive this object.
    QSavingMainWindow::SetChooser(nullptr);
}

void LostVolumePerson::Look()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // MsgInfoDlg is skipped here; TearDown closes one that a case leaves open.
    if (!dialog || !dialog->isVisible() || qobject_cast<MsgInfoDlg*>(dialog))
        return;
    if (auto* question = qobject_cast<ExtendedMessageDlg*>(dialog)) {
        // contains() is true for an empty string, so without the isEmpty() test an unset
        // `declined` would answer No to every question.
        const bool no = !declined.isEmpty() && question->textEdit->toPlainText().contains(declined);
        (no ? question->NoButton : question->YesButton)->setChecked(true);
        question->accept();
    } else if (auto* notice = qobject_cast<MessageDlgBase*>(dialog)) {
        notices << notice->textEdit->toPlainText().trimmed();
        dialog->accept();
    } else if (auto* saving = qobject_cast<QSavingMainWindow*>(dialog)) {
        const QString folder = destination;
        // The lambda holds its own copy of the folder, and is set before the Browse click that
        // needs it.
        QSavingMainWindow::SetChooser([folder](QWidget*, const QString&) { return folder; });
        saving->BrowseButton->click();
        saving->StartRecoveryButton->click();
    } else {
        dialog->accept();
    }
}

void LostVolumeWindow::SetUp()
{
    pApp.m_strAppPlistPath = m_state.Folder() + QStringLiteral("/App.plist");
    WritePageKeys(pApp.m_strAppPlistPath, true, false);
    pApp.m_nEdition = 16;
    std::memset(pApp.m_bRecoverType, 0, sizeof pApp.m_bRecoverType);
    pApp.m_bRecoverType[0] = 1;
    m_disks = m_state.Folder() + QStringLiteral("/disks");
    QDir().mkpath(m_disks);
    DiskFacts::SetImageFolder(m_disks);
}

void LostVolumeWindow::TearDown()
{
    // Destroying a running QThread aborts the program, so the search is stopped and waited for
    // before the window is deleted. The flag is cleared only once the thread has ended.
    pApp.m_bStopProcess = 1;
    if (m_window)
        m_window->m_SearchThread.wait();
    pApp.m_bStopProcess = 0;
    while (MsgInfoDlg* dialog = CompletionDialog())
        dialog->close();
    // The next case starts with no found entries and no marks left.
    if (ScanResults* results = pApp.m_pResultsWindow) {
        EXPECT_TRUE(WaitForThread(results->m_threadSaving));
        results->hide();
        results->CleanList();
    }
    delete m_window;
    // Cleared before FreeDriveList so that it cannot dangle.
    pApp.m_pCurrentDrive = nullptr;
    DiskFacts::SetImageFolder(QString());
    FreeDriveList();
}

void LostVolumeWindow::Open(const QString& image, bool hideSmall, bool deepScanSwitch)
{
    // The link fails if the name exists, so a case can open an image only once; m_window then
    // stays null.
    ASSERT_TRUE(QFile::link(image, m_disks + QLatin1Char('/') + QFileInfo(image).fileName()));
    WritePageKeys(pApp.m_strAppPlistPath, true, deepScanSwitch);
    OpenOptionsStore()->setValue(QStringLiteral("HideSmallDisk"), hideSmall);
    // 0x100000 is 1,048,576 sectors, or 512 MiB at 512 bytes each.
    g_nSmallDiskSectors = 0x100000;
    BuildDriveList();
    m_window = new SearchLostVolume(nullptr);
    m_window->show();
    m_window->ShowDriveList();
}

void LostVolumeWindow::MakeEngines()
{
    // Engines that exist are kept, so repeated calls are harmless.
    if (!pApp.m_pMacFileSys)
        pApp.m_pMacFileSys = new MacFileSys;
    if (!pApp.m_pAPFSEngine)
        pApp.m_pAPFSEngine = new QAPFS;
    if (!pApp.m_pExFAT)
        pApp.m_pExFAT = new CexFAT;
    if (!pApp.m_pNTFileSys)
        pApp.m_pNTFileSys = new NTFileSys;
    if (!pApp.m_pDosPartition)
        pApp.m_pDosPartition = new CDosPartition;
}

QTreeWidgetItem* LostVolumeWindow::DiskRow(const QString& image) const
{
    for (int i = 0; i < m_window->m_pDriveTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_window->m_pDriveTree->topLevelItem(i);
        // A substring match: "wiped.img" gives "wiped", which finds "wiped Media". The first match
        // wins.
        if (row->text(Column::NameColumn).contains(QFileInfo(image).completeBaseName()))
            return row;
    }
    return nullptr;
}

QList<QTreeWidgetItem*> LostVolumeWindow::Search(const QString& image)
{
    QList<QTreeWidgetItem*> rows;
    QTreeWidgetItem* disk = DiskRow(image);
    // ASSERT macros need a void function, hence EXPECT and an early return of an empty list.
    EXPECT_NE(disk, nullptr);
    if (!disk)
        return rows;
    ClickRow(m_window->m_pDriveTree, disk);
    EXPECT_TRUE(m_window->m_pSearchButton->isEnabled());
    QTest::mouseClick(m_window->m_pSearchButton, Qt::LeftButton);
    EXPECT_TRUE(WaitFor([this] { return m_window->PageState() == 2 && !pApp.m_bThreadBusy && !m_person.notices.isEmpty(); },
                        120000));
    // The row is fetched anew, as the search may have rebuilt the tree.
    disk = m_window->m_pDriveTree->topLevelItem(0);
    for (int i = 0; disk && i < disk->childCount(); ++i) {
        if (disk->child(i)->text(Column::IdTypeColumn) == QString::number(SearchLostVolume::LostVolume))
            rows << disk->child(i);
    }
    return rows;
}

// The result points into the global list and is valid only until that list is freed or rebuilt.
const tagDriveInfo* LostVolumeWindow::RecordOf(const QTreeWidgetItem* row) const
{
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId == row->text(Column::IdColumn).toUInt())
            return record;
    }
    return nullptr;
}
