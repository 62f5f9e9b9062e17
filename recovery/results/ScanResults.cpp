#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/ScanningGraph.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QLabel* WhiteLabel(const QString& text, int points, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(QFont(QStringLiteral("Helvetica Neue"), points));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

QPushButton* ToolButton(const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(40, 22);
    button->setToolTip(toolTip);
    return button;
}

}

ScanResults::ScanResults(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ScanResultsWin"));
    resize(960, 650);
    setMinimumSize(960, 650);
    pApp.m_pScanResults = this;
    setWindowFlags(Qt::FramelessWindowHint);
    if (pApp.m_nEdition == 32 || pApp.m_nEdition == 16)
        setWindowTitle(pApp.m_strProductTitle);
    const QRect desktop = QApplication::desktop()->geometry();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2 - 25);
    pApp.m_listFoundExtIds.clear();

    m_dlgSwitchToDeepScan = new SwitchToDeepScanDialog(this);
    CreateTreeWidget();
    CreateStatusWidget();
    CreateScanningWidget();
    CreateResultViews();
    StopMessage();
    ConnectSignals();
    ConnectSavingSignals();
    CreateResumeAction();
    SetTreeTarget(m_treeLeft);
}

ScanResults::~ScanResults()
{
    // A job still running is stopped and waited for before the window lets go
    // of the record and the tree the engine writes to.
    ScanThread* threads[] = {&m_threadNTFS, &m_threadCDDVD, &m_threadFileSys, &m_threadExFat,
                             &m_threadAPFS, &m_threadMacFileSys, &m_threadT2M1};
    for (ScanThread* thread : threads) {
        if (thread->isRunning()) {
            ScanThread::RequestStop();
            thread->wait();
        }
    }
    if (pApp.m_pCurrentDrive == &m_drive)
        pApp.m_pCurrentDrive = nullptr;
    if (pApp.m_pScanResults == this)
        pApp.m_pScanResults = nullptr;
    delete m_treeClassicDup;
    delete m_treeFileListDup;
    delete m_treeDeletedDup;
}

void ScanResults::CreateTreeWidget()
{
    m_treeClassicDup = new QTreeWidget;
    m_treeFileListDup = new QTreeWidget;
    m_treeDeletedDup = new QTreeWidget;
    m_dlgBusy = new ProgressDlg(this);
    m_dlgBusy->hide();

    auto* central = new QFrame(this);
    central->setObjectName(QStringLiteral("centralFrame"));
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);

    // Tool bar.
    auto* toolBar = new QHBoxLayout;
    m_btnBack = new QPushButton(central);
    m_btnBack->setFixedSize(24, 22);
    m_btnBack->setToolTip(tr("Back"));
    m_btnForward = new QPushButton(central);
    m_btnForward->setFixedSize(24, 22);
    m_btnForward->setToolTip(tr("Forward"));
    m_btnIconView = new QPushButton(central);
    m_btnDetailsView = new QPushButton(central);
    m_btnListView = new QPushButton(central);
    m_btnCoverFlowView = new QPushButton(central);
    const QPair<QPushButton*, const char*> views[] = {
        {m_btnIconView, "Show items in icon view"},
        {m_btnDetailsView, "Show items in details view"},
        {m_btnListView, "Show items in list view"},
        {m_btnCoverFlowView, "Show items in cover flow view"}};
    m_btnSettings = ToolButton(tr("Preferences"), central);
    m_btnResume = ToolButton(tr("Perform tasks with the selected item"), central);
    m_btnHelp = ToolButton(tr("Help"), central);
    m_btnLabService = ToolButton(QString(), central);
    m_btnLabService->hide();
    m_barShowingItems = new QProgressBar(central);
    m_barShowingItems->setFixedSize(50, 10);
    m_barShowingItems->setTextVisible(false);
    m_barShowingItems->hide();
    m_btnStopShowing = new QPushButton(central);
    m_btnStopShowing->setFixedSize(14, 14);
    m_btnStopShowing->setToolTip(tr("Stop showing items"));
    m_btnStopShowing->hide();
    auto* search = new CustomSearchWidget(central);
    search->setFixedSize(208, 20);
    search->hide();
    m_searchBox = search;
    toolBar->addSpacing(10);
    toolBar->addWidget(m_btnBack);
    toolBar->addWidget(m_btnForward);
    toolBar->addStretch(1);
    for (const auto& view : views) {
        view.first->setFixedSize(28, 22);
        view.first->setCheckable(true);
        view.first->setToolTip(tr(view.second));
        toolBar->addWidget(view.first);
    }
    toolBar->addSpacing(18);
    toolBar->addWidget(m_btnSettings);
    toolBar->addWidget(m_btnResume);
    toolBar->addWidget(m_btnHelp);
    toolBar->addWidget(m_btnLabService);
    toolBar->addStretch(1);
    toolBar->addWidget(m_barShowingItems);
    toolBar->addWidget(m_btnStopShowing);
    toolBar->addWidget(m_searchBox);
    toolBar->addSpacing(10);
    grid->addLayout(toolBar, 0, 0, 1, 2);

    // Left pane: list buttons over the folder tree.
    m_frmLeftPane = new QFrame(central);
    m_frmLeftPane->setMinimumWidth(285);
    auto* left = new QGridLayout(m_frmLeftPane);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    auto* listButtons = new QHBoxLayout;
    m_btnClassicList = new QPushButton(tr("Classic List"), m_frmLeftPane);
    m_btnFileList = new QPushButton(tr("File List"), m_frmLeftPane);
    m_btnDeletedList = new QPushButton(tr("Deleted List"), m_frmLeftPane);
    for (QPushButton* button : {m_btnClassicList, m_btnFileList, m_btnDeletedList}) {
        button->setCheckable(true);
        button->setFixedHeight(19);
        button->hide();
        listButtons->addWidget(button);
    }
    listButtons->addStretch(1);
    left->addLayout(listButtons, 0, 0);

    m_treeLeft = new MyLeftTreeWidget(m_frmLeftPane);
    m_treeLeft->setColumnCount(9);
    m_treeLeft->setHeaderHidden(true);
    for (int column = 1; column < 9; ++column)
        m_treeLeft->setColumnHidden(column, true);
    m_treeLeft->setColumnWidth(0, 280);
    m_treeLeft->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeLeft->setTextElideMode(Qt::ElideMiddle);
    m_treeLeft->setMinimumWidth(255);
    m_treeLeft->hide();
    left->addWidget(m_treeLeft, 1, 0);
    left->setRowStretch(1, 1);
    m_frmLeftPane->hide();
    grid->addWidget(m_frmLeftPane, 1, 0);

    // Right pane: the scanning panel, then the result views.
    auto* right = new QFrame(central);
    right->setMinimumWidth(500);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->setObjectName(QStringLiteral("rightPane"));
    grid->addWidget(right, 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    m_treeRight = new MyRightTreeWidget(right);
    m_treeRight->setColumnCount(16);
    m_treeRight->setHeaderLabels({QStringLiteral("       ") + tr("File Name"), QStringLiteral(" ") + tr("Type"),
                                  QStringLiteral("ID"), QStringLiteral("ParentID"),
                                  tr("Size") + QStringLiteral("     "), tr("Reserved1"), tr("Reserved2"),
                                  QStringLiteral(" ") + tr("Creation Date"),
                                  QStringLiteral(" ") + tr("Modification Date"), tr("Reserved3"), tr("Reserved4"),
                                  tr("Reserved5"), tr("Creation Date Data"), tr("Modification Date Data"),
                                  tr("Reserved6"), QStringLiteral("FileSystemType")});
    for (int column : {2, 3, 5, 6, 9, 10, 11, 12, 13, 14, 15})
        m_treeRight->setColumnHidden(column, true);
    m_treeRight->setColumnWidth(0, 200);
    for (int column : {1, 4, 7, 8})
        m_treeRight->setColumnWidth(column, 110);
    m_treeRight->setRootIsDecorated(false);
    m_treeRight->sortByColumn(0, Qt::AscendingOrder);
    m_treeRight->hide();

    setCentralWidget(central);
}

void ScanResults::CreateStatusWidget()
{
    auto* grid = static_cast<QGridLayout*>(centralWidget()->layout());
    auto* status = new QHBoxLayout;
    m_lblStatus = WhiteLabel(QString(), 12, centralWidget());
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setFixedWidth(265);
    m_lblDeepScanIcon = new QLabel(centralWidget());
    m_lblDeepScanIcon->setFixedSize(20, 20);
    m_lblDeepScanIcon->setScaledContents(true);
    m_lblDeepScanIcon->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_DeepScanFind.png")));
    m_lblDeepScanIcon->hide();
    m_lblDeepScanPrompt = WhiteLabel(tr("Deep Scan"), 12, centralWidget());
    m_lblDeepScanPrompt->hide();
    DeepScanButton = new QPushButton(tr("Click here"), centralWidget());
    DeepScanButton->setObjectName(QStringLiteral("DeepScanButton"));
    DeepScanButton->setFlat(true);
    DeepScanButton->setFixedSize(70, 32);
    DeepScanButton->setCursor(Qt::PointingHandCursor);
    DeepScanButton->setToolTip(tr("If you can't find the desired files in the search result above, click on "
                                  "'Deep Scan' to run more thorough scan."));
    DeepScanButton->hide();
    m_btnStop = new QPushButton(tr("Stop"), centralWidget());
    m_btnStop->setFixedSize(118, 45);
    RecoverButton = new QPushButton(tr("Recover"), centralWidget());
    RecoverButton->setObjectName(QStringLiteral("RecoverButton"));
    RecoverButton->setFixedSize(118, 45);
    RecoverButton->hide();
    RecoverButton->setEnabled(false);
    status->addSpacing(10);
    status->addWidget(m_lblStatus);
    status->addStretch(1);
    status->addWidget(m_lblDeepScanIcon);
    status->addWidget(m_lblDeepScanPrompt);
    status->addWidget(DeepScanButton);
    status->addStretch(1);
    status->addWidget(m_btnStop);
    status->addWidget(RecoverButton);
    status->addSpacing(10);
    grid->addLayout(status, 2, 0, 1, 2);
    m_btnForward->setEnabled(false);
}

void ScanResults::CreateScanningWidget()
{
    auto* rightLayout = centralWidget()->findChild<QVBoxLayout*>(QStringLiteral("rightPane"));
    QWidget* right = m_treeRight->parentWidget();

    auto* header = new QHBoxLayout;
    m_lblScanning = WhiteLabel(tr("Scanning"), 32, right);
    m_lblScanning->setFixedHeight(50);
    m_lblScanning->setAlignment(Qt::AlignCenter);
    m_frmPreviewBar = new QFrame(right);
    m_frmPreviewBar->setFixedHeight(50);
    m_layPreviewBar = new QGridLayout(m_frmPreviewBar);
    m_layPreviewBar->setContentsMargins(0, 0, 0, 0);
    m_layPreviewBar->setSpacing(0);
    m_lblPreviewSwitchBase = new QLabel(m_frmPreviewBar);
    m_lblPreviewSwitchBase->setFixedSize(29, 16);
    m_lblPreviewSwitchBase->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_TurnonPreview.png")));
    m_swPreview = new PreviewSwitch(m_lblPreviewSwitchBase);
    m_swPreview->setRange(0, 100);
    m_swPreview->setOrientation(Qt::Horizontal);
    m_swPreview->setFixedSize(29, 16);
    m_swPreview->setValue(0);
    pApp.m_bPreviewSwitchOn = 0;
    m_lblTurnOnPreview = WhiteLabel(tr("Turn On Preview"), 13, m_frmPreviewBar);
    m_lblTurnOnPreview->setFixedSize(120, 16);
    m_layPreviewBar->setColumnMinimumWidth(0, 15);
    m_layPreviewBar->addWidget(m_lblPreviewSwitchBase, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    m_layPreviewBar->setColumnMinimumWidth(3, 5);
    m_layPreviewBar->addWidget(m_lblTurnOnPreview, 0, 4, Qt::AlignRight | Qt::AlignVCenter);
    m_layPreviewBar->setColumnMinimumWidth(5, 8);
    header->addWidget(m_lblScanning, 1);
    header->addWidget(m_frmPreviewBar);
    rightLayout->addLayout(header);

    m_frmPreviewArea = new QFrame(right);
    m_frmPreviewArea->setFixedHeight(200);
    auto* previewLayout = new QVBoxLayout(m_frmPreviewArea);
    m_lblPreview = new QLabel(m_frmPreviewArea);
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ClickToPreview.png")));
    previewLayout->addWidget(m_lblPreview);
    m_frmPreviewArea->hide();
    rightLayout->addWidget(m_frmPreviewArea);
    rightLayout->addStretch(1);

    m_lblHeading = new QLabel(right);
    m_lblHeading->setWordWrap(true);
    m_lblHeading->setFixedSize(580, 40);
    rightLayout->addWidget(m_lblHeading, 0, Qt::AlignHCenter);
    SetHeadingText(tr("Software is looking for your recoverable files."),
                   tr("This may take some time depending on the size and condition of your storage media."));

    m_frmScanProgress = new QFrame(right);
    auto* progress = new QGridLayout(m_frmScanProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    auto* graphs = new QVBoxLayout;
    m_lblScanProgress = WhiteLabel(tr("Scan Progress"), 14, m_frmScanProgress);
    m_lblScanProgress->setAlignment(Qt::AlignCenter);
    m_frmGraph = new QFrame(m_frmScanProgress);
    m_frmGraph->setFixedSize(210, 210);
    m_graphScan = new QScanningGraph(m_frmGraph);
    m_graphScan->setGeometry(0, 0, 210, 210);
    m_frmSmallGraph = new QFrame(m_frmScanProgress);
    m_frmSmallGraph->setFixedSize(150, 150);
    m_graphScanSmall = new QScanningSmallGraph(m_frmSmallGraph);
    m_graphScanSmall->setGeometry(0, 0, 150, 150);
    m_frmSmallGraph->hide();
    pApp.m_nPhaseCode = 2;
    pApp.m_strPhaseText = tr("Phase 1 of 1");
    for (QScanningGraph* graph : {static_cast<QScanningGraph*>(m_graphScan),
                                  static_cast<QScanningGraph*>(m_graphScanSmall)}) {
        graph->setNullPosition(-135);
        graph->setDecimals(0);
        const QColor green(1, 169, 26);
        graph->setDataColors({{0, green}, {0.5, green}, {1, green}});
        graph->setMaximum(100);
        graph->setValue(0.0);
    }
    auto* phaseRow = new QHBoxLayout;
    m_lblPhaseIcon = new QLabel(m_frmScanProgress);
    m_lblPhaseIcon->setFixedSize(17, 17);
    m_lblPhaseIcon->setAlignment(Qt::AlignCenter);
    m_lblPhaseIcon->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Green.png")));
    m_lblPhase = WhiteLabel(pApp.m_strPhaseText, 15, m_frmScanProgress);
    phaseRow->addStretch(1);
    phaseRow->addWidget(m_lblPhaseIcon);
    phaseRow->addSpacing(5);
    phaseRow->addWidget(m_lblPhase);
    phaseRow->addStretch(1);
    graphs->addWidget(m_lblScanProgress);
    graphs->addWidget(m_frmGraph, 0, Qt::AlignHCenter);
    graphs->addWidget(m_frmSmallGraph, 0, Qt::AlignHCenter);
    graphs->addLayout(phaseRow);

    auto* details = new QGridLayout;
    const char* captions[] = {"Looking In:", "Scanning Status:", "Files Found:", "Time Elapsed:", "Time Left:"};
    QLabel** values[] = {&m_lblLookingIn, &m_lblScanStatus, &m_lblFilesFound, &m_lblTimeElapsed, &m_lblTimeLeft};
    for (int row = 0; row < 5; ++row) {
        auto* caption = WhiteLabel(tr(captions[row]), 14, m_frmScanProgress);
        QFont bold = caption->font();
        bold.setWeight(75);
        caption->setFont(bold);
        *values[row] = WhiteLabel(QString(), 14, m_frmScanProgress);
        (*values[row])->setFixedSize(350, 30);
        details->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        details->addWidget(*values[row], row, 2, Qt::AlignLeft | Qt::AlignTop);
    }
    details->setColumnMinimumWidth(1, 10);
    progress->setColumnMinimumWidth(0, 20);
    progress->setColumnStretch(0, 1);
    progress->addLayout(graphs, 0, 1, Qt::AlignVCenter);
    progress->setColumnMinimumWidth(2, 20);
    progress->addLayout(details, 0, 3, Qt::AlignVCenter);
    progress->setColumnStretch(4, 1);
    rightLayout->addWidget(m_frmScanProgress);
    rightLayout->addStretch(1);
    rightLayout->addWidget(m_treeRight, 4);

    m_moviePreScan = new QMovie(QStringLiteral(":/images/RecoverPage/img_PreScan.gif"), QByteArray(), this);
    m_movieLoading = new QMovie(QStringLiteral(":/images/RecoverPage/img_Loading.gif"), QByteArray(), this);
}

void ScanResults::StopMessage()
{
    m_dlgStopQuestion = new ExtendedMessageDlg(1, this);
    m_dlgStopQuestion->hide();
    m_dlgStopQuestion->textEdit->clear();
    WriteHeadedMessage(m_dlgStopQuestion->textEdit, tr("Scan cannot be resumed from the current stage."),
                       tr("Do you wish to abort the scan?"));
}

void ScanResults::ConnectSignals()
{
    RecoverButton->setEnabled(false);
    m_btnForward->setEnabled(false);

    connect(DeepScanButton, &QPushButton::clicked, this, &ScanResults::OnDeepScan);
    connect(m_btnForward, &QPushButton::clicked, this, &ScanResults::OnRecover);
    connect(RecoverButton, &QPushButton::clicked, this, &ScanResults::OnRecover);
    connect(m_btnBack, &QPushButton::clicked, this, &ScanResults::OnBack);
    connect(m_btnStop, &QPushButton::clicked, this, &ScanResults::OnStop);
    connect(m_btnHelp, &QPushButton::clicked, this, &ScanResults::OpenHelp);
    connect(m_btnStopShowing, &QPushButton::clicked, this, &ScanResults::OnItemStop);
    connect(m_swPreview, &PreviewSwitch::toggled, this, &ScanResults::OnSetSliderImage);

    connect(this, &ScanResults::CleanListStarted, this, &ScanResults::OnCleanListStarted, Qt::DirectConnection);
    connect(this, &ScanResults::CleanListFinished, this, &ScanResults::OnCleanListFinished, Qt::DirectConnection);
    connect(this, &ScanResults::CleanListProgress, this, &ScanResults::OnCleanListProgress, Qt::DirectConnection);
    connect(this, &ScanResults::ShowSwitchToDeepScanMode, this, &ScanResults::OnSwitchToDeepScanMode);
    connect(this, &ScanResults::ShowSwitchToDeepScanModeClose, this, &ScanResults::OnSwitchToDeepScanModeClose);
    connect(this, &ScanResults::SearchFoldersProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(this, &ScanResults::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);

    // Every scan thread's end signals and the relays of its engine.
    ScanThread* threads[] = {&m_threadNTFS, &m_threadCDDVD, &m_threadFileSys, &m_threadExFat,
                             &m_threadAPFS, &m_threadMacFileSys, &m_threadT2M1};
    for (ScanThread* thread : threads) {
        connect(thread, &ScanThread::HideMacFileSysWidget, this, &ScanResults::OnHideMacFileSysWidget);
        connect(thread, &ScanThread::SetExpandedTree, this, &ScanResults::OnExpandedTree);
        connect(thread, &ScanThread::ShowRootChildItems, this, &ScanResults::ShowRootChild);
        connect(thread, &ScanThread::OnStopProcess, this, &ScanResults::StopProcessNTFS);
    }
    RangeScanThread* ranged[] = {&m_threadNTFS, &m_threadFileSys, &m_threadExFat};
    for (RangeScanThread* thread : ranged) {
        connect(thread, &RangeScanThread::SetProgressValueForSearching, this,
                &ScanResults::SetSearchFoldersProgress_NTFS);
        connect(thread, &RangeScanThread::SetProgressMaxValueForFile, this, &ScanResults::SetMaxProgress_NTFS);
        connect(thread, &RangeScanThread::ShowProcessInfo, this, &ScanResults::ProcessInfo);
        connect(thread, &RangeScanThread::OnResetProgress, this, &ScanResults::ResetProgress);
        connect(thread, &RangeScanThread::PhaseMsgEnd, this, &ScanResults::OnPhaseMsgEnd);
        connect(thread, &RangeScanThread::PhaseMsgStart, this, &ScanResults::OnPhaseMsgStart);
    }
    connect(&m_threadFileSys, &QFileSysThread::OnFileFoundForPID, this, &ScanResults::SetFileFoundForPID);
    connect(&m_threadFileSys, &QFileSysThread::OnFATRunningPreview, this, &ScanResults::FATRunningPreview);
    connect(&m_threadNTFS, &QNTFSThread::OnNTFSRunningPreview, this, &ScanResults::NTFSRunningPreview);
    connect(&m_threadExFat, &QExFatThread::OnExFATRunningPreview, this, &ScanResults::ExFATRunningPreview);

    connect(&m_threadCDDVD, &QCDDVDScanThread::SetProgressValueForSearching, this,
            &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadCDDVD, &QCDDVDScanThread::SetProgressMaxValueForFile, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadCDDVD, &QCDDVDScanThread::ShowProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadCDDVD, &QCDDVDScanThread::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);

    connect(&m_threadAPFS, &APFSThread::SetProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadAPFS, &APFSThread::SetMaxProgress, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadAPFS, &APFSThread::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadAPFS, &APFSThread::OnFailedToScan, this, &ScanResults::FailedToScan);
    connect(&m_threadAPFS, &APFSThread::OnAPFSRunningPreview, this, &ScanResults::APFSRunningPreview);

    connect(&m_threadMacFileSys, &ThreadMacFileSys::SetProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::SetMaxProgress, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::OnResetProgress, this, &ScanResults::ResetProgress);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::HFS_PLUSRunningPreview, this,
            &ScanResults::OnHFS_PLUSRunningPreview);

    connect(&m_threadT2M1, &T2M1ChipThread::SetProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadT2M1, &T2M1ChipThread::SetMaxProgress, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadT2M1, &T2M1ChipThread::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadT2M1, &T2M1ChipThread::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);
    connect(&m_threadT2M1, &T2M1ChipThread::OnFileFoundForPID, this, &ScanResults::SetT2M1FileFoundForPID);
    connect(&m_threadT2M1, &T2M1ChipThread::OnSetExpandedCreatingTree, this, &ScanResults::SetExpandedCreatingTree);
    connect(&m_threadT2M1, &T2M1ChipThread::OnT2M1ChipRunningPreview, this, &ScanResults::T2M1ChipRunningPreview);
    connect(&m_threadT2M1, &T2M1ChipThread::OnT2M1ChipExistingPreview, this, &ScanResults::T2M1ChipExistingPreview);

    connect(&m_threadTreeExpand, &QTreeExpandThread::SetExpandTree, this, &ScanResults::OnTreeItemExpand);
}
