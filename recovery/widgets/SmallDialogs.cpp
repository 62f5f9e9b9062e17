/*
 * Builds three frameless dialogs and holds the rule that decides whether a large file may be
 * previewed. Each dialog creates its widgets on the background frame, then applies the frame and
 * the layouts, and supplies the geometry per language, the widgets it belongs to and the texts
 * that must fit. The preview rule runs the question dialog and reads the answer from its buttons
 * and check box. The progress dialog is used over and over: a use counter ties a delayed hide to
 * its own use, and a one-shot timer limits how often the bar is drawn.
 */
#include "recovery/widgets/SmallDialogs.h"

#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/ScanProgressDialogs.h"
#include "recovery/core/SettingsStores.h"
#include "platform/desktop/WhenExposed.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextEdit>
#include <QTimer>
#include <QCoreApplication>
#include <QtMath>

namespace {

// The frame of a screen that gives no likely refresh rate (none, or fewer
// than the 24 a second that still look like motion): 60 a second.
constexpr int kDefaultFrameMs = 16;
constexpr qreal kSlowestRefreshRate = 24;

// Rounded up so that the wait is not shorter than a frame: 60 Hz gives 16.67 and so 17 ms, 144 Hz
// gives 7 ms. The lower limit also keeps a rate of 0 out of the division.
int FrameMs(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    const qreal rate = screen ? screen->refreshRate() : 0;
    return rate >= kSlowestRefreshRate ? qCeil(1000 / rate) : kDefaultFrameMs;
}

const char* const kProgressStyle =
    "QProgressBar:horizontal{border: 1px solid gray; border-radius: 3px; background-color:#242437;padding: 0px;}"
    "QProgressBar::chunk:horizontal{background-color: rgb(1,169,26);margin-right: 0px;width: 1px}";

} // namespace

// OkButton is a child of frame, so frame must stay declared before it in the class: members are
// initialised in the order of their declaration, not of this list.
ImageCreatedMessageDlg::ImageCreatedMessageDlg(QWidget* parent)
    : FramelessDialog("ImageCreatedMessageMsg", "", parent),
      textEdit(new QTextEdit(m_pBackgroundFrame)),
      frame(new QFrame(m_pBackgroundFrame)),
      OkButton(new QPushButton(frame)),
      label(new QLabel(m_pBackgroundFrame))
{
    SetDialogShade(250);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    DressMessageTextBox(textEdit);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setMinimumSize(492, 40);
    frame->setMaximumSize(492, 40);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    DressDialogButton(OkButton);
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_ScanDone.png")));
    connect(OkButton, &QPushButton::clicked, this, &QDialog::close);
    retranslateUi();
    ApplyFrame();
    OkButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    ApplyLayouts();
}

// The rectangles stand in the order of PlacedWidgets, so the two lists must be changed together.
// The third is OkButton's and counts from the corner of frame, its parent.
DialogGeometry ImageCreatedMessageDlg::GeometryFor(LanguageType) const
{
    return MakeGeometry(410, 177, {{0, 30, 410, 148}, {5, 108, 492, 40}, {312, 9, 80, 20},
                                   {20, 14, 77, 81}, {95, 6, 304, 100}, {0, 0, 410, 30}});
}

QList<QWidget*> ImageCreatedMessageDlg::PlacedWidgets() const
{
    return {m_pBackgroundFrame, frame, OkButton, label, textEdit, m_pTitleLabel};
}

void ImageCreatedMessageDlg::FitTexts()
{
    FitTextBoxHeight(textEdit);
}

void ImageCreatedMessageDlg::retranslateUi()
{
    OkButton->setText(Translated("OK"));
}

// Both buttons are checkable and both accept the dialog, so the result of exec() does not tell
// them apart. The clicked one stays checked, and that is what the caller reads. A dialog therefore
// serves one question: used again, it would still hold the earlier click.
FullVersionDlg::FullVersionDlg(QWidget* parent)
    : FramelessDialog("QFullVersionDialog", "", parent),
      CancelButton(new QPushButton(m_pBackgroundFrame)),
      ProceedButton(new QPushButton(m_pBackgroundFrame)),
      MessageCheck(new QCheckBox(m_pBackgroundFrame)),
      PixmapLabel(new QLabel(m_pBackgroundFrame)),
      label(new QLabel(m_pBackgroundFrame))
{
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    ProceedButton->setObjectName(QStringLiteral("ProceedButton"));
    for (QPushButton* button : {CancelButton, ProceedButton}) {
        button->setCheckable(true);
        DressDialogButton(button);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    MessageCheck->setObjectName(QStringLiteral("MessageCheck"));
    DressWhiteText(MessageCheck, 12);
    PixmapLabel->setObjectName(QStringLiteral("PixmapLabel"));
    PixmapLabel->setAlignment(Qt::AlignCenter);
    PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Information.png")));
    label->setObjectName(QStringLiteral("label"));
    DressWhiteText(label, 13);
    label->setWordWrap(true);
    retranslateUi();
    ApplyFrame();
    ApplyLayouts();
    MessageCheck->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator:checked {image: url(:/images/Resources/img_SelectCheckBox.png);}"
        "QCheckBox::indicator:unchecked {image: url(:/images/Resources/img_UnSelectCheckBox.png);}"
        "QCheckBox::indicator:indeterminate {image: url(:/images/Resources/img_PartiallyCheckBox.png);}"));
    const QString style = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png"));
    CancelButton->setStyleSheet(style);
    ProceedButton->setStyleSheet(style);
}

// The rectangles follow the order of PlacedWidgets, where MessageCheck and PixmapLabel come
// between the two buttons.
DialogGeometry FullVersionDlg::GeometryFor(LanguageType language) const
{
    const int width = language == LanguageEnglish || language == LanguageJapanese ? 464 : 462;
    return MakeGeometry(width, 220, {{0, 30, width, 190}, {220, 150, 103, 20}, {90, 113, 351, 21},
                                     {18, 19, 70, 70}, {340, 150, 103, 20}, {93, 17, 351, 91},
                                     {0, 0, 462, 30}});
}

QList<QWidget*> FullVersionDlg::PlacedWidgets() const
{
    return {m_pBackgroundFrame, CancelButton, MessageCheck, PixmapLabel, ProceedButton, label, m_pTitleLabel};
}

void FullVersionDlg::FitTexts()
{
    FitLabelHeight(label);
}

void FullVersionDlg::retranslateUi()
{
    CancelButton->setText(Translated("Cancel"));
    ProceedButton->setText(Translated("Proceed"));
    MessageCheck->setText(Translated("Do not show this message again"));
    // The translations are put into rich text, so they are escaped first, or a "<" or "&" in one
    // would be read as markup. Passing both to one arg() call fills the two places in a single
    // pass, and a "%2" inside the first text stays as it is.
    label->setText(QStringLiteral("<p style=\"color:#ffffff;\">%1</p><p><br/></p><p style=\"color:#ffffff;\">%2</p>")
                       .arg(Translated("Application will take time to generate preview of files greater than 25 MB. ")
                                .toHtmlEscaped(),
                            Translated("Click 'Proceed' to preview file.").toHtmlEscaped()));
}

// The refusal is tested first, so a stored "do not ask again" cannot let a file of 104857600 bytes
// through. Exactly 26214400 bytes passes without a question; one byte more asks.
bool ConfirmLargePreview(long long size)
{
    if (size >= kPreviewRefusedFrom) {
        ShowSmallMessage(2, QCoreApplication::translate(
                                "ScanResults", "No preview available for files having size greater than 100 MB."), 1);
        return false;
    }
    if (size <= kPreviewAskFrom)
        return true;
    const auto options = OpenOptionsStore();
    if (options->value(QStringLiteral("FullDonotAskAgain"), false).toBool())
        return true;
    FullVersionDlg dialog(nullptr);
    dialog.exec();
    // Cancel and closing the dialog in another way both leave ProceedButton unchecked, and the
    // stored choice is then not touched.
    if (!dialog.ProceedButton->isChecked())
        return false;
    options->setValue(QStringLiteral("FullDonotAskAgain"), dialog.MessageCheck->isChecked());
    return true;
}

ProgressDlg::ProgressDlg(QWidget* parent)
    : FramelessDialog("CleanInfoDlg", "", parent),
      InfoLabel(new QLabel(m_pBackgroundFrame)),
      MovieLabel(new QLabel(m_pBackgroundFrame)),
      progressBar(new QProgressBar(m_pBackgroundFrame)),
      m_pFrameWait(new QTimer(this))
{
    m_bOwnerClosesOnly = true;
    m_pFrameWait->setObjectName(QStringLiteral("frameWait"));
    // Each drawn value opens one wait; without a new value the timer rests.
    m_pFrameWait->setSingleShot(true);
    connect(m_pFrameWait, &QTimer::timeout, this, &ProgressDlg::DrawPendingProgress);
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    InfoLabel->setFixedSize(265, 31);
    DressWhiteText(InfoLabel, 13);
    QPalette palette = InfoLabel->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(69, 69, 69));
    InfoLabel->setPalette(palette);
    InfoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    InfoLabel->setWordWrap(true);
    MovieLabel->setObjectName(QStringLiteral("MovieLabel"));
    MovieLabel->setFixedSize(41, 41);
    MovieLabel->setAlignment(Qt::AlignCenter);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedSize(270, 16);
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    ApplyFrame();
    ApplyLayouts();
    progressBar->setStyleSheet(QString::fromLatin1(kProgressStyle));
}

ProgressDlg::~ProgressDlg()
{
    // Still null if no animation was ever started, which delete accepts.
    delete m_pMovie;
}

void ProgressDlg::OnStart()
{
    ++m_nUse;   // a hide still waiting for the screen was for the use before
    DropPendingProgress();   // the new work's first value is drawn at once
    StartScanAnimation(m_pMovie, MovieLabel);
    // Shown already when one use follows another: the new text still fits.
    FitTexts();
    show();
}

void ProgressDlg::OnFinish()
{
    StopScanAnimation(m_pMovie, MovieLabel);
    InfoLabel->clear();
    DropPendingProgress();   // the dialog goes: nothing more to draw
    // Work that ends within milliseconds would hide the dialog, modal
    // meanwhile, before the window system has shown it.
    WhenExposed(this, [this, use = m_nUse] {
        // `use` is the count at the time of the finish. If use 1 ends and use 2 starts before the
        // dialog is exposed, 1 no longer equals 2 and the dialog stays for the new work.
        if (use == m_nUse)
            hide();
    });
}

// The running timer marks a frame that already has its value. With 17 ms a frame and 10, 11 and 12
// given in quick succession, 10 is drawn at once, 12 replaces 11 as the pending value, and 12 is
// drawn at the timeout.
void ProgressDlg::SetProgress(int value)
{
    if (m_pFrameWait->isActive()) {
        m_nPendingProgress = value;
        m_bProgressPending = true;
        return;
    }
    progressBar->setValue(value);
    m_pFrameWait->start(FrameMs(*this));
}

// A single-shot timer is no longer active when it reports its timeout, so SetProgress draws the
// value here instead of storing it again, and starts the wait for the next frame.
void ProgressDlg::DrawPendingProgress()
{
    if (!m_bProgressPending)
        return;
    m_bProgressPending = false;
    SetProgress(m_nPendingProgress);
}

// Both parts are needed. A timer left running would hold back the first value of the next use, and
// a flag left set would let an old value, say 95, overwrite that first value one frame later.
void ProgressDlg::DropPendingProgress()
{
    m_pFrameWait->stop();
    m_bProgressPending = false;
}

// Four languages get a wider and taller information label and a wider bar: German has 305x43 over
// a bar of 305, the others 265x31 over 270. The list order is that of PlacedWidgets.
DialogGeometry ProgressDlg::GeometryFor(LanguageType language) const
{
    QRect info(78, 30, 265, 31), bar(80, 70, 270, 16);
    switch (language) {
    case LanguageGerman: info = QRect(78, 30, 305, 43); bar = QRect(80, 70, 305, 16); break;
    case LanguageFrench: info = QRect(78, 30, 299, 37); bar = QRect(78, 70, 297, 16); break;
    case LanguageItalian: info = QRect(78, 20, 309, 45); bar = QRect(80, 70, 299, 16); break;
    case LanguageSpanish: info = QRect(78, 22, 304, 43); bar = QRect(78, 70, 303, 16); break;
    default: break;
    }
    return MakeGeometry(400, 160, {{0, 30, 400, 130}, info, {28, 26, 41, 41}, bar, {0, 0, 400, 30}});
}

QList<QWidget*> ProgressDlg::PlacedWidgets() const
{
    return {m_pBackgroundFrame, InfoLabel, MovieLabel, progressBar, m_pTitleLabel};
}

void ProgressDlg::FitTexts()
{
    FitLabelHeight(InfoLabel);
}

void ProgressDlg::retranslateUi()
{
    // The form's texts are empty: a language change clears what the owner wrote.
    InfoLabel->clear();
    MovieLabel->clear();
}
