#include "recovery/widgets/ExtendedMessageDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QIcon IconForKind(unsigned int kind)
{
    switch (kind) {
    case 1: return QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    case 2: return QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation);
    case 3: return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    default: return QIcon();
    }
}

} // namespace

ExtendedMessageDlg::ExtendedMessageDlg(unsigned int kind, QSize size, QWidget* parent)
    : QDialog(parent),
      textEdit(new QTextEdit(this)),
      OkButton(new QPushButton(tr("OK"), this)),
      m_iconLabel(new QLabel(this))
{
    setWindowTitle(tr("Vuvazove"));
    setModal(true);
    resize(size);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    textEdit->setFrameShape(QFrame::NoFrame);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);

    const QIcon icon = IconForKind(kind);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    if (!icon.isNull())
        m_iconLabel->setPixmap(icon.pixmap(48, 48));
    m_iconLabel->setVisible(!icon.isNull());

    auto* body = new QHBoxLayout;
    body->addWidget(m_iconLabel, 0, Qt::AlignTop);
    body->addWidget(textEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
}

ExtendedSmallMessageDlg::ExtendedSmallMessageDlg(unsigned int kind, QWidget* parent)
    : ExtendedMessageDlg(kind, QSize(420, 170), parent)
{
    connect(OkButton, &QPushButton::clicked, this, &QDialog::close);
}

ExtendedMediumMessageDlg::ExtendedMediumMessageDlg(unsigned int kind, QWidget* parent)
    : ExtendedMessageDlg(kind, QSize(520, 260), parent)
{
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
}
