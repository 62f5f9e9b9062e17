/*
 * Builds the page on which kinds of files are switched on and off for recovery, and hands the
 * result to the drive page. One table gives the switches their pictures and sizes, and the edition
 * decides which of them exist. A toggled switch is settled first; its handler then reads
 * pApp.m_bRecoverSwitch and lets other switches glide, so that the one for everything agrees with
 * the single types. Next turns these states into pApp.m_bRecoverType and swaps the windows.
 */
#include "recovery/pages/MainWindow.h"

#include "recovery/chrome/DefaultBrowser.h"
#include "recovery/chrome/HelpLinks.h"
#include "recovery/core/GlobalApp.h"
#include "recovery/pages/DriveListWindow.h"
#include "recovery/pages/SharedWindows.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/Switches.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The size serves the background label, the picture and the control alike, so the three cover the
// same area.
struct SwitchLook
{
    const char* title;
    QSize size;
    const char* background;
    const char* on;
    const char* off;
    const char* handle;   // "...SliderOn.png" / "...SliderOff.png"
    int handleSize;
};

// Rows are fetched by SwitchIndex, so their order has to follow that enum. The titles stay
// untranslated here; RetranslatePage passes those of the single types through tr() each time it
// runs.
const SwitchLook kLooks[MainWindow::SwitchCount] = {
    {"Recover Everything", {156, 84}, "HomePage/img_RecoverEverythingBackground.png", "WithText/img_RecoverEverythingOn.png",
     "WithText/img_RecoverEverythingOff.png", "RecoverEverything", 70},
    {"Documents", {138, 75}, "HomePage/img_CustomBase.png", "WithText/img_CustomOn.png", "WithText/img_CustomOff.png",
     "RecoverDocument", 63},
    {"Emails", {138, 75}, "HomePage/img_CustomBase.png", "WithText/img_CustomOn.png", "WithText/img_CustomOff.png",
     "RecoverEmail", 63},
    {"Videos", {138, 75}, "HomePage/img_CustomBase.png", "WithText/img_CustomOn.png", "WithText/img_CustomOff.png",
     "RecoverVideo", 63},
    {"Audio", {138, 75}, "HomePage/img_CustomBase.png", "WithText/img_CustomOn.png", "WithText/img_CustomOff.png",
     "RecoverAudio", 63},
    {"Photos", {138, 75}, "HomePage/img_CustomBase.png", "WithText/img_CustomOn.png", "WithText/img_CustomOff.png",
     "RecoverPhoto", 63},
};

// The number is filled in first, then %2 and %3 together. For videos switched on this gives
// img_RecoverVideoSliderOn.png at 63 pixels.
QString HandleSheet(const SwitchLook& look, bool on)
{
    return QStringLiteral("QSlider::groove:horizontal {border: 0px;height: %1px;}"
                          "QSlider::handle:horizontal {image: url(:/images/HomePage/img_%2Slider%3.png);width: %1px;"
                          "height: %1px;margin: 0px 0;}")
        .arg(look.handleSize)
        .arg(QLatin1String(look.handle), on ? QStringLiteral("On") : QStringLiteral("Off"));
}

// All three colour groups are set, so the text stays white in an inactive window or on a disabled
// label.
void WhiteLabel(QLabel* label, int points)
{
    label->setFont(QFont(QStringLiteral("Helvetica Neue"), points));
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::WindowText, Qt::white);
    label->setPalette(palette);
}

} // namespace

// The order of calls matters. CreateOptionWidget comes before the switches, because CreateSwitch
// puts a layout into its background labels, and before CreateCentralLayout, which takes
// m_pOptionArea. The focus policy is set near the end because it reaches only the widgets that are
// in the window by then.
MainWindow::MainWindow(QWidget* parent) : MainWindowFrame(WhatToRecoverPage, parent)
{
    setObjectName(QStringLiteral("MainWin"));
    resize(960, 650);
    setMinimumSize(960, 650);
    pApp.m_pMainWindow = this;
    MoveCenter();
    OtherProductsOptions();
    CreateTitlebarLayout();
    CreateOptionWidget();
    CreateMenu();
    CreateMenuBar();
    AllocSharedWindows(true);
    GetDefaultBrowser();
    if (pApp.m_nEdition == 16) {
        for (SwitchIndex index : {Everything, Documents, Emails, Videos, Audio, Photos})
            CreateSwitch(index);
    } else {
        for (SwitchIndex index : {Everything, Videos, Audio, Photos})
            CreateSwitch(index);
    }
    CreateMenuSettings();
    CreateResumeAction();
    CreateCentralLayout();
    ConnectSignals();
    SetFocusPolicyToWidget();
    QPalette tips = QApplication::palette();
    tips.setColor(QPalette::ToolTipBase, QColor(QStringLiteral("#EFEFEF")));
    tips.setColor(QPalette::ToolTipText, QColor(QStringLiteral("#000000")));
    QApplication::setPalette(tips);
    SetButtonCheckability();
}

// Cleared only if it still points here, so that another window's entry is kept.
MainWindow::~MainWindow()
{
    if (pApp.m_pMainWindow == this)
        pApp.m_pMainWindow = nullptr;
}

QString MainWindow::HelpPageFile() const
{
    return QLatin1String(kWhatToRecoverHelp);
}

// The single types this edition offers, without Everything. It has to agree with the switches made
// in the constructor, since StartGlide uses the control of an entry without checking that it
// exists.
QList<MainWindow::SwitchIndex> MainWindow::TypeSwitches() const
{
    if (pApp.m_nEdition == 16)
        return {Documents, Emails, Videos, Audio, Photos};
    return {Videos, Audio, Photos};
}

void MainWindow::CreateOptionWidget()
{
    m_pHeadingLabel = new QLabel;
    m_pHeadingLabel->setObjectName(QStringLiteral("HeadingLabel"));
    WhiteLabel(m_pHeadingLabel, 32);
    m_pCustomizeLabel = new QLabel;
    WhiteLabel(m_pCustomizeLabel, 22);
    m_pLineLabel = new QLabel;
    m_pLineLabel->setPixmap(QPixmap(QStringLiteral(":/images/HomePage/img_Line.png")));
    m_pLineLabel->setFixedHeight(3);
    m_pLineLabel->setScaledContents(true);
    // Titles and backgrounds are made even for switches the edition doesn't offer, so
    // RetranslatePage can set each title without a check.
    for (int index = 0; index < SwitchCount; ++index) {
        m_pSwitchTitle[index] = new QLabel;
        WhiteLabel(m_pSwitchTitle[index], index == Everything ? 22 : 16);
        m_pSwitchBackground[index] = new QLabel;
        m_pSwitchBackground[index]->setFixedSize(kLooks[index].size);
        m_pSwitchBackground[index]->setPixmap(QPixmap(QStringLiteral(":/images/") + QLatin1String(kLooks[index].background)));
    }
    m_pNextButton = new QPushButton;
    m_pNextButton->setObjectName(QStringLiteral("NextButton"));
    m_pNextButton->setFixedSize(118, 45);
    m_pNextButton->setFont(QFont(QStringLiteral("Helvetica Neue"), 16));
    m_pNextButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/Resources/img_Next.png); color: white;}"
        "QPushButton:hover { border-image: url(:/images/Resources/img_Next.png)}"
        "QPushButton:pressed { border-image: url(:/images/Resources/img_Next.png);}"
        "QPushButton:disabled { border-image: url(:/images/Resources/img_NextDisable.png); color: rgb(150, 150, 160);}"));
    connect(m_pNextButton, &QPushButton::clicked, this, &MainWindow::OnNextButtonClicked);
    RetranslatePage();

    auto cell = [this](SwitchIndex index) {
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        grid->addWidget(m_pSwitchTitle[index], 0, 0, Qt::AlignCenter);
        grid->setRowMinimumHeight(1, 20);
        grid->addWidget(m_pSwitchBackground[index], 2, 0, Qt::AlignCenter);
        return grid;
    };
    auto centred = [](QLayoutItem* item, int row, QGridLayout* grid, Qt::Alignment alignment = Qt::AlignCenter) {
        auto* line = new QGridLayout;
        line->setColumnStretch(0, 1);
        line->addItem(item, 0, 1, 1, 1, alignment);
        line->setColumnStretch(2, 1);
        grid->addLayout(line, row, 0);
    };

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setRowMinimumHeight(0, 30);
    centred(new QWidgetItem(m_pHeadingLabel), 1, grid);
    grid->setRowStretch(2, 1);
    centred(cell(Everything), 3, grid);
    centred(new QWidgetItem(m_pLineLabel), 4, grid);
    m_pLineLabel->setFixedWidth(600);
    grid->setRowMinimumHeight(4, 30);
    centred(new QWidgetItem(m_pCustomizeLabel), 5, grid, Qt::AlignHCenter | Qt::AlignTop);
    grid->setRowMinimumHeight(5, 50);
    auto* types = new QGridLayout;
    int column = 0;
    types->setColumnStretch(column++, 1);
    const QList<SwitchIndex> shown = pApp.m_nEdition == 16 ? QList<SwitchIndex>{Documents, Emails, Videos, Audio, Photos}
                                                           : QList<SwitchIndex>{Photos, Audio, Videos};
    // Cells take the odd columns with stretching columns around them: three types end up in
    // columns 1, 3 and 5.
    for (SwitchIndex index : shown) {
        types->addLayout(cell(index), 0, column++);
        types->setColumnStretch(column++, 1);
    }
    grid->addLayout(types, 6, 0);
    grid->setRowStretch(7, 1);
    grid->setRowMinimumHeight(8, 54);
    auto* bottom = new QGridLayout;
    bottom->setColumnStretch(0, 1);
    bottom->addWidget(m_pNextButton, 0, 1, Qt::AlignRight);
    bottom->setColumnMinimumWidth(2, 10);
    grid->addLayout(bottom, 9, 0);
    grid->setRowMinimumHeight(10, 8);
    // Here these two types are in no layout, so their labels have no parent and would appear as
    // windows of their own if shown.
    if (pApp.m_nEdition != 16) {
        for (SwitchIndex index : {Documents, Emails}) {
            m_pSwitchTitle[index]->hide();
            m_pSwitchBackground[index]->hide();
        }
    }

    m_pOptionArea = new QLabel;
    m_pOptionArea->setObjectName(QStringLiteral("OptionArea"));
    m_pOptionArea->setScaledContents(true);
    m_pOptionArea->setAutoFillBackground(true);
    QPalette palette = m_pOptionArea->palette();
    palette.setColor(QPalette::Base, QColor(96, 96, 109));
    palette.setColor(QPalette::Window, QColor(96, 96, 109));
    m_pOptionArea->setPalette(palette);
    m_pOptionArea->setLayout(grid);
}

// Makes a switch in the on position: the control lies in the picture label, which is centred in
// the background label. Value and state byte are set before the signals are connected, so this
// page's handlers don't run for the starting position.
void MainWindow::CreateSwitch(SwitchIndex index)
{
    const SwitchLook& look = kLooks[index];
    auto* image = new QLabel;
    image->setFixedSize(look.size);
    RecoverSwitch* control = nullptr;
    switch (index) {
    case Everything: control = new RecoverEverythingSwitch(image); break;
    case Documents: control = new RecoverDocumentsSwitch(image); break;
    case Emails: control = new RecoverEmailsSwitch(image); break;
    case Videos: control = new RecoverVideosSwitch(image); break;
    case Audio: control = new RecoverAudiosSwitch(image); break;
    case Photos: control = new RecoverPhotosSwitch(image); break;
    case SwitchCount: return;
    }
    control->setObjectName(QStringLiteral("Switch%1").arg(index));
    control->setRange(0, 100);
    control->setOrientation(Qt::Horizontal);
    control->setFixedSize(look.size);
    control->setValue(85);
    control->StateByte() = 1;
    image->setPixmap(QPixmap(QStringLiteral(":/images/") + QLatin1String(look.on)));
    control->setStyleSheet(HandleSheet(look, true));
    m_pSwitch[index] = control;
    m_pSwitchImage[index] = image;
    // The handlers of toggled may start other switches; those of autotoggled only settle the
    // switch and, for Everything, update Next. If they started glides as well, linked switches
    // could keep setting each other off.
    if (index == Everything) {
        connect(control, &RecoverSwitch::toggled, this, &MainWindow::OnRecoverEverythingHandle);
        connect(control, &RecoverSwitch::autotoggled, this, &MainWindow::OnRecoverEverythingAutoHandle);
    } else {
        connect(control, &RecoverSwitch::toggled, this, [this, index] { OnTypeHandle(index); });
        connect(control, &RecoverSwitch::autotoggled, this, [this, index] { Settle(index); });
    }
    auto* holder = new QGridLayout(m_pSwitchBackground[index]);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    holder->addWidget(image, 0, 0, Qt::AlignCenter);
}

// Brings the handle to rest at one end and makes picture, handle and state byte agree. The limit
// is 50: a handle left at 60 goes to 85 and counts as on, one left at 40 goes to 15 and counts as
// off.
void MainWindow::Settle(SwitchIndex index)
{
    RecoverSwitch* control = m_pSwitch[index];
    const bool on = control->value() >= 50;
    m_pSwitchImage[index]->setPixmap(QPixmap(QStringLiteral(":/images/")
                                             + QLatin1String(on ? kLooks[index].on : kLooks[index].off)));
    control->setStyleSheet(HandleSheet(kLooks[index], on));
    control->setValue(on ? 85 : 15);
    control->StateByte() = on ? 1 : 0;
}

void MainWindow::StartGlide(SwitchIndex index)
{
    m_pSwitch[index]->StartAutoGlide();
}

void MainWindow::OnRecoverEverythingHandle()
{
    Settle(Everything);
    const bool on = pApp.m_bRecoverSwitch[Everything] == 1;
    for (SwitchIndex index : TypeSwitches()) {
        if ((pApp.m_bRecoverSwitch[index] == 1) != on)
            StartGlide(index);
    }
    // The types settle separately, so their states may still be the old ones here; Next follows
    // Everything directly instead of going through SetButtonCheckability.
    m_pNextButton->setEnabled(on);
}

void MainWindow::OnRecoverEverythingAutoHandle()
{
    Settle(Everything);
    SetButtonCheckability();
}

// Keeps Everything in step with the single types. In an edition with three types, if videos and
// photos are on and Everything is off, turning audio on completes the set and Everything glides on
// too. Turning a type off while Everything is on makes Everything glide off and leaves the other
// types as they are. Where Everything glides, Next is left to OnRecoverEverythingAutoHandle.
void MainWindow::OnTypeHandle(SwitchIndex index)
{
    Settle(index);
    const bool everything = pApp.m_bRecoverSwitch[Everything] == 1;
    if (pApp.m_bRecoverSwitch[index] == 1) {
        bool allOthersOn = true;
        for (SwitchIndex other : TypeSwitches())
            allOthersOn = allOthersOn && (other == index || pApp.m_bRecoverSwitch[other] == 1);
        if (!everything && allOthersOn)
            StartGlide(Everything);
        else
            SetButtonCheckability();
    } else if (everything) {
        StartGlide(Everything);
    } else {
        SetButtonCheckability();
    }
}

void MainWindow::SetButtonCheckability()
{
    bool any = pApp.m_bRecoverSwitch[Everything] == 1;
    for (SwitchIndex index : TypeSwitches())
        any = any || pApp.m_bRecoverSwitch[index] == 1;
    m_pNextButton->setEnabled(any);
}

// The type slots have an order of their own, not that of SwitchIndex: photos go to 4, videos to 5
// and audio to 6. With Everything on, edition 16 ends up with 1 1 0 1 1 1 1, while the others set
// only 4 to 6 and leave slot 0 at 0. With nothing switched on the page stays open, the type flags
// already cleared.
void MainWindow::OnNextButtonClicked()
{
    unsigned char* type = pApp.m_bRecoverType;   // everything, documents, spare, e-mails, photos, videos, audio
    memset(type, 0, sizeof(pApp.m_bRecoverType));
    const unsigned char* on = pApp.m_bRecoverSwitch;
    const bool data = pApp.m_nEdition == 16;
    if (on[Everything]) {
        if (data)
            type[0] = type[1] = type[3] = 1;
        type[4] = type[5] = type[6] = 1;
    } else {
        bool any = false;
        if (data) {
            type[1] = on[Documents];
            type[3] = on[Emails];
            any = on[Documents] || on[Emails];
        }
        type[4] = on[Photos];
        type[5] = on[Videos];
        type[6] = on[Audio];
        if (!any && !on[Photos] && !on[Videos] && !on[Audio])
            return;
    }
    // Saved before hiding and then restored into the drive page, so that page opens where this one
    // was.
    SaveWindowGeometry(this);
    hide();
    DriveListWindow* page = pApp.m_pDriveListWindow;
    if (AppPlistFlag(QStringLiteral("DeepScanSlider"))) {
        page->OnSetSliderInit();
        page->OnSetSliderImage();
        page->OnSliderFrameInit();
    }
    RestoreWindowGeometry(page);
    page->show();
    // Comes after show(), because the splash takes its geometry from the page. The call doesn't
    // return while its dialog is open.
    if (pApp.m_nEdition == 32)
        page->OnSingleRemovableMedia();
}

void MainWindow::CreateCentralLayout()
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::WindowText, QColor(37, 37, 57));
    frame->setPalette(palette);
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_pTitleBarStrip, 0, 0);
    grid->addWidget(m_pOptionArea, 1, 0);
    setCentralWidget(frame);
}

void MainWindow::ConnectSignals()
{
    if (pApp.m_pDriveListWindow)
        connect(pApp.m_pDriveListWindow, &DriveListWindow::OnGoBack, this, &MainWindow::OnThisPage);
}

void MainWindow::SetFocusPolicyToWidget()
{
    for (QWidget* widget : findChildren<QWidget*>())
        widget->setFocusPolicy(Qt::NoFocus);
}

// Each row holds the widths of label and link for one InterfaceLanguage() value: 4 gives 200 and
// 100. A further language needs its own row, as a missing one would be filled with zeros and leave
// both without width.
void MainWindow::CreateRecoveryDriveButtonSize()
{
    if (!m_pNonBootingMacLabel || !m_pNonBootingMacLink)
        return;
    static const int widths[LanguageCount][2] = {{170, 70}, {240, 70}, {240, 65}, {170, 65},
                                                 {200, 100}, {150, 90}, {140, 100}};
    const int language = InterfaceLanguage();
    m_pNonBootingMacLabel->setFixedSize(widths[language][0], 32);
    m_pNonBootingMacLink->setFixedSize(widths[language][1], 32);
}

void MainWindow::RetranslatePage()
{
    m_pNextButton->setText(tr("Next"));
    m_pHeadingLabel->setText(tr("Select What To Recover"));
    m_pSwitchTitle[Everything]->setText(pApp.m_nEdition == 32 ? tr("All Multimedia Files") : tr("Recover Everything"));
    m_pCustomizeLabel->setText(tr("Or Customize Your Scan"));
    // Starts after Everything, whose title depends on the edition and is set above.
    for (int index = Documents; index < SwitchCount; ++index)
        m_pSwitchTitle[index]->setText(tr(kLooks[index].title));
}

// The button check skips a language change that arrives before the page has its labels. The widths
// depend on the language as the texts do, so they are set again too; the base class gets every
// event.
void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_pNextButton) {
        setWindowTitle(QString());
        RetranslateChrome();
        RetranslatePage();
        CreateRecoveryDriveButtonSize();
    }
    MainWindowFrame::changeEvent(event);
}
