/*
 * Builds a yes-or-no question with a picture and a two-paragraph text. Both buttons accept the
 * dialog, so the result of exec() does not tell them apart; the caller reads which button is
 * checked. Geometry and widget list are two parallel tables that have to change together.
 */
#include "recovery/widgets/DeepScanInfoDlg.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

DeepScanInfoDlg::DeepScanInfoDlg(QWidget* parent)
    : FramelessDialog("DeepScanDlg", "Deep Scan", parent),
      NoButton(new QPushButton(m_pBackgroundFrame)),
      YesButton(new QPushButton(m_pBackgroundFrame)),
      PixmapLabel(new QLabel(m_pBackgroundFrame)),
      label(new QLabel(m_pBackgroundFrame))
{
    m_pBackgroundFrame->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setFixedSize(95, 20);
    YesButton->setObjectName(QStringLiteral("YesButton"));
    for (QPushButton* button : {NoButton, YesButton}) {
        DressDialogButton(button);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(148, 148, 148));
        button->setPalette(palette);
        // A checkable button changes its state before clicked is emitted, so the answer is already
        // set when accept() ends exec().
        connect(button, &QPushButton::clicked, this, &QDialog::accept);
    }
    PixmapLabel->setObjectName(QStringLiteral("PixmapLabel"));
    PixmapLabel->setFixedSize(70, 70);
    PixmapLabel->setAlignment(Qt::AlignCenter);
    label->setObjectName(QStringLiteral("label"));
    DressWhiteText(label, 12);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(true);
    // Called here because a virtual call from the base constructor would not reach this override,
    // and the widgets it fills did not exist then.
    retranslateUi();
    ApplyFrame();
    const QString style = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png"));
    YesButton->setStyleSheet(style);
    NoButton->setStyleSheet(style);
    PixmapLabel->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Question.png")));
    // Both start unchecked, and a second click on the same button would uncheck it, so ask each
    // question with a new dialog.
    YesButton->setCheckable(true);
    NoButton->setCheckable(true);
    ApplyLayouts();
}

DialogGeometry DeepScanInfoDlg::GeometryFor(LanguageType) const
{
    // Same order as PlacedWidgets: title, background, No, Yes, picture, text. Yes ends at 235 + 95
    // = 330, ten pixels left of No at 340.
    return MakeGeometry(450, 212, {{0, 0, 450, 30}, {0, 30, 450, 182}, {340, 143, 95, 20},
                                   {235, 143, 95, 20}, {15, 25, 70, 70}, {95, 10, 345, 120}});
}

QList<QWidget*> DeepScanInfoDlg::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, NoButton, YesButton, PixmapLabel, label};
}

void DeepScanInfoDlg::FitTexts()
{
    FitLabelHeight(label);
}

void DeepScanInfoDlg::retranslateUi()
{
    NoButton->setText(Translated("No"));
    YesButton->setText(Translated("Yes"));
    // Escaping keeps a "<" or "&" in a translation from being read as markup. Passing both texts
    // to one arg() call keeps a "%2" inside the first from being replaced.
    label->setText(QStringLiteral(
        "<html><body style=\"font-family:'Helvetica Neue'; font-size:12pt; font-weight:400;\">"
        "<p style=\"margin:0;\">%1</p><p style=\"margin:0;\"><br/></p><p style=\"margin:0;\">%2</p>"
        "<p style=\"margin:0; margin-bottom:12px;\"><br/></p></body></html>")
        .arg(Translated("Software needs to scan the drive using 'Deep Scan' to list deleted data. "
                        "Performing the deep scan will clear the previous scan results.").toHtmlEscaped(),
             Translated("Do you want to scan the drive using deep scan mode for deleted data?").toHtmlEscaped()));
}
