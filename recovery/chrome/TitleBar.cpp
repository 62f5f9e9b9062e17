/*
 * Builds the two-row title bar and the More Tools button with its menu, and starts the sibling
 * programs from that menu. A page that carries More Tools calls OtherProductsOptions() first,
 * because CreateTitlebarLayout() places the button made there and computes its gaps from
 * m_nMoreToolsWidth. The second row is laid out column by column through small helpers that share
 * a running column index, and the page kind and property-list flags decide which columns exist.
 * The finished strip is left in m_pTitleBarStrip for the window to put into its own layout.
 */
#include "recovery/chrome/MainWindowFrame.h"

#include "platform/desktop/QuitShortcut.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/FramelessDialog.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/SmallWidgets.h"
#include "recovery/widgets/TitleBarButtons.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The request code goes to showMoreTools() as its first argument; the two tool codes are what
// StartSibling() passes as the third.
constexpr unsigned int kMoreToolsRequest = 16;
constexpr unsigned int kVideoRepairTool = 64;
constexpr unsigned int kPhotoRepairTool = 80;

} // namespace

// With "ToolBar", "Back", pressedIsHover and disabled both true, the normal image is
// ":/images/ToolBar/img_Back.png", hover and pressed share "img_BackHover.png" and disabled uses
// "img_BackDisabled.png". The pressed rule stands after the hover rule because a pressed button is
// usually hovered too, and of two equally specific rules the later one wins.
QString ToolButtonStyle(const QString& folder, const QString& name, bool pressedIsHover, bool disabled)
{
    const QString base = QStringLiteral(":/images/%1/img_%2").arg(folder, name);
    QString style = QStringLiteral("QPushButton{border-image: url(%1.png)}QPushButton:hover { border-image: url(%1Hover.png)}"
                                   "QPushButton:pressed { border-image: url(%1%2.png);}")
                        .arg(base, pressedIsHover ? QStringLiteral("Hover") : QStringLiteral("Pressed"));
    if (disabled)
        style += QStringLiteral("QPushButton:disabled { border-image: url(%1Disabled.png);}").arg(base);
    return style;
}

namespace {

QPushButton* ToolButton(const char* member, const char* image, QSize size, bool pressedIsHover)
{
    auto* button = new QPushButton;
    button->setObjectName(QLatin1String(member));
    button->setFixedSize(size);
    button->setStyleSheet(ToolButtonStyle(QStringLiteral("ToolBar"), QLatin1String(image), pressedIsHover, true));
    return button;
}

// Turns the current column into a fixed gap and moves on to the next. The width is held at zero or
// above, since callers subtract button widths from m_nMoreToolsWidth, which is 0 until
// SetMoreToolsWidth() has run.
void AddGap(QGridLayout* row, int& column, int width)
{
    row->setColumnMinimumWidth(column, qMax(0, width));
    row->setColumnStretch(column, 0);
    ++column;
}

// Columns of equal stretch share the spare width evenly; the second row has one on either side of
// its middle buttons, which keeps them centred when the outer parts are equally wide.
void AddStretch(QGridLayout* row, int& column)
{
    row->setColumnStretch(column, 1);
    ++column;
}

void AddWidget(QGridLayout* row, int& column, QWidget* widget)
{
    row->addWidget(widget, 0, column);
    ++column;
}

} // namespace

// Runs once per window, before the builders that attach menus to the Settings and Resume buttons.
// For DrivePage and WhatToRecoverPage, OtherProductsOptions() must have run already, as
// m_pMoreToolsButton is placed here without a null check. All the tool buttons are made for every
// page kind, even those the page does not show, so that code such as RetranslateToolTips() can use
// their pointers freely.
void MainWindowFrame::CreateTitlebarLayout()
{
    // Window buttons: close, minimise, maximise in a 60 x 30 holder.
    auto* holder = new QLabel;
    holder->setFixedSize(60, 30);
    m_pCloseButton = new CloseTitleButton(holder);
    m_pMinimizeButton = new MinimizeButton(holder);
    m_pMaximizeButton = new MaximizeButton(holder);
    m_pCloseButton->setObjectName(QStringLiteral("m_pCloseButton"));
    m_pMinimizeButton->setObjectName(QStringLiteral("m_pMinimizeButton"));
    m_pMaximizeButton->setObjectName(QStringLiteral("m_pMaximizeButton"));
    const struct { QPushButton* button; const char* image; } windowButtons[] = {
        {m_pCloseButton, "Close"}, {m_pMinimizeButton, "Minimize"}, {m_pMaximizeButton, "Maximize"}};
    auto* buttonGrid = new QGridLayout(holder);
    buttonGrid->setContentsMargins(0, 0, 0, 0);
    buttonGrid->setSpacing(0);
    int buttonColumn = 0;
    for (const auto& entry : windowButtons) {
        entry.button->setFixedSize(12, 12);
        entry.button->setStyleSheet(ToolButtonStyle(QStringLiteral("TitleBar"), QLatin1String(entry.image), false, false));
        buttonGrid->addWidget(entry.button, 0, buttonColumn++, Qt::AlignCenter);
    }
    connect(m_pMinimizeButton, &QPushButton::clicked, this, &MainWindowFrame::OnMinimized);
    connect(m_pMaximizeButton, &QPushButton::clicked, this, &MainWindowFrame::OnMaximized);
    connect(m_pCloseButton, &QPushButton::clicked, this, &MainWindowFrame::OnClose);
    // The shortcut takes the same path as the close button; OnClose() is virtual, so a page's
    // override is reached from both.
    AddQuitShortcut(this, [this] { OnClose(); });

    // Title with the edition's small logo.
    m_pWindowTitleLabel = new QLabel(pApp.m_strProductTitle);
    m_pWindowTitleLabel->setObjectName(QStringLiteral("m_pWindowTitleLabel"));
    m_pWindowTitleLabel->setFixedHeight(30);
    m_pWindowTitleLabel->setAlignment(Qt::AlignCenter);
    m_pWindowTitleLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 11));
    QPalette palette = m_pWindowTitleLabel->palette();
    const QColor titleColour(int(pApp.m_nTextColorRed), int(pApp.m_nTextColorGreen), int(pApp.m_nTextColorBlue));
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, titleColour);
    m_pWindowTitleLabel->setPalette(palette);
    auto* logo = new QLabel;
    logo->setFixedSize(16, 30);
    logo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    logo->setPixmap(QPixmap(pApp.m_nEdition == 16 ? QStringLiteral(":/images/Resources/img_DovaRevezaziSmallLogo.png")
                                                   : QStringLiteral(":/images/Resources/img_VovirUdarorudSmallLogo.png")));

    auto* top = new QGridLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    // Left of the first stretch stand a 6-pixel margin and the 60-pixel holder, and the last
    // column reserves the same 66 pixels on the right. With equal stretches between, logo and
    // title stay centred in the window.
    top->setColumnMinimumWidth(0, 6);
    top->addWidget(holder, 0, 1);
    top->setColumnStretch(2, 1);
    top->addWidget(logo, 0, 3);
    top->setColumnMinimumWidth(4, 5);
    top->addWidget(m_pWindowTitleLabel, 0, 5);
    top->setColumnStretch(6, 1);
    top->setColumnMinimumWidth(7, 66);

    // Tool buttons.
    const QString noIndicator = QStringLiteral("QPushButton::menu-indicator{image:none;}");
    m_pBackButton = ToolButton("m_pBackButton", "Back", QSize(24, 22), true);
    m_pForwardButton = ToolButton("m_pForwardButton", "Next", QSize(24, 22), true);
    m_pSettingsButton = ToolButton("m_pSettingsButton", "Settings", QSize(40, 22), false);
    // Appended to the existing sheet, because setStyleSheet() replaces the whole text and would
    // drop the images. The rule hides the arrow that Qt draws on a button with a menu.
    m_pSettingsButton->setStyleSheet(m_pSettingsButton->styleSheet() + noIndicator);
    m_pResumeButton = ToolButton("m_pResumeButton", "Resume", QSize(40, 22), false);
    m_pResumeButton->setStyleSheet(m_pResumeButton->styleSheet() + noIndicator);
    m_pHelpButton = ToolButton("m_pHelpButton", "Help", QSize(40, 22), false);
    m_pLabServiceButton = ToolButton("m_pLabServiceButton", "Lab", QSize(40, 22), false);
    // Only possible from here on: it sets tips on all six tool buttons.
    RetranslateToolTips();
    connect(m_pHelpButton, &QPushButton::clicked, this, &MainWindowFrame::OpenHelp);
    connect(m_pLabServiceButton, &QPushButton::clicked, this, &MainWindowFrame::OnLabServices);

    const bool labService = AppPlistFlag(QStringLiteral("LabService"));

    // Second row.
    auto* row = new QGridLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // With the 30 pixels of the upper row this makes 67, the height of kCaption; change them
    // together, or the area for dragging no longer matches the bar.
    row->setRowMinimumHeight(0, 37);
    int column = 0;
    const bool enablePage = AppPlistFlag(QStringLiteral("EnablePage"));
    // WhatToRecoverPage never has the pair, and DrivePage has it only when the property list sets
    // EnablePage.
    const bool backAndForward = m_kind == PhysicalDiskPage || m_kind == TaskWindow || (m_kind == DrivePage && enablePage);
    if (backAndForward) {
        AddGap(row, column, 10);
        AddWidget(row, column, m_pBackButton);
        AddGap(row, column, 1);
        AddWidget(row, column, m_pForwardButton);
        // Makes the left side as wide as the right. With a More Tools width of 100 the gap is 100
        // - 24 - 24 - 1 = 51, so the left takes 10 + 24 + 1 + 24 + 51 = 110 pixels, equal to the
        // 100 for More Tools plus the margin of 10 on the right.
        if (m_kind == DrivePage)
            AddGap(row, column, m_nMoreToolsWidth - m_pBackButton->width() - m_pForwardButton->width() - 1);
    } else {
        // The pair stays out of the row, and one gap stands in for it: the More Tools width plus
        // 20 on DrivePage or 10 on WhatToRecoverPage, the same sum that the right side takes
        // further down.
        m_pBackButton->hide();
        m_pForwardButton->hide();
        AddGap(row, column, m_nMoreToolsWidth + (m_kind == DrivePage ? 20 : 10));
    }
    AddStretch(row, column);
    AddWidget(row, column, m_pSettingsButton);
    AddGap(row, column, 1);
    AddWidget(row, column, m_pResumeButton);
    AddGap(row, column, 1);
    AddWidget(row, column, m_pHelpButton);
    if (labService) {
        AddGap(row, column, 1);
        AddWidget(row, column, m_pLabServiceButton);
    } else {
        // Not placed in the row, but kept as an object like the hidden Back and Forward.
        m_pLabServiceButton->hide();
    }
    AddStretch(row, column);
    if (m_kind == PhysicalDiskPage || m_kind == TaskWindow) {
        AddGap(row, column, m_pBackButton->width() + (m_kind == TaskWindow ? 11 : 12));
    } else {
        // The button goes into the current column without advancing, and the AddGap() after it
        // gives that same column its minimum width. The column therefore keeps its width, and the
        // row its balance, even when OnOtherActionVisible() has hidden the button.
        row->addWidget(m_pMoreToolsButton, 0, column);
        AddGap(row, column, m_nMoreToolsWidth);
        AddGap(row, column, m_kind == DrivePage && !enablePage ? 20 : 10);
    }
    // The Chinese edition offers no help pages from the bar; CreateMenu() hides the Help Topics
    // entry under the same condition.
    if (pApp.m_bChinese)
        m_pHelpButton->hide();

    m_pTitleBarStrip = new QLabel;
    m_pTitleBarStrip->setObjectName(QStringLiteral("m_pTitleBarStrip"));
    m_pTitleBarStrip->setPixmap(QPixmap(QStringLiteral(":/images/TitleBar/img_TitleBarStrip.png")));
    // Stretches the strip's image to whatever width the window gives the label.
    m_pTitleBarStrip->setScaledContents(true);
    auto* strip = new QGridLayout(m_pTitleBarStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    // Until now the rows belonged to no widget; adding them to the strip's layout makes the strip
    // the parent of the widgets placed in them.
    strip->addLayout(top, 0, 0);
    strip->addLayout(row, 1, 0);
}

void MainWindowFrame::RetranslateToolTips()
{
    m_pBackButton->setToolTip(tr("Back"));
    m_pForwardButton->setToolTip(tr("Forward"));
    m_pSettingsButton->setToolTip(tr("Preferences"));
    m_pResumeButton->setToolTip(tr("Perform tasks with the selected item"));
    m_pHelpButton->setToolTip(tr("Help"));
    // The laboratory title comes from the property list, in the language now set.
    if (AppPlistFlag(QStringLiteral("LabService"))) {
        // The key joins the language code and "/LabTitle", so each language has its own entry; an
        // empty entry falls back to the translated standard title.
        const QString title = AppPlistText(LanguageCode(InterfaceLanguage()) + QStringLiteral("/LabTitle"));
        m_pLabServiceButton->setToolTip(title.isEmpty() ? tr("Zuderaz Laboratory Services") : title);
    }
}

// Makes the More Tools button, its five actions and, on one page, the link for a Mac that does not
// boot. It sets m_nMoreToolsWidth on the way, which is why it has to come before
// CreateTitlebarLayout().
void MainWindowFrame::OtherProductsOptions()
{
    // On the other pages both pointers stay null, which OnOtherActionVisible() tests before it
    // touches them.
    if (m_kind == WhatToRecoverPage) {
        m_pNonBootingMacLink = new QPushButton(tr("Click here"), this);
        m_pNonBootingMacLink->setObjectName(QStringLiteral("m_pNonBootingMacLink"));
        m_pNonBootingMacLink->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        QPalette link = m_pNonBootingMacLink->palette();
        link.setColor(QPalette::Active, QPalette::ButtonText, QColor(60, 154, 255));
        link.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(60, 154, 255));
        // The disabled group needs its own grey, since OnOtherActionVisible() can show the link
        // disabled when the system version does not pass.
        link.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
        m_pNonBootingMacLink->setPalette(link);
        QFont underlined(QStringLiteral("Helvetica Neue"), 12);
        underlined.setUnderline(true);
        m_pNonBootingMacLink->setFont(underlined);
        m_pNonBootingMacLink->setCursor(Qt::PointingHandCursor);
        m_pNonBootingMacLink->setFlat(true);
        m_pNonBootingMacLink->setToolTip(tr("See steps to recover data from a non booting Mac"));
        m_pNonBootingMacLink->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
        m_pNonBootingMacLabel = new QLabel(tr("Recover from Non-booting Mac"), this);
        m_pNonBootingMacLabel->setObjectName(QStringLiteral("m_pNonBootingMacLabel"));
        m_pNonBootingMacLabel->setToolTip(m_pNonBootingMacLink->toolTip());
        DressWhiteText(m_pNonBootingMacLabel, 12);
        connect(m_pNonBootingMacLink, &QPushButton::clicked, this,
                &MainWindowFrame::OnRecoveryFromNonBootingMacActionWindow);
        // Hidden until OnOtherActionVisible(), called below, decides by edition and boot mode.
        // Link and label are children of the page but in no layout here, so the page has to place
        // them.
        m_pNonBootingMacLink->hide();
        m_pNonBootingMacLabel->hide();
    }
    m_pMoreToolsButton = new QPushButton(tr("More Tools"));
    m_pMoreToolsButton->setObjectName(QStringLiteral("m_pMoreToolsButton"));
    m_pMoreToolsButton->setToolTip(tr("More Tools"));
    m_pMoreToolsButton->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    SetMoreToolsWidth();
    m_pMoreToolsButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;color:#73738D}QPushButton:hover {border:none;}QPushButton:pressed { border:none;}"
        "QPushButton:disabled { border:none;}QPushButton::menu-indicator{image: url(:/images/Preferences/img_Arrow.png);"
        "width:8px;height:8px;subcontrol-origin: padding;subcontrol-position: center right;}"));

    m_pNonBootingMacAction = new QAction(tr("Recover from Non-booting Mac"));
    m_pDriveMonitorAction = new QAction(tr("Monitor Drive"));
    m_pVideoRepairAction = new QAction(tr("Repair Video"));
    m_pPhotoRepairAction = new QAction(tr("Repair Photo"));
    m_pCompareEditionsAction = new QAction(tr("Compare Editions"));
    m_pMoreToolsMenu = new PopupMenu(m_pMoreToolsButton, this);
    m_pMoreToolsMenu->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    const QList<QAction*> entries{m_pNonBootingMacAction, m_pDriveMonitorAction, m_pVideoRepairAction,
                                  m_pPhotoRepairAction, m_pCompareEditionsAction};
    for (int i = 0; i < entries.size(); ++i) {
        if (i > 0)
            m_pMoreToolsMenu->addSeparator();
        m_pMoreToolsMenu->addAction(entries[i]);
        entries[i]->setEnabled(true);
    }
    m_pMoreToolsButton->setMenu(m_pMoreToolsMenu);
    // Needs the button, all five actions and the link to exist, so it follows their creation.
    OnOtherActionVisible();
    connect(m_pNonBootingMacAction, &QAction::triggered, this, &MainWindowFrame::OnRecoveryFromNonBootingMacActionWindow);
    connect(m_pDriveMonitorAction, &QAction::triggered, this, &MainWindowFrame::OnDriveMonitorWindow);
    connect(m_pVideoRepairAction, &QAction::triggered, this, &MainWindowFrame::OnVideoRepairWindow);
    connect(m_pPhotoRepairAction, &QAction::triggered, this, &MainWindowFrame::OnPhotoRepairWindow);
    connect(m_pCompareEditionsAction, &QAction::triggered, this, &MainWindowFrame::OnCompareEditionWindow);
}

void MainWindowFrame::SetMoreToolsWidth()
{
    // Lets a language change call this on a window that has no More Tools button.
    if (!m_pMoreToolsButton)
        return;
    const LanguageType language = InterfaceLanguage();
    // The button is sized by language: 90 pixels for Italian, 120 for Japanese and 100 for the
    // others. m_nMoreToolsWidth repeats the result for the gap sums in CreateTitlebarLayout(), so
    // the two must change together.
    const int width = language == LanguageItalian ? 90 : language == LanguageJapanese ? 120 : 100;
    m_pMoreToolsButton->setFixedSize(width, 22);
    m_nMoreToolsWidth = m_pMoreToolsButton->width();
}

void MainWindowFrame::StartSibling(unsigned int tool)
{
    // The page ends only once the sibling has started; a sibling that cannot be
    // started is reported and the page stays.
    if (pApp.showMoreTools(kMoreToolsRequest, 0, tool)) {
        Quit();
        return;
    }
    ShowSmallMessage(3, tr("The application could not be started."), 1);
}

void MainWindowFrame::OnDriveMonitorWindow()
{
    // No drive monitor is made for Linux: the entry says so rather than
    // trying a program that is not there.
    ShowSmallMessage(2, tr("Drive monitoring is not available on this system."), 1);
}

// When the start succeeds, StartSibling() has already called Quit() by the time it returns, so
// nothing that needs an open page may follow it here or in OnPhotoRepairWindow().
void MainWindowFrame::OnVideoRepairWindow()
{
    StartSibling(kVideoRepairTool);
}

void MainWindowFrame::OnPhotoRepairWindow()
{
    StartSibling(kPhotoRepairTool);
}
