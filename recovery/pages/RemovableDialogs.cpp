/*
 * Builds the frameless offer to scan a removable medium and the black shade that goes behind it.
 * The constructor creates the widgets, then sizes them for the interface language and adds a title
 * bar of its own. The offer is answered through signals: Scan Now hides the dialog and emits
 * StartRecovery, while the link, the close button and an outside close emit ShowAllDrives. The
 * flag m_bAnswered keeps that second signal from being sent twice. A language change sets the
 * texts again and repeats the sizing.
 */
#include "recovery/pages/RemovableDialogs.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/widgets/CaptionDrag.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/TitleBarButtons.h"
#include "recovery/widgets/WidgetImages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopWidget>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// The area that starts a drag. Its height of 30 is that of the title label; its width goes past
// the dialog's 620, so the whole top strip is covered.
constexpr QRect kCaption{0, 0, 920, 30};

// Gives the active and inactive groups the same colour, so that a widget does not change its look
// when its window loses the activation.
void Colour(QWidget* widget, QPalette::ColorRole role, const QColor& colour, const QColor& disabled)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
    palette.setColor(QPalette::Disabled, role, disabled);
    widget->setPalette(palette);
}

QLabel* BodyText(QWidget* parent, const char* name, int points)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(QFont(QStringLiteral("Helvetica Neue"), points));
    label->setWordWrap(true);
    Colour(label, QPalette::WindowText, Qt::white, Qt::white);
    return label;
}

} // namespace

// Members are initialised in the order of their declaration, not of this list. The body labels and
// the scan button take m_pBackgroundFrame as their parent, so it must stay declared before them.
QRemovableRecovery::QRemovableRecovery(QWidget* parent)
    : QDialog(parent),
      m_pTitleLabel(new QLabel(this)),
      m_pBackgroundFrame(new QFrame(this)),
      DriveNameLabel(BodyText(m_pBackgroundFrame, "DriveNameLabel", 18)),
      PixmapLabel(new QLabel(m_pBackgroundFrame)),
      label_2(BodyText(m_pBackgroundFrame, "label_2", 14)),
      label_3(BodyText(m_pBackgroundFrame, "label_3", 13)),
      m_pStartScanButton(new QPushButton(m_pBackgroundFrame))
{
    InitWidgetImages();
    setObjectName(QStringLiteral("RemovableDlg"));
    setWindowModality(Qt::ApplicationModal);
    m_pTitleLabel->setObjectName(QStringLiteral("m_pTitleLabel"));
    m_pBackgroundFrame->setObjectName(QStringLiteral("m_pBackgroundFrame"));
    m_pBackgroundFrame->setAutoFillBackground(true);
    Colour(m_pBackgroundFrame, QPalette::Window, QColor(96, 96, 109), QColor(96, 96, 109));
    DriveNameLabel->setTextFormat(Qt::AutoText);
    PixmapLabel->setObjectName(QStringLiteral("PixmapLabel"));
    m_pStartScanButton->setObjectName(QStringLiteral("m_pStartScanButton"));
    m_pStartScanButton->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    m_pStartScanButton->setCursor(Qt::PointingHandCursor);
    m_pStartScanButton->setIconSize(QSize(117, 32));
    Colour(m_pStartScanButton, QPalette::ButtonText, Qt::white, QColor(120, 120, 120));
    retranslateUi();

    // A child of the dialog and not of the frame, although it lies over the frame's area. Qt
    // stacks later siblings higher, so it has to be created after m_pBackgroundFrame to be seen
    // and clicked.
    m_pShowDrivesBtn = new QPushButton(this);
    m_pShowDrivesBtn->setObjectName(QStringLiteral("m_pShowDrivesBtn"));
    m_pShowDrivesBtn->setFlat(true);
    QFont link(QStringLiteral("Helvetica Neue"), 12);
    link.setUnderline(true);
    m_pShowDrivesBtn->setFont(link);
    m_pShowDrivesBtn->setCursor(Qt::PointingHandCursor);
    m_pShowDrivesBtn->setStyleSheet(QStringLiteral("QPushButton{border:none; color: rgb(60, 154, 255);}"));
    Colour(m_pShowDrivesBtn, QPalette::ButtonText, QColor(60, 154, 255), QColor(120, 120, 120));
    m_pShowDrivesBtn->setText(tr("View all drive list"));
    connect(m_pShowDrivesBtn, &QPushButton::clicked, this, &QRemovableRecovery::OnShowDrives);

    // Must come after the link button exists, or its rectangle would be skipped, and before the
    // move below, which centres by width() and height().
    SetFixedSizeWidget();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(tr("Zuderaz Photo Recovery"));
    CreateTitlebarLayout();
    const QRect desktop = QApplication::desktop()->geometry();
    // Centred, then raised by 25: on a 1440 x 900 desktop the 620 x 385 dialog goes to x 410, y
    // 257 - 25 = 232.
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2 - 25);
    m_pStartScanButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/Preferences/img_PhotoScanNow.png); color: white;}"
        "QPushButton:hover{border-image: url(:/images/Preferences/img_PhotoScanNow.png)}"
        "QPushButton:pressed{border-image: url(:/images/Preferences/img_PhotoScanNow.png)}"
        "QPushButton:disabled{border-image: url(:/images/Preferences/img_PhotoScanNow.png)}"));
    PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/DriveWindow/img_ExternalDrive.png")));
    connect(m_pStartScanButton, &QPushButton::clicked, this, &QRemovableRecovery::OnStartScan);
}

void QRemovableRecovery::retranslateUi()
{
    setWindowTitle(QString());
    DriveNameLabel->setText(QString());
    label_2->setText(tr("Click 'Scan Now' to recover photo, audio & video files from removable media."));
    label_3->setText(tr("Media Type : Removable"));
    m_pStartScanButton->setText(tr("Scan Now"));
}

void QRemovableRecovery::CreateTitlebarLayout()
{
    // Created without a parent, like the holder and the caption; the layouts they are added to
    // hand them to the holder and to m_pTitleLabel, which then own them.
    m_pCloseButton = new CloseTitleButton;
    m_pCloseButton->setFixedSize(12, 12);
    m_pCloseButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image: url(:/images/TitleBar/img_Close.png)}"
        "QPushButton:hover{border-image: url(:/images/TitleBar/img_CloseHover.png)}"
        "QPushButton:pressed{border-image: url(:/images/TitleBar/img_ClosePressed.png)}"));
    // Closing by the title bar counts as declining the offer, the same as the link.
    connect(m_pCloseButton, &QPushButton::clicked, this, &QRemovableRecovery::OnShowDrives);
    auto* holder = new QWidget;
    holder->setFixedSize(20, 30);
    auto* holderGrid = new QGridLayout(holder);
    holderGrid->setContentsMargins(0, 0, 0, 0);
    holderGrid->addWidget(m_pCloseButton, 0, 0, Qt::AlignCenter);
    m_pCaptionLabel = new QLabel(tr("Recover Photo, Audio & Video"));
    m_pCaptionLabel->setFixedHeight(30);
    m_pCaptionLabel->setAlignment(Qt::AlignCenter);
    m_pCaptionLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    const QColor title(int(pApp.m_nTextColorRed), int(pApp.m_nTextColorGreen), int(pApp.m_nTextColorBlue));
    Colour(m_pCaptionLabel, QPalette::WindowText, title, title);
    auto* grid = new QGridLayout(m_pTitleLabel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnMinimumWidth(0, 6);
    grid->addWidget(holder, 0, 1);
    grid->setColumnStretch(2, 1);
    grid->addWidget(m_pCaptionLabel, 0, 3);
    grid->setColumnStretch(4, 1);
    // Balances the left side, 6 of column 0 plus 20 of the holder, so that the two equal stretches
    // centre the caption on the dialog.
    grid->setColumnMinimumWidth(5, 26);
    m_pTitleLabel->setPixmap(QPixmap(QStringLiteral(":/images/TitleBar/img_TitleBarStrip.png")));
    m_pTitleLabel->setScaledContents(true);
}

void QRemovableRecovery::SetFixedSizeWidget()
{
    struct Buttons
    {
        QRect scan;
        QRect drives;
    };
    // One row per language, in the order of GeometryLanguage()'s values. The wider scan button
    // grows to the left: 498 + 104 and 472 + 130 both end at x 602, so the right margin stays the
    // same.
    static const Buttons byLanguage[LanguageCount] = {
        {{498, 310, 104, 34}, {10, 345, 114, 25}}, {{498, 310, 104, 34}, {10, 345, 180, 25}},
        {{472, 310, 130, 34}, {10, 345, 180, 25}}, {{472, 310, 130, 34}, {10, 345, 200, 25}},
        {{498, 310, 104, 34}, {10, 345, 160, 25}}, {{498, 310, 104, 34}, {10, 345, 150, 25}},
        {{498, 310, 104, 34}, {10, 345, 150, 25}},
    };
    setFixedSize(620, 385);
    m_pTitleLabel->setGeometry(0, 0, 620, 30);
    m_pBackgroundFrame->setGeometry(0, 30, 620, 356);
    DriveNameLabel->setGeometry(170, 20, 426, 81);
    PixmapLabel->setGeometry(10, 30, 147, 147);
    label_3->setGeometry(170, 130, 411, 31);
    label_2->setGeometry(170, 160, 426, 61);
    const Buttons& buttons = byLanguage[GeometryLanguage()];
    // The Scan Now rectangle counts from the body, the link from the dialog.
    m_pStartScanButton->setGeometry(buttons.scan);
    if (m_pShowDrivesBtn)
        m_pShowDrivesBtn->setGeometry(buttons.drives);
}

// Hides instead of closing, so that closeEvent does not run and send ShowAllDrives for an offer
// that was accepted.
void QRemovableRecovery::OnStartScan()
{
    hide();
    emit StartRecovery();
}

void QRemovableRecovery::OnShowDrives()
{
    // Set before the signal and the close, because close() runs closeEvent at once and that would
    // emit ShowAllDrives again. It is reset afterwards so that a dialog shown a second time starts
    // unanswered.
    m_bAnswered = true;
    emit ShowAllDrives();
    close();
    m_bAnswered = false;
}

// A dialog that is already hidden, as after OnStartScan, closes without the signal.
void QRemovableRecovery::closeEvent(QCloseEvent* event)
{
    // A close from outside the buttons (the window manager's) declines the
    // offer as "View all drive list" does, so that the shade over the drive
    // page goes with it.
    if (!m_bAnswered && isVisible())
        emit ShowAllDrives();
    QDialog::closeEvent(event);
}

// Neither branch calls QDialog::keyPressEvent, which would reject the dialog on Escape and click
// the default button on Enter.
void QRemovableRecovery::keyPressEvent(QKeyEvent* event)
{
    // Keys neither close the dialog nor press its buttons.
    if (event->key() == Qt::Key_Escape)
        event->ignore();
    else
        event->accept();
}

void QRemovableRecovery::changeEvent(QEvent* event)
{
    // The caption is created after the link button, so a caption that exists means that both can
    // be used here.
    if (event->type() == QEvent::LanguageChange && m_pCaptionLabel) {
        retranslateUi();
        m_pCaptionLabel->setText(tr("Recover Photo, Audio & Video"));
        m_pShowDrivesBtn->setText(tr("View all drive list"));
        // The button rectangles depend on the language, so they are chosen again with the new
        // texts.
        SetFixedSizeWidget();
    }
    QDialog::changeEvent(event);
}

// A frameless window has no system title bar to drag it by. The press stores the offset in
// m_ptDragOffset, the move handler uses it, and the release ends the drag.
void QRemovableRecovery::mousePressEvent(QMouseEvent* event)
{
    CaptionDrag::Press(this, event, kCaption, &m_ptDragOffset);
    QDialog::mousePressEvent(event);
}

void QRemovableRecovery::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    CaptionDrag::Move(this, event, m_ptDragOffset);
}

void QRemovableRecovery::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    CaptionDrag::Release();
}

RemovableSplashWidget::RemovableSplashWidget(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RemovableSplashWdgt"));
    setWindowModality(Qt::ApplicationModal);
    resize(491, 283);
    QPalette palette = this->palette();
    // All three groups are set, so the shade stays black while another window is the active one.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::black);
        palette.setColor(group, QPalette::Window, Qt::black);
    }
    setPalette(palette);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(EditionTitle("RemovableSplashWdgt"));
    // Window opacity works on top-level windows, which the Qt::Window flag above makes this one.
    setWindowOpacity(0.5);
}
