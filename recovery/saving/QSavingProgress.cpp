#include "recovery/saving/QSavingProgress.h"

#include "recovery/core/GlobalApp.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const char* const kBarStyle =
    "QProgressBar:horizontal{border: 1px solid gray; border-radius: 3px; background-color:#242437;padding: 0px;}"
    "QProgressBar::chunk:horizontal{background-color: rgb(1,169,26);margin-right: 0px;width: 1px}";

}

QSavingProgress::QSavingProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavingProgressDlg"));
    setWindowTitle(pApp.m_nEdition == 32 ? tr("Zuderaz Photo Recovery") : tr("Zuderaz Data Recovery"));
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(520);
    auto* layout = new QVBoxLayout(this);
    prgMsg1 = new QLabel(this);
    prgMsg2 = new QLabel(this);
    prgMsg3 = new QLabel(this);
    prgBarMain = new QProgressBar(this);
    prgBarTemp = new QProgressBar(this);
    for (QProgressBar* bar : {prgBarMain, prgBarTemp}) {
        bar->setStyleSheet(QString::fromLatin1(kBarStyle));
        bar->setTextVisible(false);
        bar->setFixedHeight(14);
    }
    stopBtn = new QPushButton(tr("Stop"), this);
    stopBtn->setObjectName(QStringLiteral("stopBtn"));
    layout->addWidget(prgMsg1);
    layout->addWidget(prgMsg2);
    layout->addWidget(prgBarMain);
    layout->addWidget(prgMsg3);
    layout->addWidget(prgBarTemp);
    layout->addWidget(stopBtn, 0, Qt::AlignRight);
    connect(stopBtn, &QPushButton::clicked, this, &QSavingProgress::OnStopSaving);
}

void QSavingProgress::OnStopSaving()
{
    pApp.m_bStopProcess = 1;
}

void QSavingProgress::keyPressEvent(QKeyEvent* event)
{
    // Escape must not hide the progress of a running save.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}
