#include "recovery/saving/QInfoDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QInfoDlg::QInfoDlg(int* answer, int* forAll, const QString& text, QWidget* parent)
    : QDialog(parent), m_pAnswer(answer), m_pForAll(forAll)
{
    setObjectName(QStringLiteral("QInfoDlg"));
    auto* layout = new QVBoxLayout(this);
    label_Msg = new QLabel(this);
    label_Msg->setWordWrap(true);
    label_Msg->setTextFormat(Qt::PlainText);
    label_Msg->setText(text);
    layout->addWidget(label_Msg);
    CheckForAll = new QCheckBox(tr("Do this for all files"), this);
    layout->addWidget(CheckForAll);
    auto* buttons = new QHBoxLayout;
    ContinueBtn = new QPushButton(tr("Continue"), this);
    IgnoreBtn = new QPushButton(tr("Ignore"), this);
    buttons->addStretch();
    buttons->addWidget(ContinueBtn);
    buttons->addWidget(IgnoreBtn);
    layout->addLayout(buttons);
    connect(ContinueBtn, &QPushButton::clicked, this, [this] { Answer(10); });
    connect(IgnoreBtn, &QPushButton::clicked, this, [this] { Answer(20); });
}

void QInfoDlg::Answer(int value)
{
    const bool all = CheckForAll->isChecked();
    if (m_pAnswer)
        *m_pAnswer = value + (all ? 1 : 0);
    if (m_pForAll)
        *m_pForAll = all ? 1 : 0;
    accept();
}
