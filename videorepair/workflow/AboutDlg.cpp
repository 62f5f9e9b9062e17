/*
 * Builds the about box, with the name, the version and a Close button stacked in one layout. The
 * widgets are children of the dialog and are freed with it. Texts are translated once, during
 * construction, so a catalogue installed later does not change an existing box.
 */
#include "videorepair/workflow/AboutDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDlg"));
    setWindowTitle(tr("About"));
    auto* layout = new QVBoxLayout(this);
    NameLabel = new QLabel(tr("Zuderaz Repair for Video"), this);
    QFont nameFont(QStringLiteral("Helvetica neue Medium"), 16);
    NameLabel->setFont(nameFont);
    VersionLabel = new QLabel(tr("Version %1").arg(QLatin1String(kVersion)), this);
    CloseButton = new QPushButton(tr("Close"), this);
    layout->addWidget(NameLabel);
    layout->addWidget(VersionLabel);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}
