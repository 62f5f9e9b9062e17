// The title strip of the results window and its tool buttons.

#include "recovery/results/ScanResults.h"

#include "platform/desktop/QuitShortcut.h"
#include "platform/desktop/TextFit.h"
#include "recovery/chrome/MainWindowFrame.h"
#include "recovery/chrome/TitleStripMenus.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QuickLook.h"
#include "recovery/preferences/PreferenceStyles.h"
#include "recovery/preview/QPreviewThread.h"
#include "recovery/results/ScanResultsLayout.h"
#include "recovery/scan/FittedText.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FindBox.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/widgets/ScanningGraph.h"
#include "recovery/widgets/SmallDialogs.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/Switches.h"
#include "recovery/widgets/TitleBarButtons.h"

#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>

using namespace ScanResultsLayout;

namespace {

// The style sheets of the title strip's widgets, set once the widgets lie in
// the strip: a widget with a style sheet of its own has its style worked out
// again each time it changes parent.
using StyleSheets = QHash<QWidget*, QString>;

// The button is made without a parent and its style sheet is only noted in sheets, so the caller
// has to put the button in a layout and apply the noted sheet afterwards. Callers may still append
// rules to that entry before then.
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

}  // namespace

// Runs in three stages: the widgets are made, two rows of layouts (caption above, tool bar below)
// are filled with them, and the noted style sheets are applied once the rows belong to the strip.
// It must run before CreateMenuSettings() and CreateResumeAction(), which hang their menus on
// m_btnSettings and m_btnResume made here.
void ScanResults::CreateTitlebarLayout()
{
    // Window buttons: close, minimise, maximise in a 60 x 30 box.
    auto* buttonBox = new QLabel;
    buttonBox->setFixedSize(60, 30);
    // The window buttons get their parent right here, so the loop below styles them directly
    // instead of going through the sheets table.
    m_btnClose = new CloseTitleButton(buttonBox);
    m_btnMinimize = new MinimizeButton(buttonBox);
    m_btnMaximize = new MaximizeButton(buttonBox);
    // The table copies the button pointers, so it has to stand after the three assignments. Its
    // order is also the order on screen, as the loop hands out columns 0, 1 and 2.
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
    // The shortcut goes through OnClose() like the close button, so both ways out run the same
    // closing steps.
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
    // Edition 32 has a logo of its own; any other edition number gets the second picture.
    logo->setPixmap(QPixmap(pApp.m_nEdition == 32 ? QStringLiteral(":/images/Resources/img_VovirUdarorudSmallLogo.png")
                                                   : QStringLiteral(":/images/Resources/img_DovaRevezaziSmallLogo.png")));

    // Logo and title centred: 66 pixels on each side.
    QGridLayout* caption = BareGrid();
    // The left side adds up to 66 pixels, 6 of gap and 60 of button box, and column 7 repeats that
    // sum on the right. Columns 2 and 6 stretch equally, so a change to the box width has to be
    // made in column 7 too, or the title moves off centre.
    Gap(caption, 0, 6);
    caption->addWidget(buttonBox, 0, 1);
    caption->setColumnStretch(2, 1);
    caption->addWidget(logo, 0, 3);
    Gap(caption, 4, 5);
    caption->addWidget(m_lblTitle, 0, 5);
    caption->setColumnStretch(6, 1);
    Gap(caption, 7, 66);

    // Both movies belong to this window and are only loaded here, not started.
    m_moviePreScan = new QMovie(QStringLiteral(":/images/RecoverPage/img_PreScan.gif"), QByteArray(), this);
    m_movieLoading = new QMovie(QStringLiteral(":/images/RecoverPage/img_Loading.gif"), QByteArray(), this);

    StyleSheets sheets;
    auto* search = new CustomSearchWidget(this);
    search->setObjectName(QStringLiteral("m_searchBox"));
    search->setFixedSize(208, 20);
    const QString boundary = QStringLiteral("url(:/images/Resources/img_SearchBoundry.png)");
    // The one arg() call fills in all four %1 marks, so the frame keeps the same picture in every
    // state.
    sheets.insert(search, QStringLiteral("QLabel{border-image: %1;}QLabel:hover{border-image: %1;}"
                                         "QLabel:pressed{border-image: %1;}QLabel:checked{border-image: %1;}")
                              .arg(boundary));
    m_searchBox = search;
    setMouseTracking(true);

    // Settings and Resume get a menu through setMenu(), for which Qt draws a small arrow on the
    // button. This rule, appended to their noted sheets, takes the arrow away.
    const QString noIndicator = QStringLiteral("QPushButton::menu-indicator{image:none;}");
    m_btnBack = ToolBarButton("m_btnBack", "Back", {24, 22}, tr("Back"), sheets, true);
    m_btnForward = ToolBarButton("m_btnForward", "Next", {24, 22}, tr("Forward"), sheets, true);
    m_btnSettings = ToolBarButton("m_btnSettings", "Settings", {40, 22}, tr("Preferences"), sheets);
    sheets[m_btnSettings] += noIndicator;
    m_btnResume =
        ToolBarButton("m_btnResume", "Resume", {40, 22}, tr("Perform tasks with the selected item"), sheets);
    sheets[m_btnResume] += noIndicator;
    m_btnHelp = ToolBarButton("m_btnHelp", "Help", {40, 22}, tr("Help"), sheets);
    // The tool tip stays empty here because its text depends on the LabService setting, read
    // further down.
    m_btnLabService = ToolBarButton("m_btnLabService", "Lab", {40, 22}, QString(), sheets);
    // The table holds the addresses of the members, since the buttons do not exist yet; the loop
    // creates each one and stores it through its address. QT_TR_NOOP marks the tips for
    // translation, while the lookup itself is the tr() call in the loop.
    const struct { QPushButton** button; const char* name; const char* image; const char* tip; } views[] = {
        {&m_btnIconView, "m_btnIconView", "ThumbView", QT_TR_NOOP("Show items in icon view")},
        {&m_btnDetailsView, "m_btnDetailsView", "DetailsView", QT_TR_NOOP("Show items in details view")},
        {&m_btnListView, "m_btnListView", "ListView", QT_TR_NOOP("Show items in list view")},
        {&m_btnCoverFlowView, "m_btnCoverFlowView", "CoverFlow", QT_TR_NOOP("Show items in cover flow view")}};
    for (const auto& view : views) {
        *view.button = ToolBarButton(view.name, view.image, {28, 22}, tr(view.tip), sheets);
        (*view.button)->setCheckable(true);
        // A checked view button wears its pressed picture: ThumbView, for example, gives
        // img_ThumbViewPressed.png. The image names in the table must therefore match the resource
        // files.
        const QString pressed = QStringLiteral(":/images/ToolBar/img_%1Pressed.png").arg(QLatin1String(view.image));
        sheets[*view.button] += QStringLiteral("QPushButton:checked { border-image: url(%1);}").arg(pressed);
    }

    const bool labService = AppPlistFlag(QStringLiteral("LabService"));
    if (labService) {
        // The title is looked up per language, under the language code followed by /LabTitle. A
        // language without an entry falls back to the translated standard text.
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
    // While a folder is being listed, a click gets through because ShowThumbsAndListOf() handles
    // events between its items.
    connect(m_btnStopShowing, &QPushButton::clicked, this, &ScanResults::OnItemStop);
    QGridLayout* itemProgress = BareGrid();
    itemProgress->addWidget(m_barShowingItems, 0, 0, Qt::AlignVCenter);
    Gap(itemProgress, 1, 5);
    itemProgress->addWidget(m_btnStopShowing, 0, 2);
    // The casts give the braced list a single element type. Hiding the widgets explicitly keeps
    // them hidden when the strip itself is shown; the bar and the stop button appear when
    // ShowThumbsAndListOf() shows them.
    for (QWidget* widget : {static_cast<QWidget*>(m_barShowingItems), static_cast<QWidget*>(m_btnStopShowing),
                            m_searchBox})
        widget->hide();

    // Tool bar: the view buttons sit in the middle, the gap after Forward
    // balancing the item progress and the search box on the right.
    QGridLayout* toolBar = BareGrid();
    int column = 0;
    // Both helpers use up one column per call, so the order of the calls below is the order on
    // screen. Code that uses column directly has to advance it itself.
    auto gap = [&](int width) { Gap(toolBar, column++, width); };
    auto place = [&](QWidget* widget) { toolBar->addWidget(widget, 0, column++); };
    gap(10);
    place(m_btnBack);
    gap(1);
    place(m_btnForward);
    // Comes to 216: the 69 and 208 pixels of the right-hand columns, less the two 24 pixel buttons
    // and 13 more.
    gap(69 + 208 - 24 - 24 - 13);
    toolBar->setColumnStretch(column++, 1);
    place(m_btnIconView);
    gap(1);
    place(m_btnDetailsView);
    gap(1);
    place(m_btnListView);
    gap(1);
    place(m_btnCoverFlowView);
    // The outer gaps shrink when the laboratory button joins the group, so its width hardly
    // changes: 18+40+1+40+1+40+1+40+18 = 199 pixels with it, 36+40+1+40+1+40+36 = 194 without.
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
    // The column is not advanced here, so the gap that follows applies to the same column. Its 69
    // pixels are the bar, the space and the stop button, 50 + 5 + 14, and the search box below is
    // treated alike with its 208.
    toolBar->addLayout(itemProgress, 0, column);
    gap(69);
    toolBar->addWidget(m_searchBox, 0, column);
    gap(208);
    gap(10);

    m_lblTitleStrip = new QLabel;
    m_lblTitleStrip->setObjectName(QStringLiteral("m_lblTitleStrip"));
    m_lblTitleStrip->setPixmap(QPixmap(QStringLiteral(":/images/TitleBar/img_TitleBarStrip.png")));
    m_lblTitleStrip->setScaledContents(true);
    // The grid is installed on the strip, so adding the two rows makes the strip the parent of the
    // widgets placed in them. That is the change of parent the style sheets have to wait for.
    QGridLayout* title = BareGrid(m_lblTitleStrip);
    title->addLayout(caption, 0, 0);
    title->addLayout(toolBar, 1, 0);
    for (auto it = sheets.cbegin(); it != sheets.cend(); ++it)
        it.key()->setStyleSheet(it.value());
}

// The Stop button is a direct child of the window and is put in no layout here.
void ScanResults::CreateOptionWidget()
{
    m_btnStop = new QPushButton(tr("Stop"), this);
    m_btnStop->setObjectName(QStringLiteral("m_btnStop"));
    m_btnStop->setFixedSize(118, 45);
    m_btnStop->setFont(HelveticaNeue(16));
    m_btnStop->setEnabled(true);
    SetTextColour(m_btnStop, QPalette::ButtonText, Qt::white);
}

// RecoverButton and DeepScanButton must exist before this is called. The German interface gets a
// smaller font on the Recover button, 14 instead of 16.
void ScanResults::StyleSheet()
{
    RecoverButton->setText(tr("Recover"));
    RecoverButton->setFont(HelveticaNeue(pApp.m_bGerman ? 14 : 16));
    SetTextColour(RecoverButton, QPalette::ButtonText, Qt::white);
    DeepScanButton->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
    DeepScanButton->setToolTip(tr("If you can't find the desired files in the search result above, click on "
                                  "'Deep Scan' to run more thorough scan."));
}
