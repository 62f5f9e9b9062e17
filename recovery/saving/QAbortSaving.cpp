/*
 * Asks what to do with a file whose saving was stopped partway and hands the caller a number for
 * the button pressed. The constructor builds and dresses the widgets, fills in their texts and
 * then lays them out; the rectangles of GeometryFor stand in the same order as the widgets of
 * PlacedWidgets. Each button ends in Answer, which writes through the caller's pointer before it
 * closes the dialog, so that int must outlive the dialog.
 */
#include "recovery/saving/QAbortSaving.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

QAbortSaving::QAbortSaving(const QString& fileName, int* answer, QWidget*)
    : FramelessDialog("QAbortSaving", "Recover", nullptr),
      labelAbortMsg(new QLabel(m_pBackgroundFrame)),
      continueSaveBtn(new QPushButton(m_pBackgroundFrame)),
      saveAbortBtn(new QPushButton(m_pBackgroundFrame)),
      AbortNowBtn(new QPushButton(m_pBackgroundFrame)),
      m_strFileName(fileName),
      m_pResult(answer)
{
    labelAbortMsg->setObjectName(QStringLiteral("labelAbortMsg"));
    labelAbortMsg->setWordWrap(true);
    labelAbortMsg->setTextFormat(Qt::PlainText);
    labelAbortMsg->setMaximumSize(380, 71);
    DressWhiteText(labelAbortMsg, 12);
    continueSaveBtn->setObjectName(QStringLiteral("continueSaveBtn"));
    saveAbortBtn->setObjectName(QStringLiteral("saveAbortBtn"));
    AbortNowBtn->setObjectName(QStringLiteral("AbortNowBtn"));
    const QString style = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveMedium.png"));
    for (QPushButton* button : {continueSaveBtn, saveAbortBtn, AbortNowBtn}) {
        DressDialogButton(button);
        button->setStyleSheet(style);
    }
    retranslateUi();
    ApplyFrame();
    setMouseTracking(true);
    connect(continueSaveBtn, &QPushButton::clicked, this, [this] { Answer(0); });
    connect(saveAbortBtn, &QPushButton::clicked, this, [this] { Answer(1); });
    connect(AbortNowBtn, &QPushButton::clicked, this, [this] { Answer(2); });
    ApplyLayouts();
    MoveCenter();
}

DialogGeometry QAbortSaving::GeometryFor(LanguageType language) const
{
    // Wider buttons take their room from the message. In French the message ends at 64 + 249 =
    // 313, and the buttons run from 320 to 490, inside the 503 of the window.
    QRect message(64, 14, 289, 71);
    int x = 356, width = 122;
    switch (language) {
    case LanguageGerman:
    case LanguageItalian:
        message = {64, 14, 267, 100};
        x = 335;
        width = 155;
        break;
    case LanguageFrench:
        message = {64, 14, 249, 95};
        x = 320;
        width = 170;
        break;
    case LanguageSpanish:
        message = {62, 14, 275, 100};
        x = 342;
        width = 155;
        break;
    default:
        break;
    }
    // The frame fills what the title bar leaves (30 + 173 = 203). The message and the buttons are
    // children of the frame, so their rectangles count from its corner.
    return MakeGeometry(503, 203, {{0, 0, 503, 30}, {0, 30, 503, 173}, message, {x, 11, width, 20},
                                   {x, 48, width, 20}, {x, 86, width, 20}});
}

QList<QWidget*> QAbortSaving::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, labelAbortMsg, continueSaveBtn, saveAbortBtn, AbortNowBtn};
}

void QAbortSaving::retranslateUi()
{
    labelAbortMsg->setText(m_strFileName
                           + tr(" is not saved completely. Click appropriate button to proceed."));
    continueSaveBtn->setText(Translated("Continue Saving"));
    // The doubled ampersand shows as one; a single one would be taken as a shortcut mark.
    saveAbortBtn->setText(Translated("Save File && Abort"));
    AbortNowBtn->setText(Translated("Abort Immediately"));
}

void QAbortSaving::Answer(int value)
{
    if (m_pResult)
        *m_pResult = value;
    accept();
}
