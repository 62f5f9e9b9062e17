// The lost-volume page: its making, its texts, the start of the scan of a
// found volume and the leaving of the page.

#include "recovery/lostvolume/SearchLostVolume.h"

#include "recovery/DiskManager/ApfsSectorDecryptor.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/lostvolume/SearchLostVolumeRows.h"
#include "recovery/pages/CoreStorageUnlock.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/results/ScanResults.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/PasswordDialogs.h"
#include "recovery/widgets/ScanAnimation.h"
#include "recovery/widgets/Switches.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

using namespace SearchLostVolumeRows;

namespace {

// Template for PageButton: %1 is the image for the normal, hover and pressed states, %2 the one
// for the disabled state.
const char* const kPageButtonStyle =
    "QPushButton{border-image: url(:/images/SearchLostVolume/%1.png); color: white;}"
    "QPushButton:hover{border-image: url(:/images/SearchLostVolume/%1.png)}"
    "QPushButton:pressed{border-image: url(:/images/SearchLostVolume/%1.png)}"
    "QPushButton:disabled{border-image: url(:/images/SearchLostVolume/%2.png); color: rgb(150, 150, 160);}";

// Sets font and colours through the palette, so the text turns dark grey by itself when the widget
// is disabled. The Window colour shows just on widgets that fill their background, as
// m_pRefreshLabel does.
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

// The button is made without a parent; it gets one when the layout holding it is installed on a
// widget. Passing the same image twice, as Stop does, gives a button whose picture doesn't change
// when disabled.
QPushButton* PageButton(const char* image, const char* disabledImage)
{
    auto* button = new QPushButton;
    button->setFixedSize(118, 45);
    button->setFont(QFont(QStringLiteral("Helvetica Neue"), 16));
    button->setStyleSheet(QString::fromLatin1(kPageButtonStyle).arg(QLatin1String(image), QLatin1String(disabledImage)));
    return button;
}

}  // namespace

// The order of the steps matters. CreateOptionWidget uses m_pForwardButton, which must exist by
// then, and CreateCentralLayout places the panel that CreateOptionWidget built. ConnectSignals
// comes after them because it connects the page's buttons, tree and threads without testing the
// widgets for null.
SearchLostVolume::SearchLostVolume(QWidget* parent) : MainWindowFrame(PhysicalDiskPage, parent)
{
    setObjectName(QStringLiteral("SearchLostVolumeWin"));
    resize(960, 650);
    // State 0 stands for a page still being built; RetranslatePage gives it the heading of state
    // 6, the state the constructor ends on.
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
    // The global pointer is cleared just when it still names this window, so the entry of another
    // window that has taken its place survives.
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

// True while a drive list refresh, a search or one of the three refresh threads is running. OnBack
// and closeEvent refuse to leave then, since that work still reports to this page.
bool SearchLostVolume::IsBusy() const
{
    return pApp.m_bDriveListRefreshing || pApp.m_bThreadBusy || m_SearchThread.isRunning() || m_DriveRefreshThread.isRunning()
           || m_CreateImageRefreshThread.isRunning() || m_ResumeRefreshThread.isRunning();
}

// Builds the page from the inside out: widgets first, then their texts, then the nested layouts.
// The widgets without a parent pass to m_pOptionWidget when the outer grid is set on it.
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
    // The hidden columns carry data rather than text for the user: RetranslatePage reads the row's
    // type number back from IdTypeColumn.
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
    // This layout sits on the tree itself, so the animation and its text float over the rows. The
    // stretching columns 0 and 3 keep them in the middle. Both stay hidden until OnWidgetDisable
    // shows them.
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
    // Keeps the progress bar from changing width as the text beside it grows from one digit to
    // three.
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
    // Comes before RetranslatePage, which fills the switch's label, and before the bottom row,
    // which takes its frame.
    CreateDeepScanSlider();
    // Needs the tree, captions and buttons made above, as it sets their texts without testing for
    // null.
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
    // The frame exists just when CreateDeepScanSlider found its flag set; otherwise column 0
    // merely stretches and pushes the buttons to the right.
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
    // Without this the panel would not paint the Window colour given to its palette below.
    m_pOptionWidget->setAutoFillBackground(true);
    QPalette panel = m_pOptionWidget->palette();
    panel.setColor(QPalette::Window, QColor(96, 96, 109));
    m_pOptionWidget->setPalette(panel);
    m_pOptionWidget->setLayout(grid);

    // Starts the page with Search alone visible in the shared cell. Search and Forward are
    // disabled because no disk has been chosen yet.
    SetProgressVisible(false);
    m_pStopButton->hide();
    m_pScanButton->hide();
    m_pSearchButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
}

// Makes the deep scan switch if the application's plist asks for it. Otherwise its pointers stay
// unset, which is why code using the switch, its label or its frame outside this method tests for
// them first.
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
    // Puts the switch, its picture and the global flag into the same off state and hides the
    // frame.
    ResetDeepScan(false);
}

// Snaps the switch to one of its ends and copies the result to the global flag that OnStartScan
// reads. A value of 50 becomes 100 and on; 49 becomes 0 and off.
void SearchLostVolume::OnSetSliderImage()
{
    if (!m_pDeepScanSwitch)
        return;
    const bool on = m_pDeepScanSwitch->value() >= 50;
    DressSwitch(m_pDeepScanBase, m_pDeepScanSwitch, on);
    m_pDeepScanSwitch->setValue(on ? 100 : 0);
    pApp.m_bDeepScanDrivePage = on ? 1 : 0;
}

// Turns deep scan off and shows or hides its frame. It runs when the switch is made and after a
// drive list refresh, so an earlier choice doesn't carry over to a newly listed disk.
void SearchLostVolume::ResetDeepScan(bool showFrame)
{
    if (!m_pDeepScanSwitch)
        return;
    pApp.m_bDeepScanDrivePage = 0;
    m_pDeepScanSwitch->setValue(0);
    // Called directly, so the picture and the flag follow the value without relying on a signal
    // from setValue.
    OnSetSliderImage();
    m_pDeepScanFrame->setVisible(showFrame);
}

// Stacks the title strip above the option panel, so both must have been made before this runs.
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

// Joins three sources of events to the page: the shared wait dialog, the search thread and the
// page's own refresh threads. The refresh threads share OnWidgetDisable as their start but end in
// different slots, depending on what the refresh was for.
void SearchLostVolume::ConnectSignals()
{
    // The wait dialog may not exist; the page then hears of refreshes from its own threads alone.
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
    // Queued, so AskStop runs later from this window's event loop and not inside the call that
    // emits Parked.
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

// Sets the page's texts in the current language. It runs once while the page is built and again on
// each language change, so it must work in any page state and with rows already in the tree.
void SearchLostVolume::RetranslatePage()
{
    // Indexed by m_nPageState. The entries are merely marked for translation here; tr() is applied
    // at each call, because a static table filled with translated text would keep the first
    // language.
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
    // The caption depends on the chosen record: a parentless one of type 5 or 8 is called a disk
    // image. No record, or any other kind, gets the plain disk caption.
    const tagDriveInfo* current = pApp.m_pCurrentDrive;
    if (current && current->dwParentId == 0 && (current->dwDiskType == 5 || current->dwDiskType == 8))
        m_pScanningCaption->setText(tr("Scanning Selected Disk Image:"));
    else
        m_pScanningCaption->setText(tr("Scanning Selected Disk:"));
    m_pSectorCaption->setText(tr("Reading Sector:"));
    m_pProgressCaption->setText(tr("Search Progress:"));
    m_pFoundCaption->setText(tr("Lost Volume Found:"));
    // Labels are assigned by position, so this list must follow the numeric order of the column
    // constants, hidden columns included.
    m_pDriveTree->setHeaderLabels({QString(15, QLatin1Char(' ')) + tr("Disk"), QStringLiteral("ID"),
                                   tr("Size") + QStringLiteral("  "), QLatin1Char(' ') + tr("Kind"),
                                   QLatin1Char(' ') + tr("File System"), QStringLiteral("IDType"),
                                   tr("Start Sector") + QStringLiteral("  ")});
    m_pDriveTree->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_pDriveTree->headerItem()->setTextAlignment(StartColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_pRefreshLabel->setText(QStringLiteral("   ") + tr("Refreshing Drive List, Please wait...") + QStringLiteral("   "));
    // The kind is derived again from the stored type number, not from the text shown, so it works
    // whatever language the row was filled in. A number without a case leaves the text alone.
    ForEachRow(m_pDriveTree, [](QTreeWidgetItem* row) {
        switch (row->text(IdTypeColumn).toInt()) {
        case PhysicalDrive: row->setText(KindColumn, tr("Physical Drive")); break;
        case LogicalVolume: row->setText(KindColumn, tr("Logical Volume")); break;
        case LostVolume: row->setText(KindColumn, tr("Lost Volume")); break;
        case PhysicalDriveImage: row->setText(KindColumn, tr("Physical Drive Image")); break;
        case ExternalDriveImage: row->setText(KindColumn, tr("External Drive Image")); break;
        case ExternalDrive: row->setText(KindColumn, tr("External Drive")); break;
        // The disks of a reopened scan file.
        case SavedDrive: row->setText(KindColumn, tr("Physical Drive")); break;
        case SavedImage: row->setText(KindColumn, tr("Drive Image")); break;
        default: break;
        }
    });
}

void SearchLostVolume::changeEvent(QEvent* event)
{
    // The tree pointer is tested because a language event may come before the page's widgets
    // exist. The event goes on to the base class in either case.
    if (event->type() == QEvent::LanguageChange && m_pDriveTree) {
        RetranslateChrome();
        RetranslatePage();
        OnLanguageChangeCheckBoxUpdate();
    }
    MainWindowFrame::changeEvent(event);
}

// Starts scanning the chosen record in a new results window. The checks and questions that can end
// the attempt come first, while this page is still visible and the previous results are untouched.
// After that the page hides, and it comes back if the scan doesn't start.
void SearchLostVolume::OnStartScan()
{
    // A refresh replaces the drive records, so the current pointer must not be used while one is
    // running.
    if (pApp.m_bDriveListRefreshing || pApp.m_bThreadBusy)
        return;
    tagDriveInfo* record = pApp.m_pCurrentDrive;
    // Scan reads only a chosen record.
    if (!record)
        return;
    QString password;
    // Declared after password, so on every return path it is destroyed first, while the text it
    // was given still exists.
    const TextWiper wiper(password);
    bool withPassword = false;
    // A whole disk has no parent and skips both the permission gate and the password question;
    // these concern single volumes.
    if (record->dwParentId != 0) {
        // The gate applies to a boot volume that isn't hidden. If it refuses, the page stays as it
        // was.
        if (record->bBootVolume == 1 && record->bHidden == 0) {
            const PermissionFacts facts = MachineFacts(record->bSIPRestricted, record->bHardwareEncryption, true);
            if (!RunDriveScanGate(this, facts))
                return;
        }
        // A password is asked for when the volume has FileVault on and ChipEncrypted says no. Any
        // answer but Cancel goes on, with withPassword recording that the text must be handed
        // over.
        if (record->bFileVault && !ChipEncrypted(*record)) {
            const PasswordAnswer answer = AskApfsPassword(&password, ApfsPasswordHint(*record));
            if (answer == PasswordAnswer::Cancel)
                return;
            withPassword = true;
        }
    }
    // The last point at which the attempt can end without replacing the results window.
    if (!SourceCanBeScanned(record, false))
        return;
    // Must run before m_pResultsWindow is read below, since it replaces that window; a pointer
    // taken earlier could be stale.
    OnInitScanResults();
    // Saved before hiding, so that the results window can be given a stored geometry before it is
    // shown.
    SaveWindowGeometry(this);
    hide();
    ScanResults* window = pApp.m_pResultsWindow;
    // Handed over before either start call, so the scan has the password from its beginning.
    if (withPassword)
        window->SetPassword(password);
    // The flag set by OnSetSliderImage chooses the kind of scan. Both calls return whether it
    // started; on false this page returns and the results window is not shown from here.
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
    // A unique connection keeps one go-back signal from calling OnThisPage twice, should the same
    // window be connected again.
    connect(window, &ScanResults::OnGoBack, this, &SearchLostVolume::OnThisPage, Qt::UniqueConnection);
}

// First half of a drive list refresh: it locks the page and shows the animation until
// OnLoadingDrive undoes both. A hidden page ignores the signal, which the shared wait dialog can
// send while another page is in front.
void SearchLostVolume::OnWidgetDisable()
{
    if (!isVisible())
        return;
    // While this is set, IsBusy is true and OnStartScan returns at once, so neither leaving nor
    // scanning can begin during the refresh.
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

// Second half of a refresh: it drops what pointed into the old list, fills the tree again and
// unlocks the page.
void SearchLostVolume::OnLoadingDrive()
{
    if (!isVisible())
        return;
    if (m_pRefreshMovie)
        m_pRefreshMovie->stop();
    for (QPushButton* button : {m_pLabServiceButton, m_pSettingsButton, m_pResumeButton, m_pHelpButton, m_pBackButton})
        button->setEnabled(true);
    // These buttons act on a chosen row, and the refresh leaves none chosen, so they stay disabled
    // while the navigation buttons come back.
    for (QPushButton* button : {m_pForwardButton, m_pSearchButton, m_pScanButton})
        button->setEnabled(false);
    // The rebuild replaced every record: nothing chosen before is left.
    pApp.m_pCurrentDrive = nullptr;
    // The row pointer is dropped before ShowDriveList refills the tree, as the row it names may
    // not survive that.
    m_pDiskItem = nullptr;
    m_pRefreshMovieLabel->clear();
    m_pRefreshMovieLabel->hide();
    m_pRefreshLabel->hide();
    ResetDeepScan(false);
    ShowDriveList();
    // Lowered after the tree is filled, so the page counts as busy until its list is complete.
    pApp.m_bDriveListRefreshing = 0;
    m_pDriveTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The drive list page shows the same records, so it is told to refresh as well, once the flag
    // is down.
    if (pApp.m_pDriveListWindow)
        pApp.m_pDriveListWindow->DriveRefreshFromOtherPage();
}

// Leaves for the previous page unless work is running or the user chooses to stay. The busy test
// comes first, so no save question appears during a search.
void SearchLostVolume::OnBack()
{
    if (IsBusy() || AskToSaveBeforeLeaving() == LeaveAnswer::Stay)
        return;
    // The lost volumes found here are no volumes of the other pages.
    ClearLostVolumes();
    // With no start sectors left, closeEvent no longer sees unsaved volumes and won't ask about
    // them again.
    m_startSectors.clear();
    m_pDiskItem = nullptr;
    m_pHiddenLabel->hide();
    SaveWindowGeometry(this);
    hide();
    // Emitted after the geometry is saved and this window is hidden, so the page that answers the
    // signal doesn't appear beside it.
    emit OnGoBack();
}

// Goes through close(), so the checks in closeEvent apply here too.
void SearchLostVolume::OnClose()
{
    close();
}

// Decides whether the program may end. A busy page refuses silently; otherwise the user gets one
// question, about saving or about closing, and ConsultBeforeQuitting has the final word. Each
// refusal must ignore the event, or the window would close anyway.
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
    // Found volumes count as unsaved while their start sectors are held and m_bLostVolumeSaving is
    // 0. The save question then takes the place of the plain closing question.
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
        // Without unsaved volumes the save question was not asked, so the list is unchanged and
        // needs no refill.
        if (unsaved) {
            m_startSectors.clear();
            m_pDiskItem = nullptr;
            ShowDriveList();
        }
        return;
    }
    event->accept();
    // Accepting the event closes just this window; exit() ends the event loop even if other
    // windows, such as hidden pages, still exist.
    QCoreApplication::exit(0);
}
