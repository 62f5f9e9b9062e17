#include "recovery/about/QLicenseAgreement.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

QLicenseAgreement::QLicenseAgreement(QWidget* parent)
    : QDialog(parent),
      textBrowser(new QTextBrowser(this)),
      AgreeButton(new QPushButton(tr("Agree"), this)),
      DisagreeButton(new QPushButton(tr("Disagree"), this))
{
    Q_INIT_RESOURCE(about);
    setWindowTitle(tr("Vuvazove"));
    resize(640, 480);
    textBrowser->setObjectName(QStringLiteral("textBrowser"));
    AgreeButton->setObjectName(QStringLiteral("AgreeButton"));
    DisagreeButton->setObjectName(QStringLiteral("DisagreeButton"));
    AgreeButton->setCheckable(true);
    DisagreeButton->setCheckable(true);

    QFile text(QStringLiteral(":/about/licence.html"));
    if (text.open(QIODevice::ReadOnly))
        textBrowser->setHtml(QString::fromUtf8(text.readAll()));

    connect(AgreeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(DisagreeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(DisagreeButton);
    buttons->addWidget(AgreeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textBrowser, 1);
    layout->addLayout(buttons);
}
