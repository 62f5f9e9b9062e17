#include "recovery/results/ScanResults.h"

#include "platform/desktop/ElidedTextTips.h"
#include "platform/desktop/QuitShortcut.h"
#include "platform/desktop/TextFit.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/chrome/TitleStripMenus.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "recovery/core/JobPause.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/preview/ThumbnailPass.h"
#include "recovery/results/EntryDate.h"
#include "recovery/results/EntryRow.h"
#include "recovery/results/ResultColumns.h"
#include "recovery/permissions/KextStager.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/scan/FittedText.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/ResultViews.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/ScanningGraph.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "recovery/widgets/WidgetImages.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QFont HelveticaNeue(int points)
{
    return QFont(QStringLiteral("Helvetica Neue"), points);
}

void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour,
                   const QColor& disabled = QColor())
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, role, group == QPalette::Disabled && disabled.isValid() ? disabled : colour);
    widget->setPalette(palette);
}

QLabel* WhiteLabel(const QString& text, int points, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(HelveticaNeue(points));
    SetTextColour(label, QPalette::WindowText, Qt::white);
    return label;
}

// The style sheets of the title strip's widgets, set once the widgets lie in
// the strip: a widget with a style sheet of its own has its style worked out
// again each time it changes parent.
using StyleSheets = QHash<QWidget*, QString>;

QPushButton* ToolBarButton(const char* name, const char* image, QSize size, const QString& toolTip,
                           StyleSheets& sheets, bool pressedIsHover = false)
{
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setToolTip(toolTip);
    sheets.insert(button, ToolButtonStyle(QStringLiteral("ToolBar"), QLatin1String(image), pressedIsHover, true));
    return button;
}

// The left pane's width, unless its row of list buttons needs more.
constexpr int kLeftPaneWidth = 285;

// An empty column of a grid row: a gap of `width`, or a stretch.
void Gap(QGridLayout* grid, int column, int width)
{
    grid->setColumnMinimumWidth(column, width);
}

QString BorderImageStyle(const QString& normal, const QString& disabled = QString())
{
    QString style = QStringLiteral("QPushButton{border-image: url(%1);}QPushButton:hover{border-image: url(%1);}"
                                   "QPushButton:pressed{border-image: url(%1);}")
                        .arg(normal);
    style += QStringLiteral("QPushButton:disabled{border-image: url(%1);}").arg(disabled.isEmpty() ? normal : disabled);
    return style;
}

void BorderImage(QPushButton* button, const QString& normal, const QString& disabled = QString())
{
    button->setStyleSheet(BorderImageStyle(normal, disabled));
}

QGridLayout* BareGrid(QWidget* owner = nullptr)
{
    auto* grid = owner ? new QGridLayout(owner) : new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    return grid;
}

QLabel* SeparatorLine(QWidget* parent)
{
    auto* line = new QLabel(parent);
    line->setFixedHeight(1);
    line->setScaledContents(true);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(122, 122, 134));
    line->setPalette(palette);
    return line;
}

}

ScanResults::ScanResults(QWidget* parent) : QMainWindow(parent)
{
    InitWidgetImages();
    SetupForm();
    pApp.m_pScanResults = this;
    AllowMinimizeForFramelessWindow(this);
    if (pApp.m_nEdition == 32 || pApp.m_nEdition == 16)
        setWindowTitle(pApp.m_strProductTitle);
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
    // The savers take the window from m_pScanResults into m_pResultsWindow.
    if (pApp.m_pResultsWindow == this)
        pApp.m_pResultsWindow = nullptr;
    // Placed only in some languages and editions.
    if (!m_btnHelp->parent())
        delete m_btnHelp;
    if (!m_btnLabService->parent())
        delete m_btnLabService;
}

void ScanResults::SetupForm()
{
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
    setCentralWidget(centralwidget);
    retranslateUi();
}

void ScanResults::CreateTitlebarLayout()
{
    // Window buttons: close, minimise, maximise in a 60 x 30 box.
    auto* buttonBox = new QLabel;
    buttonBox->setFixedSize(60, 30);
    m_btnClose = new CloseTitleButton(buttonBox);
    m_btnMinimize = new MinimizeButton(buttonBox);
    m_btnMaximize = new MaximizeButton(buttonBox);
    const struct { QPushButton* button; const char* name; const char* image; } windowButtons[] = {
        {m_btnClose, "m_btnClose", "Close"}, {m_btnMinimize, "m_btnMinimize", "Minimize"},
        {m_btnMaximize, "m_btnMaximize", "Maximize"}};
    QGridLayout* boxGrid = BareGrid(buttonBox);
    int boxColumn = 0;
    for (const auto& entry : windowButtons) {
        entry.button->setObjectName(QLatin1String(entry.name));
        entry.button->setFixedSize(12, 12);
        entry.button->setStyleSheet(ToolButtonStyle(QStringLiteral("TitleBar"), QLatin1String(entry.image), false, false));
        boxGrid->addWidget(entry.button, 0, boxColumn++, Qt::AlignCenter);
    }
    connect(m_btnMinimize, &QPushButton::clicked, this, &ScanResults::OnMinimized);
    connect(m_btnMaximize, &QPushButton::clicked, this, &ScanResults::OnMaximized);
    connect(m_btnClose, &QPushButton::clicked, this, &ScanResults::OnClose);
    AddQuitShortcut(this, [this] { OnClose(); });

    m_lblTitle = new QLabel(pApp.m_strProductTitle);
    m_lblTitle->setObjectName(QStringLiteral("m_lblTitle"));
    m_lblTitle->setFixedHeight(30);
    m_lblTitle->setAlignment(Qt::AlignCenter);
    m_lblTitle->setFont(HelveticaNeue(11));
    SetTextColour(m_lblTitle, QPalette::WindowText,
                  QColor(int(pApp.m_nTextColorRed), int(pApp.m_nTextColorGreen), int(pApp.m_nTextColorBlue)));
    auto* logo = new QLabel;
    logo->setFixedSize(16, 30);
    logo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    logo->setPixmap(QPixmap(pApp.m_nEdition == 32 ? QStringLiteral(":/images/Resources/img_VovirUdarorudSmallLogo.png")
                                                   : QStringLiteral(":/images/Resources/img_DovaRevezaziSmallLogo.png")));

    // Logo and title centred: 66 pixels on each side.
    QGridLayout* caption = BareGrid();
    Gap(caption, 0, 6);
    caption->addWidget(buttonBox, 0, 1);
    caption->setColumnStretch(2, 1);
    caption->addWidget(logo, 0, 3);
    Gap(caption, 4, 5);
    caption->addWidget(m_lblTitle, 0, 5);
    caption->setColumnStretch(6, 1);
    Gap(caption, 7, 66);

    m_moviePreScan = new QMovie(QStringLiteral(":/images/RecoverPage/img_PreScan.gif"), QByteArray(), this);
    m_movieLoading = new QMovie(QStringLiteral(":/images/RecoverPage/img_Loading.gif"), QByteArray(), this);

    StyleSheets sheets;
    auto* search = new CustomSearchWidget(this);
    search->setObjectName(QStringLiteral("m_searchBox"));
    search->setFixedSize(208, 20);
    const QString boundary = QStringLiteral("url(:/images/Resources/img_SearchBoundry.png)");
    sheets.insert(search, QStringLiteral("QLabel{border-image: %1;}QLabel:hover{border-image: %1;}"
                                         "QLabel:pressed{border-image: %1;}QLabel:checked{border-image: %1;}")
                              .arg(boundary));
    m_searchBox = search;
    setMouseTracking(true);

    const QString noIndicator = QStringLiteral("QPushButton::menu-indicator{image:none;}");
    m_btnBack = ToolBarButton("m_btnBack", "Back", {24, 22}, tr("Back"), sheets, true);
    m_btnForward = ToolBarButton("m_btnForward", "Next", {24, 22}, tr("Forward"), sheets, true);
    m_btnSettings = ToolBarButton("m_btnSettings", "Settings", {40, 22}, tr("Preferences"), sheets);
    sheets[m_btnSettings] += noIndicator;
    m_btnResume =
        ToolBarButton("m_btnResume", "Resume", {40, 22}, tr("Perform tasks with the selected item"), sheets);
    sheets[m_btnResume] += noIndicator;
    m_btnHelp = ToolBarButton("m_btnHelp", "Help", {40, 22}, tr("Help"), sheets);
    m_btnLabService = ToolBarButton("m_btnLabService", "Lab", {40, 22}, QString(), sheets);
    const struct { QPushButton** button; const char* name; const char* image; const char* tip; } views[] = {
        {&m_btnIconView, "m_btnIconView", "ThumbView", QT_TR_NOOP("Show items in icon view")},
        {&m_btnDetailsView, "m_btnDetailsView", "DetailsView", QT_TR_NOOP("Show items in details view")},
        {&m_btnListView, "m_btnListView", "ListView", QT_TR_NOOP("Show items in list view")},
        {&m_btnCoverFlowView, "m_btnCoverFlowView", "CoverFlow", QT_TR_NOOP("Show items in cover flow view")}};
    for (const auto& view : views) {
        *view.button = ToolBarButton(view.name, view.image, {28, 22}, tr(view.tip), sheets);
        (*view.button)->setCheckable(true);
        const QString pressed = QStringLiteral(":/images/ToolBar/img_%1Pressed.png").arg(QLatin1String(view.image));
        sheets[*view.button] += QStringLiteral("QPushButton:checked { border-image: url(%1);}").arg(pressed);
    }

    const bool labService = AppPlistFlag(QStringLiteral("LabService"));
    if (labService) {
        const QString title = AppPlistText(LanguageCode(InterfaceLanguage()) + QStringLiteral("/LabTitle"));
        m_btnLabService->setToolTip(title.isEmpty() ? tr("Zuderaz Laboratory Services") : title);
    }

    m_barShowingItems = new QProgressBar;
    m_barShowingItems->setObjectName(QStringLiteral("m_barShowingItems"));
    m_barShowingItems->setFixedSize(50, 10);
    m_barShowingItems->setTextVisible(false);
    sheets.insert(m_barShowingItems, QStringLiteral(
        "QProgressBar:horizontal{border: 1px solid gray; border-radius: 3px; background: white;padding: 0px;"
        "text-align:right;}QProgressBar::chunk:horizontal{background-color: rgb(1,189,27);margin-right: 0px;"
        "width: 1px}"));
    m_btnStopShowing = new QPushButton;
    m_btnStopShowing->setObjectName(QStringLiteral("m_btnStopShowing"));
    m_btnStopShowing->setFixedSize(14, 14);
    m_btnStopShowing->setToolTip(tr("Stop showing items"));
    sheets.insert(m_btnStopShowing, BorderImageStyle(QStringLiteral(":/images/Resources/img_ClearIcon.png")));
    connect(m_btnStopShowing, &QPushButton::clicked, this, &ScanResults::OnItemStop);
    QGridLayout* itemProgress = BareGrid();
    itemProgress->addWidget(m_barShowingItems, 0, 0, Qt::AlignVCenter);
    Gap(itemProgress, 1, 5);
    itemProgress->addWidget(m_btnStopShowing, 0, 2);
    for (QWidget* widget : {static_cast<QWidget*>(m_barShowingItems), static_cast<QWidget*>(m_btnStopShowing),
                            m_searchBox})
        widget->hide();

    // Tool bar: the view buttons sit in the middle, the gap after Forward
    // balancing the item progress and the search box on the right.
    QGridLayout* toolBar = BareGrid();
    int column = 0;
    auto gap = [&](int width) { Gap(toolBar, column++, width); };
    auto place = [&](QWidget* widget) { toolBar->addWidget(widget, 0, column++); };
    gap(10);
    place(m_btnBack);
    gap(1);
    place(m_btnForward);
    gap(69 + 208 - 24 - 24 - 13);
    toolBar->setColumnStretch(column++, 1);
    place(m_btnIconView);
    gap(1);
    place(m_btnDetailsView);
    gap(1);
    place(m_btnListView);
    gap(1);
    place(m_btnCoverFlowView);
    gap(labService ? 18 : 36);
    place(m_btnSettings);
    gap(1);
    place(m_btnResume);
    gap(1);
    if (pApp.m_bChinese)
        m_btnHelp->hide();
    else
        place(m_btnHelp);
    gap(labService ? 1 : 36);
    if (labService) {
        place(m_btnLabService);
        gap(18);
    } else {
        m_btnLabService->hide();
    }
    toolBar->setColumnStretch(column++, 1);
    toolBar->addLayout(itemProgress, 0, column);
    gap(69);
    toolBar->addWidget(m_searchBox, 0, column);
    gap(208);
    gap(10);

    m_lblTitleStrip = new QLabel;
    m_lblTitleStrip->setObjectName(QStringLiteral("m_lblTitleStrip"));
    m_lblTitleStrip->setPixmap(QPixmap(QStringLiteral(":/images/TitleBar/img_TitleBarStrip.png")));
    m_lblTitleStrip->setScaledContents(true);
    QGridLayout* title = BareGrid(m_lblTitleStrip);
    title->addLayout(caption, 0, 0);
    title->addLayout(toolBar, 1, 0);
    for (auto it = sheets.cbegin(); it != sheets.cend(); ++it)
        it.key()->setStyleSheet(it.value());
}

void ScanResults::CreateOptionWidget()
{
    m_btnStop = new QPushButton(tr("Stop"), this);
    m_btnStop->setObjectName(QStringLiteral("m_btnStop"));
    m_btnStop->setFixedSize(118, 45);
    m_btnStop->setFont(HelveticaNeue(16));
    m_btnStop->setEnabled(true);
    SetTextColour(m_btnStop, QPalette::ButtonText, Qt::white);
}

void ScanResults::StyleSheet()
{
    RecoverButton->setText(tr("Recover"));
    RecoverButton->setFont(HelveticaNeue(pApp.m_bGerman ? 14 : 16));
    SetTextColour(RecoverButton, QPalette::ButtonText, Qt::white);
    DeepScanButton->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
    DeepScanButton->setToolTip(tr("If you can't find the desired files in the search result above, click on "
                                  "'Deep Scan' to run more thorough scan."));
}

void ScanResults::CreateTreeWidget()
{
    m_dlgBusy = new ProgressDlg(this);
    m_dlgBusy->hide();
    m_dlgFileMask = new FileMask(this);
    m_dlgFileMask->hide();
    const QString checkBoxes = CheckIndicatorStyle("QTreeView");

    // The trees are made in the panes that hold them: a tree with a style
    // sheet of its own that changes parent has its style worked out again.
    m_frmLeftPane = new QFrame(this);
    m_frmRightPane = new QFrame(this);
    m_treeLeft = new MyLeftTreeWidget(m_frmLeftPane);
    m_treeLeft->setObjectName(QStringLiteral("m_treeLeft"));
    m_treeLeft->setFrameShape(QFrame::NoFrame);
    m_treeLeft->setFrameShadow(QFrame::Plain);
    m_treeLeft->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_treeLeft->setAutoFillBackground(true);
    m_treeLeft->setColumnCount(9);
    m_treeLeft->setHeaderLabels(QVector<QString>(9).toList());
    for (int column = 1; column < 9; ++column)
        m_treeLeft->setColumnHidden(column, true);
    m_treeLeft->setHeaderHidden(true);
    // Names take the tree's width and are cut in the middle, with the whole
    // name on hover, rather than running on under the pane's edge.
    m_treeLeft->header()->setStretchLastSection(false);
    m_treeLeft->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_treeLeft->setItemDelegate(new ElidedTextTips(m_treeLeft));
    m_treeLeft->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeLeft->setFont(HelveticaNeue(10));
    m_treeLeft->setTextElideMode(Qt::ElideMiddle);
    m_treeLeft->setMinimumWidth(255);
    m_treeLeft->setFocusPolicy(Qt::StrongFocus);
    {
        QPalette palette = m_treeLeft->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(51, 47, 55));
            palette.setColor(group, QPalette::Window, QColor(51, 47, 55));
            palette.setColor(group, QPalette::Text, group == QPalette::Disabled ? QColor(69, 69, 69) : Qt::white);
            palette.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
        }
        m_treeLeft->setPalette(palette);
    }
    QString leftStyle = checkBoxes;
    if (IsHigherOS())
        leftStyle += QStringLiteral("QTreeView::branch:closed:has-children{image: url(:/images/SIP/img_BranchClosed.png);}"
                                    "QTreeView::branch:open:has-children{image: url(:/images/SIP/img_BranchOpen.png);}");
    m_treeLeft->setStyleSheet(leftStyle + pApp.m_strScrollBarStyle);

    // The empty Deleted List notice lies over the left tree.
    m_lblLeftTreeOverlay = new QLabel(m_treeLeft);
    m_lblLeftTreeOverlay->setObjectName(QStringLiteral("m_lblLeftTreeOverlay"));
    m_lblLeftTreeOverlay->setAlignment(Qt::AlignCenter);
    m_lblLeftTreeOverlay->setWordWrap(true);
    m_lblNoDeletedData = WhiteLabel(tr("No deleted data found..."), 12);
    m_lblNoDeletedData->setAlignment(Qt::AlignCenter);
    m_lblNoDeletedData->setWordWrap(true);
    m_lblRun = WhiteLabel(tr("Run"), 12);
    m_lblRun->setAlignment(Qt::AlignCenter);
    const bool german = pApp.m_bGerman;
    const bool romance = pApp.m_bFrench || pApp.m_bItalian || pApp.m_bSpanish;
    m_lblRun->setFixedWidth(german ? 60 : romance ? 40 : 25);
    m_btnRunDeepScan = new QPushButton(tr("Deep Scan"));
    m_btnRunDeepScan->setObjectName(QStringLiteral("m_btnRunDeepScan"));
    m_btnRunDeepScan->setFixedWidth(german ? 120 : (romance || pApp.m_bJapanese) ? 140 : 90);
    m_btnRunDeepScan->setFlat(true);
    QFont link = HelveticaNeue(12);
    link.setUnderline(true);
    m_btnRunDeepScan->setFont(link);
    FitWidthToText(m_lblRun);
    FitWidthToText(m_btnRunDeepScan);
    // The panel's style sheet decides the text colour over the palette: the
    // link colours are given here.
    m_btnRunDeepScan->setStyleSheet(QStringLiteral("QPushButton{color: rgb(60, 154, 255);}"
                                                   "QPushButton:disabled{color: rgb(120, 120, 120);}"
                                                   "QPushButton:pressed{border:none;}"));
    m_btnRunDeepScan->setCursor(Qt::PointingHandCursor);
    m_btnRunDeepScan->setMouseTracking(true);
    for (QLabel* label : {m_lblLeftTreeOverlay, m_lblNoDeletedData, m_lblRun})
        SetTextColour(label, QPalette::WindowText, Qt::white, QColor(69, 69, 109));
    QGridLayout* overlay = BareGrid(m_lblLeftTreeOverlay);
    overlay->setRowStretch(0, 1);
    overlay->addWidget(m_lblNoDeletedData, 1, 0);
    auto* runRow = new QHBoxLayout;
    runRow->addStretch(1);
    runRow->addWidget(m_lblRun);
    runRow->addWidget(m_btnRunDeepScan);
    runRow->addStretch(1);
    overlay->addLayout(runRow, 2, 0);
    overlay->setRowStretch(3, 1);
    QGridLayout* fill = BareGrid(m_treeLeft);
    fill->addWidget(m_lblLeftTreeOverlay, 0, 0);
    for (QWidget* widget : {static_cast<QWidget*>(m_lblLeftTreeOverlay), static_cast<QWidget*>(m_lblNoDeletedData),
                            static_cast<QWidget*>(m_lblRun), static_cast<QWidget*>(m_btnRunDeepScan)})
        widget->hide();

    m_treeRight = new MyRightTreeWidget(m_frmRightPane);
    m_treeRight->setObjectName(QStringLiteral("m_treeRight"));
    m_treeRight->setColumnCount(16);
    m_treeRight->setHeaderLabels({QStringLiteral("       ") + tr("File Name"), QStringLiteral(" ") + tr("Type"),
                                  QStringLiteral("ID"), QStringLiteral("ParentID"),
                                  tr("Size") + QStringLiteral("     "), tr("Reserved1"), tr("Reserved2"),
                                  QStringLiteral(" ") + tr("Creation Date"),
                                  QStringLiteral(" ") + tr("Modification Date"), tr("Reserved3"), tr("Reserved4"),
                                  tr("Reserved5"), tr("Creation Date Data"), tr("Modification Date Data"),
                                  tr("Reserved6"), QStringLiteral("FileSystemType")});
    m_header = new CustomHeader(m_treeRight);
    m_treeRight->setHeader(m_header);
    // The header's box marks or unmarks every row of the list, as a click on
    // each row's box would; its look then follows the rows.
    connect(m_header->m_pCheckBox, &QCheckBox::clicked, this, &ScanResults::OnMasterCheckBoxClicked);
    // The list opens at the drive page's width with every column in view: the
    // other columns are as wide as their texts need and the name takes what
    // is left, cut in the middle where it is longer.
    m_header->setMinimumSectionSize(40);
    for (int column : {RightColumn::Type, RightColumn::Size, RightColumn::Created, RightColumn::Modified})
        m_header->resizeSection(column, m_header->minimumSectionSize());
    m_treeRight->setFrameShape(QFrame::NoFrame);
    m_treeRight->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_treeRight->setAutoFillBackground(true);
    m_treeRight->setAlternatingRowColors(true);
    m_treeRight->setTextElideMode(Qt::ElideMiddle);
    m_treeRight->setItemDelegate(new ElidedTextTips(m_treeRight));
    m_treeRight->setSortingEnabled(true);
    m_treeRight->sortByColumn(0, Qt::AscendingOrder);
    m_treeRight->setRootIsDecorated(false);
    m_treeRight->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_treeRight->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int column : {2, 3, 5, 6, 9, 10, 11, 12, 13, 14, 15})
        m_treeRight->setColumnHidden(column, true);
    m_header->setStretchLastSection(false);
    m_header->setSectionResizeMode(RightColumn::Name, QHeaderView::Stretch);
    m_header->setCascadingSectionResizes(false);
    m_header->setTextElideMode(Qt::ElideRight);
    QTreeWidgetItem* headerItem = m_treeRight->headerItem();
    for (int column = 0; column < 15; ++column) {
        headerItem->setFont(column, HelveticaNeue(12));
        headerItem->setForeground(column, Qt::white);
        headerItem->setTextAlignment(column, column == 4 ? Qt::AlignRight | Qt::AlignVCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
    }
    {
        QPalette palette = m_treeRight->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(96, 96, 109));
            palette.setColor(group, QPalette::AlternateBase, QColor(87, 87, 100));
            palette.setColor(group, QPalette::WindowText, QColor(116, 116, 141));
            palette.setColor(group, QPalette::Text, Qt::white);
            palette.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
        }
        m_treeRight->setPalette(palette);
    }
    // The sort arrow has a place of its own at the right of its section, in
    // the section's padding, so that no header text runs under it.
    m_treeRight->setStyleSheet(
        QStringLiteral("QHeaderView::down-arrow { image: url(:/images/Resources/img_down_arrow.png);width: 20px; "
                       "height:7px; subcontrol-origin: border; subcontrol-position: center right; }"
                       "QHeaderView::up-arrow { image: url(:/images/Resources/img_up_arrow.png);width: 20px; "
                       "height:7px; subcontrol-origin: border; subcontrol-position: center right;}"
                       "QHeaderView::section{background-color: rgb(66,66,76);border: 1px solid #74748D;height:26px;"
                       "margin: 0px;padding-right: 24px;background:rgb(66,66,76);bold}")
        + checkBoxes + pApp.m_strScrollBarStyle);
    // Types, sizes and dates are never cut: their columns hold the widest of
    // them, measured with the header's style sheet, whose padding keeps the
    // sort arrow's room.
    const QFont rowFont = EntryRow::Font();
    FitColumnToTexts(m_treeRight, RightColumn::Type, EntryRow::TypeTexts(), rowFont);
    // The widest size text: two decimals of a unit's largest figure.
    FitColumnToTexts(m_treeRight, RightColumn::Size,
                     {pApp.GetSizeString(1099511627776LL - 10 * 1048576LL) + QLatin1Char(' ')}, rowFont);
    for (int column : {RightColumn::Created, RightColumn::Modified})
        FitColumnToTexts(m_treeRight, column, EntryDate::SampleTexts(pApp.m_bJapanese), rowFont);
    m_treeRight->hide();

    m_listThumbs = new MyListWidget;
    m_listThumbs->setObjectName(QStringLiteral("m_listThumbs"));
    m_listThumbs->setViewMode(QListView::IconMode);
    m_listThumbs->setIconSize(QSize(120, 120));
    m_listThumbs->setSpacing(5);
    m_listThumbs->setAutoFillBackground(true);
    m_listThumbs->setFrameShape(QFrame::Box);
    m_listThumbs->setFrameShadow(QFrame::Plain);
    m_listThumbs->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_listThumbs->setFocusPolicy(Qt::StrongFocus);
    m_listThumbs->setResizeMode(QListView::Adjust);
    m_listThumbs->setUniformItemSizes(true);
    // Captions are shortened in the middle, where names of one camera differ least.
    m_listThumbs->setTextElideMode(Qt::ElideMiddle);
    m_listThumbs->setSelectionRectVisible(true);
    m_listThumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listThumbs->setMovement(QListView::Static);
    m_listThumbs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    {
        QPalette palette = m_listThumbs->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(87, 87, 100));
            palette.setColor(group, QPalette::Window, QColor(87, 87, 100));
            palette.setColor(group, QPalette::Text, Qt::white);
        }
        m_listThumbs->setPalette(palette);
    }
    // Its style sheet is set once it lies in the right pane (CreateRightLayout).
    m_listThumbs->hide();
}

void ScanResults::CreateHeaderWidget()
{
    const bool italian = pApp.m_bItalian;
    const QString style = QStringLiteral(
        "QPushButton{border-image: url(:/images/Resources/img_TreeList.png);color:rgb(0,0,0);text-align:center;}"
        "QPushButton:hover { border-image: url(:/images/Resources/img_TreeListHover.png);color:rgb(255,255,255);"
        "text-align:center;}QPushButton:checked { border-image: url(:/images/Resources/img_TreeListPressed.png);"
        "color:rgb(255,255,255);text-align:center;}QPushButton:pressed { border-image: "
        "url(:/images/Resources/img_TreeListPressed.png);color:rgb(255,255,255);text-align:center;}");
    const LanguageType language = InterfaceLanguage();
    auto in = [language](std::initializer_list<LanguageType> languages) {
        return std::find(languages.begin(), languages.end(), language) != languages.end();
    };
    const struct { QPushButton** button; const char* name; const char* text; bool wide; } lists[] = {
        {&m_btnClassicList, "m_btnClassicList", QT_TR_NOOP("Classic List"),
         in({LanguageFrench, LanguageGerman, LanguageItalian, LanguageJapanese})},
        {&m_btnFileList, "m_btnFileList", QT_TR_NOOP("File List"), in({LanguageJapanese, LanguageSpanish})},
        {&m_btnDeletedList, "m_btnDeletedList", QT_TR_NOOP("Deleted List"),
         in({LanguageItalian, LanguageGerman, LanguageSpanish})}};
    // The buttons spread over the pane with at least a few pixels between
    // them: fixed gaps made the pane, and the window with it, wider than the
    // drive page in most languages.
    const int gap = 5;
    m_layListButtons = BareGrid();
    Gap(m_layListButtons, 0, gap);
    int column = 1;
    int buttonsWidth = 0;
    for (const auto& list : lists) {
        auto* button = new QPushButton(tr(list.text));
        button->setObjectName(QLatin1String(list.name));
        button->setCheckable(true);
        button->setFixedSize(list.wide ? 90 : 80, 19);
        button->setFont(HelveticaNeue(italian ? 11 : 12));
        button->setStyleSheet(style);
        FitWidthToText(button);
        button->hide();
        buttonsWidth += button->width();
        m_layListButtons->addWidget(button, 0, column++, Qt::AlignVCenter);
        if (column < 6) {
            Gap(m_layListButtons, column, gap);
            m_layListButtons->setColumnStretch(column++, 1);
        }
        *list.button = button;
    }
    Gap(m_layListButtons, 6, gap);
    m_lblListButtonsBar = new QLabel;
    // Buttons grown to their texts may need more than the left pane's width,
    // which then widens (see SetLayout). They are hidden until there are
    // results, and a layout counts no hidden widget: the bar holds their
    // row's width itself.
    m_lblListButtonsBar->setMinimumWidth(buttonsWidth + 4 * gap);
    m_lblListButtonsBar->setObjectName(QStringLiteral("m_lblListButtonsBar"));
    m_lblListButtonsBar->setFixedHeight(27);
    m_lblListButtonsBar->setScaledContents(true);
    m_lblListButtonsBar->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_TreeViewBase.png")));
    BareGrid(m_lblListButtonsBar)->addLayout(m_layListButtons, 0, 0);
}

void ScanResults::CreateSplitter()
{
    m_splitter = new MacSplitter;
    m_splitter->setObjectName(QStringLiteral("m_splitter"));
    m_splitter->setChildrenCollapsible(false);
}

void ScanResults::CreateStatusWidget()
{
    m_lblSeparatorStatus = SeparatorLine(this);
    m_lblSeparatorRight = SeparatorLine(nullptr);
    m_lblStatus = WhiteLabel(QString(), 12, this);
    m_lblStatus->setObjectName(QStringLiteral("m_lblStatus"));
    m_lblStatus->setWordWrap(true);
    m_lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblStatus->setFixedWidth(265);
    SetTextColour(m_lblStatus, QPalette::WindowText, Qt::white, QColor(69, 69, 109));
    m_lblDeepScanIcon = new QLabel(this);
    m_lblDeepScanIcon->setFixedSize(20, 20);
    m_lblDeepScanIcon->setScaledContents(true);
    m_lblDeepScanIcon->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_DeepScanFind.png")));
    m_lblDeepScanIcon->setToolTip(DeepScanButton->toolTip());
    m_lblDeepScanIcon->hide();
    m_lblDeepScanPrompt = WhiteLabel(tr("Deep Scan"), 12);
    m_lblDeepScanPrompt->setObjectName(QStringLiteral("m_lblDeepScanPrompt"));
    m_lblDeepScanPrompt->setToolTip(DeepScanButton->toolTip());
    const LanguageType language = InterfaceLanguage();
    DeepScanButton->setFixedSize(language == LanguageGerman || language == LanguageFrench ? 80
                                 : language == LanguageSpanish                            ? 100
                                 : language == LanguageJapanese                           ? 85
                                                                                          : 70,
                                 32);
    FitWidthToText(DeepScanButton);

    // The Deep Scan prompt is centred: the gap before Stop matches the status text.
    QGridLayout* prompt = BareGrid();
    prompt->setSpacing(2);
    prompt->addWidget(m_lblDeepScanPrompt, 0, 0, Qt::AlignVCenter);
    prompt->addWidget(DeepScanButton, 0, 1, Qt::AlignVCenter);
    QGridLayout* row = BareGrid();
    Gap(row, 0, 10);
    row->addWidget(m_lblStatus, 0, 1);
    row->setColumnStretch(2, 1);
    row->addLayout(prompt, 0, 3);
    row->setColumnStretch(4, 1);
    Gap(row, 5, m_lblStatus->width() - RecoverButton->width());
    row->addWidget(m_btnStop, 0, 6);
    row->addWidget(RecoverButton, 0, 7);
    Gap(row, 8, 10);
    m_layStatus = BareGrid();
    m_layStatus->addWidget(m_lblSeparatorStatus, 0, 0);
    m_layStatus->setRowMinimumHeight(0, 1);
    m_layStatus->addLayout(row, 1, 0);
    m_layStatus->setRowMinimumHeight(1, 60);

    m_btnStop->show();
    for (QWidget* widget : {static_cast<QWidget*>(RecoverButton), static_cast<QWidget*>(DeepScanButton),
                            static_cast<QWidget*>(m_lblDeepScanPrompt), static_cast<QWidget*>(m_lblDeepScanIcon)})
        widget->hide();
    m_btnForward->setEnabled(false);
}

void ScanResults::CreateScanningWidget()
{
    m_lblScanning = WhiteLabel(tr("Scanning"), 32);
    m_lblScanning->setObjectName(QStringLiteral("m_lblScanning"));
    m_lblScanning->setFixedHeight(50);
    m_lblScanning->setAlignment(Qt::AlignCenter);
    m_lblBody = new QLabel(this);
    m_lblBody->setObjectName(QStringLiteral("m_lblBody"));
    m_lblBody->setScaledContents(true);
    m_lblBody->setAutoFillBackground(true);
    SetTextColour(m_lblBody, QPalette::Base, QColor(96, 96, 109));
    SetTextColour(m_lblBody, QPalette::Window, QColor(96, 96, 109));
    QGridLayout* body = BareGrid(m_lblBody);
    body->addWidget(m_splitter, 2, 0);
    body->setRowStretch(2, 1);
    body->addLayout(m_layStatus, 3, 0);
    // The pictures of Stop and Recover are set once the buttons lie in the
    // body: a widget with a style sheet of its own has its style worked out
    // again each time it changes parent.
    BorderImage(m_btnStop, QStringLiteral(":/images/Resources/img_Stop.png"),
                QStringLiteral(":/images/Resources/img_StopDisable.png"));
    BorderImage(RecoverButton, QStringLiteral(":/images/Resources/img_Recover.png"));
}

void ScanResults::CreateRightLayout()
{
    m_frmRightPane->setObjectName(QStringLiteral("m_frmRightPane"));
    m_frmRightPane->setMinimumWidth(500);

    // Preview switch and its caption.
    m_lblPreviewSwitchBase = new QLabel;
    m_lblPreviewSwitchBase->setObjectName(QStringLiteral("m_lblPreviewSwitchBase"));
    m_lblPreviewSwitchBase->setFixedSize(29, 16);
    m_lblPreviewSwitchBase->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_TurnonPreview.png")));
    m_swPreview = new PreviewSwitch(m_lblPreviewSwitchBase);
    m_swPreview->setRange(0, 100);
    m_swPreview->setOrientation(Qt::Horizontal);
    m_swPreview->setFixedSize(29, 16);
    m_swPreview->setValue(0);
    m_swPreview->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal {border: 1px;height: 16px;}QSlider::handle:horizontal {image: "
        "url(:/images/Resources/img_SliderOn.png);width: 17px;height:16px;margin: -5px 0;border-radius: 0px;}"));
    pApp.m_bPreviewSwitchOn = 0;
    m_lblTurnOnPreview = WhiteLabel(tr("Turn On Preview"), 13);
    m_lblTurnOnPreview->setObjectName(QStringLiteral("m_lblTurnOnPreview"));
    m_lblTurnOnPreview->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    switch (InterfaceLanguage()) {
    case LanguageGerman: m_lblTurnOnPreview->setFixedSize(160, 16); break;
    case LanguageFrench:
    case LanguageSpanish: m_lblTurnOnPreview->setFixedSize(210, 20); break;
    case LanguageJapanese: m_lblTurnOnPreview->setFixedSize(160, 20); break;
    case LanguageItalian: m_lblTurnOnPreview->setFixedSize(m_lblTurnOnPreview->sizeHint().width(), 20); break;
    default: m_lblTurnOnPreview->setFixedSize(120, 16); break;
    }
    FitWidthToText(m_lblTurnOnPreview);

    m_sldThumbSize = new QSlider(Qt::Horizontal);
    m_sldThumbSize->setObjectName(QStringLiteral("m_sldThumbSize"));
    m_sldThumbSize->setFixedSize(60, 16);
    m_sldThumbSize->setRange(1, 130);
    m_sldThumbSize->hide();
    QGridLayout* slider = BareGrid();
    slider->setRowMinimumHeight(0, 3);
    slider->addWidget(m_sldThumbSize, 1, 2);
    // The thumbnail view shows the slider beside the preview switch, not under it.
    slider->setContentsMargins(0, 0, 10, 0);

    m_frmPreviewBar = new QFrame;
    m_frmPreviewBar->setObjectName(QStringLiteral("m_frmPreviewBar"));
    m_frmPreviewBar->setFixedHeight(50);
    m_layPreviewBar = BareGrid(m_frmPreviewBar);
    Gap(m_layPreviewBar, 0, 15);
    m_layPreviewBar->addLayout(slider, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    // Set once the slider lies in the bar: a widget with a style sheet of its
    // own has its style worked out again each time it changes parent.
    m_sldThumbSize->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal {border: 1px;height:5px;background-color: rgb(66,66,76);margin: 6px 0;}"
        "QSlider::handle:horizontal {image: url(:/images/Resources/img_ThumbSlider.png);width: 14px;"
        "margin: -6px 0;border-radius: 0px;}"));
    m_layPreviewBar->addWidget(m_lblPreviewSwitchBase, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    Gap(m_layPreviewBar, 3, 5);
    m_layPreviewBar->addWidget(m_lblTurnOnPreview, 0, 4, Qt::AlignRight | Qt::AlignVCenter);
    Gap(m_layPreviewBar, 5, 8);
    m_nPreviewBarWidth = 15 + slider->contentsMargins().right() + m_lblPreviewSwitchBase->width() + 5
                         + m_lblTurnOnPreview->width() + 8;

    m_frmPreviewArea = new QFrame;
    m_frmPreviewArea->setObjectName(QStringLiteral("m_frmPreviewArea"));
    m_frmPreviewArea->setFixedHeight(200);
    m_lblPreview = new QLabel;
    m_lblPreview->setAlignment(Qt::AlignCenter);
    m_lblPreview->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ClickToPreview.png")));
    BareGrid(m_frmPreviewArea)->addWidget(m_lblPreview, 0, 0, Qt::AlignCenter);

    // Scan progress: the graphs and the phase over the scan details.
    m_lblScanProgress = WhiteLabel(tr("Scan Progress"), 14);
    m_lblScanProgress->setObjectName(QStringLiteral("m_lblScanProgress"));
    m_lblScanProgress->setAlignment(Qt::AlignCenter);
    m_lblScanProgress->setFixedHeight(35);
    m_frmGraph = new QFrame;
    m_frmGraph->setObjectName(QStringLiteral("m_frmGraph"));
    m_frmGraph->setFixedSize(210, 210);
    m_frmSmallGraph = new QFrame;
    m_frmSmallGraph->setObjectName(QStringLiteral("m_frmSmallGraph"));
    m_frmSmallGraph->setFixedSize(150, 150);
    m_lblPhaseIcon = new QLabel;
    m_lblPhaseIcon->setFixedSize(17, 17);
    m_lblPhaseIcon->setAlignment(Qt::AlignCenter);
    m_lblPhaseIcon->setFont(HelveticaNeue(13));
    m_lblPhaseIcon->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Green.png")));
    pApp.m_strPhaseText = tr("Phase 1 of 1");
    m_lblPhase = WhiteLabel(pApp.m_strPhaseText, 15);
    m_lblPhase->setObjectName(QStringLiteral("m_lblPhase"));
    m_lblPhase->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblPhase->setFixedHeight(17);
    auto* phase = new QHBoxLayout;
    phase->setContentsMargins(0, 0, 0, 0);
    phase->setSpacing(0);
    phase->addStretch(1);
    phase->addWidget(m_lblPhaseIcon);
    phase->addSpacing(5);
    phase->addWidget(m_lblPhase);
    phase->addStretch(1);
    auto* graphs = new QVBoxLayout;
    graphs->setContentsMargins(0, 0, 0, 0);
    graphs->setSpacing(0);
    graphs->addWidget(m_lblScanProgress);
    graphs->addWidget(m_frmGraph, 0, Qt::AlignHCenter);
    graphs->addWidget(m_frmSmallGraph, 0, Qt::AlignHCenter);
    graphs->addLayout(phase);
    graphs->addSpacing(10);

    m_frmScanDetails = new QFrame;
    m_frmScanDetails->setObjectName(QStringLiteral("m_frmScanDetails"));
    QGridLayout* details = BareGrid(m_frmScanDetails);
    const struct { QLabel** caption; QLabel** value; const char* text; } rows[] = {
        {&m_lblLookingInCaption, &m_lblLookingIn, QT_TR_NOOP("Looking In:")},
        {&m_lblScanStatusCaption, &m_lblScanStatus, QT_TR_NOOP("Scanning Status:")},
        {&m_lblFilesFoundCaption, &m_lblFilesFound, QT_TR_NOOP("Files Found:")},
        {&m_lblTimeElapsedCaption, &m_lblTimeElapsed, QT_TR_NOOP("Time Elapsed:")},
        {&m_lblTimeLeftCaption, &m_lblTimeLeft, QT_TR_NOOP("Time Left:")}};
    const QColor detail(223, 223, 223);
    int row = 0;
    for (const auto& entry : rows) {
        QLabel* caption = new QLabel(tr(entry.text));
        QFont bold = HelveticaNeue(14);
        bold.setBold(true);
        caption->setFont(bold);
        QLabel* value = new QLabel;
        value->setFont(HelveticaNeue(14));
        value->setFixedSize(350, 30);
        for (QLabel* label : {caption, value}) {
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            SetTextColour(label, QPalette::WindowText, detail);
        }
        if (row == 0)
            caption->setFixedHeight(30);
        details->addWidget(caption, row, 0, Qt::AlignLeft | Qt::AlignTop);
        details->addWidget(value, row, 2, Qt::AlignLeft | Qt::AlignTop);
        if (row < 8)
            details->setRowMinimumHeight(row + 1, 5);
        *entry.caption = caption;
        *entry.value = value;
        row += 2;
    }
    Gap(details, 1, 10);
    Gap(details, 3, 10);
    ShowFitted(m_lblScanStatus, tr("Scanning under progress, please wait..."));
    ShowFitted(m_lblFilesFound, tr("Scanning for files & folders..."));
    m_lblTimeElapsed->setText(tr("Calculating..."));
    m_lblTimeLeft->setText(tr("Calculating..."));

    m_frmScanProgress = new QFrame;
    m_frmScanProgress->setObjectName(QStringLiteral("m_frmScanProgress"));
    QGridLayout* progress = BareGrid(m_frmScanProgress);
    Gap(progress, 0, 20);
    progress->setColumnStretch(0, 1);
    progress->addLayout(graphs, 0, 1, Qt::AlignVCenter);
    Gap(progress, 2, 20);
    progress->addWidget(m_frmScanDetails, 0, 3, Qt::AlignVCenter);
    progress->setColumnStretch(4, 1);

    // Heading, wider in the languages whose texts run longer.
    m_lblHeading = new QLabel;
    m_lblHeading->setObjectName(QStringLiteral("m_lblHeading"));
    m_lblHeading->setWordWrap(true);
    m_lblHeading->setFont(HelveticaNeue(11));
    m_lblHeading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblHeading->setAutoFillBackground(true);
    SetTextColour(m_lblHeading, QPalette::Window, QColor(96, 96, 109));
    const bool wide = pApp.m_bFrench || pApp.m_bGerman || pApp.m_bItalian || pApp.m_bSpanish || pApp.m_bJapanese;
    m_lblHeading->setFixedSize(wide ? 620 : 580, wide ? 60 : 40);
    SetHeadingText(tr("Software is looking for your recoverable files."),
                   tr("This may take some time depending on the size and condition of your storage media."));
    m_layHeading = BareGrid();
    Gap(m_layHeading, 0, 20);
    m_layHeading->setColumnStretch(0, 1);
    m_layHeading->addWidget(m_lblHeading, 1, 1);
    Gap(m_layHeading, 2, 20);
    m_layHeading->setColumnStretch(2, 1);

    // "Scanning" is centred over the pane: the first column balances the preview bar.
    QGridLayout* header = BareGrid();
    Gap(header, 0, m_nPreviewBarWidth);
    header->addWidget(m_lblScanning, 0, 1);
    header->setColumnStretch(1, 1);
    header->addWidget(m_frmPreviewBar, 0, 2);

    m_layViews = new QVBoxLayout;
    m_layViews->setContentsMargins(0, 0, 0, 0);
    m_layViews->setSpacing(0);
    m_layViews->addWidget(m_treeRight);

    m_layRightPane = BareGrid(m_frmRightPane);
    m_layRightPane->addLayout(header, 0, 0);
    m_layRightPane->addWidget(m_frmPreviewArea, 2, 0);
    m_layRightPane->addWidget(m_lblSeparatorRight, 3, 0);
    m_layRightPane->setRowStretch(4, 1);
    m_layRightPane->addLayout(m_layHeading, 5, 0);
    m_layRightPane->addWidget(m_frmScanProgress, 6, 0);
    m_layRightPane->setRowStretch(7, 1);
    m_layRightPane->addLayout(m_layViews, 8, 0);
    m_layRightPane->addWidget(m_listThumbs, 9, 0);
    // Style sheets set after the move into the pane: a widget with one of its
    // own has its style worked out again each time it changes parent.
    m_listThumbs->setStyleSheet(CheckIndicatorStyle("QListView") + pApp.m_strScrollBarStyle
                                + QStringLiteral("QAbstractScrollArea::corner { background: transparent;}"
                                                 "QListWidget::item:pressed,QListWidget::item:selected"
                                                 "{background-color:#3399FF;}"));
    for (QWidget* widget : {static_cast<QWidget*>(m_frmSmallGraph), static_cast<QWidget*>(m_frmPreviewArea),
                            static_cast<QWidget*>(m_treeRight), static_cast<QWidget*>(m_lblSeparatorRight),
                            static_cast<QWidget*>(m_lblSeparatorStatus)})
        widget->hide();
    m_frmPreviewBar->show();
    m_frmScanProgress->show();
}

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
    left->setRowStretch(1, 1);
    m_splitter->addWidget(m_frmLeftPane);
    m_splitter->addWidget(m_frmRightPane);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_frmLeftPane->hide();
    m_treeLeft->hide();
}

void ScanResults::CreateScanningGraph()
{
    pApp.m_nPhaseCode = 2;
    QPalette palette;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::AlternateBase, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::yellow);
    }
    m_graphScan = new QScanningGraph(m_frmGraph);
    m_graphScanSmall = new QScanningSmallGraph(m_frmSmallGraph);
    const QColor green(1, 169, 26);
    const QPair<QFrame*, QScanningGraph*> graphs[] = {{m_frmGraph, m_graphScan}, {m_frmSmallGraph, m_graphScanSmall}};
    for (const auto& [frame, graph] : graphs) {
        BareGrid(frame)->addWidget(graph, 0, 0);
        graph->setPalette(palette);
        graph->setNullPosition(-135);
        graph->setDecimals(0);
        graph->setDataColors({{0, green}, {0.5, green}, {1, green}});
        graph->setMaximum(100);
        graph->setValue(0.0);
    }
}

// The two messages are made when first wanted: most scans are neither
// stopped nor closed while they run, and each message is a window of widgets.
namespace {

template <typename Message>
Message* MadeOnce(Message*& message, int kind, QWidget* parent, const QString& heading, const QString& text)
{
    if (!message) {
        message = new Message(kind, parent);
        message->hide();
        message->textEdit->clear();
        WriteHeadedMessage(message->textEdit, heading, text);
    }
    return message;
}

} // namespace

ExtendedMessageDlg* ScanResults::StopQuestion()
{
    return MadeOnce(m_dlgStopQuestion, 1, this, tr("Scan cannot be resumed from the current stage."),
                    tr("Do you wish to abort the scan?"));
}

ExtendedMediumMessageDlg* ScanResults::ExitRefusedMessage()
{
    return MadeOnce(m_dlgExitRefused, 2, this, tr("Application Running."),
                    tr("Please halt the current process to Exit."));
}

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
    grid->setRowStretch(1, 1);
    setCentralWidget(central);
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
    connect(&JobPause::Instance(), &JobPause::Parked, this, &ScanResults::AskStopScan, Qt::QueuedConnection);
    connect(m_btnHelp, &QPushButton::clicked, this, &ScanResults::OpenHelp);
    connect(m_btnLabService, &QPushButton::clicked, this, &ScanResults::OnLabServices);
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
        // A scan that reports its progress may stand still there for the
        // Stop question, also where it works on what it has read.
        connect(thread, &RangeScanThread::SetProgressValueForSearching, thread,
                [] { JobPause::Instance().Point(); }, Qt::DirectConnection);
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

    // Saving a scan and reading one back.
    m_threadScanInfo.SetSink(this);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SaveScanMaxProgressValue, this,
            &ScanResults::OnSaveScanMaxProgressValue);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SaveScanProgressValue, this,
            &ScanResults::OnSaveScanProgressValue);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetMaxProgressValue, this, &ScanResults::SetMaxProgress_NTFS);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetProgressValue, this,
            &ScanResults::SetSearchFoldersProgress_NTFS);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ScanFileStatus, this, &ScanResults::OnScanFileStatus);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ScanFileStatus, this,
            [this](const QString& text) { m_strScanFileStatus = text; });
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::AbortProcess, this, &ScanResults::OnAbortProcess_SaveScan);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::CompleteProcess, this,
            &ScanResults::OnCompleteProcess_SaveScan);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ProcessInfo, this, &ScanResults::ProcessInfo);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetStatusMsg, this, &ScanResults::SetStatusMsg_NTFS);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::HideMacFileSysWidget, this,
            &ScanResults::OnHideMacFileSysWidget);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::ShowRootChildItems, this, &ScanResults::ShowRootChild);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::SetExpandedTree, this, &ScanResults::OnExpandedTree);
    connect(&m_threadScanInfo, &ThreadForSavingScanInfo::UnlockFailed, this, &ScanResults::FailedToScan);
}
