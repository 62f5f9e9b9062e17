#include "recovery/pages/DriveListWindow.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/pages/DriveRows.h"

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <mutex>

DriveListWindow::DriveListWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DriveListWindow"));
    setWindowTitle(pApp.m_strProductTitle);
    resize(720, 480);
    DriveTree = new QTreeWidget(this);
    DriveTree->setObjectName(QStringLiteral("DriveTree"));
    DriveTree->setHeaderLabels({tr("Name"), tr("Size"), tr("File System"), tr("Identifier"), tr("Id")});
    DeepScanLabel = new QLabel(tr("Deep Scan"), this);
    DeepScanLabel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DriveTree);
    layout->addWidget(DeepScanLabel);

    pApp.m_pRefreshSource = pApp.m_pWaitDlg;
    if (pApp.m_pRefreshSource) {
        connect(pApp.m_pRefreshSource, SIGNAL(WidgetDisable()), this, SLOT(OnWidgetDisable()));
        connect(pApp.m_pRefreshSource, SIGNAL(IntimateToRefreshDrives()), this, SLOT(OnLoadingDrive()));
    }
    DriveRefreshFromOtherPage();
}

void DriveListWindow::DriveRefreshFromOtherPage()
{
    QList<DriveRow> rows;
    if (!CopyDriveRows(&rows))
        return;
    DriveTree->clear();
    QHash<unsigned int, QTreeWidgetItem*> disks;
    for (const DriveRow& row : qAsConst(rows)) {
        if (row.hidden)
            continue;
        QTreeWidgetItem* parent = disks.value(row.parentId);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(DriveTree);
        item->setText(0, row.name);
        item->setText(1, row.sizeText);
        item->setText(2, row.fileSystem);
        item->setText(3, row.identifier);
        item->setText(4, QString::number(row.id));
        if (row.parentId == 0)
            disks.insert(row.id, item);
    }
    DriveTree->expandAll();
}

void DriveListWindow::OnWidgetDisable()
{
    if (!isVisible())
        return;
    pApp.m_bDriveListRefreshing = 1;
    DriveTree->setEnabled(false);
}

void DriveListWindow::OnLoadingDrive()
{
    DriveRefreshFromOtherPage();
    if (!isVisible())
        return;
    DriveTree->setEnabled(true);
    pApp.m_bDriveListRefreshing = 0;
}

void DriveListWindow::OnSetSliderInit()
{
    pApp.m_bDeepScanDrivePage = 0;
    m_nSliderValue = 0;
}

void DriveListWindow::OnSetSliderImage()
{
    DeepScanLabel->show();
    DeepScanLabel->setEnabled(m_nSliderValue >= 50);
}

void DriveListWindow::OnSliderFrameInit()
{
    DeepScanLabel->hide();
}

void DriveListWindow::OnSingleRemovableMedia()
{
    // During a build the page waits for the build's end instead.
    std::unique_lock<QMutex> lock(DriveListBuildLock(), std::try_to_lock);
    if (!lock.owns_lock())
        return;
    int removable = 0;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId == 0 && record->bRemovable)
            ++removable;
    }
    if (removable != 1)
        return;
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != 0 && record->bRemovable) {
            pApp.m_bImageSource = 0;
            pApp.m_pCurrentDrive = record;
            return;
        }
    }
}
