// The results window: its making, its layout, its two messages and its
// connections.

#include "recovery/results/ScanResults.h"

#include "platform/desktop/QuitShortcut.h"
#include "platform/desktop/TextFit.h"
#include "recovery/DiskManager/VolumeFragments.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/chrome/TitleStripMenus.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/JobPause.h"
#include "recovery/core/QuickLook.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/preview/ThumbnailPass.h"
#include "recovery/results/ScanResultsLayout.h"
#include "recovery/scan/FittedText.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"
#include "recovery/widgets/WidgetImages.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFrame>
#include <QGridLayout>
#include <QPushButton>
#include <QTextEdit>

#include <algorithm>

using namespace ScanResultsLayout;

namespace {

// The left pane's width, unless its row of list buttons needs more.
constexpr int kLeftPaneWidth = 285;

}  // namespace

// The order of the steps matters: the parts are made first, SetLayout then puts the panes into the
// splitter, the signals are connected once their buttons exist, and CreateCentralLayout comes
// after the title strip and the body it places.
ScanResults::ScanResults(QWidget* parent) : QMainWindow(parent)
{
    InitWidgetImages();
    SetupForm();
    // From here on other code can reach the window through this pointer, although most of its
    // widgets are not made yet.
    pApp.m_pScanResults = this;
    AllowMinimizeForFramelessWindow(this);
    if (pApp.m_nEdition == 32 || pApp.m_nEdition == 16)
        setWindowTitle(pApp.m_strProductTitle);
    // Needs the size SetupForm has set. On a desktop of 1440 by 900 the 960 by 650 window lands at
    // x 240 and y 100, which is 25 above the exact middle.
    const QRect desktop = QApplication::desktop()->geometry();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2 - 25);
    pApp.m_listFoundExtIds.clear();

    CreateTitlebarLayout();
    CreateOptionWidget();
    StyleSheet();
    CreateTreeWidget();
    CreateHeaderWidget();
    CreateSplitter();
    CreateStatusWidget();
    CreateScanningWidget();
    CreateRightLayout();
    SetLayout();
    CreateScanningGraph();
    CreateMenuSettings();
    CreateResumeAction();
    ConnectSignals();
    ConnectSavingSignals();
    CreateResultViews();
    CreateCentralLayout();
    // The casts give the list a single element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget* widget : {static_cast<QWidget*>(m_lblTitleStrip), static_cast<QWidget*>(m_lblBody),
                            static_cast<QWidget*>(m_btnSettings), static_cast<QWidget*>(m_btnResume),
                            static_cast<QWidget*>(m_btnHelp)})
        widget->setFocusPolicy(Qt::NoFocus);
    SetTreeTarget(m_treeLeft);
}

ScanResults::~ScanResults()
{
    // A job still running is stopped and waited for before the window lets go
    // of the record and the tree the engine writes to.
    m_threadPreview->StopAndWait();
    // The list's items go with the widgets, after the thumbnail pass.
    m_listThumbs->model()->disconnect(this);
    // These threads are members and are destroyed after this body. Qt aborts the program when a
    // QThread is destroyed while it runs, so each one has to be finished by then.
    ScanThread* threads[] = {&m_threadNTFS, &m_threadCDDVD, &m_threadFileSys, &m_threadExFat,
                             &m_threadAPFS, &m_threadMacFileSys, &m_threadT2M1};
    for (ScanThread* thread : threads) {
        if (thread->isRunning()) {
            // The stop request is static and names no single thread; the wait that follows has no
            // time limit and lasts until the thread's run has returned.
            ScanThread::RequestStop();
            thread->wait();
        }
    }
    // The drive record is part of this window, so a global pointer to it would dangle. It is
    // cleared only after the threads have ended, as a running scan may still read the drive
    // through it. A pointer to some other record is left alone.
    if (pApp.m_pCurrentDrive == &m_drive)
        pApp.m_pCurrentDrive = nullptr;
    ForgetVolumeRecord(&m_drive);
    // Another window may have entered itself here since; only this window's own entry is cleared.
    if (pApp.m_pScanResults == this)
        pApp.m_pScanResults = nullptr;
    // The savers take the window from m_pScanResults into m_pResultsWindow.
    if (pApp.m_pResultsWindow == this)
        pApp.m_pResultsWindow = nullptr;
    // Placed only in some languages and editions.
    if (!m_btnHelp->parent())
        delete m_btnHelp;
    // Like the help button, this one has no parent to delete it when it was never placed in a
    // layout.
    if (!m_btnLabService->parent())
        delete m_btnLabService;
}

// Sets the window's size and colours and makes the Recover and Deep Scan buttons on a first
// central widget, which CreateCentralLayout later replaces.
void ScanResults::SetupForm()
{
    // A name given before this call is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ScanResultsWin"));
    resize(960, 650);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(960, 650);
    SetTextColour(this, QPalette::Base, Qt::white);
    SetTextColour(this, QPalette::Window, Qt::white);
    setAutoFillBackground(true);

    auto* centralwidget = new QWidget(this);
    centralwidget->setObjectName(QStringLiteral("centralwidget"));
    RecoverButton = new QPushButton(centralwidget);
    RecoverButton->setObjectName(QStringLiteral("RecoverButton"));
    // The position counts only while the button sits directly on this widget; once a layout takes
    // it over, the layout places it and only the fixed size still holds.
    RecoverButton->setGeometry(815, 600, 118, 45);
    RecoverButton->setFixedSize(118, 45);
    RecoverButton->setFont(HelveticaNeue(10));
    DeepScanButton = new QPushButton(centralwidget);
    DeepScanButton->setObjectName(QStringLiteral("DeepScanButton"));
    DeepScanButton->setGeometry(710, 600, 102, 32);
    DeepScanButton->setFixedSize(102, 32);
    SetTextColour(DeepScanButton, QPalette::ButtonText, QColor(60, 154, 255), QColor(120, 120, 120));
    QFont link = HelveticaNeue(12);
    link.setUnderline(true);
    DeepScanButton->setFont(link);
    DeepScanButton->setCursor(Qt::PointingHandCursor);
    DeepScanButton->setFlat(true);
    for (QPushButton* button : {RecoverButton, DeepScanButton}) {
        button->setMouseTracking(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAcceptDrops(false);
        button->setAutoFillBackground(false);
        button->setDefault(true);
    }
    // The window takes ownership of the widget, and with it of the two buttons on it.
    setCentralWidget(centralwidget);
    retranslateUi();
}

void ScanResults::CreateSplitter()
{
    m_splitter = new MacSplitter;
    m_splitter->setObjectName(QStringLiteral("m_splitter"));
    // Dragging the handle cannot fold a pane away to nothing; it stops at the pane's minimum
    // width, which SetLayout sets for the left one.
    m_splitter->setChildrenCollapsible(false);
}

// Needs the button bar, the left tree, both panes and the splitter to exist. A button bar with a
// minimum width of 310 makes the left pane at least 310 wide, while one of 240 leaves it at 285.
void ScanResults::SetLayout()
{
    m_frmLeftPane->setObjectName(QStringLiteral("m_frmLeftPane"));
    // The left pane is as wide as its list buttons need; the window keeps
    // the drive page's width and the file list makes room for it.
    m_frmLeftPane->setMinimumWidth(std::max(kLeftPaneWidth, m_lblListButtonsBar->minimumWidth()));
    m_frmLeftPane->setFrameShape(QFrame::NoFrame);
    QGridLayout* left = BareGrid(m_frmLeftPane);
    left->addWidget(m_lblListButtonsBar, 0, 0);
    left->addWidget(m_treeLeft, 1, 0);
    // The tree takes all spare height, so the button bar above it keeps its own.
    left->setRowStretch(1, 1);
    m_splitter->addWidget(m_frmLeftPane);
    m_splitter->addWidget(m_frmRightPane);
    // The indexes follow the order in which the panes were added. When the window grows, the extra
    // width goes to the right pane and the left one keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Both are hidden explicitly, and a child hidden this way stays hidden when its parent is
    // shown. Code that brings the pane back has to show the tree as well.
    m_frmLeftPane->hide();
    m_treeLeft->hide();
}

// The two messages are made when first wanted: most scans are neither
// stopped nor closed while they run, and each message is a window of widgets.
namespace {

// The message is passed as a reference to the member pointer, so the first call stores what it
// makes and later calls return the same object. Heading and text count only on that first call;
// different ones passed later are ignored.
template <typename Message>
Message* MadeOnce(Message*& message, int kind, QWidget* parent, const QString& heading, const QString& text)
{
    if (!message) {
        // The parent owns the message and deletes it with the window, so callers must not delete
        // it.
        message = new Message(kind, parent);
        message->hide();
        message->textEdit->clear();
        WriteHeadedMessage(message->textEdit, heading, text);
    }
    return message;
}

} // namespace

// Returns the question without showing it; a newly made one is hidden and the caller brings it up.
ExtendedMessageDlg* ScanResults::StopQuestion()
{
    return MadeOnce(m_dlgStopQuestion, 1, this, tr("Scan cannot be resumed from the current stage."),
                    tr("Do you wish to abort the scan?"));
}

// A different message class from the stop question, which is why MadeOnce is a template.
ExtendedMediumMessageDlg* ScanResults::ExitRefusedMessage()
{
    return MadeOnce(m_dlgExitRefused, 2, this, tr("Application Running."),
                    tr("Please halt the current process to Exit."));
}

// Replaces the central widget from SetupForm with the title strip above the body.
void ScanResults::CreateCentralLayout()
{
    auto* central = new QFrame;
    central->setObjectName(QStringLiteral("m_frmCentral"));
    central->setFrameShape(QFrame::NoFrame);
    central->setFrameShadow(QFrame::Plain);
    SetTextColour(central, QPalette::WindowText, QColor(37, 37, 57));
    QGridLayout* grid = BareGrid(central);
    grid->addWidget(m_lblTitleStrip, 0, 0);
    // The pages' menus (About, Help) belong to the process, so this window
    // carries them too where the desktop shows no global menu.
    CarryMenuBarStandIn(this, m_lblTitleStrip);
    grid->addWidget(m_lblBody, 1, 0);
    // The body takes the spare height; the title strip keeps its own.
    grid->setRowStretch(1, 1);
    // Qt deletes the previous central widget together with whatever is still on it. RecoverButton
    // and DeepScanButton were made there, so they must have moved to another parent before this
    // line.
    setCentralWidget(central);
}

// Connections made without a type are Qt's automatic ones: a signal emitted on a scan's thread is
// queued and its slot runs on the window's thread, where widgets may be touched. Only the pointer
// of a void* argument is queued, so the record behind it must still exist when the slot runs.
void ScanResults::ConnectSignals()
{
    // Both buttons lead to OnRecover, so they are switched together; InitialSettings disables the
    // same two.
    RecoverButton->setEnabled(false);
    m_btnForward->setEnabled(false);

    connect(DeepScanButton, &QPushButton::clicked, this, &ScanResults::OnDeepScan);
    connect(m_btnForward, &QPushButton::clicked, this, &ScanResults::OnRecover);
    connect(RecoverButton, &QPushButton::clicked, this, &ScanResults::OnRecover);
    connect(m_btnBack, &QPushButton::clicked, this, &ScanResults::OnBack);
    connect(m_btnStop, &QPushButton::clicked, this, &ScanResults::OnStop);
    // Queued whatever thread emits it, so the question is asked from the window's event loop and
    // not inside the emitting call.
    connect(&JobPause::Instance(), &JobPause::Parked, this, &ScanResults::AskStopScan, Qt::QueuedConnection);
    connect(m_btnHelp, &QPushButton::clicked, this, &ScanResults::OpenHelp);
    connect(m_btnLabService, &QPushButton::clicked, this, &ScanResults::OnLabServices);
    connect(m_btnStopShowing, &QPushButton::clicked, this, &ScanResults::OnItemStop);
    connect(m_swPreview, &PreviewSwitch::toggled, this, &ScanResults::OnSetSliderImage);

    // These three run inside the emit, on the emitting thread, and have finished before the
    // cleaning goes on. Queued, they would wait until control is back in the event loop.
    connect(this, &ScanResults::CleanListStarted, this, &ScanResults::OnCleanListStarted, Qt::DirectConnection);
    connect(this, &ScanResults::CleanListFinished, this, &ScanResults::OnCleanListFinished, Qt::DirectConnection);
    connect(this, &ScanResults::CleanListProgress, this, &ScanResults::OnCleanListProgress, Qt::DirectConnection);
    // SwitchToDeepScanModeClose may wait on the scan thread. The automatic connection hands the
    // notice to the window's thread, which stays free to draw it meanwhile.
    connect(this, &ScanResults::ShowSwitchToDeepScanMode, this, &ScanResults::OnSwitchToDeepScanMode);
    connect(this, &ScanResults::ShowSwitchToDeepScanModeClose, this, &ScanResults::OnSwitchToDeepScanModeClose);
    // OnFolderProgress emits this signal and OnSetStatusMsg, so folders counted by the window end
    // in the same two slots as the engines' own progress.
    connect(this, &ScanResults::SearchFoldersProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(this, &ScanResults::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);

    // Every scan thread's end signals and the relays of its engine.
    ScanThread* threads[] = {&m_threadNTFS, &m_threadCDDVD, &m_threadFileSys, &m_threadExFat,
                             &m_threadAPFS, &m_threadMacFileSys, &m_threadT2M1};
    // Only signals that all seven threads have belong in this loop; those of a single engine are
    // connected further down.
    for (ScanThread* thread : threads) {
        connect(thread, &ScanThread::HideMacFileSysWidget, this, &ScanResults::OnHideMacFileSysWidget);
        connect(thread, &ScanThread::SetExpandedTree, this, &ScanResults::OnExpandedTree);
        connect(thread, &ScanThread::ShowRootChildItems, this, &ScanResults::ShowRootChild);
        // The engines' OnStopProcess(0), where they search a volume's critical
        // information, no longer greys Stop: those searches stop where they
        // read, and a Yes is shown coming until the scan has ended.
    }
    // The three threads here share the RangeScanThread signals. The pause has to be a direct
    // connection: it must hold the thread that emits the progress, and queued it would hold the
    // window's thread instead.
    RangeScanThread* ranged[] = {&m_threadNTFS, &m_threadFileSys, &m_threadExFat};
    for (RangeScanThread* thread : ranged) {
        // A scan that reports its progress may stand still there for the
        // Stop question, also where it works on what it has read.
        connect(thread, &RangeScanThread::SetProgressValueForSearching, thread,
                [] { JobPause::Instance().Point(); }, Qt::DirectConnection);
        // Qt calls slots in the order they were connected, so the pause above comes first and the
        // window gets the new value only once the scan goes on.
        connect(thread, &RangeScanThread::SetProgressValueForSearching, this,
                &ScanResults::SetSearchFoldersProgress_NTFS);
        connect(thread, &RangeScanThread::SetProgressMaxValueForFile, this, &ScanResults::SetMaxProgress_NTFS);
        connect(thread, &RangeScanThread::ShowProcessInfo, this, &ScanResults::ProcessInfo);
        connect(thread, &RangeScanThread::OnResetProgress, this, &ScanResults::ResetProgress);
        connect(thread, &RangeScanThread::PhaseMsgEnd, this, &ScanResults::OnPhaseMsgEnd);
        connect(thread, &RangeScanThread::PhaseMsgStart, this, &ScanResults::OnPhaseMsgStart);
    }
    // Refreshes the counts of the raw folders; the T2M1 thread's signal of the same name goes to a
    // slot for its own folders.
    connect(&m_threadFileSys, &QFileSysThread::OnFileFoundForPID, this, &ScanResults::SetFileFoundForPID);
    // The preview slots differ in the code they add before RequestRunningPreview: 1 for FAT, 2 for
    // NTFS, 3 for exFAT, 5 for HFS+, 6 for APFS and 7 for T2M1.
    connect(&m_threadFileSys, &QFileSysThread::OnFATRunningPreview, this, &ScanResults::FATRunningPreview);
    connect(&m_threadNTFS, &QNTFSThread::OnNTFSRunningPreview, this, &ScanResults::NTFSRunningPreview);
    connect(&m_threadExFat, &QExFatThread::OnExFATRunningPreview, this, &ScanResults::ExFATRunningPreview);

    // This thread is not in the ranged list, so its progress signals are connected one by one and
    // no pause point is attached to them here.
    connect(&m_threadCDDVD, &QCDDVDScanThread::SetProgressValueForSearching, this,
            &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadCDDVD, &QCDDVDScanThread::SetProgressMaxValueForFile, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadCDDVD, &QCDDVDScanThread::ShowProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadCDDVD, &QCDDVDScanThread::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);

    // The signal names differ from those of the ranged threads, but they end in the same progress
    // slots, so the window shows every engine's progress in one way.
    connect(&m_threadAPFS, &APFSThread::SetProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadAPFS, &APFSThread::SetMaxProgress, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadAPFS, &APFSThread::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadAPFS, &APFSThread::OnFailedToScan, this, &ScanResults::FailedToScan);
    connect(&m_threadAPFS, &APFSThread::OnAPFSRunningPreview, this, &ScanResults::APFSRunningPreview);
    // Comes on top of SetExpandedTree from the loop above. This slot opens the first top item and
    // scrolls to the bottom, whereas OnExpandedTree scrolls to the first item and selects it.
    connect(&m_threadAPFS, &APFSThread::APFSExpandedTree, this, &ScanResults::OnAPFSExpandedTree);
    connect(&m_threadAPFS, &APFSThread::PhaseMsgStart, this, &ScanResults::OnPhaseMsgStart);
    connect(&m_threadAPFS, &APFSThread::PhaseMsgEnd, this, &ScanResults::OnPhaseMsgEnd);
    connect(&m_threadAPFS, &APFSThread::ResetPixmap, this, &ScanResults::OnResetPixmap);

    // Apart from the HFS+ preview, these signals go to slots that other engines use too, so a
    // change to such a slot affects those scans as well.
    connect(&m_threadMacFileSys, &ThreadMacFileSys::SetProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::SetMaxProgress, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::OnResetProgress, this, &ScanResults::ResetProgress);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::HFS_PLUSRunningPreview, this,
            &ScanResults::OnHFS_PLUSRunningPreview);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::PhaseMsgStart, this, &ScanResults::OnPhaseMsgStart);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::PhaseMsgEnd, this, &ScanResults::OnPhaseMsgEnd);
    connect(&m_threadMacFileSys, &ThreadMacFileSys::ResetPixmap, this, &ScanResults::OnResetPixmap);

    connect(&m_threadT2M1, &T2M1ChipThread::SetProgress, this, &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadT2M1, &T2M1ChipThread::SetMaxProgress, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadT2M1, &T2M1ChipThread::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadT2M1, &T2M1ChipThread::OnSetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);
    connect(&m_threadT2M1, &T2M1ChipThread::OnFileFoundForPID, this, &ScanResults::SetT2M1FileFoundForPID);
    // Collapses the tree to its first top item but, unlike OnExpandedTree, leaves the current item
    // as it is.
    connect(&m_threadT2M1, &T2M1ChipThread::OnSetExpandedCreatingTree, this, &ScanResults::SetExpandedCreatingTree);
    connect(&m_threadT2M1, &T2M1ChipThread::OnT2M1ChipRunningPreview, this, &ScanResults::T2M1ChipRunningPreview);
    // Unlike the running preview, this one carries a full path and goes straight to the preview
    // thread; the slot ignores it when the entry is null or there is no preview thread.
    connect(&m_threadT2M1, &T2M1ChipThread::OnT2M1ChipExistingPreview, this, &ScanResults::T2M1ChipExistingPreview);

    // The slot applies the pending tree changes before it looks for the id, since the item to
    // expand may still be among them.
    connect(&m_threadTreeExpand, &QTreeExpandThread::SetExpandTree, this, &ScanResults::OnTreeItemExpand);

    // Saving a scan and reading one back.
    m_threadScanInfo.SetSink(this);
    // This pair has slots of its own, while SetMaxProgressValue and SetProgressValue below share
    // the progress slots of the scans.
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SaveScanMaxProgressValue, this,
            &ScanResults::OnSaveScanMaxProgressValue);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SaveScanProgressValue, this,
            &ScanResults::OnSaveScanProgressValue);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetMaxProgressValue, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetProgressValue, this,
            &ScanResults::SetSearchFoldersProgress_NTFS);
    // Connected twice, and the order counts: OnScanFileStatus runs first, while
    // m_strScanFileStatus still holds the previous text, and the lambda then stores the new one.
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ScanFileStatus, this, &ScanResults::OnScanFileStatus);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ScanFileStatus, this,
            [this](const QString& text) { m_strScanFileStatus = text; });
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::AbortProcess, this, &ScanResults::OnAbortProcess_SaveScan);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::CompleteProcess, this,
            &ScanResults::OnCompleteProcess_SaveScan);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);
    // The next signals end in the same slots as those of the scan threads, so the tree is shown
    // and expanded in the same way.
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::HideMacFileSysWidget, this,
            &ScanResults::OnHideMacFileSysWidget);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ShowRootChildItems, this, &ScanResults::ShowRootChild);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetExpandedTree, this, &ScanResults::OnExpandedTree);
    // Shares its slot with the APFS thread's OnFailedToScan, so FailedToScan has to suit both
    // cases.
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::UnlockFailed, this, &ScanResults::FailedToScan);
}
