#include "recovery/core/QWaitClass.h"

#include "recovery/core/Edition.h"
#include "recovery/core/GlobalApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QVBoxLayout>

QWaitClass::QWaitClass(QWidget* parent) : QWidget(parent)
{
    pApp.m_pWaitDlg = this;
    setObjectName(QStringLiteral("QWaitClass"));
    setWindowTitle(tr("Vuvazove"));
    setFixedSize(480, 300);
    setStyleSheet(QStringLiteral("QWaitClass { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 rgb(51,102,176), stop:1 rgb(24,52,96)); }"
                                 "QLabel { color: white; }"));
    setAttribute(Qt::WA_StyledBackground);

    auto* title = new QLabel(tr("Vuvazove"), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(28);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* edition = new QLabel(pApp.m_nEdition == kDataEdition ? tr("Data Recovery") : tr("Photo Recovery"), this);
    edition->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(edition);
    layout->addStretch(1);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
