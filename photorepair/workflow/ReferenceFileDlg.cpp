/*
 * Lets the user pick a sound sample photo for a reference repair and records the choice in the
 * shared app object, which is where the repair flags and the path live. The suffix of the damaged
 * file decides the mode, and the mode decides the file filter, the prompt and which job flag is
 * armed. The constructor and PrepareForMode leave Repair disabled; a Browse that returns a path
 * enables it. Cancelling in any way runs through reject, which disarms both jobs before the dialog
 * closes.
 */
#include "photorepair/workflow/ReferenceFileDlg.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/NamedWidget.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {

QFont PromptFont()
{
    return QFont(QStringLiteral("Helvetica neue Medium"), 12);
}

} // namespace

ReferenceFileDlg::ReferenceFileDlg(ZuderazTalwickApp& app,
                                   std::function<QString(QWidget*, const QString&)> chooseFile)
    : SaveDialogFrame(nullptr, app, QRect(0, 0, 515, 27)), m_chooseFile(std::move(chooseFile))
{
    setObjectName(QStringLiteral("ReferenceFileDlg"));
    // Made before its siblings because it covers the whole dialog in white: Qt stacks later
    // children above earlier ones, so the labels and buttons stay visible.
    frame = Make<QFrame>(this, "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setStyleSheet(QStringLiteral("background-color:white;"));
    String_label = Make<QLabel>(this, "String_label");
    RefBrowse_Btn = Make<QPushButton>(this, "RefBrowse_Btn");
    RefRepairBtn = Make<QPushButton>(this, "RefRepairBtn");
    cancle = Make<QPushButton>(this, "cancle");
    label = Make<QLabel>(this, "label");
    RefPath_Edit = Make<QTextEdit>(frame, "RefPath_Edit");
    refe_CheckBox = Make<QCheckBox>(frame, "refe_CheckBox");
    label_2 = Make<QLabel>(frame, "label_2");

    // The path can only come from Browse, so what the box shows is never typed text.
    RefPath_Edit->setReadOnly(true);
    RefPath_Edit->setOverwriteMode(true);
    RefPath_Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RefPath_Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RefPath_Edit->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    RefPath_Edit->setStyleSheet(QStringLiteral("border: 1px solid #b0b0b0;"));
    label->setFont(PromptFont());
    refe_CheckBox->setFont(QFont(QStringLiteral("Helvetica Neue"), 14));
    refe_CheckBox->setStyleSheet(
        QStringLiteral("QCheckBox::indicator:checked {image: url(:/res/img_SelectCheckBox.png);}"
                       "QCheckBox::indicator:unchecked {image: url(:/res/img_UnSelectCheckBox.png);}"));
    QFont buttonFont(QStringLiteral("Helvetica neue Medium"), 13);
    RefBrowse_Btn->setFont(buttonFont);
    RefBrowse_Btn->setStyleSheet(
        QStringLiteral("QPushButton{min-height: 20px;min-width: 20px; border-image: url(:/res/Newbrowse-2.png)}"
                       "QPushButton:pressed { border-image: url(:/res/Newbrowse.png);}"));
    QPalette black = RefBrowse_Btn->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    RefBrowse_Btn->setPalette(black);
    StyleCaption(label_2);
    label_2->setFont(buttonFont);
    label_2->setScaledContents(true);
    cancle->setFont(buttonFont);
    cancle->setStyleSheet(ButtonStyle());
    RefRepairBtn->setFont(buttonFont);
    RefRepairBtn->setStyleSheet(QStringLiteral("QPushButton:enabled {border-image: url(:/res/nextNew.png);}"
                                               "QPushButton:disabled { border-image: url(:/res/nextD.png);}"));
    QPalette white = RefRepairBtn->palette();
    // Set for each colour group, so the caption stays white on the disabled picture and while the
    // window is inactive.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        white.setColor(group, QPalette::ButtonText, Qt::white);
    RefRepairBtn->setPalette(white);

    connect(RefBrowse_Btn, &QPushButton::clicked, this, &ReferenceFileDlg::OnBrowseRefrenceFile);
    connect(cancle, &QPushButton::clicked, this, &ReferenceFileDlg::OnCancle);
    // The app object outlives this dialog, so a path or a tick kept there from before is cleared
    // here.
    m_app.m_bRefApplyToAll = 0;
    m_app.m_RefFilePath.clear();
    Reset();
    RefRepairBtn->setEnabled(false);
    // Both calls need every widget made above, and SetTexts also reads the current suffix for its
    // prompt.
    SetFixedSizeWidget();
    SetTexts();
}

// The suffix is compared in upper case and without a dot: "jpg" becomes "JPG" and gives Jpeg,
// while "png" gives None.
ReferenceFileDlg::Mode ReferenceFileDlg::CurrentMode() const
{
    const QString suffix = m_app.m_CurrentSuffix.toUpper();
    if (suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG"))
        return Mode::Jpeg;
    if (suffix == QLatin1String("HEIC"))
        return Mode::Heic;
    return Mode::None;
}

// Both letter cases are listed because file name patterns can be case-sensitive. None gives an
// empty filter, but Browse returns before asking for it.
QString ReferenceFileDlg::FilterOf(Mode mode)
{
    switch (mode) {
    case Mode::Jpeg:
        return QStringLiteral("Images (*.JPEG *.JPG *.jpg *.jpeg )");
    case Mode::Heic:
        return QStringLiteral("Images (*.HEIC *.HEIF *.heic *.heif)");
    case Mode::None:
        break;
    }
    return QString();
}

// Changes widgets only: the path and the flags in m_app stay as they are, and the callers here
// disable Repair themselves.
void ReferenceFileDlg::Reset()
{
    RefPath_Edit->clear();
    refe_CheckBox->setChecked(false);
    refe_CheckBox->setEnabled(false);
}

// Arms no job; that is left to Browse. In mode None the prompt and the visibility of the check box
// stay as they were.
void ReferenceFileDlg::PrepareForMode()
{
    label->setFont(PromptFont());
    Reset();
    RefRepairBtn->setEnabled(false);
    const Mode mode = CurrentMode();
    if (mode == Mode::Jpeg) {
        label->setText(tr("Add a sample JPEG :"));
        refe_CheckBox->show();
    } else if (mode == Mode::Heic) {
        refe_CheckBox->hide();
        label->setText(tr("Add a sample HEIC :"));
    }
}

// Browse arms exactly the job of the damaged file's format, even when the
// file dialog is cancelled; Repair waits for a sample.
void ReferenceFileDlg::OnBrowseRefrenceFile()
{
    // Cleared before anything can return, so neither an unsupported format nor a cancelled choice
    // leaves an earlier sample in force.
    m_app.m_RefFilePath.clear();
    label->setFont(PromptFont());
    const Mode mode = CurrentMode();
    if (mode == Mode::None) {
        RefRepairBtn->setEnabled(false);
        return;
    }
    m_app.m_RefFilePath = m_chooseFile(this, FilterOf(mode));
    if (mode == Mode::Jpeg) {
        label->setText(tr("Add a sample JPEG :"));
        // The box and the flag go together: a tick left standing would
        // promise a run over every failed row that Repair does not make.
        m_app.m_bRefApplyToAll = 0;
        refe_CheckBox->setChecked(false);
        // The two job flags are written as a pair, so browsing for the other format replaces the
        // armed job instead of adding a second one.
        m_app.m_bJpegRefRepairJob = 1;
        m_app.m_bHeicRefRepairJob = 0;
        refe_CheckBox->show();
    } else {
        label->setText(tr("Add a sample HEIC :"));
        m_app.m_bHeicRefRepairJob = 1;
        m_app.m_bJpegRefRepairJob = 0;
        refe_CheckBox->hide();
    }
    // An empty path means the choice was cancelled: Repair and the check box are then disabled,
    // even if an earlier Browse had enabled them.
    const bool chosen = !m_app.m_RefFilePath.isEmpty();
    if (chosen)
        RefPath_Edit->setText(m_app.m_RefFilePath);
    RefRepairBtn->setEnabled(chosen);
    refe_CheckBox->setEnabled(chosen);
}

// Cancel leaves no job armed, so a later Repair cannot start a run of the
// format chosen before.
void ReferenceFileDlg::OnCancle()
{
    reject();
}

// The flags are cleared before the base class closes the dialog, so code that reacts to the
// closing already finds no job armed.
void ReferenceFileDlg::reject()
{
    m_app.m_bRefApplyToAll = 0;
    m_app.m_bJpegRefRepairJob = 0;
    m_app.m_bHeicRefRepairJob = 0;
    RefRepairBtn->setEnabled(false);
    SaveDialogFrame::reject();
}

void ReferenceFileDlg::SetTexts()
{
    setWindowTitle(tr("Zuderaz Repair for Photo"));
    label_2->setText(tr("Zuderaz Repair for Photo"));
    RefBrowse_Btn->setText(tr("Browse"));
    RefRepairBtn->setText(tr("Repair"));
    cancle->setText(tr("Cancel"));
    refe_CheckBox->setText(tr(" Apply to all files of same format."));
    switch (CurrentMode()) {
    case Mode::Jpeg:
        label->setText(tr("Add a sample JPEG :"));
        break;
    case Mode::Heic:
        label->setText(tr("Add a sample HEIC :"));
        break;
    case Mode::None:
        // A blank line as rich text; it holds no words, so it is not passed to tr.
        label->setText(QStringLiteral("<html><head/><body><p><br/></p></body></html>"));
        break;
    }
}

// One layout for every language.
void ReferenceFileDlg::SetFixedSizeWidget()
{
    // The frame sits at 0,0, so its children and the dialog's share one set of coordinates. The
    // path box ends at 20 + 380 = 400 and Browse starts at 410; Repair and Cancel keep the same
    // gap of 10.
    setFixedSize(514, 232);
    frame->setGeometry(0, 0, 514, 232);
    label_2->setGeometry(0, 0, 515, 31);
    String_label->setGeometry(20, 36, 470, 16);
    label->setGeometry(20, 52, 380, 28);
    RefPath_Edit->setGeometry(20, 84, 380, 30);
    RefBrowse_Btn->setGeometry(410, 86, 90, 26);
    refe_CheckBox->setGeometry(20, 126, 380, 24);
    RefRepairBtn->setGeometry(310, 190, 90, 26);
    cancle->setGeometry(410, 190, 90, 26);
}
