/*
 * Builds and drives the two dialogs that lead into an advance repair. Next in the introduction
 * hides it and runs the shared refDlg, where browsing for a sample stores its path in
 * strReferenceFile and enables Repair and the same-format box. Each dialog sets its texts in
 * Retranslate() and lists its widgets' rectangles for a language in GeometryFor(). Cancel goes
 * through reject() in both, so the shared flags are dropped in one place however the dialog is
 * given up.
 */
#include "videorepair/workflow/AdvanceRepairDialogs.h"

#include "videorepair/workflow/WorkflowGlobals.h"
#include "videorepair/workflow/WorkflowSeams.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {
QFont neue14()
{
    QFont font(QStringLiteral("Helvetica Neue"));
    font.setPointSize(14);
    return font;
}
} // namespace

AdvancedRepairDlg::AdvancedRepairDlg(QWidget*, QString path) : WorkflowDialog(nullptr, 502, 275)
{
    setObjectName(QStringLiteral("AdvancedRepair"));
    // The source path of the failed row whose button was pressed, as OnClickAddReference passes
    // it.
    m_strDestPath = path;
    frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    label_2 = new QLabel(this);
    NextBtn = new QPushButton(this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    cancle = new QPushButton(this);
    cancle->setObjectName(QStringLiteral("cancle"));
    label = new QLabel(this);
    label->setWordWrap(true);
    // Its sizes in pixels (its last paragraph's too), as the rectangle was
    // drawn for: at 14 points of a Linux screen the introduction runs below
    // its rectangle, its last paragraph out of sight.
    QFont introFont(QStringLiteral("Helvetica Neue"));
    introFont.setPixelSize(14);
    label->setFont(introFont);
    MakeFrameless();
    SetFixedSizeWidget();
    Retranslate();
    connect(NextBtn, &QPushButton::clicked, this, &AdvancedRepairDlg::OnclickedNextDialog);
    connect(cancle, &QPushButton::clicked, this, &AdvancedRepairDlg::OnCancle);
}

void AdvancedRepairDlg::Retranslate()
{
    setWindowTitle(tr("Zuderaz Repair for Video"));
    StyleTitleStrip(label_2, tr("Zuderaz Repair for Video"));
    StyleActionButton(NextBtn, tr("Next"));
    // setStyleSheet replaces a widget's whole sheet, so this has to come after StyleActionButton
    // for the Next image to be the one that stays.
    NextBtn->setStyleSheet(QStringLiteral("QPushButton:enabled {border-image: url(:/images/nextNew.png);}"));
    StyleStandardButton(cancle, tr("Cancel"));
    label->setText(tr("<html><head/><body><p><span style=\" font-weight:600;\">Advance Repair</span></p>"
                      "<p>Use this option to repair severely damaged videos. </p>"
                      "<p>Click &quot;Next&quot; to add a 'sample video' of the same format, shot using the same "
                      "device.<br/></p><p><span style=\" font-size:12px;\">The sample and the damaged video remain "
                      "unchanged during repair process.</span></p></body></html>"));
}

// Starts from the default rectangles, and each case replaces only what its longer texts need.
// Italian, for example, widens Cancel from 90 to 96 and enlarges the text to 431 by 201 but keeps
// the default Next. That text runs from y 35 to 236, just above the buttons at 240.
QList<QPair<QWidget*, QRect>> AdvancedRepairDlg::GeometryFor(Language language) const
{
    QRect next(290, 240, 90, 26), cancel(393, 240, 90, 26), text(64, 55, 391, 151);
    switch (language) {
    case German:
    case Spanish: next = QRect(290, 240, 96, 29); cancel = QRect(393, 240, 96, 29); text = QRect(64, 35, 431, 201); break;
    case French: next = QRect(290, 235, 96, 29); cancel = QRect(393, 235, 96, 29); text = QRect(64, 25, 411, 211); break;
    case Italian: cancel = QRect(393, 240, 96, 26); text = QRect(64, 35, 431, 201); break;
    case Japanese: text = QRect(64, 55, 431, 151); break;
    default: break;
    }
    return {{frame, QRect(1, 0, 501, 275)}, {label_2, QRect(0, 0, 501, 29)}, {NextBtn, next}, {cancle, cancel},
            {label, text}};
}

// Hides the dialog instead of rejecting it, because reject() would clear bAdvancedRepair while the
// advance repair is still going on. Reset() comes before the sample dialog is shown, so a path or
// tick from an earlier use does not appear in it.
void AdvancedRepairDlg::OnclickedNextDialog()
{
    hide();
    refDlg->Reset();
    // The text is looked up in the context of ReferenceFileDlg, which owns the button. A plain
    // tr() would search under AdvancedRepairDlg and could miss the translation.
    StyleActionButton(refDlg->RefRepairBtn, ReferenceFileDlg::tr("Repair"));
    WorkflowSeams::runModal(refDlg);
}

void AdvancedRepairDlg::OnCancle()
{
    reject();
}

// Takes back the bAdvancedRepair that OnClickAddReference set before it opened this dialog.
void AdvancedRepairDlg::reject()
{
    bAdvancedRepair = false;
    WorkflowDialog::reject();
}

ReferenceFileDlg::ReferenceFileDlg(QWidget*, QString path) : WorkflowDialog(nullptr, 514, 232)
{
    setObjectName(QStringLiteral("ReferenceFileDlg"));
    m_strDestPath = path;
    RefBrowse_Btn = new QPushButton(this);
    RefBrowse_Btn->setObjectName(QStringLiteral("RefBrowse_Btn"));
    RefRepairBtn = new QPushButton(this);
    RefRepairBtn->setObjectName(QStringLiteral("RefRepairBtn"));
    cancle = new QPushButton(this);
    cancle->setObjectName(QStringLiteral("cancle"));
    frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Plain);
    // The frame covers almost the whole dialog and is created after the three buttons, so it would
    // be stacked above them. Lowering it keeps them visible and clickable.
    frame->lower();
    RefPath_Edit = new QTextEdit(this);
    RefPath_Edit->setObjectName(QStringLiteral("RefPath_Edit"));
    StylePathLine(RefPath_Edit);
    QFont pathFont(QStringLiteral("Helvetica Neue"));
    pathFont.setPointSize(13);
    RefPath_Edit->setFont(pathFont);
    label_2 = new QLabel(this);
    label = new QLabel(this);
    label->setFont(neue14());
    refe_CheckBox = new QCheckBox(this);
    refe_CheckBox->setObjectName(QStringLiteral("refe_CheckBox"));
    refe_CheckBox->setFont(neue14());
    SetFixedSizeWidget();
    MakeFrameless();
    Retranslate();
    RefBrowse_Btn->setStyleSheet(
        QStringLiteral("QPushButton{min-height: 20px;min-width: 20px; border-image: url(:/images/Newbrowse-2.png)}"
                       "QPushButton:pressed { border-image: url(:/images/Newbrowse.png);}"));
    // Needs the path line, the box and Repair to exist already. It leaves Repair disabled until a
    // sample has been chosen.
    Reset();
    // The constructor connects Browse and Cancel only; a click on Repair has no handler inside
    // this class.
    connect(RefBrowse_Btn, &QPushButton::clicked, this, &ReferenceFileDlg::OnBrowseRefrenceFile);
    connect(cancle, &QPushButton::clicked, this, &ReferenceFileDlg::OnCancle);
}

void ReferenceFileDlg::Retranslate()
{
    setWindowTitle(tr("Zuderaz Repair for Video"));
    StyleTitleStrip(label_2, tr("Zuderaz Repair for Video"));
    RefBrowse_Btn->setFont(DialogFont());
    SetButtonTextColour(RefBrowse_Btn, Qt::black);
    RefBrowse_Btn->setText(tr("Browse"));
    StyleStandardButton(cancle, tr("Cancel"));
    StyleActionButton(RefRepairBtn, tr("Repair"));
    label->setText(tr("<html><head/><body><p>Add a sample video:</p></body></html>"));
    refe_CheckBox->setText(tr("Apply to all files of same format."));
}

// The conditions are independent, so one language can pass through several of them. Italian moves
// both buttons up to y 190, which keeps them level, and shifts Cancel to x 410, where it ends at
// 506 within the 514 wide dialog. It also widens the label to 441 and the box to 471.
QList<QPair<QWidget*, QRect>> ReferenceFileDlg::GeometryFor(Language language) const
{
    QRect repair(296, 193, 96, 29), cancel(404, 193, 96, 29), text(30, 43, 321, 21), box(30, 140, 401, 27);
    if (language == Italian)
        repair = QRect(296, 190, 96, 29);
    if (language == German)
        cancel = QRect(405, 193, 96, 29);
    if (language == Italian || language == Spanish)
        cancel = QRect(410, 190, 96, 29);
    if (language == German)
        text.setWidth(421);
    if (language == Italian || language == Spanish)
        text.setWidth(441);
    if (language == German || language == Italian || language == Spanish)
        box.setWidth(471);
    return {{RefBrowse_Btn, QRect(401, 80, 101, 25)}, {RefRepairBtn, repair}, {cancle, cancel},
            {frame, QRect(1, 0, 513, 231)},            {RefPath_Edit, QRect(30, 80, 351, 22)},
            {label_2, QRect(0, 0, 517, 29)},           {label, text},
            {refe_CheckBox, box}};
}

// Changes the widgets only. refChkBox and strReferenceFile keep their values, so a caller that
// needs them cleared does it itself, as OnClickAddReference does with refChkBox.
void ReferenceFileDlg::Reset()
{
    RefPath_Edit->clear();
    refe_CheckBox->setChecked(false);
    refe_CheckBox->setEnabled(false);
    RefRepairBtn->setEnabled(false);
}

void ReferenceFileDlg::OnBrowseRefrenceFile()
{
    m_NewRefList = WorkflowSeams::askFile(
        this, tr("Add File"), QStringLiteral("/home"),
        QStringLiteral("Video (*.mov *.mp4 *.f4v *.m4v *.3g2 *.3gp *.asf *.ASF *.wmv *.WMV *.AVI *.avi *.DIVX *.divx "
                       "*.FLV *.flv *.mpg *.mpeg *.MPG *.MPEG *.mkv *.MKV *.webm *.WEBM)"));
    // Nothing was chosen: a sample picked earlier stays in the path line and in strReferenceFile,
    // and the buttons keep their state.
    if (m_NewRefList.isEmpty())
        return;
    m_Engine.GetRefFileList(m_NewRefList);
    ShowPath(RefPath_Edit, m_NewRefList);
    RefRepairBtn->setEnabled(true);
    // The box is usable only once there is a sample, because OnRefe_CheckBoxClicked picks the
    // failed rows by the suffix of strReferenceFile: with clip.MP4 as the sample, sources ending
    // in .mp4 match.
    refe_CheckBox->setEnabled(true);
    strReferenceFile = m_NewRefList;
}

void ReferenceFileDlg::OnCancle()
{
    reject();
}

// Drops the same-format choice along with the path, so a cancelled dialog does not leave refChkBox
// set for OnRepairRefrenceFile to act on. Repair and the box are not disabled here; Reset() does
// that before the dialog is shown again.
void ReferenceFileDlg::reject()
{
    refChkBox = false;
    RefPath_Edit->clear();
    bSave = false;
    WorkflowDialog::reject();
}
