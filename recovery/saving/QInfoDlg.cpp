/*
 * Asks whether to go on after a read error and returns the answer as a number that also carries
 * the state of the check box. The constructor takes the message ready made from the caller, adds
 * the fixed texts and lays the widgets out in the order of PlacedWidgets. Both buttons end in
 * Answer, which writes through the two pointers before closing, so their targets must outlive the
 * dialog.
 */
#include "recovery/saving/QInfoDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

QInfoDlg::QInfoDlg(int* answer, int* forAll, const QString& text, QWidget*)
    : FramelessDialog("QInfoDlg", "Recover", nullptr),
      label(new QLabel(m_pBackgroundFrame)),
      label_Msg(new QLabel(m_pBackgroundFrame)),
      CheckForAll(new QCheckBox(m_pBackgroundFrame)),
      ContinueBtn(new QPushButton(m_pBackgroundFrame)),
      IgnoreBtn(new QPushButton(m_pBackgroundFrame)),
      m_pAnswer(answer),
      m_pForAll(forAll)
{
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Information.png")));
    label->setAlignment(Qt::AlignCenter);
    label_Msg->setObjectName(QStringLiteral("label_Msg"));
    label_Msg->setWordWrap(true);
    label_Msg->setTextFormat(Qt::PlainText);
    label_Msg->setText(text);
    DressWhiteText(label_Msg, 12);
    CheckForAll->setObjectName(QStringLiteral("CheckForAll"));
    DressWhiteText(CheckForAll, 12);
    CheckForAll->setStyleSheet(QStringLiteral(
        "QCheckBox::indicator:checked{image: url(:/images/Resources/img_SelectCheckBox.png);}"
        "QCheckBox::indicator:unchecked{image: url(:/images/Resources/img_UnSelectCheckBox.png);}"
        "QCheckBox::indicator:indeterminate{image: url(:/images/Resources/img_PartiallyCheckBox.png);}"));
    ContinueBtn->setObjectName(QStringLiteral("ContinueBtn"));
    IgnoreBtn->setObjectName(QStringLiteral("IgnoreBtn"));
    const QString style = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png"));
    for (QPushButton* button : {ContinueBtn, IgnoreBtn}) {
        DressDialogButton(button);
        button->setStyleSheet(style);
    }
    retranslateUi();
    ApplyFrame();
    // Blocks input to the application's other windows until the question is answered.
    setWindowModality(Qt::ApplicationModal);
    setMouseTracking(true);
    connect(ContinueBtn, &QPushButton::clicked, this, [this] { Answer(10); });
    connect(IgnoreBtn, &QPushButton::clicked, this, [this] { Answer(20); });
    ApplyLayouts();
    MoveCenter();
}

DialogGeometry QInfoDlg::GeometryFor(LanguageType) const
{
    // One layout serves every language, so a longer translation must fit these widths: the check
    // box ends at 90 + 131 = 221, before the first button at 230.
    return MakeGeometry(475, 206, {{0, 0, 475, 30}, {0, 30, 475, 176}, {18, 25, 70, 70}, {90, 14, 371, 102},
                                   {90, 130, 131, 20}, {230, 130, 103, 20}, {340, 130, 103, 20}});
}

QList<QWidget*> QInfoDlg::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, label, label_Msg, CheckForAll, ContinueBtn, IgnoreBtn};
}

void QInfoDlg::retranslateUi()
{
    // The message is left out here, since it came from the caller as finished text.
    CheckForAll->setText(Translated("Do this for all files"));
    ContinueBtn->setText(Translated("Continue"));
    IgnoreBtn->setText(Translated("Ignore"));
}

void QInfoDlg::Answer(int value)
{
    const bool all = CheckForAll->isChecked();
    // The tens tell the button and the last digit the check box: Ignore with the box checked gives
    // 20 + 1 = 21. Either pointer may be null, and the other is still written.
    if (m_pAnswer)
        *m_pAnswer = value + (all ? 1 : 0);
    if (m_pForAll)
        *m_pForAll = all ? 1 : 0;
    accept();
}
