#include "recovery/pages/DriveListWindow.h"

#include "recovery/DiskManager/DriveList.h"
#include "recovery/chrome/DefaultBrowser.h"
#include "recovery/chrome/HelpLinks.h"
#include "recovery/chrome/SystemProbes.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/pages/DriveRows.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <mutex>

DriveListWindow::DriveListWindow(QWidget* parent) : MainWindowFrame(DrivePage, parent)
{
    setObjectName(QStringLiteral("DriveListWindow"));
    resize(720, 480);
    MoveCenter();
    OtherProductsOptions();
    CreateTitlebarLayout();
    CreateMenuSettings();
    CreateResumeAction();
    // Without the page "Select What To Recover" this page comes first: it builds
    // the process's menu bar and looks up the browser.
    if (!AppPlistFlag(QStringLiteral("EnablePage"))) {
        CreateMenu();
        CreateMenuBar();
        AllocMemory();
        GetDefaultBrowser();
        if (!VersionRecordExists())
            ApplicationInfoSettings();
    }

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("CentralWidget"));
    DriveTree = new QTreeWidget(central);
    DriveTree->setObjectName(QStringLiteral("DriveTree"));
    DriveTree->setHeaderLabels({tr("Name"), tr("Size"), tr("File System"), tr("Identifier"), tr("Id")});
    DeepScanLabel = new QLabel(tr("Deep Scan"), central);
    DeepScanLabel->hide();
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTitleBarStrip);
    layout->addWidget(DriveTree);
    layout->addWidget(DeepScanLabel);
    setCentralWidget(central);

    pApp.m_pRefreshSource = pApp.m_pWaitDlg;
    if (pApp.m_pRefreshSource) {
        connect(pApp.m_pRefreshSource, SIGNAL(WidgetDisable()), this, SLOT(OnWidgetDisable()));
        connect(pApp.m_pRefreshSource, SIGNAL(IntimateToRefreshDrives()), this, SLOT(OnLoadingDrive()));
    }
    DriveRefreshFromOtherPage();
}

QString DriveListWindow::HelpPageFile() const
{
    return QLatin1String(kDrivePageHelp);
}

bool DriveListWindow::IsBusy() const
{
    return pApp.m_bDriveListRefreshing;
}

void DriveListWindow::OnNoSelection()
{
    DriveTree->clearSelection();
    pApp.m_pCurrentDrive = nullptr;
    if (AppPlistFlag(QStringLiteral("DeepScanSlider"))) {
        OnSetSliderInit();
        OnSetSliderImage();
        OnSliderFrameInit();
    }
}

void DriveListWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        RetranslateChrome();
    MainWindowFrame::changeEvent(event);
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
