/*
 * Explains what a sample photo is for and leads on to the dialog that takes one. SetExplanation
 * stores the damaged file's suffix and HEIC layout, and SetTexts turns them into a JPEG, HEIC or
 * general text, so the same choice holds when the texts are set again in another language. Next
 * hides this dialog, prepares the sample dialog and runs it through the function given to the
 * constructor; Cancel closes. HeicLayoutName stands apart and maps a tile count to a layout name.
 */
#include "photorepair/workflow/AdvancedRepairDlg.h"

#include "photorepair/shell/ZuderazTalwickApp.h"
#include "photorepair/workflow/NamedWidget.h"
#include "photorepair/workflow/ReferenceFileDlg.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// The general explanation, shown for a file that is neither JPEG nor HEIC.
QString GeneralExplanation()
{
    // The four texts go in unescaped, so they and their translations have to be valid HTML, which
    // is why the third writes its quotes as &quot;. Passing them in one arg() call fills the
    // places in a single pass, so a percent sign in a translation is not taken for a place.
    return QStringLiteral(
               "<html><head/><body>"
               "<p><span style=\" font-family:'Calibri Light,sans-serif'; font-weight:600;\">%1</span></p>"
               "<p><span style=\" font-family:'Calibri Light,sans-serif';\">%2</span></p>"
               "<p><span style=\" font-family:'Calibri Light,sans-serif';\">%3<br/></span></p>"
               "<p><span style=\" font-family:'Calibri Light,sans-serif'; font-size:12pt;\">%4</span></p>"
               "</body></html>")
        .arg(AdvancedRepairDlg::tr("Advanced Repair"), AdvancedRepairDlg::tr("Use this option to repair severely "
                                                                           "damaged JPEG. "),
             AdvancedRepairDlg::tr("Click &quot;Next&quot; to add a 'sample JPEG' of the same format, shot "
                                   "using the same device."),
             AdvancedRepairDlg::tr("The sample and the damaged JPEG remain unchanged during repair process."));
}

// The heading in bold over the explanation in the plain face; the label
// wraps the text to its width.
QString Explanation(const QString& heading, const QString& text)
{
    // Both parts are escaped, so callers hand over plain text: a "<" or "&" in a translation or
    // layout name shows as itself and cannot break the markup.
    return QStringLiteral("<b>%1</b><br/>%2").arg(heading.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

// Several counts can share one name: 6 and 35 both give "standard_selfie". The names are not
// translated, and one passed on as the layout of SetExplanation appears in the HEIC text exactly
// as spelled here.
QString HeicLayoutName(uint32_t tileCount)
{
    switch (tileCount) {
    case 6:
    case 35:
        return QStringLiteral("standard_selfie");
    case 22:
        return QStringLiteral("FullPhoto_selfie");
    case 25:
        return QStringLiteral("square_selfieIphone_OR_FullPhotoAndroid");
    case 26:
        return QStringLiteral("selfie_one_ratio_one");
    case 28:
        return QStringLiteral("selfie_nine_ratio_Sixteen");
    case 29:
        return QStringLiteral("selfie_Nine_ratio_Sixteen");
    case 31:
        return QStringLiteral("selfie_Three_Ratio_Four");
    case 33:
    case 51:
        return QStringLiteral("FullPhoto");
    case 36:
        return QStringLiteral("square_Iphone_OR_selfieThreeRatioFour_Android");
    case 37:
    case 50:
        return QStringLiteral("one_Ratio_one");
    case 40:
        return QStringLiteral("nine_ratio_Sixteen");
    case 41:
    case 61:
        return QStringLiteral("Nine_Ratio_Sixteen");
    case 48:
        return QStringLiteral("standard");
    case 49:
    case 71:
        return QStringLiteral("Three_RatioFour");
    case 267:
    case 433:
        return QStringLiteral("High_MP_Camera");
    default:
        return QString();
    }
}

// The sample dialog is held by a plain pointer and not deleted here, so it has to outlive this
// dialog and must not be null by the time Next is pressed.
AdvancedRepairDlg::AdvancedRepairDlg(ZuderazTalwickApp& app, ReferenceFileDlg* sampleDialog,
                                     std::function<void(QDialog*)> runModal)
    : SaveDialogFrame(nullptr, app, QRect(0, 0, 500, 27)), m_pRefDlg(sampleDialog), m_runModal(std::move(runModal))
{
    setObjectName(QStringLiteral("AdvancedRepair"));
    // Made before its siblings, so the white frame lies beneath the labels and buttons that share
    // its area. The picture label_3 is a child of the frame instead; with the frame at 0,0 its
    // coordinates are the same as the dialog's.
    frame = Make<QFrame>(this, "frame");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setStyleSheet(QStringLiteral("background-color:white;"));
    String_label = Make<QLabel>(this, "String_label");
    NextBtn = Make<QPushButton>(this, "NextBtn");
    cancle = Make<QPushButton>(this, "cancle");
    label = Make<QLabel>(this, "label");
    label_2 = Make<QLabel>(this, "label_2");
    label_3 = Make<QLabel>(frame, "label_3");

    label->setWordWrap(true);
    // Plain: only the heading of the explanation is bold. Its lines run from
    // the top of their room down, so a longer translation loses no heading.
    label->setFont(QFont(QStringLiteral("Helvetica neue Medium"), 12));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StyleCaption(label_2);
    label_2->setFont(QFont(QStringLiteral("Helvetica neue Medium"), 12));
    label_2->setScaledContents(true);
    NextBtn->setFont(RepairDialogStyle::DialogFont());
    NextBtn->setStyleSheet(QStringLiteral("QPushButton:enabled {border-image: url(:/res/nextNew.png);}"
                                          "QPushButton:disabled { border-image: url(:/res/nextD.png);}"));
    QPalette white = NextBtn->palette();
    white.setColor(QPalette::ButtonText, Qt::white);
    NextBtn->setPalette(white);
    label_3->setPixmap(QPixmap(QStringLiteral(":/res/Advance-repair-updated-icon.png")));
    label_3->setAlignment(Qt::AlignCenter);
    cancle->setFont(RepairDialogStyle::DialogFont());
    cancle->setStyleSheet(ButtonStyle());
    connect(NextBtn, &QPushButton::clicked, this, &AdvancedRepairDlg::OnclickedNextDialog);
    connect(cancle, &QPushButton::clicked, this, &AdvancedRepairDlg::OnCancle);
    SetFixedSizeWidget();
    // No suffix is stored yet, so the dialog starts with the general explanation until
    // SetExplanation is called.
    SetTexts();
}

void AdvancedRepairDlg::SetExplanation(const QString& suffix, const QString& layout)
{
    // Stored and not just shown, because SetTexts reads both again each time it rebuilds the text.
    m_suffix = suffix;
    m_layout = layout;
    SetTexts();
}

void AdvancedRepairDlg::SetTexts()
{
    setWindowTitle(tr("Zuderaz Repair for Photo"));
    label_2->setText(tr("Zuderaz Repair for Photo"));
    NextBtn->setText(tr("Next"));
    cancle->setText(tr("Cancel"));
    // The suffix is matched as the file names it: a mixed-case "Jpg" keeps
    // the general text, which speaks of JPEG too.
    static const QStringList jpeg = {QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("jpg"),
                                     QStringLiteral("jpeg")};
    if (jpeg.contains(m_suffix)) {
        label->setText(Explanation(tr("Advanced Repair"),
                                   tr("Use this option to repair severely damaged JPEG. Click Next to add a 'sample "
                                      "JPEG' of the same format, shot using the same device. The sample and the "
                                      "damaged JPEGs remain unchanged during repair process.")));
    } else if (m_suffix == QLatin1String("HEIC") || m_suffix == QLatin1String("heic")) {
        // The layout is put in after translation, so the catalogue key keeps its %1 and one entry
        // serves for all layouts. An empty layout just leaves the place blank.
        label->setText(Explanation(tr("Advanced Repair"),
                                   tr("Use this option to repair severely damaged HEIC. Click Next to add a 'sample "
                                      "HEIC %1' of the same format. The sample and the damaged HEIC remain unchanged "
                                      "during repair process.")
                                       .arg(m_layout)));
    } else {
        label->setText(GeneralExplanation());
    }
}

void AdvancedRepairDlg::SetFixedSizeWidget()
{
    const RepairLanguageFlags flags = PhotoLanguage(m_app);
    // Later tests override earlier ones if more than one flag is set. The European languages get a
    // taller box that begins higher: 45 + 191 = 236, which still ends above the buttons at 240.
    QRect explanation(140, 55, 340, 151);
    if (flags.bGermanLocale || flags.bFrenchLocale || flags.bItalian || flags.bSpanish)
        explanation = QRect(140, 45, 340, 191);
    if (flags.bChinese)
        explanation = QRect(140, 55, 391, 151);
    if (flags.bJapanese)
        explanation = QRect(140, 55, 340, 151);
    setFixedSize(502, 275);
    frame->setGeometry(0, 0, 502, 275);
    label_2->setGeometry(0, 1, 504, 31);
    String_label->setGeometry(140, 34, 340, 16);
    label_3->setGeometry(20, 60, 100, 100);
    label->setGeometry(explanation);
    NextBtn->setGeometry(290, 240, 90, 26);
    cancle->setGeometry(393, 240, 90, 26);
}

void AdvancedRepairDlg::OnCancle()
{
    // Goes through the widget's close handling, the same path as closing the window itself.
    close();
}

// Next: the explanation gives way to the sample dialog, prepared afresh for
// the pressed row's format.
void AdvancedRepairDlg::OnclickedNextDialog()
{
    // Hidden first, so the two dialogs are not on screen together. If the given function blocks,
    // as QDialog::exec() does, this slot returns after the sample dialog has ended, and a modal
    // loop running this dialog ends no sooner. PrepareForMode has to come before the run, or the
    // dialog would open with the state of an earlier row.
    hide();
    m_pRefDlg->PrepareForMode();
    m_runModal(m_pRefDlg);
}
