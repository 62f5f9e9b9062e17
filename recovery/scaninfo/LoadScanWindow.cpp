// The Load Scan window: its page, its texts in the interface language, and
// the ways out of it (back, the other tasks, closing).
#include "recovery/scaninfo/LoadScanWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/imaging/CreateImage.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/MainWindow.h"
#include "recovery/scaninfo/LoadScanText.h"
#include "recovery/widgets/InterfaceLanguage.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using LoadScanText::HelveticaNeue;
using LoadScanText::Tr;

namespace {

const char* const kListStyle =
    "QHeaderView::down-arrow { image: url(:/images/Resources/img_down_arrow.png); }"
    "QHeaderView::up-arrow { image: url(:/images/Resources/img_up_arrow.png);}"
    "QHeaderView::section{background-color: rgb(66,66,76);border: 1px solid #74748D;height:26px;margin: 0px;"
    "background:rgb(66,66,76);bold}";

// Hover and pressed use the same image as the resting state, so the button does not change its
// look under the mouse.
const char* const kSmallButtonStyle =
    "QPushButton{border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:hover { border-image: url(:/images/Resources/img_NotActiveSmall.png)}"
    "QPushButton:pressed { border-image: url(:/images/Resources/img_NotActiveSmall.png);}";

// Has a separate image for the disabled state. PageButton keeps the caption white in every state,
// so this image is what shows that Recover is off.
const char* const kRecoverStyle =
    "QPushButton{border-image: url(:/images/SearchLostVolume/img_Search.png)}"
    "QPushButton:hover { border-image: url(:/images/SearchLostVolume/img_Search.png)}"
    "QPushButton:pressed { border-image: url(:/images/SearchLostVolume/img_Search.png);}"
    "QPushButton:disabled { border-image: url(:/images/SearchLostVolume/img_SearchDisable.png);}";

// The button has no parent yet: it gets one when its layout is put into the page. Its caption is
// left to RetranslatePage.
QPushButton* PageButton(const QString& name, QSize size, int points)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setFont(HelveticaNeue(points));
    button->setFocusPolicy(Qt::NoFocus);
    QPalette palette = button->palette();
    // The Disabled group is set too, or Qt would grey the caption of a button that is switched
    // off.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    button->setPalette(palette);
    return button;
}

}  // namespace

LoadScanWindow::LoadScanWindow(QWidget* parent) : TaskWindowFrame("LoadScanWindow", "LoadScanWin", "Load Scan", parent)
{
    // Editions other than 32 and 16 get an empty title.
    setWindowTitle(pApp.m_nEdition == 32   ? Tr("Zuderaz Photo Recovery")
                   : pApp.m_nEdition == 16 ? Tr("Zuderaz Data Recovery")
                                           : QString());
    // The page is built before its texts are set and its signals connected, since both need the
    // widgets BuildPage creates.
    BuildPage();
    RetranslatePage();
    // Marks the next close as a way back, so that closeEvent lets it pass without asking whether
    // to quit.
    connect(this, &TaskWindowFrame::OnGoBack, this, [this] { m_bGoingBack = true; });
    connect(m_pAddButton, &QPushButton::clicked, this, &LoadScanWindow::OnAdd);
    connect(m_pRemoveButton, &QPushButton::clicked, this, &LoadScanWindow::OnRemove);
    connect(m_pResetButton, &QPushButton::clicked, this, &LoadScanWindow::OnDefault);
    // Recover and the forward button do the same thing, so both lead to OnContinue.
    connect(m_pRecoverButton, &QPushButton::clicked, this, &LoadScanWindow::OnContinue);
    connect(m_pForwardButton, &QPushButton::clicked, this, &LoadScanWindow::OnContinue);
    connect(m_pSavedScanList, &QTreeWidget::itemDoubleClicked, this, &LoadScanWindow::OnItemDoubleClicked);
    connect(m_pSavedScanList, &QTreeWidget::itemClicked, this, &LoadScanWindow::OnSaveScanClicked);
    // The thread's report ends the wait: OnRefreshedShow joins the thread, then either reopens the
    // pending scan or lists the files again.
    connect(&m_threadLoad, &QThreadLoad::OnLoading, this, &LoadScanWindow::OnRefreshedShow);
    connect(&m_threadLoad, &QThreadLoad::OnRefreshing, this, &LoadScanWindow::OnRefreshingList);
    connect(this, &LoadScanWindow::HintOfDrive, this, &LoadScanWindow::OnHintForConnectDrive);
    // Without a wait dialog there is nothing to announce a drive refresh, and the window does
    // without those two notices.
    if (pApp.m_pWaitDlg) {
        connect(pApp.m_pWaitDlg, &QWaitClass::WidgetDisable, this, &LoadScanWindow::OnWidgetDisable);
        connect(pApp.m_pWaitDlg, &QWaitClass::IntimateToRefreshDrives, this, &LoadScanWindow::OnLoadingDrive);
    }
    // Saving belongs to a results window, and this window is the Load Scan one.
    m_pSaveScanAction->setEnabled(false);
    m_pLoadScanAction->setEnabled(false);
}

LoadScanWindow::~LoadScanWindow()
{
    // Qt aborts the program when a QThread is destroyed while it still runs, so the member thread
    // has to end first.
    m_threadLoad.wait();
}

QString LoadScanWindow::HelpPageFile() const
{
    return QStringLiteral("Save_Scan_Information.htm");
}

void LoadScanWindow::BuildPage()
{
    // The page label comes from the base class and is found by its object name. The cast is
    // unchecked, so the name and the vertical layout set there must stay as this code expects.
    auto* page = findChild<QLabel*>(QStringLiteral("OptionPage"));
    auto* pageLayout = static_cast<QVBoxLayout*>(page->layout());
    m_pNoticeLabel->hide();
    m_pHeadingLabel->setFont(HelveticaNeue(30));
    m_pHeadingLabel->setFixedHeight(40);
    m_pHeadingLabel->setFocusPolicy(Qt::NoFocus);

    m_pDescriptionLabel = new QLabel;
    m_pDescriptionLabel->setObjectName(QStringLiteral("m_pDescriptionLabel"));
    m_pDescriptionLabel->setAlignment(Qt::AlignCenter);
    m_pDescriptionLabel->setWordWrap(true);
    m_pDescriptionLabel->setFixedHeight(50);
    DressWhiteText(m_pDescriptionLabel, 13);

    m_pSavedScanList = new QTreeWidget;
    m_pSavedScanList->setObjectName(QStringLiteral("m_pSavedScanList"));
    m_pSavedScanList->setColumnCount(6);
    m_pSavedScanList->setFrameShape(QFrame::NoFrame);
    m_pSavedScanList->setAlternatingRowColors(true);
    m_pSavedScanList->setAutoFillBackground(true);
    m_pSavedScanList->setRootIsDecorated(false);
    m_pSavedScanList->setFont(HelveticaNeue(10));
    m_pSavedScanList->setTextElideMode(Qt::ElideMiddle);
    m_pSavedScanList->setMinimumWidth(255);
    m_pSavedScanList->setFocusPolicy(Qt::StrongFocus);
    m_pSavedScanList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The kind and path columns are data, not display: the click handlers, OnContinue and
    // AlreadyAdded read them back from the row.
    m_pSavedScanList->setColumnHidden(TypeColumn, true);
    m_pSavedScanList->setColumnHidden(PathColumn, true);
    m_pSavedScanList->setColumnWidth(NameColumn, 400);
    m_pSavedScanList->setColumnWidth(DateColumn, 200);
    m_pSavedScanList->setColumnWidth(SizeColumn, 100);
    m_pSavedScanList->header()->setStretchLastSection(true);
    m_pSavedScanList->header()->setCascadingSectionResizes(false);
    m_pSavedScanList->setStyleSheet(QLatin1String(kListStyle));
    QPalette list = m_pSavedScanList->palette();
    list.setColor(QPalette::Active, QPalette::WindowText, QColor(116, 116, 141));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        list.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
    // The Disabled group needs the same colours because SetListInert disables the list during a
    // refresh, and the rows should not change colour then.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        list.setColor(group, QPalette::Base, QColor(225, 225, 239));
        list.setColor(group, QPalette::Window, QColor(225, 225, 239));
        list.setColor(group, QPalette::AlternateBase, QColor(206, 206, 223));
    }
    m_pSavedScanList->setPalette(list);

    m_pAddButton = PageButton(QStringLiteral("m_pAddButton"), {103, 20}, 13);
    m_pRemoveButton = PageButton(QStringLiteral("m_pRemoveButton"), {103, 20}, 13);
    m_pResetButton = PageButton(QStringLiteral("m_pResetButton"), {103, 20}, 13);
    for (QPushButton* b : {m_pAddButton, m_pRemoveButton, m_pResetButton})
        b->setStyleSheet(QLatin1String(kSmallButtonStyle));
    m_pRecoverButton = PageButton(QStringLiteral("m_pRecoverButton"), {118, 45}, 16);
    m_pRecoverButton->setStyleSheet(QLatin1String(kRecoverStyle));
    // Off until a row is chosen: OnSaveScanClicked switches it on.
    m_pRemoveButton->setEnabled(false);

    m_pAnimationLabel = new QLabel;
    m_pAnimationLabel->setObjectName(QStringLiteral("m_pAnimationLabel"));
    m_pAnimationLabel->setFixedSize(50, 32);
    // The animation and the status text stay hidden until ShowRefreshing brings them up, and
    // EndRefreshing hides them again.
    m_pAnimationLabel->hide();
    m_pStatusLabel = new QLabel;
    m_pStatusLabel->setObjectName(QStringLiteral("m_pStatusLabel"));
    m_pStatusLabel->setFixedHeight(20);
    m_pStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DressWhiteText(m_pStatusLabel, 12);
    m_pStatusLabel->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAddButton);
    buttons->addSpacing(10);
    buttons->addWidget(m_pRemoveButton);
    // The stretches on both sides keep the animation and status text in the middle, between the
    // Add and Remove buttons and Reset at the right edge.
    buttons->addStretch();
    buttons->addWidget(m_pAnimationLabel);
    buttons->addWidget(m_pStatusLabel);
    buttons->addStretch();
    buttons->addWidget(m_pResetButton, 0, Qt::AlignRight);

    auto* block = new QVBoxLayout;
    block->setContentsMargins(50, 0, 50, 0);
    block->addWidget(m_pDescriptionLabel);
    // The stretch factor here, together with the one given to the block below, hands spare height
    // to the list; the other parts keep their size.
    block->addWidget(m_pSavedScanList, 1);
    block->addSpacing(10);
    block->addLayout(buttons);

    auto* recover = new QHBoxLayout;
    recover->addStretch();
    recover->addWidget(m_pRecoverButton);
    recover->addSpacing(10);

    pageLayout->setContentsMargins(0, 20, 0, 8);
    pageLayout->addSpacing(10);
    pageLayout->addLayout(block, 1);
    pageLayout->addSpacing(20);
    pageLayout->addLayout(recover);
}

// Runs once from the constructor and again on each language change, so a translated text of the
// page belongs here and not in BuildPage.
void LoadScanWindow::RetranslatePage()
{
    m_pHeadingLabel->setText(Tr("Load Scan"));
    m_pDescriptionLabel->setText(
        Tr("Select a previously saved scan information and click on 'Recover' to resume recovery."));
    m_pAddButton->setText(Tr("Add"));
    m_pRemoveButton->setText(Tr("Remove"));
    m_pResetButton->setText(Tr("Reset"));
    m_pRecoverButton->setText(Tr("Recover"));
    // German gets 14 points instead of 16. The size is set here because it has to follow a change
    // of language.
    m_pRecoverButton->setFont(HelveticaNeue(pApp.m_bGerman ? 14 : 16));
    // Labels are assigned by position, so their order must match the column constants. Type and
    // Path are not translated because those columns are hidden.
    m_pSavedScanList->setHeaderLabels({QString(16, QLatin1Char(' ')) + Tr("Name"), QStringLiteral(" ") + Tr("Date & Time"),
                                       Tr("Size") + QStringLiteral("  "), QStringLiteral("Type"), QStringLiteral("Path"),
                                       QStringLiteral(" ") + Tr("Scanned Drive")});
    QTreeWidgetItem* header = m_pSavedScanList->headerItem();
    // Only the visible columns are dressed. Size is aligned to the right to match the alignment
    // AddRow gives its cells.
    for (int column : {NameColumn, DateColumn, SizeColumn, DriveColumn}) {
        header->setFont(column, HelveticaNeue(14));
        header->setForeground(column, Qt::white);
        header->setTextAlignment(column, column == SizeColumn ? Qt::AlignRight : Qt::AlignLeft);
    }
}

void LoadScanWindow::changeEvent(QEvent* event)
{
    TaskWindowFrame::changeEvent(event);
    // The list pointer stands for the whole page: without it there are no labels or buttons to set
    // texts on.
    if (event->type() == QEvent::LanguageChange && m_pSavedScanList)
        RetranslatePage();
}

void LoadScanWindow::OnInitialize()
{
    GetInitialInfo();
}


void LoadScanWindow::OnBack()
{
    // With the what-to-recover page in use it is the way back, else the drive page.
    MainWindowFrame* page = nullptr;
    if (AppPlistFlag(QStringLiteral("EnablePage")))
        page = pApp.m_pFirstMainWindow;
    else
        page = pApp.m_pFirstDriveListWindow;
    // With no page to return to, the base class handles the way back.
    if (!page) {
        TaskWindowFrame::OnBack();
        return;
    }
    SaveWindowGeometry(this);
    // The drive chosen for this task is dropped before the other page takes over.
    pApp.m_pCurrentDrive = nullptr;
    page->OnThisPage();
    // Set just before close(), because closeEvent reads it to tell a way back from a request to
    // quit.
    m_bGoingBack = true;
    close();
}

void LoadScanWindow::OnCreateImageWindow()
{
    // The base call goes first, as ReturnTo needs the window found in m_pCreateImage afterwards.
    TaskWindowFrame::OnCreateImageWindow();
    pApp.m_pCreateImage->ReturnTo(this);
}

// Brings the window back, for example from a results or lost-volume window whose OnGoBack signal
// is connected here. The drives are checked again before the list can be used.
void LoadScanWindow::OnThisPage()
{
    // Cleared before anything else: OnRefreshingList picks its notice by this flag, and
    // OnRefreshedShow would otherwise reopen a scan instead of rebuilding the list.
    m_bReopenPending = false;
    // The list and its buttons wait from the moment the window is back, not
    // from the thread's first report.
    OnRefreshingList();
    m_threadLoad.start();
    RestoreWindowGeometry(this);
    show();
}

void LoadScanWindow::closeEvent(QCloseEvent* event)
{
    // Comes before every other test, so even a way back is refused while the loading thread or
    // another task is at work.
    if (m_threadLoad.isRunning() || pApp.m_bThreadBusy) {
        event->ignore();
        return;
    }
    if (m_bGoingBack) {
        // The mark serves one close only. The window object can be shown again, and its next close
        // must ask the question.
        m_bGoingBack = false;
        event->accept();
        return;
    }
    ExtendedMessageDlg dialog(1, this);
    dialog.textEdit->clear();
    // The edition decides which product name the question gives.
    const QString question = pApp.m_nEdition == 32 ? Tr("Do you want to close Zuderaz Photo Recovery?")
                                                   : Tr("Do you want to close Zuderaz Data Recovery?");
    WriteHeadedMessage(dialog.textEdit, QString(), question);
    ShowOnlyButtons(dialog, {dialog.YesButton, dialog.NoButton});
    // Only Yes closes: a question dismissed without an answer keeps the
    // window, as the program would otherwise run on without one.
    if (dialog.exec() == QDialog::Accepted && dialog.YesButton->isChecked()) {
        event->accept();
        // Closing this window by the user's wish ends the whole program: exit leaves the main
        // event loop with code 0.
        QCoreApplication::exit(0);
        return;
    }
    event->ignore();
}

void LoadScanWindow::OnClose()
{
    // Through closeEvent, as the window manager's close: the question first.
    close();
}
