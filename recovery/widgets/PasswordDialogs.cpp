/*
 * Asks for a drive password in two dialogs that share one base, which owns the field, the Cancel
 * button and the stored text. A subclass creates its affirmative button and passes it to Build(),
 * which finishes the form. When the dialog ends, done() moves the text from the field into
 * m_strPassword, where TakePassword() fetches it. Both buttons accept the dialog, so their checked
 * state tells them apart, as AskApfsPassword() shows. Text that nobody fetched is wiped by the
 * destructor.
 */
#include "recovery/widgets/PasswordDialogs.h"

#include "platform/desktop/TextFit.h"

#include "recovery/core/WipeText.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Only the field, the prompt and the "Password:" label differ between languages. The parameters
// are not in the table's order, where the prompt comes last, to match PlacedWidgets().
DialogGeometry PasswordGeometry(const QRect& field, const QRect& prompt, const QRect& passwordLabel)
{
    // Order: strip, background, picture, affirmative, field, Cancel, "Password:", prompt.
    return MakeGeometry(464, 170, {{0, 0, 464, 30}, {0, 30, 464, 140}, {27, 20, 61, 61}, {337, 100, 103, 20},
                                   field, {223, 100, 103, 20}, passwordLabel, prompt});
}

} // namespace

PasswordDlgBase::PasswordDlgBase(const char* formName, QWidget* parent)
    : FramelessDialog(formName, "Unlock drive", parent),
      PixmapLabel(new QLabel(m_pBackgroundFrame)),
      PasswordLineEdit(new QLineEdit(m_pBackgroundFrame)),
      CancelButton(new QPushButton(m_pBackgroundFrame)),
      label_2(new QLabel(m_pBackgroundFrame)),
      label(new QLabel(m_pBackgroundFrame))
{
}

PasswordDlgBase::~PasswordDlgBase()
{
    Forget();
}

// Runs from the subclass's constructor, so retranslateUi() and GeometryFor() reach the subclass's
// versions. The button is stored first because PlacedWidgets() hands it to the frame during
// ApplyFrame().
void PasswordDlgBase::Build(QPushButton* affirmative)
{
    m_pAffirmative = affirmative;
    PixmapLabel->setObjectName(QStringLiteral("PixmapLabel"));
    PixmapLabel->setScaledContents(true);
    PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/DriveWindow/img_Drive.png")));
    PasswordLineEdit->setObjectName(QStringLiteral("PasswordLineEdit"));
    PasswordLineEdit->setFocusPolicy(Qt::ClickFocus);
    QPalette palette = PasswordLineEdit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Window, Qt::white);
    }
    PasswordLineEdit->setPalette(palette);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton* button : {affirmative, CancelButton}) {
        // Being checkable, the clicked button keeps a mark that outlives the click; the dialog's
        // result is Accepted for both.
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        DressDialogButton(button);
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    label->setObjectName(QStringLiteral("label"));
    label->setFont(QFont(QStringLiteral("Helvetica Neue"), 13));
    retranslateUi();
    ApplyFrame();
    PasswordLineEdit->setEchoMode(QLineEdit::Password);
    affirmative->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    CancelButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png")));
    ApplyLayouts();
}

QList<QWidget*> PasswordDlgBase::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, PixmapLabel, m_pAffirmative, PasswordLineEdit, CancelButton,
            label_2, label};
}

void PasswordDlgBase::FitTexts()
{
    // "Password:" keeps its whole word; the field gives up as much room on
    // its left as the word took, its right edge staying in line with Unlock.
    const int tableWidth = label_2->width();
    FitWidthToText(label_2);
    // If the word needs 80 pixels and the table gave 62, the field moves from x 180 to 198 and
    // shrinks from 261 to 243, so its right edge stays at 441. A second run finds the label
    // already wide enough and takes nothing more.
    const int wider = label_2->width() - tableWidth;
    if (wider > 0)
        PasswordLineEdit->setGeometry(PasswordLineEdit->x() + wider, PasswordLineEdit->y(),
                                      PasswordLineEdit->width() - wider, PasswordLineEdit->height());
    if (label->wordWrap())
        FitLabelHeight(label);
}

// QDialog's accept() and reject() both end here, so the field is emptied whichever way the dialog
// is left. The text has to be read before clear().
void PasswordDlgBase::done(int result)
{
    // The field's copy goes as the dialog closes; only the caller keeps the text.
    WipeText(m_strPassword);
    m_strPassword = PasswordLineEdit->text();
    PasswordLineEdit->clear();
    QDialog::done(result);
}

// Gives a result only after done() has run; until then the typed text is still in the field.
QString PasswordDlgBase::TakePassword()
{
    QString password = m_strPassword;
    WipeText(m_strPassword);
    return password;
}

void PasswordDlgBase::Forget()
{
    WipeText(m_strPassword);
    PasswordLineEdit->clear();
}

EFSPasswordDlg::EFSPasswordDlg(QWidget* parent)
    : PasswordDlgBase("EFSPassDlg", parent), UnlockButton(new QPushButton(m_pBackgroundFrame))
{
    UnlockButton->setObjectName(QStringLiteral("UnlockButton"));
    Build(UnlockButton);
}

DialogGeometry EFSPasswordDlg::GeometryFor(LanguageType language) const
{
    // A longer word for "Password:" takes its room from the field: French gives the label 101
    // pixels and starts the field at 210 instead of 180, still ending at 441. Languages without a
    // case use the default row.
    switch (language) {
    case LanguageFrench: return PasswordGeometry({210, 50, 231, 21}, {110, 20, 341, 21}, {110, 51, 101, 19});
    case LanguageItalian: return PasswordGeometry({200, 50, 241, 21}, {110, 15, 341, 32}, {110, 51, 89, 19});
    case LanguageSpanish: return PasswordGeometry({190, 50, 251, 21}, {110, 10, 341, 36}, {110, 51, 81, 19});
    case LanguageJapanese: return PasswordGeometry({190, 50, 261, 21}, {110, 20, 341, 21}, {110, 51, 75, 19});
    default: return PasswordGeometry({180, 50, 261, 21}, {110, 20, 341, 21}, {110, 51, 62, 19});
    }
}

void EFSPasswordDlg::retranslateUi()
{
    UnlockButton->setText(Translated("Unlock"));
    CancelButton->setText(Translated("Cancel"));
    label_2->setText(QStringLiteral("<span style=\"color:#ffffff;\">%1</span>").arg(Translated("Password:").toHtmlEscaped()));
    label->setText(QStringLiteral("<span style=\"color:#ffffff;\">%1</span>")
                       .arg(Translated("Enter password to unlock drive").toHtmlEscaped()));
}

APFSPasswordDlg::APFSPasswordDlg(QWidget* parent)
    : PasswordDlgBase("APFSPassDlg", parent),
      ContinueButton(new QPushButton(m_pBackgroundFrame)),
      HintLabel(new QLabel(m_pBackgroundFrame))
{
    ContinueButton->setObjectName(QStringLiteral("ContinueButton"));
    label->setWordWrap(true);
    HintLabel->setObjectName(QStringLiteral("HintLabel"));
    HintLabel->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    HintLabel->setWordWrap(true);
    HintLabel->setTextFormat(Qt::RichText);
    HintLabel->hide();
    // Build() comes last because it runs retranslateUi(), which writes to HintLabel and
    // ContinueButton.
    Build(ContinueButton);
}

// The hint is stored before retranslateUi(), which composes the label from it; keeping it also
// lets a language change rebuild the line with the new word for "Hint:".
void APFSPasswordDlg::SetHint(const QString& hint)
{
    m_strHint = hint;
    retranslateUi();
    HintLabel->setVisible(!hint.isEmpty());
    // A long hint takes more lines when the dialog shows.
}

void APFSPasswordDlg::PlaceExtras()
{
    // Between the field and the buttons, as wide as the prompt.
    HintLabel->setGeometry(label->x(), PasswordLineEdit->y() + PasswordLineEdit->height() + 4, label->width(), 20);
}

void APFSPasswordDlg::FitTexts()
{
    // The prompt is fitted first, since its growth moves the widgets below it. An empty hint is
    // skipped so that the hidden label claims no height.
    PasswordDlgBase::FitTexts();
    if (!m_strHint.isEmpty())
        FitLabelHeight(HintLabel);
}

DialogGeometry APFSPasswordDlg::GeometryFor(LanguageType language) const
{
    // The prompt wraps here, so longer translations get a taller rectangle that starts higher:
    // French runs from y 6 to 46, clear of the field at 50.
    switch (language) {
    case LanguageGerman: return PasswordGeometry({180, 50, 261, 21}, {110, 12, 341, 32}, {110, 51, 62, 19});
    case LanguageFrench: return PasswordGeometry({200, 50, 240, 21}, {110, 6, 341, 40}, {110, 51, 85, 19});
    case LanguageItalian: return PasswordGeometry({180, 50, 261, 21}, {110, 12, 341, 32}, {110, 51, 62, 19});
    case LanguageSpanish: return PasswordGeometry({190, 50, 250, 21}, {110, 9, 341, 34}, {110, 51, 75, 19});
    case LanguageJapanese: return PasswordGeometry({190, 50, 250, 21}, {110, 9, 341, 34}, {110, 51, 75, 19});
    default: return PasswordGeometry({180, 50, 261, 21}, {110, 20, 341, 21}, {110, 51, 62, 19});
    }
}

void APFSPasswordDlg::retranslateUi()
{
    ContinueButton->setText(Translated("Continue"));
    CancelButton->setText(Translated("Cancel"));
    label_2->setText(QStringLiteral("<span style=\"color:#ffffff;\">%1</span>").arg(Translated("Password:").toHtmlEscaped()));
    label->setText(QStringLiteral("<span style=\"color:#ffffff;\">%1</span>")
                       .arg(Translated("Enter Password to Scan APFS Encrypted Drive").toHtmlEscaped()));
    // The hint is escaped because the label is set to rich text, and markup in it would otherwise
    // be rendered. Filling both places in one arg() call leaves a "%1" inside the hint untouched.
    HintLabel->setText(m_strHint.isEmpty()
                           ? QString()
                           : QStringLiteral("<span style=\"color:#ffffff;\">%1 %2</span>")
                                 .arg(Translated("Hint:").toHtmlEscaped(), m_strHint.toHtmlEscaped()));
}

// Writes to *password only when Continue was pressed; Cancel, or leaving the dialog without a
// button, leaves it unchanged. The caller must pass a valid pointer.
PasswordAnswer AskApfsPassword(QString* password, const QString& hint)
{
    APFSPasswordDlg dialog(nullptr);
    dialog.SetHint(hint);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Accepted alone is not enough, because Cancel accepts the dialog too.
    if (accepted && dialog.ContinueButton->isChecked()) {
        *password = dialog.TakePassword();
        return PasswordAnswer::Continue;
    }
    return PasswordAnswer::Cancel;
}
