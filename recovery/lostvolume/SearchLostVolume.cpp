#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/widgets/ScanAnimation.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/Switches.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include <cstdlib>

namespace {

const char* const kDriveIcon = ":/images/SearchLostVolume/img_Drive.png";
const char* const kExternalIcon = ":/images/SearchLostVolume/img_ExternalDrive.png";
const char* const kLostIcon = ":/images/SearchLostVolume/img_LostVolume.png";
const char* const kPageButtonStyle =
    "QPushButton{border-image: url(:/images/SearchLostVolume/%1.png); color: white;}"
    "QPushButton:hover{border-image: url(:/images/SearchLostVolume/%1.png)}"
    "QPushButton:pressed{border-image: url(:/images/SearchLostVolume/%1.png)}"
    "QPushButton:disabled{border-image: url(:/images/SearchLostVolume/%2.png); color: rgb(150, 150, 160);}";
const char* const kQuestionButtonStyle =
    "QPushButton{border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:hover { border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:pressed { border-image: url(:/images/Resources/img_NotActiveSmall.png);}";

void WhiteText(QWidget* widget, int points)
{
    widget->setFont(QFont(QStringLiteral("Helvetica Neue"), points));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    palette.setColor(QPalette::Window, QColor(96, 96, 109));
    widget->setPalette(palette);
}

QPushButton* PageButton(const char* image, const char* disabledImage)
{
    auto* button = new QPushButton;
    button->setFixedSize(118, 45);
    button->setFont(QFont(QStringLiteral("Helvetica Neue"), 16));
    button->setStyleSheet(QString::fromLatin1(kPageButtonStyle).arg(QLatin1String(image), QLatin1String(disabledImage)));
    return button;
}

// The record's device path as stored, for the comparisons of the membership rule.
QString PathOf(const tagDriveInfo* record)
{
    return Utf16Text(record->wszDevicePath, record->dwDevicePathLength, 64);
}

// `text` begins with `prefix` and what follows is not more of a disk number:
// "/dev/rdisk1" leads "/dev/rdisk1s2" but not "/dev/rdisk10".
bool LeadsWholeName(const QString& text, const QString& prefix)
{
    if (prefix.isEmpty() || !text.startsWith(prefix))
        return false;
    return text.size() == prefix.size() || !text.at(prefix.size()).isDigit();
}

bool IsLostRecordOf(const tagDriveInfo* record, uint32_t diskId)
{
    return record->dwParentId != 0 && record->dwVolumeKind == 1 && record->dwParentId == diskId;
}

// Walks every row of the tree, children included.
template <typename Visit>
void ForEachRow(QTreeWidget* tree, Visit visit)
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows << tree->topLevelItem(i);
    while (!rows.isEmpty()) {
        QTreeWidgetItem* row = rows.takeFirst();
        for (int i = 0; i < row->childCount(); ++i)
            rows << row->child(i);
        visit(row);
    }
}

} // namespace

SearchLostVolume::SearchLostVolume(QWidget* parent) : MainWindowFrame(PhysicalDiskPage, parent)
{
    setObjectName(QStringLiteral("SearchLostVolumeWin"));
    resize(960, 650);
    m_nPageState = 0;
    pApp.m_bLostVolumeSaving = 0;
    MoveCenter();
    CreateTitlebarLayout();
    CreateOptionWidget();
    CreateCentralLayout();
    CreateMenuSettings();
    CreateResumeAction();
    // The task entries reach this window's own Load Scan, Create Image and
    // Load Image through the frame's virtual slots.
    connect(m_pSaveScanAction, &QAction::triggered, this, &SearchLostVolume::OnSaveScanWindow);
    ConnectSignals();
    m_nPageState = 6;
}

SearchLostVolume::~SearchLostVolume()
{
    if (pApp.m_pSearchLostVolume == this)
        pApp.m_pSearchLostVolume = nullptr;
    // A search held for a question no one will answer now goes on.
    if (m_SearchThread.isRunning())
        JobPause::Instance().Release();
}

QString SearchLostVolume::HelpPageFile() const
{
    return QStringLiteral("Search_Lost_Volume.htm");
}

bool SearchLostVolume::IsBusy() const
{
    return pApp.m_bDriveListRefreshing || pApp.m_bThreadBusy || m_SearchThread.isRunning() || m_DriveRefreshThread.isRunning()
           || m_CreateImageRefreshThread.isRunning() || m_ResumeRefreshThread.isRunning();
}

void SearchLostVolume::CreateOptionWidget()
{
    m_pHeadingLabel = new QLabel;
    WhiteText(m_pHeadingLabel, 30);
    m_pHeadingLabel->setFixedHeight(60);

    m_pDriveTree = new QTreeWidget;
    m_pDriveTree->setObjectName(QStringLiteral("DriveTree"));
    m_pDriveTree->setFrameShape(QFrame::NoFrame);
    m_pDriveTree->setAlternatingRowColors(true);
    m_pDriveTree->setColumnCount(ColumnCount);
    m_pDriveTree->setColumnHidden(IdColumn, true);
    m_pDriveTree->setColumnHidden(IdTypeColumn, true);
    m_pDriveTree->setColumnWidth(NameColumn, 340);
    m_pDriveTree->setColumnWidth(IdColumn, 50);
    m_pDriveTree->setColumnWidth(SizeColumn, 100);
    m_pDriveTree->setColumnWidth(KindColumn, 150);
    m_pDriveTree->setColumnWidth(FileSystemColumn, 100);
    m_pDriveTree->setColumnWidth(StartColumn, 150);
    m_pDriveTree->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    m_pDriveTree->setTextElideMode(Qt::ElideRight);
    m_pDriveTree->header()->setStretchLastSection(true);
    QPalette palette = m_pDriveTree->palette();
    palette.setColor(QPalette::Highlight, QColor(51, 153, 255));
    palette.setColor(QPalette::WindowText, QColor(116, 116, 141));
    palette.setColor(QPalette::Base, QColor(225, 225, 239));
    palette.setColor(QPalette::Window, QColor(225, 225, 239));
    palette.setColor(QPalette::AlternateBase, QColor(206, 206, 223));
    m_pDriveTree->setPalette(palette);
    m_pDriveTree->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background-color: rgb(66,66,76); color: white; border: 1px solid #74748D; "
        "height: 26px; margin: 0px;} QTreeWidget::item:selected{background: #3399FF;}"));
    m_pDriveTree->header()->setFont(QFont(QStringLiteral("Helvetica Neue"), 14));

    m_pRefreshMovieLabel = new QLabel;
    m_pRefreshMovieLabel->setFixedSize(32, 32);
    m_pRefreshLabel = new QLabel;
    m_pRefreshLabel->setFixedHeight(32);
    m_pRefreshLabel->setAutoFillBackground(true);
    WhiteText(m_pRefreshLabel, 12);
    auto* overlay = new QGridLayout(m_pDriveTree);
    overlay->setColumnStretch(0, 1);
    overlay->addWidget(m_pRefreshMovieLabel, 0, 1);
    overlay->addWidget(m_pRefreshLabel, 0, 2);
    overlay->setColumnStretch(3, 1);
    m_pRefreshMovieLabel->hide();
    m_pRefreshLabel->hide();

    m_pScanningCaption = new QLabel;
    m_pSectorCaption = new QLabel;
    m_pProgressCaption = new QLabel;
    m_pFoundCaption = new QLabel;
    m_pDiskLabel = new QLabel;
    m_pSectorLabel = new QLabel;
    m_pFoundLabel = new QLabel;
    m_pPercentLabel = new QLabel;
    for (QLabel* label : {m_pScanningCaption, m_pSectorCaption, m_pProgressCaption, m_pFoundCaption, m_pDiskLabel,
                          m_pSectorLabel, m_pFoundLabel, m_pPercentLabel})
        WhiteText(label, 13);
    m_pPercentLabel->setMinimumWidth(50);
    m_pHiddenLabel = new QLabel;
    m_pHiddenLabel->setObjectName(QStringLiteral("HiddenLabel"));
    m_pHiddenLabel->setWordWrap(true);
    WhiteText(m_pHiddenLabel, 13);
    m_pHiddenLabel->hide();
    m_pProgressBar = new QProgressBar;
    m_pProgressBar->setTextVisible(false);
    m_pProgressBar->setFixedHeight(14);
    m_pProgressBar->setStyleSheet(QStringLiteral(
        "QProgressBar:horizontal{border: 1px solid gray; border-radius: 3px; background-color:#FFFFFF;padding: 0px;}"
        "QProgressBar::chunk:horizontal{background-color: rgb(1,169,26);margin-right: 0px;width: 1px}"));

    m_pSearchButton = PageButton("img_Search", "img_SearchDisable");
    m_pSearchButton->setObjectName(QStringLiteral("SearchButton"));
    m_pStopButton = PageButton("img_Stop", "img_Stop");
    m_pStopButton->setObjectName(QStringLiteral("StopButton"));
    m_pScanButton = PageButton("img_Search", "img_SearchDisable");
    m_pScanButton->setObjectName(QStringLiteral("ScanButton"));
    CreateDeepScanSlider();
    RetranslatePage();

    auto* progress = new QGridLayout;
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setHorizontalSpacing(10);
    progress->addWidget(m_pScanningCaption, 0, 0);
    progress->addWidget(m_pDiskLabel, 0, 1, 1, 2);
    progress->addWidget(m_pSectorCaption, 1, 0);
    progress->addWidget(m_pSectorLabel, 1, 1, 1, 2);
    progress->addWidget(m_pProgressCaption, 2, 0);
    progress->addWidget(m_pProgressBar, 2, 1);
    progress->addWidget(m_pPercentLabel, 2, 2);
    progress->addWidget(m_pFoundCaption, 3, 0);
    progress->addWidget(m_pFoundLabel, 3, 1, 1, 2);
    progress->setColumnStretch(1, 1);

    auto* list = new QGridLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->setColumnMinimumWidth(0, 50);
    list->addWidget(m_pDriveTree, 0, 1);
    list->setRowMinimumHeight(1, 10);
    list->addLayout(progress, 2, 1);
    list->addWidget(m_pHiddenLabel, 3, 1);
    list->setColumnMinimumWidth(2, 50);
    auto* bottom = new QGridLayout;
    bottom->setColumnStretch(0, 1);
    if (m_pDeepScanFrame)
        bottom->addWidget(m_pDeepScanFrame, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    // The three page buttons share one place of the row.
    bottom->addWidget(m_pSearchButton, 0, 1);
    bottom->addWidget(m_pStopButton, 0, 1);
    bottom->addWidget(m_pScanButton, 0, 1);
    bottom->setColumnMinimumWidth(2, 10);
    bottom->setRowMinimumHeight(0, 45);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setRowMinimumHeight(0, 20);
    grid->addWidget(m_pHeadingLabel, 1, 0, Qt::AlignCenter);
    grid->setRowMinimumHeight(2, 10);
    grid->addLayout(list, 3, 0);
    grid->setRowMinimumHeight(4, 20);
    grid->addLayout(bottom, 5, 0);
    grid->setRowMinimumHeight(6, 8);
    m_pOptionWidget = new QLabel;
    m_pOptionWidget->setAutoFillBackground(true);
    QPalette panel = m_pOptionWidget->palette();
    panel.setColor(QPalette::Window, QColor(96, 96, 109));
    m_pOptionWidget->setPalette(panel);
    m_pOptionWidget->setLayout(grid);

    SetProgressVisible(false);
    m_pStopButton->hide();
    m_pScanButton->hide();
    m_pSearchButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
}

void SearchLostVolume::CreateDeepScanSlider()
{
    if (!AppPlistFlag(QStringLiteral("DeepScanSlider")))
        return;
    m_pDeepScanFrame = new QFrame;
    m_pDeepScanFrame->setObjectName(QStringLiteral("DeepScanFrame"));
    m_pDeepScanFrame->setFixedHeight(45);
    m_pDeepScanBase = new QLabel(m_pDeepScanFrame);
    m_pDeepScanBase->setFixedSize(29, 16);
    m_pDeepScanSwitch = new DeepScanSwitch(m_pDeepScanBase);
    m_pDeepScanSwitch->setObjectName(QStringLiteral("DeepScanSwitch"));
    m_pDeepScanLabel = new QLabel(m_pDeepScanFrame);
    DressWhiteText(m_pDeepScanLabel, 13);
    auto* row = new QHBoxLayout(m_pDeepScanFrame);
    row->setContentsMargins(0, 0, 20, 0);
    row->addWidget(m_pDeepScanBase);
    row->addSpacing(5);
    row->addWidget(m_pDeepScanLabel);
    connect(m_pDeepScanSwitch, &DeepScanSwitch::toggled, this, &SearchLostVolume::OnSetSliderImage);
    ResetDeepScan(false);
}

void SearchLostVolume::OnSetSliderImage()
{
    if (!m_pDeepScanSwitch)
        return;
    const bool on = m_pDeepScanSwitch->value() >= 50;
    DressSwitch(m_pDeepScanBase, m_pDeepScanSwitch, on);
    m_pDeepScanSwitch->setValue(on ? 100 : 0);
    pApp.m_bDeepScanDrivePage = on ? 1 : 0;
}

void SearchLostVolume::ResetDeepScan(bool showFrame)
{
    if (!m_pDeepScanSwitch)
        return;
    pApp.m_bDeepScanDrivePage = 0;
    m_pDeepScanSwitch->setValue(0);
    OnSetSliderImage();
    m_pDeepScanFrame->setVisible(showFrame);
}

void SearchLostVolume::CreateCentralLayout()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("centralwidget"));
    frame->setFrameShape(QFrame::NoFrame);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_pTitleBarStrip, 0, 0);
    grid->addWidget(m_pOptionWidget, 1, 0);
    setCentralWidget(frame);
}

void SearchLostVolume::ConnectSignals()
{
    if (pApp.m_pWaitDlg) {
        connect(pApp.m_pWaitDlg, &QWaitClass::WidgetDisable, this, &SearchLostVolume::OnWidgetDisable);
        connect(pApp.m_pWaitDlg, &QWaitClass::IntimateToRefreshDrives, this, &SearchLostVolume::OnLoadingDrive);
    }
    connect(&m_SearchThread, &QSearchVolumeThread::ShowSearchVolume, this, &SearchLostVolume::ShowSearchVolumeList);
    connect(&m_SearchThread, &QSearchVolumeThread::ShowSearchVolTreeAborted, this,
            &SearchLostVolume::ShowLostVolumeFoundAborted);
    connect(&m_SearchThread, &QSearchVolumeThread::ShowSearchVolTreeCompleted, this,
            &SearchLostVolume::ShowLostVolumeFoundCompleted);
    connect(&m_SearchThread, &QSearchVolumeThread::SectorRead, this, &SearchLostVolume::SetSectorRead);
    connect(&m_SearchThread, &QSearchVolumeThread::VolumeFoundCount, this, &SearchLostVolume::ShowVolumeCount);
    connect(m_pSearchButton, &QPushButton::clicked, this, &SearchLostVolume::OnSearchLostVolume);
    connect(m_pStopButton, &QPushButton::clicked, this, &SearchLostVolume::OnStop);
    connect(&JobPause::Instance(), &JobPause::Parked, this, &SearchLostVolume::AskStop, Qt::QueuedConnection);
    connect(m_pScanButton, &QPushButton::clicked, this, &SearchLostVolume::OnStartScan);
    connect(m_pBackButton, &QPushButton::clicked, this, &SearchLostVolume::OnBack);
    connect(m_pForwardButton, &QPushButton::clicked, this, &SearchLostVolume::OnNext);
    connect(m_pDriveTree, &QTreeWidget::itemClicked, this, &SearchLostVolume::OnDriveSelection);
    connect(&m_DriveRefreshThread, &QThreadLoad::OnRefreshing, this, &SearchLostVolume::OnWidgetDisable);
    connect(&m_DriveRefreshThread, &QThreadLoad::OnLoading, this, &SearchLostVolume::OnLoadingDrive);
    connect(&m_CreateImageRefreshThread, &QThreadLoad::OnRefreshing, this, &SearchLostVolume::OnWidgetDisable);
    connect(&m_CreateImageRefreshThread, &QThreadLoad::OnLoading, this,
            &SearchLostVolume::OnLoadingDriveForCreateImage);
    connect(&m_ResumeRefreshThread, &QThreadLoad::OnRefreshing, this, &SearchLostVolume::OnWidgetDisable);
    connect(&m_ResumeRefreshThread, &QThreadLoad::OnLoading, this, &SearchLostVolume::OnLoadingDriveForResumeScan);
}

void SearchLostVolume::RetranslatePage()
{
    static const char* const kHeadings[] = {nullptr,
                                            QT_TR_NOOP("Select Lost Volume to Recover Data"),
                                            QT_TR_NOOP("Select Lost Volume to Recover Data"),
                                            QT_TR_NOOP("Searched Lost Partition History"),
                                            nullptr,
                                            nullptr,
                                            QT_TR_NOOP("Select Disk to Search Lost Volume"),
                                            QT_TR_NOOP("Searching Lost Volume")};
    if (m_nPageState == 0) {
        m_pHeadingLabel->setText(tr(kHeadings[6]));
    } else if (m_nPageState > 0 && m_nPageState < 8 && kHeadings[m_nPageState]) {
        m_pHeadingLabel->setText(tr(kHeadings[m_nPageState]));
    }
    m_pHeadingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), pApp.m_bSpanish ? 26 : 30));
    m_pSearchButton->setText(tr("Search"));
    m_pStopButton->setText(tr("Stop"));
    m_pScanButton->setText(tr("Scan"));
    if (m_pDeepScanLabel) {
        m_pDeepScanLabel->setText(tr("Deep Scan"));
        m_pDeepScanFrame->setToolTip(tr("Enable in case of a severe corruption for a thorough scan"));
    }
    const tagDriveInfo* current = pApp.m_pCurrentDrive;
    if (current && current->dwParentId == 0 && (current->dwDiskType == 5 || current->dwDiskType == 8))
        m_pScanningCaption->setText(tr("Scanning Selected Disk Image:"));
    else
        m_pScanningCaption->setText(tr("Scanning Selected Disk:"));
    m_pSectorCaption->setText(tr("Reading Sector:"));
    m_pProgressCaption->setText(tr("Search Progress:"));
    m_pFoundCaption->setText(tr("Lost Volume Found:"));
    m_pDriveTree->setHeaderLabels({QString(15, QLatin1Char(' ')) + tr("Disk"), QStringLiteral("ID"),
                                   tr("Size") + QStringLiteral("  "), QLatin1Char(' ') + tr("Kind"),
                                   QLatin1Char(' ') + tr("File System"), QStringLiteral("IDType"),
                                   tr("Start Sector") + QStringLiteral("  ")});
    m_pDriveTree->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_pDriveTree->headerItem()->setTextAlignment(StartColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_pRefreshLabel->setText(QStringLiteral("   ") + tr("Refreshing Drive List, Please wait...") + QStringLiteral("   "));
    ForEachRow(m_pDriveTree, [](QTreeWidgetItem* row) {
        switch (row->text(IdTypeColumn).toInt()) {
        case PhysicalDrive: row->setText(KindColumn, tr("Physical Drive")); break;
        case LogicalVolume: row->setText(KindColumn, tr("Logical Volume")); break;
        case LostVolume: row->setText(KindColumn, tr("Lost Volume")); break;
        case PhysicalDriveImage: row->setText(KindColumn, tr("Physical Drive Image")); break;
        case ExternalDriveImage: row->setText(KindColumn, tr("External Drive Image")); break;
        case ExternalDrive: row->setText(KindColumn, tr("External Drive")); break;
        default: break;
        }
    });
}

void SearchLostVolume::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_pDriveTree) {
        RetranslateChrome();
        RetranslatePage();
        OnLanguageChangeCheckBoxUpdate();
    }
    MainWindowFrame::changeEvent(event);
}

bool SearchLostVolume::BelongsToDisk(const tagDriveInfo* volume, const tagDriveInfo* disk)
{
    if (volume->dwParentId == 0 || volume->bSystemArea)
        return false;
    const QString diskPath = PathOf(disk);
    const auto coreStorage = [&] {
        return volume->bCoreStorage == 1 && volume->bLogicalVolumeAttached == 1
               && Utf16Text(volume->wszPhysicalDevicePath, sizeof volume->wszPhysicalDevicePath, 64).section(QChar(0), 0, 0)
                      == diskPath;
    };
    if (volume->bSIPRestricted)
        return LeadsWholeName(PathOf(volume), diskPath) || coreStorage();
    if (disk->bAPFSListed && volume->bAPFSListed) {
        QString bsd = diskPath;
        bsd.remove(QStringLiteral("/dev/r"));
        return LeadsWholeName(Latin1Text(volume->szStoreDisk, sizeof volume->szStoreDisk), bsd);
    }
    return PathOf(volume) == diskPath || coreStorage();
}

QTreeWidgetItem* SearchLostVolume::AddRow(QTreeWidgetItem* parent, const tagDriveInfo* record, int kind,
                                          const QString& kindText, const QString& fileSystem, const QString& start,
                                          const QString& icon)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_pDriveTree);
    const QFont font(QStringLiteral("Helvetica Neue"), 13);
    row->setText(NameColumn, Utf16Text(record->wszDisplayName, record->dwNameLength, 128));
    row->setIcon(NameColumn, QIcon(icon));
    row->setSizeHint(NameColumn, QSize(50, 50));
    row->setText(IdColumn, QString::number(record->dwId));
    row->setText(SizeColumn, Latin1Text(record->szSizeText, 32).simplified() + QLatin1Char(' '));
    row->setText(KindColumn, kindText);
    row->setText(FileSystemColumn, fileSystem);
    row->setText(IdTypeColumn, QString::number(kind));
    row->setText(StartColumn, start);
    for (int column : {NameColumn, SizeColumn, KindColumn, FileSystemColumn, StartColumn})
        row->setFont(column, font);
    row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(StartColumn, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

void SearchLostVolume::ShowDriveList()
{
    m_pDriveTree->clear();
    m_pDiskItem = nullptr;
    m_pDriveTree->setIconSize(QSize(40, 40));
    m_pDriveTree->clearSelection();
    for (const tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        if (disk->dwParentId != 0)
            continue;
        QCoreApplication::processEvents();
        const bool image = disk->dwDiskType == 5 || disk->dwDiskType == 8;
        if (disk->dwDiskType != 1 && !image)
            continue;
        int kind;
        QString kindText;
        if (image) {
            kind = disk->dwDiskType == 8 ? ExternalDriveImage : PhysicalDriveImage;
        } else if (disk->bRemovable == 1) {
            if (disk->bIPod)
                continue;
            kind = ExternalDrive;
            kindText = tr("External Drive");
        } else if (disk->bRemovable == 0) {
            kind = PhysicalDrive;
            kindText = tr("Physical Drive");
        } else {
            continue;
        }
        const QString icon = QLatin1String(kind == ExternalDrive ? kExternalIcon : kDriveIcon);
        QTreeWidgetItem* row = image ? AddImageRow(disk)
                                     : AddRow(nullptr, disk, kind, kindText, QStringLiteral("--"),
                                              QStringLiteral("--     "), icon);
        bool removed = false;
        for (const tagDriveInfo* volume = pDriveListStart; volume && !removed; volume = volume->pNext) {
            if (!BelongsToDisk(volume, disk) || volume->bHidden)
                continue;
            const QString name = Utf16Text(volume->wszDisplayName, volume->dwNameLength, 128);
            if (!pApp.m_strProductName.isEmpty() && name.compare(pApp.m_strProductName, Qt::CaseInsensitive) == 0) {
                delete row;
                removed = true;
                break;
            }
            const bool lost = volume->dwVolumeKind == 1;
            const QString start = volume->bFileSystem == 7 ? QStringLiteral("--     ")
                                                           : QString::number(volume->llStartSector) + QStringLiteral("     ");
            AddRow(row, volume, lost ? LostVolume : LogicalVolume, lost ? tr("Lost Volume") : tr("Logical Volume"),
                   Latin1Text(volume->szFileSystemName, sizeof volume->szFileSystemName), start,
                   QLatin1String(lost ? kLostIcon : kind == ExternalDrive ? kExternalIcon : kDriveIcon));
            row->setExpanded(true);
        }
    }
    m_pDriveTree->clearSelection();
}

QTreeWidgetItem* SearchLostVolume::AddImageRow(const tagDriveInfo* image)
{
    const bool external = image->dwDiskType == 8;
    QTreeWidgetItem* row =
        AddRow(nullptr, image, external ? ExternalDriveImage : PhysicalDriveImage,
               external ? tr("External Drive Image") : tr("Physical Drive Image"), QStringLiteral("--"),
               QStringLiteral("--     "), QLatin1String(kDriveIcon));
    // An image's display name is its path: its name, then its folder.
    const QFileInfo file(Utf16Text(image->wszDisplayName, image->dwNameLength, 128));
    row->setText(NameColumn, file.fileName() + QLatin1Char('\n') + QLatin1Char('(') + file.absolutePath()
                                 + QLatin1Char(')'));
    return row;
}

void SearchLostVolume::ShowDriveImage()
{
    m_pDriveTree->clear();
    m_pDiskItem = nullptr;
    m_pDriveTree->setIconSize(QSize(40, 40));
    // The image page hands over the image it is searching; the machine's own
    // disks and any other image in the list are not what the person chose.
    const tagDriveInfo* image = pApp.m_pCurrentDrive;
    if (image && image->dwParentId == 0 && (image->dwDiskType == 5 || image->dwDiskType == 8))
        AddImageRow(image);
    m_pDriveTree->clearSelection();
}

QString SearchLostVolume::SizeOfDrive(const tagDriveInfo* record)
{
    if (record->dwParentId != 0 || record->dwDiskType == 1 || record->dwDiskType == 2)
        return QString::fromUtf8(record->szSizeText, int(qstrnlen(record->szSizeText, sizeof record->szSizeText)));
    return pApp.GetSizeString(record->llDiskSize);
}

void SearchLostVolume::OpenDiskInformation()
{
    m_pDriveTree->clear();
    m_pDiskItem = nullptr;
    m_pDriveTree->setIconSize(QSize(40, 40));
    const QString none = tr("--");
    for (const tagDriveInfo* disk = pDriveListStart; disk; disk = disk->pNext) {
        const bool image = disk->dwDiskType == 5 || disk->dwDiskType == 8;
        if (disk->dwDiskType != 1 && !image)
            continue;
        QTreeWidgetItem* row = AddRow(nullptr, disk, image ? SavedImage : SavedDrive,
                                      image ? tr("Drive Image") : tr("Physical Drive"), none, tr("-- "),
                                      QLatin1String(kDriveIcon));
        // The stored texts as they were written, blanks and all.
        row->setText(SizeColumn, SizeOfDrive(disk) + QLatin1Char(' '));
        if (image)
            row->setText(NameColumn, PathOf(disk));
        row->setExpanded(true);
        for (const tagDriveInfo* volume = pDriveListStart; volume; volume = volume->pNext) {
            if (volume->dwParentId != disk->dwId || volume->dwVolumeKind != 1)
                continue;
            QTreeWidgetItem* lost = AddRow(row, volume, LogicalVolume, tr("Logical Volume"),
                                           Latin1Text(volume->szFileSystemName, sizeof volume->szFileSystemName),
                                           QString::number(volume->llStartSector) + QLatin1Char(' '),
                                           QLatin1String(kLostIcon));
            lost->setText(SizeColumn, SizeOfDrive(volume) + QLatin1Char(' '));
            // Only the rows under a drive keep their numbers to the right.
            if (image) {
                lost->setTextAlignment(SizeColumn, Qt::AlignLeft | Qt::AlignVCenter);
                lost->setTextAlignment(StartColumn, Qt::AlignLeft | Qt::AlignVCenter);
            }
        }
    }
    m_pSaveScanAction->setEnabled(false);
    m_pBackButton->setEnabled(true);
    m_pSearchButton->hide();
    m_pScanButton->show();
    m_pScanButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
}

void SearchLostVolume::OnDriveSelection(QTreeWidgetItem* item, int)
{
    if (pApp.m_bDriveListRefreshing || !item || pApp.m_bThreadBusy)
        return;
    const int kind = item->text(IdTypeColumn).toInt();
    // The disk of a reopened scan was searched already: its volumes are scanned from their own rows.
    if (kind == SavedDrive || kind == SavedImage) {
        m_pSearchButton->show();
        m_pSearchButton->setEnabled(false);
        m_pScanButton->hide();
        m_pForwardButton->setEnabled(false);
        ResetDeepScan(false);
        return;
    }
    if (kind == PhysicalDrive || kind == ExternalDrive || kind == PhysicalDriveImage || kind == ExternalDriveImage) {
        m_pSearchButton->show();
        m_pScanButton->hide();
    } else if (kind == LogicalVolume || kind == LostVolume) {
        m_pSearchButton->hide();
        m_pScanButton->show();
    }
    const uint32_t id = item->text(IdColumn).toUInt();
    // Every new choice starts with Deep Scan off; only a volume offers it.
    ResetDeepScan(kind == LogicalVolume || kind == LostVolume);
    pApp.m_pCurrentDrive = nullptr;
    m_pSearchButton->setEnabled(false);
    m_pScanButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwId != id)
            continue;
        if (record->dwParentId != 0) {
            if (IsLockedCoreStorage(record)) {
                UnlockEFSDrive(Latin1Text(record->szLogicalVolumeUUID, 64));
                return;
            }
            pApp.m_pCurrentDrive = record;
            m_pScanButton->setEnabled(true);
            m_pForwardButton->setEnabled(true);
            return;
        }
        if ((record->dwDiskType == 1 && record->bRemovable <= 1) || record->dwDiskType == 5 || record->dwDiskType == 8) {
            pApp.m_pCurrentDrive = record;
            pApp.m_bImageSource = record->dwDiskType == 1 ? 0 : 1;
            m_pSearchButton->setEnabled(true);
            m_pForwardButton->setEnabled(true);
            return;
        }
    }
}

void SearchLostVolume::OnNext()
{
    if (m_pSearchButton->isVisible() && m_pSearchButton->isEnabled())
        OnSearchLostVolume();
    else if (m_pScanButton->isVisible() && m_pScanButton->isEnabled())
        OnStartScan();
}

void SearchLostVolume::OnSearchLostVolume()
{
    if (pApp.m_bDriveListRefreshing || pApp.m_bThreadBusy)
        return;
    tagDriveInfo* disk = pApp.m_pCurrentDrive;
    if (!disk || disk->dwParentId != 0)
        return;
    m_removedIds.clear();
    m_nNextRemoved = 0;
    if (disk->dwDiskType == 1) {
        const PermissionFacts facts = MachineFacts(disk->bSIPRestricted, disk->bHardwareEncryption, false);
        if (!RunWholeDiskScanGate(this, facts))
            return;
    }
    bool listed = false;
    for (const tagDriveInfo* record = pDriveListStart; record && !listed; record = record->pNext)
        listed = IsLostRecordOf(record, disk->dwId);
    if (listed) {
        ExtendedMessageDlg dialog(1, this);
        WriteHeadedMessage(dialog.textEdit,
                           QLatin1Char('\'') + Utf16Text(disk->wszDisplayName, disk->dwNameLength, 128)
                               + QStringLiteral("' ") + tr("already contains lost/deleted volume(s) list?"),
                           tr("Click 'Fresh Search' to start fresh search lost/deleted volumes."));
        ShowOnlyButtons(dialog, {dialog.ProceedButton, dialog.CancelButton});
        dialog.ProceedButton->setText(tr("Fresh Search"));
        for (QPushButton* button : {dialog.YesButton, dialog.CancelButton, dialog.ProceedButton})
            button->setStyleSheet(QLatin1String(kQuestionButtonStyle));
        const int result = dialog.exec();
        if (result == QDialog::Accepted && dialog.CancelButton->isChecked())
            return;
        if (result == QDialog::Accepted && dialog.ProceedButton->isChecked()) {
            ClearLostVolumeList();
            RemoveLostItemFromTreeWidget();
        }
    }
    ShowSearchDisplay();
    m_SearchThread.SetInitialSettings();
}

void SearchLostVolume::SetProgressVisible(bool visible)
{
    for (QWidget* widget : {static_cast<QWidget*>(m_pScanningCaption), static_cast<QWidget*>(m_pSectorCaption),
                            static_cast<QWidget*>(m_pProgressCaption), static_cast<QWidget*>(m_pFoundCaption),
                            static_cast<QWidget*>(m_pDiskLabel), static_cast<QWidget*>(m_pSectorLabel),
                            static_cast<QWidget*>(m_pFoundLabel), static_cast<QWidget*>(m_pProgressBar),
                            static_cast<QWidget*>(m_pPercentLabel)})
        widget->setVisible(visible);
}

void SearchLostVolume::ShowSearchDisplay()
{
    const tagDriveInfo* disk = pApp.m_pCurrentDrive;
    SetProgressVisible(true);
    m_pLabServiceButton->setEnabled(true);
    m_pHelpButton->setEnabled(true);
    for (QPushButton* button : {m_pSettingsButton, m_pResumeButton, m_pBackButton, m_pForwardButton})
        button->setEnabled(false);
    m_pSearchButton->hide();
    m_pStopButton->show();
    m_pStopButton->setEnabled(true);
    m_pScanButton->hide();
    m_pScanButton->setEnabled(false);
    // A fresh search has taken the old volumes away; a search that keeps the
    // old list adds its finds after them, and what is listed is what Save
    // Scan writes once the search ends.
    m_startSectors.clear();
    m_nKeptLost = 0;
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (IsLostRecordOf(record, disk->dwId)) {
            ++m_nKeptLost;
            m_startSectors << record->llStartSector;
        }
    }
    m_pSaveScanAction->setEnabled(false);
    m_pDiskLabel->setText(Utf16Text(disk->wszDisplayName, disk->dwNameLength, 128));
    m_pHiddenLabel->clear();
    m_pHiddenLabel->hide();
    m_pSectorLabel->clear();
    m_pFoundLabel->setText(QStringLiteral("0"));
    m_pPercentLabel->setText(QStringLiteral("0%"));
    m_pProgressBar->reset();
    m_pProgressBar->setRange(0, 100);
    if (disk->dwDiskType == 1)
        m_pScanningCaption->setText(tr("Scanning Selected Disk:"));
    else if (disk->dwDiskType == 5 || disk->dwDiskType == 8)
        m_pScanningCaption->setText(tr("Scanning Selected Disk Image:"));
    m_nPageState = 7;
    m_pHeadingLabel->setText(tr("Searching Lost Volume"));
    m_pHeadingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 30));
}

void SearchLostVolume::ShowSearchVolumeList(unsigned int n)
{
    if (pApp.m_bDriveListRefreshing || !pApp.m_pCurrentDrive)
        return;
    m_pDriveTree->setIconSize(QSize(40, 40));
    if (n == 1 || !m_pDiskItem) {
        // The rows of this search go under the searched disk's row, found
        // again for every report so that no row that is gone is used.
        pApp.m_nSearchedDiskId = pApp.m_pCurrentDrive->dwId;
        m_pDiskItem = nullptr;
    }
    m_pDiskItem = nullptr;
    for (int i = 0; i < m_pDriveTree->topLevelItemCount() && !m_pDiskItem; ++i) {
        QTreeWidgetItem* row = m_pDriveTree->topLevelItem(i);
        if (row->text(IdColumn).toUInt() == pApp.m_nSearchedDiskId)
            m_pDiskItem = row;
    }
    if (!m_pDiskItem)
        return;
    // The search counts only its own finds, and they come after the volumes
    // kept from an earlier search.
    unsigned int count = 0;
    const tagDriveInfo* found = nullptr;
    for (const tagDriveInfo* record = pDriveListStart; record && !found; record = record->pNext) {
        if (IsLostRecordOf(record, pApp.m_nSearchedDiskId) && ++count == m_nKeptLost + n)
            found = record;
    }
    if (!found)
        return;
    const QString foundId = QString::number(found->dwId);
    for (int i = 0; i < m_pDiskItem->childCount(); ++i) {
        if (m_pDiskItem->child(i)->text(IdColumn) == foundId)
            return;
    }
    const QString start = found->bFileSystem == 7 ? QStringLiteral("--     ")
                                                  : QString::number(found->llStartSector) + QStringLiteral("     ");
    QTreeWidgetItem* row = AddRow(m_pDiskItem, found, LostVolume, tr("Lost Volume"),
                                  Latin1Text(found->szFileSystemName, sizeof found->szFileSystemName), start,
                                  QLatin1String(kLostIcon));
    m_pDiskItem->setExpanded(true);
    m_startSectors << found->llStartSector;
    m_pDriveTree->scrollToItem(row);
}

void SearchLostVolume::SetSectorRead(const QString& text, unsigned long percent)
{
    m_pSectorLabel->setText(text);
    m_pProgressBar->setValue(static_cast<int>(percent));
    m_pPercentLabel->setText(QString::number(percent) + QLatin1Char('%'));
}

void SearchLostVolume::ShowVolumeCount(unsigned int count)
{
    m_pFoundLabel->setText(QString::number(count));
}

void SearchLostVolume::ShowLostVolumeFoundAborted(unsigned int count)
{
    EndOfSearch(true, count);
}

void SearchLostVolume::ShowLostVolumeFoundCompleted(unsigned int count)
{
    EndOfSearch(false, count);
}

void SearchLostVolume::EndOfSearch(bool aborted, unsigned int count)
{
    m_pDriveTree->clearSelection();
    // The search ends each volume where the next one found begins, after its row was shown.
    ForEachRow(m_pDriveTree, [](QTreeWidgetItem* row) {
        if (row->text(IdTypeColumn).toInt() != LostVolume)
            return;
        for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
            if (record->dwId == row->text(IdColumn).toUInt())
                row->setText(SizeColumn, Latin1Text(record->szSizeText, 32).simplified() + QLatin1Char(' '));
        }
    });
    m_nPageState = aborted ? 1 : 2;
    m_pHeadingLabel->setText(tr("Select Lost Volume to Recover Data"));
    m_pHeadingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), pApp.m_bSpanish ? 26 : 30));
    SetProgressVisible(false);
    for (QPushButton* button : {m_pLabServiceButton, m_pSettingsButton, m_pResumeButton, m_pHelpButton, m_pBackButton})
        button->setEnabled(true);
    m_pSearchButton->hide();
    m_pStopButton->hide();
    m_pScanButton->show();
    m_pScanButton->setEnabled(false);
    m_pForwardButton->setEnabled(!aborted);
    m_pSaveScanAction->setEnabled(!m_startSectors.isEmpty());
    pApp.m_bLostVolumeSaving = 0;
    m_pDiskLabel->clear();
    m_pSectorLabel->clear();
    m_pFoundLabel->clear();
    m_pPercentLabel->clear();
    m_pProgressBar->reset();

    QString selected;
    int breaks = 0;
    if (const tagDriveInfo* disk = pApp.m_pCurrentDrive) {
        const QString name = Utf16Text(disk->wszDisplayName, disk->dwNameLength, 128);
        if (disk->dwDiskType == 1) {
            selected = tr("Selected Disk: ") + name;
            breaks = 2;
        } else if (disk->dwDiskType == 5 || disk->dwDiskType == 8) {
            selected = tr("Selected Disk Image: ") + QFileInfo(name).fileName();
            breaks = 1;
        }
    }
    // Finds the small-volume preference left out are told, with the way to list them.
    const unsigned int hidden = m_SearchThread.HiddenCount();
    QString hiddenText;
    if (hidden != 0) {
        const long long megabytes = m_SearchThread.SmallThreshold() / 2048;
        const QString limit = megabytes >= 1024 && megabytes % 1024 == 0
                                  ? QString::number(megabytes / 1024) + QStringLiteral(" GB")
                                  : QString::number(megabytes) + QStringLiteral(" MB");
        hiddenText = tr("Volumes of %1 or less hidden by the preferences: %2").arg(limit).arg(hidden) + QLatin1Char('\n')
                     + tr("To list them, untick \"Hide partitions with size less than or equal to\" in Preferences "
                          "and search again.");
    }
    m_pHiddenLabel->setText(hiddenText);
    m_pHiddenLabel->setVisible(hidden != 0);
    const auto write = [&](MessageDlgBase& dialog) {
        QTextEdit* text = dialog.textEdit;
        text->clear();
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QTextCursor cursor(text->document());
        QTextCharFormat heading;
        heading.setFont(QFont(QStringLiteral("Helvetica Neue"), 13, 75));
        QTextCharFormat body;
        body.setFont(QFont(QStringLiteral("Helvetica Neue"), 12, QFont::Normal));
        cursor.insertBlock();
        cursor.insertText(aborted ? tr("Process Aborted.") : tr("Process Completed."), heading);
        for (int i = 0; i < breaks; ++i)
            cursor.insertBlock();
        if (!selected.isEmpty())
            cursor.insertText(selected, body);
        cursor.insertBlock();
        cursor.insertText(tr("Total Lost/Deleted Volumes Found: ") + QString::number(count), body);
        for (const QString& line : hiddenText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            cursor.insertBlock();
            cursor.insertText(line, body);
        }
    };
    if (aborted) {
        ExtendedMediumMessageDlg dialog(2, nullptr);
        write(dialog);
        dialog.exec();
    } else {
        ExtendedSmallMessageDlg dialog(2, nullptr);
        write(dialog);
        dialog.exec();
    }
}

void SearchLostVolume::OnStop()
{
    if (!m_SearchThread.isRunning())
        return;
    // The question waits for the search to stand still: the search must
    // neither go on nor end behind it.
    JobPause::Instance().RequestOfRunningJob(this);
}

void SearchLostVolume::AskStop(QObject* asker)
{
    if (asker != this)
        return;
    ExtendedMessageDlg dialog(1, this);
    WriteHeadedMessage(dialog.textEdit, tr("Scanning process cannot be resumed from the current stage."),
                       tr("Do you wish to abort the scanning process?"));
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    for (QPushButton* button : {dialog.YesButton, dialog.NoButton})
        button->setStyleSheet(QLatin1String(kQuestionButtonStyle));
    if (dialog.exec() == QDialog::Accepted && dialog.YesButton->isChecked())
        pApp.m_bStopProcess = 1;
    JobPause::Instance().Release();
}

void SearchLostVolume::ClearLostVolumeList()
{
    const tagDriveInfo* disk = pApp.m_pCurrentDrive;
    if (!disk)
        return;
    const uint32_t diskId = disk->dwId;
    tagDriveInfo* previous = nullptr;
    tagDriveInfo* record = pDriveListStart;
    while (record) {
        tagDriveInfo* next = record->pNext;
        if (!IsLostRecordOf(record, diskId)) {
            previous = record;
            record = next;
            continue;
        }
        m_removedIds << record->dwId;
        if (previous)
            previous->pNext = next;
        else
            pDriveListStart = next;
        if (pDriveListEnd == record)
            pDriveListEnd = previous;
        std::free(record->pAttachedData);
        std::free(record);
        record = next;
    }
}

void SearchLostVolume::RemoveLostItemFromTreeWidget()
{
    for (; m_nNextRemoved < m_removedIds.size(); ++m_nNextRemoved) {
        const QString id = QString::number(m_removedIds.at(m_nNextRemoved));
        QList<QTreeWidgetItem*> rows;
        ForEachRow(m_pDriveTree, [&](QTreeWidgetItem* row) {
            if (row->text(IdColumn) == id)
                rows << row;
        });
        for (QTreeWidgetItem* row : rows) {
            if (row == m_pDiskItem)
                m_pDiskItem = nullptr;
            delete row;
        }
    }
}

// Every lost volume of every disk leaves the drive list with the window.
void SearchLostVolume::ClearLostVolumes()
{
    if (pApp.m_pCurrentDrive && pApp.m_pCurrentDrive->dwVolumeKind == 1)
        pApp.m_pCurrentDrive = nullptr;
    tagDriveInfo* previous = nullptr;
    tagDriveInfo* record = pDriveListStart;
    while (record) {
        tagDriveInfo* next = record->pNext;
        if (record->dwParentId != 0 && record->dwVolumeKind == 1) {
            if (previous)
                previous->pNext = next;
            else
                pDriveListStart = next;
            if (pDriveListEnd == record)
                pDriveListEnd = previous;
            std::free(record->pAttachedData);
            std::free(record);
        } else {
            previous = record;
        }
        record = next;
    }
}

void SearchLostVolume::OnStartScan()
{
    if (pApp.m_bDriveListRefreshing || pApp.m_bThreadBusy)
        return;
    tagDriveInfo* record = pApp.m_pCurrentDrive;
    // Scan reads only a chosen record.
    if (!record)
        return;
    QString password;
    const TextWiper wiper(password);
    bool withPassword = false;
    if (record->dwParentId != 0) {
        if (record->bBootVolume == 1 && record->bHidden == 0) {
            const PermissionFacts facts = MachineFacts(record->bSIPRestricted, record->bHardwareEncryption, true);
            if (!RunDriveScanGate(this, facts))
                return;
        }
        if (record->bFileVault && !ChipEncrypted(*record)) {
            const PasswordAnswer answer = AskApfsPassword(&password, ApfsPasswordHint(*record));
            if (answer == PasswordAnswer::Cancel)
                return;
            withPassword = true;
        }
    }
    if (!SourceCanBeScanned(record, false))
        return;
    OnInitScanResults();
    SaveWindowGeometry(this);
    hide();
    ScanResults* window = pApp.m_pResultsWindow;
    if (withPassword)
        window->SetPassword(password);
    const bool started = pApp.m_bDeepScanDrivePage ? window->OnDeepScanFromDriveWindow() : window->OnStartScanningProcess();
    if (!started) {
        OnThisPage();
        return;
    }
    RestoreWindowGeometry(window);
    window->show();
}

void SearchLostVolume::OnInitScanResults()
{
    ScanResults* window = ReplaceResultsWindow();
    connect(window, &ScanResults::OnGoBack, this, &SearchLostVolume::OnThisPage, Qt::UniqueConnection);
}

void SearchLostVolume::OnWidgetDisable()
{
    if (!isVisible())
        return;
    pApp.m_bDriveListRefreshing = 1;
    m_pLabServiceButton->setEnabled(true);
    m_pHelpButton->setEnabled(true);
    for (QPushButton* button :
         {m_pSettingsButton, m_pResumeButton, m_pBackButton, m_pForwardButton, m_pSearchButton, m_pScanButton})
        button->setEnabled(false);
    RestartScanAnimation(m_pRefreshMovie, this, m_pRefreshMovieLabel);
    m_pRefreshMovieLabel->show();
    m_pRefreshLabel->show();
}

void SearchLostVolume::OnLoadingDrive()
{
    if (!isVisible())
        return;
    if (m_pRefreshMovie)
        m_pRefreshMovie->stop();
    for (QPushButton* button : {m_pLabServiceButton, m_pSettingsButton, m_pResumeButton, m_pHelpButton, m_pBackButton})
        button->setEnabled(true);
    for (QPushButton* button : {m_pForwardButton, m_pSearchButton, m_pScanButton})
        button->setEnabled(false);
    // The rebuild replaced every record: nothing chosen before is left.
    pApp.m_pCurrentDrive = nullptr;
    m_pDiskItem = nullptr;
    m_pRefreshMovieLabel->clear();
    m_pRefreshMovieLabel->hide();
    m_pRefreshLabel->hide();
    ResetDeepScan(false);
    ShowDriveList();
    pApp.m_bDriveListRefreshing = 0;
    m_pDriveTree->setSelectionMode(QAbstractItemView::SingleSelection);
    if (pApp.m_pDriveListWindow)
        pApp.m_pDriveListWindow->DriveRefreshFromOtherPage();
}

void SearchLostVolume::OnBack()
{
    if (IsBusy() || AskToSaveBeforeLeaving() == LeaveAnswer::Stay)
        return;
    // The lost volumes found here are no volumes of the other pages.
    ClearLostVolumes();
    m_startSectors.clear();
    m_pDiskItem = nullptr;
    m_pHiddenLabel->hide();
    SaveWindowGeometry(this);
    hide();
    emit OnGoBack();
}

void SearchLostVolume::OnClose()
{
    close();
}

void SearchLostVolume::closeEvent(QCloseEvent* event)
{
    // Leaving for a sibling program ends the window without a question.
    if (m_bQuitting) {
        event->accept();
        return;
    }
    if (IsBusy()) {
        event->ignore();
        return;
    }
    const bool unsaved = !pApp.m_bLostVolumeSaving && !m_startSectors.isEmpty();
    if (unsaved) {
        if (AskToSaveBeforeLeaving() == LeaveAnswer::Stay) {
            event->ignore();
            return;
        }
    } else if (!AskCloseQuestion(pApp.m_nEdition == 32 ? tr("Do you want to close Zuderaz Photo Recovery?")
                                                        : tr("Do you want to close Zuderaz Data Recovery?"))) {
        event->ignore();
        return;
    }
    if (!ConsultBeforeQuitting()) {
        // The window stays; the answer to the save question already took the
        // found volumes out of the drive list, so their rows go too.
        event->ignore();
        if (unsaved) {
            m_startSectors.clear();
            m_pDiskItem = nullptr;
            ShowDriveList();
        }
        return;
    }
    event->accept();
    QCoreApplication::exit(0);
}
