/*
 * Builds and fills the start-up licence dialog: a read-only text box, a logo, a caption strip and
 * two checkable buttons, all at fixed places. The constructor makes the widgets, gives them
 * default places, then runs SetFixedSizeWidget and SetTexts, which choose places and texts by the
 * language flags of the application object. SetTexts ends in GetLicenseEntry, which asks
 * AgreementFilePath for the file and loads it. Both buttons accept the dialog, so the answer lies
 * in their checked state and not in the result of exec().
 */
#include "photorepair/startup/QLicenseAgreement.h"

#include "photorepair/shell/ZuderazTalwickApp.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextEdit>
#include <QTextStream>

namespace {

// The caption strip, where a press starts dragging the dialog.
const QRect kCaption(0, 0, 602, 30);

// A checkable button toggles before it emits clicked, so by the time the dialog closes the pressed
// button already reports isChecked().
QPushButton* NewButton(QWidget* parent, const char* name, Qt::FocusPolicy focus)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFocusPolicy(focus);
    button->setFont(RepairDialogStyle::DialogFont());
    button->setStyleSheet(QStringLiteral("QPushButton:enabled {border-image: url(:/res/Newbrowse-2.png);}"));
    return button;
}

} // namespace

QLicenseAgreement::QLicenseAgreement(QWidget* parent, ZuderazTalwickApp& app)
    : SaveDialogFrame(parent, app, kCaption)
{
    setObjectName(QStringLiteral("ULADialog"));
    setWindowModality(Qt::WindowModal);
    // Grey, where the other dialogs of the program are white: the frame's
    // white goes before any widget is made, which would keep it.
    setStyleSheet(QString());
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(230, 230, 230));
    setPalette(grey);
    setAutoFillBackground(true);
    DisagreeButton = NewButton(this, "DisagreeButton", Qt::NoFocus);
    AgreeButton = NewButton(this, "AgreeButton", Qt::StrongFocus);
    AgreementTextEdit = new QTextEdit(this);
    label = new QLabel(this);
    label_2 = new QLabel(this);
    setFixedSize(621, 421);
    label->setObjectName(QStringLiteral("label"));
    label_2->setObjectName(QStringLiteral("label_2"));
    AgreementTextEdit->setObjectName(QStringLiteral("AgreementTextEdit"));
    AgreementTextEdit->setReadOnly(true);
    // Without text interaction the agreement cannot be selected or edited, though it can still be
    // scrolled.
    AgreementTextEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    AgreementTextEdit->setFocusPolicy(Qt::NoFocus);
    AgreementTextEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    AgreementTextEdit->setFont(QFont(QStringLiteral("Lucida Grande"), 13));
    // From here on the local name hides QWidget::palette(), which the grey background above had to
    // call first.
    QPalette palette = AgreementTextEdit->palette();
    palette.setColor(QPalette::Base, QColor(238, 238, 238));
    AgreementTextEdit->setPalette(palette);
    // Either button ends the dialog; the caller reads which one is checked.
    connect(AgreeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(DisagreeButton, &QPushButton::clicked, this, &QDialog::accept);
    StyleCaption(label_2);
    label->setPixmap(QPixmap(QStringLiteral(":/res/logo_small.png")));
    label->setAlignment(Qt::AlignCenter);
    // The form's places, which a language without a layout of its own keeps.
    label->setGeometry(20, 40, 91, 101);
    label_2->setGeometry(0, 0, 621, 31);
    AgreeButton->setGeometry(506, 377, 100, 32);
    DisagreeButton->setGeometry(390, 377, 100, 32);
    AgreementTextEdit->setGeometry(135, 50, 471, 300);
    // Both calls need the buttons, labels and text box to exist, and the places come after the
    // defaults above so that a matching language overrides them.
    SetFixedSizeWidget();
    SetTexts();
    AgreeButton->setFocus();
}

// The first set flag wins: with German and English both set the path ends in "/Eula_DE.txt". Each
// name brings its own slash, so m_ResourcePath is joined as it stands.
QString QLicenseAgreement::AgreementFilePath() const
{
    const struct
    {
        bool set;
        const char* file;
    } files[] = {{m_app.bGermanLocale, "/Eula_DE.txt"}, {m_app.bFrenchLocale, "/Eula_FR.txt"},
                 {m_app.bItalian, "/Eula_IT.txt"},      {m_app.bSpanish, "/Eula_ES.txt"},
                 {m_app.bChinese, "/Eula_CN.txt"},      {m_app.bJapanese, "/Eula_JA.txt"},
                 {m_app.bEnLocale, "/Eula_EN.txt"}};
    for (const auto& language : files) {
        if (language.set)
            return m_app.m_ResourcePath + QLatin1String(language.file);
    }
    return QString();
}

void QLicenseAgreement::GetLicenseEntry()
{
    // Cleared before the early returns, so a failed load leaves an empty box and not the agreement
    // of the previous language.
    AgreementTextEdit->clear();
    const QString path = AgreementFilePath();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    // The codec has to be set before the first read, since the text would otherwise be decoded by
    // the stream's default.
    stream.setCodec("UTF-8");
    AgreementTextEdit->setPlainText(stream.readAll());
}

// On a language change the agreement of the new language replaces the old
// one, so that the box never stands empty under translated buttons.
void QLicenseAgreement::SetTexts()
{
    setWindowTitle(tr("License Agreement"));
    label_2->setText(tr("License Agreement"));
    DisagreeButton->setText(tr("Disagree"));
    AgreeButton->setText(tr("I Agree"));
    GetLicenseEntry();
}

// The first row whose flag is set supplies the three places that vary; with no flag set nothing
// moves and the present places stay.
void QLicenseAgreement::SetFixedSizeWidget()
{
    struct Layout
    {
        bool set;
        QRect agree;
        QRect disagree;
        QRect text;
    };
    // Wider buttons for longer words, with ten pixels between them: 350 + 140 = 490 and Agree
    // begins at 500, or 340 + 140 = 480 and Agree begins at 490. Both pairs end at 610, inside the
    // dialog's 621.
    const QRect european(500, 377, 110, 32);
    const QRect europeanNo(350, 377, 140, 32);
    const QRect wide(490, 377, 120, 32);
    const QRect wideNo(340, 377, 140, 32);
    const QRect text(135, 50, 471, 300);
    const QRect textEast(143, 50, 471, 300);
    const Layout layouts[] = {
        {m_app.bEnLocale, QRect(506, 377, 100, 32), QRect(390, 377, 100, 32), text},
        {m_app.bGermanLocale || m_app.bFrenchLocale || m_app.bItalian, european, europeanNo, text},
        {m_app.bSpanish, wide, wideNo, text},
        {m_app.bChinese, wide, wideNo, textEast},
        {m_app.bJapanese, european, europeanNo, textEast},
    };
    for (const Layout& layout : layouts) {
        if (!layout.set)
            continue;
        setFixedSize(621, 421);
        label->setGeometry(20, 40, 91, 101);
        label_2->setGeometry(0, 0, 621, 31);
        AgreeButton->setGeometry(layout.agree);
        DisagreeButton->setGeometry(layout.disagree);
        AgreementTextEdit->setGeometry(layout.text);
        return;
    }
}
