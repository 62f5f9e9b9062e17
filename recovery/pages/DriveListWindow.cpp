/*
 * Builds the drive selection page: a title, an area for the drive tiles with sliding arrows, an
 * optional deep scan switch, the link to the lost volume search and the Scan button. The
 * constructor runs the builders in a fixed order, since later ones place or connect widgets made
 * by earlier ones. The edition number and two application flags decide which parts exist. Refresh
 * threads and the shared wait dialog report back through slots connected at the end. A language
 * change relabels the finished page through RetranslatePage, which repeats the size choices made
 * while building.
 */
#include "recovery/pages/DriveListWindow.h"

#include "recovery/chrome/DefaultBrowser.h"
#include "recovery/chrome/HelpLinks.h"
#include "recovery/chrome/SystemProbes.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/core/QWaitClass.h"
#include "recovery/pages/RemovableDialogs.h"
#include "recovery/pages/SharedWindows.h"
#include "recovery/widgets/DriveTile.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/SlidingPages.h"
#include "recovery/widgets/Switches.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>

#include <algorithm>

namespace {

const char kNextSheet[] = "QPushButton{border-image: url(:/images/Resources/img_Next.png)}"
                          "QPushButton:hover { border-image: url(:/images/Resources/img_Next.png)}"
                          "QPushButton:pressed { border-image: url(:/images/Resources/img_Next.png);}";

// Active and inactive text is white; the disabled colour can differ, as for the Can't Find Volume
// label, which turns a dim blue-grey.
void SetWhiteText(QWidget* widget, QPalette::ColorRole role, const QColor& disabled = Qt::white)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, Qt::white);
    palette.setColor(QPalette::Inactive, role, Qt::white);
    palette.setColor(QPalette::Disabled, role, disabled);
    widget->setPalette(palette);
}

// Sizes of the Deep Scan label and the "Click here" button by language.
struct LanguageSizes
{
    // Zero means that the width is left free, as for Italian, and the height alone is fixed.
    int labelWidth;
    int labelHeight;
    int buttonWidth;
};

LanguageSizes SizesFor(LanguageType language)
{
    switch (language) {
    case LanguageGerman: return {160, 16, 90};
    case LanguageFrench: return {210, 20, 80};
    case LanguageItalian: return {0, 20, 80};
    case LanguageSpanish: return {210, 20, 110};
    case LanguageJapanese: return {120, 16, 100};
    case LanguageChinese: return {120, 16, 110};
    default: return {120, 16, 70};
    }
}

} // namespace

QString DriveListWindow::OpticalTileId(unsigned int driveId)
{
    return QStringLiteral("CD%1").arg(driveId);
}

DriveListWindow::DriveListWindow(QWidget* parent) : MainWindowFrame(DrivePage, parent)
{
    setObjectName(QStringLiteral("DriveListWin"));
    resize(960, 650);
    setMinimumSize(960, 650);
    pApp.m_pDriveListWindow = this;
    // Read before the builders run, since CreateDeepScanSlider and the later resets depend on it.
    m_bDeepScanSlider = AppPlistFlag(QStringLiteral("DeepScanSlider"));
    MoveCenter();

    // Without the page "Select What To Recover" this page comes first: it
    // builds the process's menu bar, the shared windows and engines, and
    // presets what to recover.
    if (!AppPlistFlag(QStringLiteral("EnablePage"))) {
        CreateMenu();
        CreateMenuBar();
        AllocSharedWindows(false);
        GetDefaultBrowser();
        if (pApp.m_nEdition == 16) {
            // Entry 1 takes its current value, so the copy sets the other five switches and leaves
            // that one alone.
            const unsigned char switches[6] = {1, pApp.m_bRecoverSwitch[1], 1, 1, 1, 1};
            const unsigned char types[7] = {1, 1, 0, 1, 1, 1, 1};
            memcpy(pApp.m_bRecoverSwitch, switches, 6);
            memcpy(pApp.m_bRecoverType, types, 7);
        } else if (pApp.m_nEdition == 32) {
            // Switches 1 and 2 keep their values; of the types, the last three alone are turned
            // on.
            pApp.m_bRecoverSwitch[0] = 0;
            pApp.m_bRecoverSwitch[3] = pApp.m_bRecoverSwitch[4] = pApp.m_bRecoverSwitch[5] = 1;
            const unsigned char types[7] = {0, 0, 0, 0, 1, 1, 1};
            memcpy(pApp.m_bRecoverType, types, 7);
        }
    }
    // The two removable windows are made for edition 32 alone, which is why OnDrivesFocous tests
    // the splash pointer before closing it.
    if (pApp.m_nEdition == 32) {
        m_pRemovableDlg = new QRemovableRecovery(this);
        m_pRemovableDlg->hide();
        m_pRemovableSplash = new RemovableSplashWidget(this);
        m_pRemovableSplash->hide();
        connect(m_pRemovableDlg, &QRemovableRecovery::StartRecovery, this, &DriveListWindow::OnStartScanClicked);
        connect(m_pRemovableDlg, &QRemovableRecovery::ShowAllDrives, this, &DriveListWindow::OnDrivesFocous);
    }

    // The order matters: the arrows must exist before CreateSlidingStack connects them, the deep
    // scan frame before CreateOptionWidget places it, and the option panel before
    // CreateCentralLayout uses it. ConnectSignals comes last because it needs the finished
    // buttons.
    OtherProductsOptions();
    CreateTitlebarLayout();
    CreateDriveIteratorUI();
    CreateSlidingStack();
    CreateDeepScanSlider();
    CreateOptionWidget();
    CreateCentralLayout();
    for (QWidget* widget : {static_cast<QWidget*>(m_pTitleBarStrip), static_cast<QWidget*>(m_pOptionPanel),
                            static_cast<QWidget*>(m_pSettingsButton), static_cast<QWidget*>(m_pResumeButton),
                            static_cast<QWidget*>(m_pHelpButton), static_cast<QWidget*>(m_pTitleLabel),
                            static_cast<QWidget*>(m_pScanButton)})
        widget->setFocusPolicy(Qt::NoFocus);
    RebuildTiles();
    CreateMenuSettings();
    CreateResumeAction();
    ConnectSignals();
}

DriveListWindow::~DriveListWindow()
{
    // A newer page may have registered itself already, and its pointer must survive the end of
    // this one.
    if (pApp.m_pDriveListWindow == this)
        pApp.m_pDriveListWindow = nullptr;
}

QString DriveListWindow::HelpPageFile() const
{
    return QLatin1String(kDrivePageHelp);
}

bool DriveListWindow::IsBusy() const
{
    return pApp.m_bDriveListRefreshing;
}

// Wider than IsBusy: a refresh thread that is running counts even while the shared flag is not
// set.
bool DriveListWindow::Refreshing() const
{
    return pApp.m_bDriveListRefreshing || m_DriveRefreshThread.isRunning() || m_KextRefreshThread.isRunning();
}

void DriveListWindow::CreateDriveIteratorUI()
{
    m_pNextArrow = new QPushButton;
    m_pNextArrow->setObjectName(QStringLiteral("NextArrow"));
    m_pNextArrow->setFixedSize(22, 40);
    m_pNextArrow->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/images/DriveWindow/img_NextArrow.png)}"
                                               "QPushButton::Hover{border-image: url(:/images/DriveWindow/img_NextArrow.png)}"));
    m_pBackArrow = new QPushButton;
    m_pBackArrow->setObjectName(QStringLiteral("BackArrow"));
    m_pBackArrow->setFixedSize(22, 40);
    m_pBackArrow->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/images/DriveWindow/img_BackArrow.png)}"
                                               "QPushButton::Hover{border-image: url(:/images/DriveWindow/img_BackArrow.png)}"));
}

void DriveListWindow::CreateSlidingStack()
{
    m_nSlideSpeed = 1000;
    m_pSlidingStack = new CustomSlidesWidget;
    m_pSlidingStack->setSpeed(1000);
    // Connected to pressed, so the slide begins as the mouse goes down, not on release.
    connect(m_pNextArrow, &QPushButton::pressed, m_pSlidingStack, &CustomSlidesWidget::slideInNext);
    connect(m_pBackArrow, &QPushButton::pressed, m_pSlidingStack, &CustomSlidesWidget::slideInPrev);
    connect(m_pSlidingStack, &CustomSlidesWidget::buttonHandle, this, &DriveListWindow::OnButtonHandle);
}

// Builds the switch and its frame if the flag asks for them. Otherwise the pointers are left
// alone, and later code tests the flag or the pointer before it uses them.
void DriveListWindow::CreateDeepScanSlider()
{
    if (!m_bDeepScanSlider)
        return;
    m_pDeepScanImage = new QLabel;
    m_pDeepScanImage->setFixedSize(29, 16);
    m_pDeepScanLabel = new QLabel(tr("Deep Scan"));
    m_pDeepScanLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    SetWhiteText(m_pDeepScanLabel, QPalette::WindowText);
    m_pDeepScanLabel->setAlignment(Qt::AlignVCenter);
    m_pDeepScanSwitch = new DeepScanSwitch(m_pDeepScanImage);
    m_pDeepScanSwitch->setObjectName(QStringLiteral("DeepScanSwitch"));
    m_pDeepScanSwitch->setValue(0);
    pApp.m_bDeepScanDrivePage = 0;
    DressSwitch(m_pDeepScanImage, m_pDeepScanSwitch, false);
    // Connected after the initial value is set. The slot uses the layout and frame made below, so
    // nothing may toggle the switch before they exist.
    connect(m_pDeepScanSwitch, &DeepScanSwitch::toggled, this, &DriveListWindow::OnSetSliderImage);
    m_pDeepScanFrame = new QFrame;
    m_pDeepScanFrame->setObjectName(QStringLiteral("DeepScanFrame"));
    m_pDeepScanFrame->setFixedHeight(45);
    m_pDeepScanFrame->setToolTip(tr("Enable in case of a severe corruption for a thorough scan"));
    m_pDeepScanLayout = new QGridLayout(m_pDeepScanFrame);
    m_pDeepScanLayout->setColumnMinimumWidth(0, 15);
    m_pDeepScanLayout->setColumnStretch(0, 1);
    m_pDeepScanLayout->addWidget(m_pDeepScanImage, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    m_pDeepScanLayout->setColumnMinimumWidth(2, 5);
    m_pDeepScanLayout->addWidget(m_pDeepScanLabel, 0, 3, Qt::AlignRight | Qt::AlignVCenter);
    m_pDeepScanLayout->setContentsMargins(0, 0, 0, 0);
    m_pDeepScanLayout->setSpacing(0);
    const LanguageSizes sizes = SizesFor(InterfaceLanguage());
    if (sizes.labelWidth)
        m_pDeepScanLabel->setFixedSize(sizes.labelWidth, sizes.labelHeight);
    else
        m_pDeepScanLabel->setFixedHeight(sizes.labelHeight);
}

void DriveListWindow::OnSetSliderInit()
{
    pApp.m_bDeepScanDrivePage = 0;
    if (m_pDeepScanSwitch)
        m_pDeepScanSwitch->setValue(0);
}

// Snaps the switch to one end and stores the result. The picture, the value and the shared flag
// all follow from the one test, so they agree with each other.
void DriveListWindow::OnSetSliderImage()
{
    if (!m_pDeepScanSwitch)
        return;
    m_pDeepScanLabel->setText(tr("Deep Scan"));
    // A handle let go at 49 falls back to 0, one at 50 goes to 100.
    const bool on = m_pDeepScanSwitch->value() >= 50;
    DressSwitch(m_pDeepScanImage, m_pDeepScanSwitch, on);
    m_pDeepScanSwitch->setValue(on ? 100 : 0);
    pApp.m_bDeepScanDrivePage = on ? 1 : 0;
    // The free space moves from the left of the image to the right of the label, which leaves both
    // near the left edge of the frame.
    m_pDeepScanLayout->setColumnStretch(0, 0);
    m_pDeepScanLayout->setColumnStretch(4, 1);
    m_pDeepScanFrame->setFixedHeight(45);
}

void DriveListWindow::OnSliderFrameInit()
{
    if (m_pDeepScanFrame)
        m_pDeepScanFrame->hide();
}

void DriveListWindow::ResetDeepScan(bool showFrame)
{
    if (!m_bDeepScanSlider)
        return;
    // The order counts: the first call sets the value to 0, and the second reads it to draw the
    // switch and store the choice.
    OnSetSliderInit();
    OnSetSliderImage();
    m_pDeepScanFrame->setVisible(showFrame);
}

void DriveListWindow::CanotFindVolumeBtnSize()
{
    // The widths suit the designed font; a wider stand-in font still shows the whole link.
    const QFontMetrics metrics(m_pCantFindVolumeButton->font());
    // Eight pixels are added to the text. In German, a text 75 wide gives 83 and the button stays
    // at 90; one 100 wide gives 108 and the button grows to that.
    const int textWidth = metrics.horizontalAdvance(m_pCantFindVolumeButton->text()) + 8;
    m_pCantFindVolumeButton->setFixedSize(std::max(SizesFor(InterfaceLanguage()).buttonWidth, textWidth), 32);
}

void DriveListWindow::ApplyTitle()
{
    if (pApp.m_nEdition == 32) {
        // Two sizes in one label need rich text, so the font is set in the markup here and with
        // setFont in the other branch. Escaping turns the ampersand of the title into an entity,
        // and passing both texts to one arg call keeps a place marker inside the first from being
        // replaced by the second.
        m_pTitleLabel->setText(
            QStringLiteral("<html><head/><body><p style=\"margin:0px;\"><span style=\"font-family:'Helvetica Neue'; "
                           "font-weight:400; font-size:30pt;\">%1</span></p><p style=\"margin:0px;\"><span "
                           "style=\"font-family:'Helvetica Neue'; font-weight:400; font-size:20pt;\">%2</span></p>"
                           "</body></html>")
                .arg(tr("Recover Photo, Audio & Video").toHtmlEscaped(), tr("Select Location to Scan").toHtmlEscaped()));
    } else {
        m_pTitleLabel->setText(tr("Recover From"));
        m_pTitleLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 32));
    }
}

// Builds the option panel from top to bottom: title, tiles, refresh line, and the bottom row with
// the link and Scan.
void DriveListWindow::CreateOptionWidget()
{
    const bool photo = pApp.m_nEdition == 32;
    const QString cantFindTip =
        photo ? tr("Click here if your Volume is not visible") : tr("Click here to Search Lost/Deleted Volumes");
    m_pCantFindVolumeButton = new QPushButton(tr("Click here"));
    m_pCantFindVolumeButton->setObjectName(QStringLiteral("m_pCantFindVolumeButton"));
    QFont link(QStringLiteral("Helvetica Neue"), 12);
    link.setUnderline(true);
    m_pCantFindVolumeButton->setFont(link);
    m_pCantFindVolumeButton->setCursor(Qt::PointingHandCursor);
    m_pCantFindVolumeButton->setFlat(true);
    QPalette linkPalette = m_pCantFindVolumeButton->palette();
    linkPalette.setColor(QPalette::Active, QPalette::ButtonText, QColor(60, 154, 255));
    linkPalette.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(60, 154, 255));
    linkPalette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    m_pCantFindVolumeButton->setPalette(linkPalette);
    m_pCantFindVolumeButton->setStyleSheet(QStringLiteral("QPushButton{border:none;color: rgb(60, 154, 255);}"));
    m_pCantFindVolumeButton->setToolTip(cantFindTip);
    m_pCantFindVolumeLabel = new QLabel(tr("Can't Find Volume"));
    m_pCantFindVolumeLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    SetWhiteText(m_pCantFindVolumeLabel, QPalette::WindowText, QColor(69, 69, 109));
    m_pCantFindVolumeLabel->setToolTip(cantFindTip);
    // Measured after font and text are set, since both decide the width.
    CanotFindVolumeBtnSize();
    auto* cantFind = new QGridLayout;
    cantFind->addWidget(m_pCantFindVolumeLabel, 0, 0, Qt::AlignVCenter);
    cantFind->addWidget(m_pCantFindVolumeButton, 0, 1, Qt::AlignVCenter);
    cantFind->setSpacing(2);

    m_pTitleLabel = new QLabel;
    m_pTitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    SetWhiteText(m_pTitleLabel, QPalette::WindowText);
    ApplyTitle();
    m_pScanButton = new QPushButton;
    m_pScanButton->setObjectName(QStringLiteral("ScanButton"));
    m_pScanButton->setFixedSize(118, 45);
    m_pScanButton->setText(tr("Scan"));
    m_pScanButton->setFont(QFont(QStringLiteral("Helvetica Neue"), 16));
    m_pScanButton->setStyleSheet(QLatin1String(kNextSheet) + QStringLiteral("QPushButton{color: white;}"));
    SetWhiteText(m_pScanButton, QPalette::ButtonText);
    m_strSelectedDriveId.clear();

    auto* title = new QGridLayout;
    title->setColumnStretch(0, 1);
    title->addWidget(m_pTitleLabel, 0, 1, Qt::AlignCenter);
    title->setColumnStretch(2, 1);

    auto* bottom = new QGridLayout;
    bottom->setRowMinimumHeight(0, 45);
    // A running column closes the gap when there is no deep scan frame. With it, the link, the
    // stretch and Scan take columns 2, 3 and 4; without it, they take 1, 2 and 3.
    int column = 0;
    bottom->setColumnMinimumWidth(column++, 10);
    if (m_pDeepScanFrame)
        bottom->addWidget(m_pDeepScanFrame, 0, column++, Qt::AlignRight);
    bottom->addLayout(cantFind, 0, column++, Qt::AlignRight);
    bottom->setColumnStretch(column++, 1);
    bottom->addWidget(m_pScanButton, 0, column++, Qt::AlignRight);
    bottom->setColumnMinimumWidth(column, 10);

    // Left empty here; it keeps the place of the tiles between the title and the refresh line.
    m_pIteratorLayout = new QGridLayout;
    m_pRefreshAnimation = new QLabel;
    m_pRefreshAnimation->setFixedSize(50, 32);
    m_pRefreshAnimation->setAlignment(Qt::AlignCenter);
    m_pRefreshLabel = new QLabel(tr("Refreshing Drive List, Please wait..."));
    m_pRefreshLabel->setObjectName(QStringLiteral("RefreshLabel"));
    m_pRefreshLabel->setFixedHeight(20);
    m_pRefreshLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pRefreshLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    SetWhiteText(m_pRefreshLabel, QPalette::WindowText);
    m_pRefreshAnimation->hide();
    m_pRefreshLabel->hide();
    auto* refresh = new QGridLayout;
    refresh->setColumnStretch(0, 1);
    refresh->addWidget(m_pRefreshAnimation, 0, 1);
    refresh->addWidget(m_pRefreshLabel, 0, 2);
    refresh->setColumnStretch(3, 1);

    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setRowMinimumHeight(0, photo ? 25 : 30);
    grid->addLayout(title, 1, 0);
    grid->setRowStretch(2, 1);
    grid->setRowMinimumHeight(3, 32);
    grid->addLayout(m_pIteratorLayout, 4, 0);
    grid->addLayout(refresh, 5, 0);
    // Held at the height of the animation, so the page does not shift when the hidden refresh line
    // appears.
    grid->setRowMinimumHeight(5, 32);
    grid->setRowStretch(6, 1);
    grid->setRowMinimumHeight(7, photo ? 80 : 60);
    grid->addLayout(bottom, 8, 0);
    grid->setRowMinimumHeight(9, 8);

    m_pOptionPanel = new QLabel;
    m_pOptionPanel->setObjectName(QStringLiteral("OptionPanel"));
    m_pOptionPanel->setScaledContents(true);
    m_pOptionPanel->setAutoFillBackground(true);
    QPalette panel = m_pOptionPanel->palette();
    panel.setColor(QPalette::Base, QColor(96, 96, 109));
    panel.setColor(QPalette::Window, QColor(96, 96, 109));
    m_pOptionPanel->setPalette(panel);
    // Setting the layout reparents the widgets of the nested grids to the panel, which owns them
    // from then on.
    m_pOptionPanel->setLayout(grid);
}

void DriveListWindow::CreateCentralLayout()
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("CentralFrame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, QColor(37, 37, 57));
    frame->setPalette(palette);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_pTitleBarStrip, 0, 0);
    grid->addWidget(m_pOptionPanel, 1, 0);
    // The main window takes ownership of the frame and, through it, of the strip and the panel.
    setCentralWidget(frame);
}

void DriveListWindow::ConnectSignals()
{
    // The page listens to the wait dialog that exists now; if there is none, the two connections
    // are left out and the page's own threads remain as sources.
    pApp.m_pRefreshSource = pApp.m_pWaitDlg;
    if (pApp.m_pRefreshSource) {
        connect(pApp.m_pRefreshSource, &QWaitClass::WidgetDisable, this, &DriveListWindow::OnWidgetDisable);
        connect(pApp.m_pRefreshSource, &QWaitClass::IntimateToRefreshDrives, this, &DriveListWindow::OnLoadingDrive);
    }
    connect(&m_DriveRefreshThread, &QThreadLoad::OnRefreshing, this, &DriveListWindow::OnWidgetDisable);
    connect(&m_DriveRefreshThread, &QThreadLoad::OnLoading, this, &DriveListWindow::OnLoadingDrive);
    // The second thread has start and end slots of its own, while the first shares its slots with
    // the wait dialog.
    connect(&m_KextRefreshThread, &QThreadLoad::OnRefreshing, this, &DriveListWindow::RefreshingStartDuetoKEXT);
    connect(&m_KextRefreshThread, &QThreadLoad::OnLoading, this, &DriveListWindow::RefreshingEndDuetoKEXT);
    connect(m_pScanButton, &QPushButton::clicked, this, &DriveListWindow::OnScan);
    connect(m_pBackButton, &QPushButton::clicked, this, &DriveListWindow::OnBack);
    // Forward does the same as Scan, so both buttons go through one path.
    connect(m_pForwardButton, &QPushButton::clicked, this, &DriveListWindow::OnScan);
    connect(m_pCantFindVolumeButton, &QPushButton::clicked, this, &DriveListWindow::OnDiskScanSelected);
}

// Forgets the chosen drive so that the page goes on without one; outside edition 32 there is no
// splash to close.
void DriveListWindow::OnDrivesFocous()
{
    pApp.m_pCurrentDrive = nullptr;
    if (m_pRemovableSplash)
        m_pRemovableSplash->close();
}

void DriveListWindow::OnButtonHandle(bool canGoBack, bool canGoNext)
{
    m_pBackArrow->setVisible(canGoBack);
    m_pNextArrow->setVisible(canGoNext);
}

// Sets the texts again in the new language. Sizes chosen by language are repeated too, since a
// width that fits one language can cut off another.
void DriveListWindow::RetranslatePage()
{
    RetranslateChrome();
    if (m_bDeepScanSlider) {
        m_pDeepScanLabel->setText(tr("Deep Scan"));
        const LanguageSizes sizes = SizesFor(InterfaceLanguage());
        if (sizes.labelWidth)
            m_pDeepScanLabel->setFixedSize(sizes.labelWidth, sizes.labelHeight);
        else
            m_pDeepScanLabel->setFixedHeight(sizes.labelHeight);
        m_pDeepScanFrame->setToolTip(tr("Enable in case of a severe corruption for a thorough scan"));
    }
    const QString cantFindTip = pApp.m_nEdition == 32 ? tr("Click here if your Volume is not visible")
                                                      : tr("Click here to Search Lost/Deleted Volumes");
    m_pCantFindVolumeButton->setText(tr("Click here"));
    m_pCantFindVolumeLabel->setText(tr("Can't Find Volume"));
    m_pCantFindVolumeButton->setToolTip(cantFindTip);
    m_pCantFindVolumeLabel->setToolTip(cantFindTip);
    // Comes after the new button text, from which the width is measured.
    CanotFindVolumeBtnSize();
    // The lost volume and whole disk tiles turn Scan into Next, so the current selection has to be
    // looked at again here.
    const bool special = m_strSelectedDriveId == QLatin1String(kLostVolumeTileId)
                         || m_strSelectedDriveId == QLatin1String(kWholeDiskTileId);
    m_pScanButton->setText(special ? tr("Next") : tr("Scan"));
    ApplyTitle();
    m_pRefreshLabel->setText(tr("Refreshing Drive List, Please wait..."));
    // The special tile is the whole disk in edition 32 and the lost volume search elsewhere; its
    // fixed name needs translating, while the other tiles keep their names.
    const QString specialId = QLatin1String(pApp.m_nEdition == 32 ? kWholeDiskTileId : kLostVolumeTileId);
    for (CustomDriveWidget* tile : qAsConst(m_listDriveTiles)) {
        if (tile->GetCustomDriveID() == specialId)
            ShowTileName(tile, tr("Can't Find Volume"), true);
    }
}

void DriveListWindow::changeEvent(QEvent* event)
{
    // A language change can arrive while the window is still being built; a missing Scan button
    // shows that there is nothing to relabel yet.
    if (event->type() == QEvent::LanguageChange && m_pScanButton)
        RetranslatePage();
    MainWindowFrame::changeEvent(event);
}
