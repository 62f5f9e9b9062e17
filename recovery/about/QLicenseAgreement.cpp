/*
 * Shows a licence text beside a picture chosen by edition, in an application-modal dialog that
 * either button ends. The constructor does the whole setup in a fixed order: widgets and default
 * colours first, then captions, frame, text and layout, and the position last because it depends
 * on the final size. Loading the text may also replace the default colours. The geometry and the
 * list of placed widgets are separate functions that must agree in order.
 */
#include "recovery/about/QLicenseAgreement.h"

#include "recovery/widgets/InterfaceLanguage.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTextStream>

namespace {

// The button is checkable so that its state outlives the click and can be read after the dialog
// has closed. The image style is set last because `setStyleSheet` replaces a widget's whole sheet.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& image, bool focus)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setFocusPolicy(focus ? Qt::StrongFocus : Qt::NoFocus);
    DressDialogButton(button, 12);
    button->setStyleSheet(ButtonImageStyle(image));
    return button;
}

}  // namespace

// The widgets are children of `m_pBackgroundFrame`, which can be used in the initialiser list
// because the base class is constructed before the members.
QLicenseAgreement::QLicenseAgreement(QWidget* parent)
    : FramelessDialog("ULADialog", "License Agreement", parent),
      AgreementTextEdit(new QTextEdit(m_pBackgroundFrame)),
      label(new QLabel(m_pBackgroundFrame)),
      AgreeButton(NewButton(m_pBackgroundFrame, "AgreeButton",
                            QStringLiteral(":/images/Resources/img_ActiveMedium.png"), true)),
      DisagreeButton(NewButton(m_pBackgroundFrame, "DisagreeButton",
                               QStringLiteral(":/images/Resources/img_NotActiveMedium.png"), false))
{
    setObjectName(QStringLiteral("ULADialog"));
    setWindowModality(Qt::ApplicationModal);
    AgreementTextEdit->setObjectName(QStringLiteral("AgreementTextEdit"));
    label->setObjectName(QStringLiteral("label"));
    // Qt toggles a checkable button before it emits `clicked`, so the checked state is already
    // right when `accept` runs. The dialog's result code is the same for both answers.
    connect(AgreeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(DisagreeButton, &QPushButton::clicked, this, &QDialog::accept);

    AgreementTextEdit->setReadOnly(true);
    // Turns off selecting, links and keyboard handling in the text; together with `NoFocus` this
    // leaves it for reading and scrolling only.
    AgreementTextEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    AgreementTextEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    AgreementTextEdit->setFocusPolicy(Qt::NoFocus);
    AgreementTextEdit->setAutoFillBackground(true);
    AgreementTextEdit->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    AgreementTextEdit->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    // The light default has to be set before `GetLicenseEntry` runs, which may put a dark palette
    // in its place.
    QPalette palette = AgreementTextEdit->palette();
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Window, QColor(250, 250, 250));
    AgreementTextEdit->setPalette(palette);

    retranslateUi();
    ApplyFrame();
    GetLicenseEntry();
    ApplyLayouts();
    AgreementTextEdit->setStyleSheet(pApp.m_strScrollBarStyle);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(QPixmap(pApp.m_nEdition == 32
                                 ? QStringLiteral(":/images/Resources/img_VovirUdarorudLicense.png")
                                 : QStringLiteral(":/images/Resources/img_DovaRevezaziLicense.png")));
    // The licence stands higher than the other dialogs, above the splash.
    const QRect desktop = QApplication::desktop()->geometry();
    // Centred, then raised by 50: a window 423 high on a desktop 900 high gets y = 238 - 50 = 188.
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2 - 50);
}

QString QLicenseAgreement::AgreementFilePath()
{
    return pApp.m_strProductResourcesPath + QStringLiteral("/Eula_") + LanguageCode(InterfaceLanguage())
           + QStringLiteral(".txt");
}

void QLicenseAgreement::GetLicenseEntry()
{
    if (pApp.IsBigSurBootable()) {
        QPalette palette = AgreementTextEdit->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, QColor(116, 116, 141));
        // Qt keeps separate colours for each group, so the background is set in all three;
        // otherwise it would change when the window loses activation.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Base, QColor(96, 96, 109));
            palette.setColor(group, QPalette::Window, QColor(96, 96, 109));
            palette.setColor(group, QPalette::AlternateBase, QColor(87, 87, 100));
        }
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Highlight, QColor(51, 153, 255));
        AgreementTextEdit->setPalette(palette);
        AgreementTextEdit->setAutoFillBackground(true);
    }
    QFile file(AgreementFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    // Set as plain text, so that characters which look like markup are shown as they stand.
    AgreementTextEdit->setPlainText(stream.readAll());
}

DialogGeometry QLicenseAgreement::GeometryFor(LanguageType) const
{
    // One layout serves every language. Each rectangle is x, y, width, height, in the order of
    // `PlacedWidgets`. The right edges line up: 115 + 501 for the text and 494 + 122 for the
    // second button are both 616.
    return MakeGeometry(627, 423,
                        {{0, 0, 627, 30}, {0, 30, 627, 394}, {115, 10, 501, 339}, {14, 11, 91, 101},
                         {361, 360, 122, 20}, {494, 360, 122, 20}});
}

QList<QWidget*> QLicenseAgreement::PlacedWidgets() const
{
    // The order pairs each widget with its rectangle in `GeometryFor`; a widget added or moved
    // here needs the same change there.
    return {m_pTitleLabel, m_pBackgroundFrame, AgreementTextEdit, label, AgreeButton, DisagreeButton};
}

void QLicenseAgreement::retranslateUi()
{
    AgreeButton->setText(Translated("I Agree"));
    DisagreeButton->setText(Translated("Disagree"));
}
