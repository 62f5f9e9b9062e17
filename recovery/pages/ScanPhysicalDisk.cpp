/*
 * Lists whole disks and opened disk images and starts a raw scan of the chosen one. ShowDriveList
 * makes the rows from the global record list and keeps each record's id in a hidden column; a
 * click turns the id back into pApp.m_pCurrentDrive, which the scan reads. The list is refreshed
 * either through QWaitClass or through the page's own KEXT thread, and both endings drop the
 * chosen record, because a rebuild replaces the records. While either refresh runs, selecting,
 * scanning and going back are refused. A scan passes the permission gate or the image test, then
 * the source check, before the results window replaces this page.
 */
#include "recovery/pages/ScanPhysicalDisk.h"
#include "recovery/widgets/ScanAnimation.h"

#include "recovery/DiskManager/DriveListBuild.h"
#include "recovery/DiskManager/DiskReaderIdentity.h"
#include "recovery/DiskManager/DriveList.h"
#include "recovery/DiskManager/DrivePageFilter.h"
#include "recovery/DiskManager/RecordFields.h"
#include "recovery/chrome/HelpLinks.h"
#include "recovery/core/FsCodes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/KextWaiting.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/permissions/KextDialogs.h"
#include "recovery/permissions/PermissionGate.h"
#include "recovery/results/ScanResults.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTreeWidget>

#include <unistd.h>

namespace {

// The hidden columns hold data for the code: IdColumn the record's id, IdTypeColumn the kind. The
// order must agree with the seven header labels in RetranslatePage, which are assigned by
// position.
enum Column { NameColumn, IdColumn, SizeColumn, KindColumn, SpareColumn, IdTypeColumn, TailColumn, ColumnCount };
// Written as text into IdTypeColumn, so that a row's kind can be read back as a number whatever
// the interface language.
constexpr int kPhysical = 1;
constexpr int kExternal = 13;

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

} // namespace

ScanPhysicalDisk::ScanPhysicalDisk(QWidget* parent) : MainWindowFrame(PhysicalDiskPage, parent)
{
    setObjectName(QStringLiteral("ScanPhysicalDiskWin"));
    resize(960, 650);
    MoveCenter();
    CreateTitlebarLayout();
    // The option widget must exist before CreateCentralLayout puts it into the window, and the
    // scan button and the tree before ConnectSignals connects them.
    CreateOptionWidget();
    CreateCentralLayout();
    for (QWidget* widget : {static_cast<QWidget*>(m_pTitleBarStrip), static_cast<QWidget*>(m_pOptionWidget),
                            static_cast<QWidget*>(m_pSettingsButton), static_cast<QWidget*>(m_pResumeButton),
                            static_cast<QWidget*>(m_pHelpButton), static_cast<QWidget*>(m_pHeadingLabel),
                            static_cast<QWidget*>(m_pScanButton)})
        widget->setFocusPolicy(Qt::NoFocus);
    CreateMenuSettings();
    CreateResumeAction();
    ConnectSignals();
}

ScanPhysicalDisk::~ScanPhysicalDisk()
{
    // Clears the shared pointer only if it still means this page, so that another page registered
    // there in the meantime is left alone.
    if (pApp.m_pScanPhysicalDisk == this)
        pApp.m_pScanPhysicalDisk = nullptr;
}

QString ScanPhysicalDisk::HelpPageFile() const
{
    return QLatin1String(kDrivePageHelp);
}

// Covers the refresh that OnWidgetDisable starts. The KEXT thread does not set this flag here, so
// callers test m_KextRefreshThread.isRunning() as well.
bool ScanPhysicalDisk::IsBusy() const
{
    return pApp.m_bDriveListRefreshing;
}

void ScanPhysicalDisk::CreateOptionWidget()
{
    m_pHeadingLabel = new QLabel;
    WhiteText(m_pHeadingLabel, 30);
    m_pHeadingLabel->setFixedHeight(60);
    m_pDescriptionLabel = new QLabel;
    WhiteText(m_pDescriptionLabel, 13);
    m_pDescriptionLabel->setWordWrap(true);
    // Three lines at the layout's face; a wider face or a longer translation
    // takes from the list below, not from the text.
    m_pDescriptionLabel->setMinimumHeight(60);
    m_pScanButton = new QPushButton;
    m_pScanButton->setObjectName(QStringLiteral("ScanButton"));
    m_pScanButton->setFixedSize(118, 45);
    m_pScanButton->setFont(QFont(QStringLiteral("Helvetica Neue"), 16));
    m_pScanButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/images/SearchLostVolume/img_Search.png); color: white;}"
                       "QPushButton:hover{border-image: url(:/images/SearchLostVolume/img_Search.png)}"
                       "QPushButton:pressed{border-image: url(:/images/SearchLostVolume/img_Search.png)}"
                       "QPushButton:disabled{border-image: url(:/images/SearchLostVolume/img_SearchDisable.png); "
                       "color: rgb(150, 150, 160);}"));

    m_pDiskTree = new QTreeWidget;
    m_pDiskTree->setObjectName(QStringLiteral("DiskTree"));
    m_pDiskTree->setFrameShape(QFrame::NoFrame);
    m_pDiskTree->setAlternatingRowColors(true);
    m_pDiskTree->setColumnCount(ColumnCount);
    for (int column : {IdColumn, SpareColumn, IdTypeColumn, TailColumn})
        m_pDiskTree->setColumnHidden(column, true);
    m_pDiskTree->setColumnWidth(NameColumn, 400);
    m_pDiskTree->setColumnWidth(IdColumn, 50);
    m_pDiskTree->setColumnWidth(SizeColumn, 150);
    m_pDiskTree->setColumnWidth(KindColumn, 200);
    m_pDiskTree->setFont(QFont(QStringLiteral("Helvetica Neue"), 10));
    m_pDiskTree->setTextElideMode(Qt::ElideRight);
    m_pDiskTree->setMinimumWidth(255);
    m_pDiskTree->setRootIsDecorated(false);
    m_pDiskTree->header()->setStretchLastSection(true);
    QPalette palette = m_pDiskTree->palette();
    palette.setColor(QPalette::Highlight, QColor(51, 153, 255));
    palette.setColor(QPalette::WindowText, QColor(116, 116, 141));
    palette.setColor(QPalette::Base, QColor(225, 225, 239));
    palette.setColor(QPalette::Window, QColor(225, 225, 239));
    palette.setColor(QPalette::AlternateBase, QColor(206, 206, 223));
    m_pDiskTree->setPalette(palette);
    m_pDiskTree->setStyleSheet(QStringLiteral(
        "QHeaderView::section{background-color: rgb(66,66,76); color: white; border: 1px solid #74748D; "
        "height: 26px; margin: 0px;} QTreeWidget::item:selected{background: #3399FF;}"));
    m_pDiskTree->header()->setFont(QFont(QStringLiteral("Helvetica Neue"), 14));

    m_pRefreshMovieLabel = new QLabel;
    m_pRefreshMovieLabel->setFixedSize(32, 32);
    m_pRefreshMovieLabel->setAlignment(Qt::AlignCenter);
    m_pRefreshLabel = new QLabel;
    m_pRefreshLabel->setFixedHeight(32);
    // Filled with the colour that WhiteText sets, so that the notice can be read over the rows
    // beneath it.
    m_pRefreshLabel->setAutoFillBackground(true);
    WhiteText(m_pRefreshLabel, 12);
    // A layout on the tree itself lays the movie and the notice over the list; the equal stretches
    // of columns 0 and 3 keep the pair in the middle.
    auto* overlay = new QGridLayout(m_pDiskTree);
    overlay->setColumnStretch(0, 1);
    overlay->addWidget(m_pRefreshMovieLabel, 0, 1);
    overlay->addWidget(m_pRefreshLabel, 0, 2);
    overlay->setColumnStretch(3, 1);
    m_pRefreshMovieLabel->hide();
    m_pRefreshLabel->hide();
    // Writes into the labels, the button and the tree made above, so it cannot be called before
    // they all exist.
    RetranslatePage();

    auto* list = new QGridLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->setColumnMinimumWidth(0, 50);
    list->addWidget(m_pDescriptionLabel, 0, 1);
    list->addWidget(m_pDiskTree, 1, 1);
    list->setRowMinimumHeight(2, 10);
    list->setColumnMinimumWidth(2, 50);
    auto* bottom = new QGridLayout;
    bottom->setColumnStretch(0, 1);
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
    grid->setRowMinimumHeight(4, 60);
    grid->addLayout(bottom, 5, 0);
    grid->setRowMinimumHeight(6, 8);
    m_pOptionWidget = new QLabel;
    m_pOptionWidget->setScaledContents(true);
    m_pOptionWidget->setAutoFillBackground(true);
    QPalette panel = m_pOptionWidget->palette();
    panel.setColor(QPalette::Window, QColor(96, 96, 109));
    panel.setColor(QPalette::Base, QColor(96, 96, 109));
    m_pOptionWidget->setPalette(panel);
    // The widgets in the nested grids were created without a parent; setting the layout makes the
    // panel their owner.
    m_pOptionWidget->setLayout(grid);
    setMouseTracking(true);
    // No disk is chosen yet, so neither Scan nor the forward button may start anything.
    SetScanEnabled(false);
}

void ScanPhysicalDisk::CreateCentralLayout()
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::NoFrame);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, QColor(37, 37, 57));
    frame->setPalette(palette);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_pTitleBarStrip, 0, 0);
    grid->addWidget(m_pOptionWidget, 1, 0);
    setCentralWidget(frame);
}

void ScanPhysicalDisk::ConnectSignals()
{
    // The wait object is optional. Where it exists, its two signals bracket a refresh: the first
    // locks the page, the second fills the list and unlocks it.
    if (pApp.m_pWaitDlg) {
        connect(pApp.m_pWaitDlg, &QWaitClass::WidgetDisable, this, &ScanPhysicalDisk::OnWidgetDisable);
        connect(pApp.m_pWaitDlg, &QWaitClass::IntimateToRefreshDrives, this, &ScanPhysicalDisk::OnLoadingDrive);
    }
    // The page's own refresh, started when the extension steps are done. It shows its progress in
    // the guidance dialogs and may go on to the scan by itself.
    connect(&m_KextRefreshThread, &QThreadLoad::OnRefreshing, this, &ScanPhysicalDisk::DriveRefreshingStartForKEXT);
    connect(&m_KextRefreshThread, &QThreadLoad::OnLoading, this, &ScanPhysicalDisk::DriveRefreshingEndForKEXT);
    connect(m_pScanButton, &QPushButton::clicked, this, &ScanPhysicalDisk::OnScanPhysicalDisk);
    connect(m_pBackButton, &QPushButton::clicked, this, &ScanPhysicalDisk::OnBack);
    connect(m_pForwardButton, &QPushButton::clicked, this, &ScanPhysicalDisk::OnNext);
    connect(m_pDiskTree, &QTreeWidget::itemClicked, this, &ScanPhysicalDisk::OnDriveSelection);
}

void ScanPhysicalDisk::RetranslatePage()
{
    m_pScanButton->setText(tr("Scan"));
    m_pHeadingLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), pApp.m_bSpanish ? 26 : 30));
    m_pHeadingLabel->setText(tr("Scan Hard Drive"));
    m_pDescriptionLabel->setText(
        tr("To recover photos from the lost volume, select the hard drive of the lost volume and click \u2018Scan\u2019. "
           "This process will scan the complete hard drive in \u2018Raw\u2019 mode to recover your photos and other "
           "media files."));
    m_pDiskTree->setHeaderLabels({QString(15, QLatin1Char(' ')) + tr("Disk"), QStringLiteral("ID"),
                                  tr("Size") + QStringLiteral("  "), QLatin1Char(' ') + tr("Kind"), QString(),
                                  QStringLiteral("IDType"), QString()});
    m_pDiskTree->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_pRefreshLabel->setText(QStringLiteral("   ") + tr("Refreshing Drive List, Please wait...") + QStringLiteral("   "));
    // Rows already listed are translated in place from the number in IdTypeColumn, 13 being
    // external, so a language change needs no new list and keeps the selection.
    for (int row = 0; row < m_pDiskTree->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_pDiskTree->topLevelItem(row);
        item->setText(KindColumn, item->text(IdTypeColumn).toInt() == kExternal ? tr("External Drive") : tr("Physical Drive"));
    }
}

void ScanPhysicalDisk::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_pDiskTree) {
        setWindowTitle(QString());
        RetranslateChrome();
        RetranslatePage();
        OnLanguageChangeCheckBoxUpdate();
    }
    MainWindowFrame::changeEvent(event);
}

// The forward button does the same as Scan, since OnNext calls OnScanPhysicalDisk, so the two are
// switched together.
void ScanPhysicalDisk::SetScanEnabled(bool enabled)
{
    m_pScanButton->setEnabled(enabled);
    m_pForwardButton->setEnabled(enabled);
}

void ScanPhysicalDisk::ShowDriveList()
{
    // The number of the list these rows are made from. It is taken before the loop, so any later
    // rebuild gives a different number and OnThisPage knows that the ids in the rows are out of
    // date.
    m_nListedGeneration = DriveListGeneration();
    m_pDiskTree->clear();
    m_pDiskTree->setIconSize(QSize(40, 40));
    m_pDiskTree->clearSelection();
    const QFont rowFont(QStringLiteral("Helvetica Neue"), 13);
    const QString systemDisk = RunningSystemWholeDisk();
    for (const tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        // Only records without a parent get a row, the same test by which OnDriveSelection looks
        // them up.
        if (record->dwParentId != 0)
            continue;
        QCoreApplication::processEvents();
        // Opened disk images are listed too: the scan of a whole image is what
        // a person does with a card image.
        const bool image = record->dwDiskType == 5;
        if ((record->dwDiskType != 1 && !image) || HiddenFromDrivePage(*record, systemDisk))
            continue;
        // The kind comes from bRemovable alone, for images too: 1 is external unless the record is
        // an iPod, 0 is physical, and a record with any other value, say 2, gets no row.
        int kind;
        if (record->bRemovable == 1) {
            if (record->bIPod)
                continue;
            kind = kExternal;
        } else if (record->bRemovable == 0) {
            kind = kPhysical;
        } else {
            continue;
        }
        auto* item = new QTreeWidgetItem(m_pDiskTree);
        item->setText(NameColumn, Utf16Text(record->wszDisplayName, record->dwNameLength, 128));
        item->setIcon(NameColumn, QIcon(kind == kExternal ? QStringLiteral(":/images/SearchLostVolume/img_ExternalDrive.png")
                                                          : QStringLiteral(":/images/SearchLostVolume/img_Drive.png")));
        item->setSizeHint(NameColumn, QSize(50, 50));
        // The link from the row back to its record. OnDriveSelection parses this text, so it must
        // stay a plain decimal number.
        item->setText(IdColumn, QString::number(record->dwId));
        // simplified() removes padding and doubled spaces from the record's text; the one space
        // added keeps the right-aligned size off the column's edge.
        item->setText(SizeColumn, Latin1Text(record->szSizeText, 32).simplified() + QLatin1Char(' '));
        item->setText(KindColumn, kind == kExternal ? tr("External Drive") : tr("Physical Drive"));
        item->setText(SpareColumn, QStringLiteral("--"));
        item->setText(IdTypeColumn, QString::number(kind));
        item->setText(TailColumn, QStringLiteral("-- "));
        for (int column : {NameColumn, SizeColumn, KindColumn, SpareColumn, TailColumn})
            item->setFont(column, rowFont);
        item->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(TailColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_pDiskTree->clearSelection();
}

// Finds the record for the clicked row. The pointer it stores leads into the global list and holds
// only until the next rebuild, which is why clicks are refused during a refresh and why both
// refresh endings set it to null.
void ScanPhysicalDisk::OnDriveSelection(QTreeWidgetItem* item, int)
{
    if (pApp.m_bDriveListRefreshing || m_KextRefreshThread.isRunning() || !item || pApp.m_bThreadBusy)
        return;
    const unsigned int id = item->text(IdColumn).toUInt();
    // Cleared first, so that a row whose record is gone or no longer fits leaves nothing chosen
    // and Scan disabled.
    pApp.m_pCurrentDrive = nullptr;
    SetScanEnabled(false);
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        if (record->dwParentId != 0 || record->dwId != id)
            continue;
        // The type decides how the scan starts. A row with id 3 whose record has type 1 sets
        // m_bImageSource to 0; with type 5 it sets 1, and OnScanPhysicalDisk then tries to open
        // the image file first.
        if (record->dwDiskType == 1 && record->bRemovable <= 1) {
            pApp.m_pCurrentDrive = record;
            pApp.m_bImageSource = 0;
            break;
        }
        if (record->dwDiskType == 5) {
            pApp.m_pCurrentDrive = record;
            pApp.m_bImageSource = 1;
            break;
        }
    }
    SetScanEnabled(pApp.m_pCurrentDrive != nullptr);
}

void ScanPhysicalDisk::OnNext()
{
    OnScanPhysicalDisk();
}

void ScanPhysicalDisk::OnThisPage()
{
    // The rows carry the ids of the list they were made from: after another
    // page rebuilt or replaced it, a click would choose whatever record now
    // has the id.
    if (m_nListedGeneration != DriveListGeneration()) {
        pApp.m_pCurrentDrive = nullptr;
        SetScanEnabled(false);
        ShowDriveList();
    }
    MainWindowFrame::OnThisPage();
}

void ScanPhysicalDisk::OnBack()
{
    // Leaving in the middle of a refresh must not happen: OnLoadingDrive returns at once on a
    // hidden page and would then leave m_bDriveListRefreshing set.
    if (pApp.m_bDriveListRefreshing || m_KextRefreshThread.isRunning())
        return;
    SaveWindowGeometry(this);
    hide();
    emit OnGoBack();
}

void ScanPhysicalDisk::OnClose()
{
    close();
}

void ScanPhysicalDisk::closeEvent(QCloseEvent* event)
{
    // Leaving for a sibling program ends the page without a question.
    if (m_bQuitting) {
        event->accept();
        return;
    }
    // Work in progress refuses the close without asking. The question comes next, and
    // ConsultBeforeQuitting is called only after a Yes, as the || stops at the first refusal.
    if (IsBusy() || pApp.m_bThreadBusy || m_KextRefreshThread.isRunning()) {
        event->ignore();
        return;
    }
    // Only Yes closes: a question dismissed without an answer keeps the page,
    // as a closed page would leave the program running without a window.
    if (!AskCloseQuestion(tr("Do you want to close Zuderaz Photo Recovery?")) || !ConsultBeforeQuitting()) {
        event->ignore();
        return;
    }
    event->accept();
    // Accepting the event only closes this window; the event loop is ended explicitly.
    QCoreApplication::exit(0);
}

// Called for each scan before pApp.m_pResultsWindow is used. The window is replaced each time, so
// its way back to this page has to be connected anew.
void ScanPhysicalDisk::OnInitScanResults()
{
    ScanResults* window = ReplaceResultsWindow();
    connect(window, &ScanResults::OnGoBack, this, &ScanPhysicalDisk::OnThisPage);
}

// Hands the guidance dialog to the shared helper together with the page's two dialog pointers. The
// callback leads to OnKEXTStepsFinished, where an interrupted scan is taken up again.
void ScanPhysicalDisk::KeepGuidance(QDialog* guidance)
{
    KeepKextGuidance(guidance, m_pAllowKEXTLoadDlg, m_pAllowKEXTPendingDlg, this, [this] { OnKEXTStepsFinished(); });
}

// The start asked for by the user, from Scan or the forward button. It does the checks that depend
// on the kind of source and leaves the scan itself to StartWholeDiskScan, which the KEXT route
// calls directly.
void ScanPhysicalDisk::OnScanPhysicalDisk()
{
    if (pApp.m_bDriveListRefreshing || m_KextRefreshThread.isRunning())
        return;
    const tagDriveInfo* record = pApp.m_pCurrentDrive;
    if (!record)
        return;
    // Only a real disk, type 1 without a parent, goes through the permission gate; a disk image,
    // type 5, is tested by opening its file below. When the gate says no, the scan ends here, and
    // KeepGuidance has provided the way to resume it.
    if (record->dwParentId == 0 && record->dwDiskType == 1) {
        const PermissionFacts facts = MachineFacts(record->bSIPRestricted, record->bHardwareEncryption, false);
        if (!RunWholeDiskScanGate(this, facts, [this](QDialog* guidance) { KeepGuidance(guidance); }))
            return;
    }
    if (pApp.m_bImageSource) {
        // Opened only to learn whether it can be: the descriptor is closed again at once. The
        // closing call needs its leading :: because QWidget::close() would otherwise be found
        // first.
        const int descriptor = OpenDiskImage(Utf16Text(record->wszDevicePath, record->dwDevicePathLength, 64));
        if (descriptor == -1) {
            pApp.ShowMessage(2, tr("Unable to open Image File."), 1);
            return;
        }
        ::close(descriptor);
    }
    StartWholeDiskScan();
}

void ScanPhysicalDisk::StartWholeDiskScan()
{
    // Whatever the disk holds, its sectors are read by the FAT worker's
    // signature scan: the check asks that worker, not the record's file system.
    if (!pApp.m_pCurrentDrive) {
        SourceCanBeScanned(nullptr, false);
        return;
    }
    // The file system is changed in a copy, so the record in the global list keeps its own value
    // for the other pages.
    tagDriveInfo wholeDisk = *pApp.m_pCurrentDrive;
    wholeDisk.bFileSystem = static_cast<unsigned char>(DriveFsCode::Fat);
    if (!SourceCanBeScanned(&wholeDisk, false))
        return;
    OnInitScanResults();
    // Saved while the page is still showing; the results window takes the geometry over below and
    // so appears in this page's place.
    SaveWindowGeometry(this);
    hide();
    ScanResults* window = pApp.m_pResultsWindow;
    // The page is already hidden here, so a scan that does not start must bring it back, or no
    // window of this route would be left on screen.
    if (!window->OnHardDriveScanFromDriveWindow()) {
        OnThisPage();
        return;
    }
    RestoreWindowGeometry(window);
    window->show();
}

// Runs when the user has worked through the guidance. Without consent in the policy database it
// only says so; with consent it refreshes the drives, and DriveRefreshingEndForKEXT carries on
// with the scan.
void ScanPhysicalDisk::OnKEXTStepsFinished()
{
    if (!pApp.m_pCurrentDrive)
        return;
    if (ConsentFromDatabase(QString::fromLatin1(kKextPolicyDatabase)) == PermissionFacts::Allowed) {
        // Copied by value, because the pointer does not outlive the refresh. The copy's path and
        // name are used afterwards to find the same disk in the new list.
        m_SavedDriveInfo = *pApp.m_pCurrentDrive;
        m_KextRefreshThread.start(QThread::InheritPriority);
        pApp.m_bDriveChangePending = 0;
        return;
    }
    ShowExtensionNotAllowed();
}

void ScanPhysicalDisk::OnWidgetDisable()
{
    // A hidden page takes no part in the refresh: it neither sets the flag nor locks its buttons,
    // and OnLoadingDrive makes the same test.
    if (!isVisible())
        return;
    pApp.m_bDriveListRefreshing = 1;
    m_pLabServiceButton->setEnabled(true);
    m_pHelpButton->setEnabled(true);
    for (QPushButton* button : {m_pSettingsButton, m_pResumeButton, m_pBackButton, m_pForwardButton, m_pScanButton})
        button->setEnabled(false);
    RestartScanAnimation(m_pRefreshMovie, this, m_pRefreshMovieLabel);
    m_pRefreshMovieLabel->show();
    m_pRefreshLabel->show();
}

void ScanPhysicalDisk::OnLoadingDrive()
{
    if (!isVisible())
        return;
    if (m_pRefreshMovie)
        m_pRefreshMovie->stop();
    for (QPushButton* button : {m_pLabServiceButton, m_pSettingsButton, m_pResumeButton, m_pHelpButton, m_pBackButton})
        button->setEnabled(true);
    // The other buttons come back, but Scan and forward wait until a row of the new list is
    // clicked.
    SetScanEnabled(false);
    // The build replaced every record, the chosen one too.
    pApp.m_pCurrentDrive = nullptr;
    m_pRefreshMovieLabel->clear();
    m_pRefreshMovieLabel->hide();
    m_pRefreshLabel->hide();
    ShowDriveList();
    // Cleared only after the rows are made: ShowDriveList processes pending events, and until then
    // OnDriveSelection turns away a click on the half-filled list.
    pApp.m_bDriveListRefreshing = 0;
    m_pDiskTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The drive page reads from the same records and has to follow the rebuild too.
    if (pApp.m_pDriveListWindow)
        pApp.m_pDriveListWindow->DriveRefreshFromOtherPage();
}

// Unlike OnWidgetDisable, this shows the movie in whichever guidance dialog is visible and not
// over the page's own list.
void ScanPhysicalDisk::DriveRefreshingStartForKEXT()
{
    RestartScanAnimation(m_pRefreshMovie, this);
    if (m_pAllowKEXTPendingDlg && m_pAllowKEXTPendingDlg->isVisible())
        ShowKextWaiting(m_pAllowKEXTPendingDlg, m_pRefreshMovie);
    if (m_pAllowKEXTLoadDlg && m_pAllowKEXTLoadDlg->isVisible())
        ShowKextWaiting(m_pAllowKEXTLoadDlg, m_pRefreshMovie);
}

void ScanPhysicalDisk::DriveRefreshingEndForKEXT()
{
    pApp.m_bCDMode = 0;
    // The old pointer belongs to the list before the refresh; the search below sets it again if
    // the disk is still there.
    pApp.m_pCurrentDrive = nullptr;
    if (isVisible()) {
        if (m_pRefreshMovie)
            m_pRefreshMovie->stop();
        ShowDriveList();
        m_pDiskTree->setSelectionMode(QAbstractItemView::SingleSelection);
        if (pApp.m_pDriveListWindow)
            pApp.m_pDriveListWindow->DriveRefreshFromOtherPage();
    }
    // Becomes true only when both the record and its row are found; the scan is resumed on nothing
    // less.
    bool selected = false;
    const QString savedPath = Utf16Text(m_SavedDriveInfo.wszDevicePath, m_SavedDriveInfo.dwDevicePathLength, 64);
    const QString savedName = Utf16Text(m_SavedDriveInfo.wszDisplayName, m_SavedDriveInfo.dwNameLength, 128);
    for (tagDriveInfo* record = pDriveListStart; record; record = record->pNext) {
        // Path and name must both agree, and the id is not compared with the saved one. If another
        // disk now has the saved path but a different name, nothing matches and Scan stays
        // disabled.
        if (Utf16Text(record->wszDevicePath, record->dwDevicePathLength, 64) != savedPath
            || Utf16Text(record->wszDisplayName, record->dwNameLength, 128) != savedName)
            continue;
        pApp.m_pCurrentDrive = record;
        pApp.m_bImageSource = 0;
        for (int row = 0; row < m_pDiskTree->topLevelItemCount() && !selected; ++row) {
            QTreeWidgetItem* item = m_pDiskTree->topLevelItem(row);
            const int kind = item->text(IdTypeColumn).toInt();
            // Here the id is that of the new record, used only to find its row so that the list
            // shows what is being scanned.
            if (item->text(IdColumn).toUInt() == record->dwId && (kind == kPhysical || kind == kExternal)) {
                m_pDiskTree->setCurrentItem(item);
                selected = true;
            }
        }
        break;
    }
    // The waiting display ends before the scan starts, as StartWholeDiskScan hides this page.
    if (m_pAllowKEXTPendingDlg && m_pAllowKEXTPendingDlg->isVisible())
        EndKextWaiting(m_pAllowKEXTPendingDlg);
    if (m_pAllowKEXTLoadDlg && m_pAllowKEXTLoadDlg->isVisible())
        EndKextWaiting(m_pAllowKEXTLoadDlg);
    // Goes straight to the scan. OnScanPhysicalDisk would put the permission gate in the way again
    // and could still refuse because the refresh thread has not quite finished.
    if (selected)
        StartWholeDiskScan();
    else
        SetScanEnabled(false);
}
