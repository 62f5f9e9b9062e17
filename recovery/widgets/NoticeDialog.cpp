/*
 * Lays out one centred text above a Close button, with every rectangle computed from the size the
 * subclass passes in. The constructor only creates and dresses the widgets; the subclass then
 * calls FinishNoticeDialog() to fill in the text and apply the frame.
 */
#include "recovery/widgets/NoticeDialog.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

NoticeDialog::NoticeDialog(const char* formName, const char* caption, QSize size, QWidget* parent)
    : FramelessDialog(formName, caption, parent),
      m_pTextLabel(new QLabel(m_pBackgroundFrame)),
      CloseButton(new QPushButton(m_pBackgroundFrame)),
      m_size(size)
{
    m_pTextLabel->setObjectName(QStringLiteral("m_pTextLabel"));
    m_pTextLabel->setAlignment(Qt::AlignCenter);
    m_pTextLabel->setWordWrap(true);
    DressWhiteText(m_pTextLabel, 13);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setFocusPolicy(Qt::NoFocus);
    DressDialogButton(CloseButton, 12);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

DialogGeometry NoticeDialog::GeometryFor(LanguageType) const
{
    // A size of 400 by 200 gives a body of 170, a text area of 360 by 110 at (20, 15) and a button
    // at (139, 135), 10 pixels below the text.
    const int width = m_size.width();
    const int body = m_size.height() - 30;
    return MakeGeometry(width, m_size.height(),
                        {{0, 30, width, body}, {0, 0, width, 30}, {20, 15, width - 40, body - 60},
                         {(width - 122) / 2, body - 35, 122, 20}});
}

QList<QWidget*> NoticeDialog::PlacedWidgets() const
{
    return {m_pBackgroundFrame, m_pTitleLabel, m_pTextLabel, CloseButton};
}

void NoticeDialog::retranslateUi()
{
    m_pTextLabel->setText(NoticeText());
    CloseButton->setText(Translated("Close"));
}

// To be called from the subclass's constructor: NoticeText() is pure virtual, and during the base
// constructor the subclass's version cannot be reached yet.
void NoticeDialog::FinishNoticeDialog()
{
    retranslateUi();
    ApplyFrame();
    CloseButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveMedium.png")));
    ApplyLayouts();
}
