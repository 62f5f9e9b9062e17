#include "recovery/saving/QAbortSaving.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QAbortSaving::QAbortSaving(const QString& fileName, int* answer, QWidget* parent)
    : QDialog(parent), m_pAnswer(answer)
{
    setObjectName(QStringLiteral("QAbortSaving"));
    setWindowTitle(tr("Do you wish to abort the recovery?"));
    auto* layout = new QVBoxLayout(this);
    labelAbortMsg = new QLabel(this);
    labelAbortMsg->setWordWrap(true);
    labelAbortMsg->setTextFormat(Qt::PlainText);
    labelAbortMsg->setText(tr("Do you wish to abort the recovery?") + QLatin1Char('\n') + fileName
                           + tr("  is not saved completely. Click appropriate button to proceed."));
    layout->addWidget(labelAbortMsg);
    auto* buttons = new QHBoxLayout;
    continueSaveBtn = new QPushButton(tr("Continue Saving"), this);
    saveAbortBtn = new QPushButton(tr("Save File && Abort"), this);
    AbortNowBtn = new QPushButton(tr("Abort Immediately"), this);
    for (QPushButton* b : {continueSaveBtn, saveAbortBtn, AbortNowBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(continueSaveBtn, &QPushButton::clicked, this, [this] { Answer(0); });
    connect(saveAbortBtn, &QPushButton::clicked, this, [this] { Answer(1); });
    connect(AbortNowBtn, &QPushButton::clicked, this, [this] { Answer(2); });
}

void QAbortSaving::Answer(int value)
{
    if (m_pAnswer)
        *m_pAnswer = value;
    accept();
}
