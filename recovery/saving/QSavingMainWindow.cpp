#include "recovery/saving/QSavingMainWindow.h"

#include "recovery/core/GlobalApp.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QString PickFolder(QWidget* parent, const QString& start)
{
    QFileDialog dialog(parent, QFileDialog::tr("Open Directory"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QList<QUrl> side{QUrl::fromLocalFile(QDir::homePath())};
    for (const QString& root : QSavingMainWindow::MountRoots())
        side << QUrl::fromLocalFile(root);
    dialog.setSidebarUrls(side);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QSavingMainWindow::Chooser& CurrentChooser()
{
    static QSavingMainWindow::Chooser chooser = PickFolder;
    return chooser;
}

}

QStringList QSavingMainWindow::MountRoots()
{
    QStringList roots;
    const QString user = QString::fromLocal8Bit(qgetenv("USER"));
    for (const QString& root : {QStringLiteral("/media"), QStringLiteral("/mnt"),
                                QStringLiteral("/run/media/") + user}) {
        if (QFileInfo(root).isDir())
            roots << root;
    }
    return roots;
}

void QSavingMainWindow::SetChooser(Chooser chooser)
{
    CurrentChooser() = chooser ? std::move(chooser) : Chooser(PickFolder);
}

QSavingMainWindow::QSavingMainWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavingDlg"));
    setWindowTitle(pApp.m_nEdition == 32 ? tr("Zuderaz Photo Recovery") : tr("Zuderaz Data Recovery"));
    auto* layout = new QVBoxLayout(this);
    DestinationLabel = new QLabel(tr("Select Destination and click 'Save' to Save Data."), this);
    layout->addWidget(DestinationLabel);
    auto* row = new QHBoxLayout;
    DestinationLineEdit = new QLineEdit(this);
    DestinationLineEdit->setMinimumWidth(360);
    BrowseButton = new QPushButton(tr("Browse..."), this);
    row->addWidget(DestinationLineEdit);
    row->addWidget(BrowseButton);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    StartRecoveryButton = new QPushButton(tr("Save"), this);
    CancelButton = new QPushButton(tr("Cancel"), this);
    StartRecoveryButton->setCheckable(true);
    CancelButton->setCheckable(true);
    buttons->addStretch();
    buttons->addWidget(CancelButton);
    buttons->addWidget(StartRecoveryButton);
    layout->addLayout(buttons);
    connect(BrowseButton, &QPushButton::clicked, this, &QSavingMainWindow::OnBrowsePath);
    connect(StartRecoveryButton, &QPushButton::clicked, this, [this] {
        StartRecoveryButton->setChecked(true);
        CancelButton->setChecked(false);
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        StartRecoveryButton->setChecked(false);
        CancelButton->setChecked(true);
        reject();
    });
}

void QSavingMainWindow::OnBrowsePath()
{
    const QString start = DestinationLineEdit->text().isEmpty() ? QDir::homePath() : DestinationLineEdit->text();
    const QString chosen = CurrentChooser()(this, start);
    if (!chosen.isEmpty())
        DestinationLineEdit->setText(QDir::toNativeSeparators(chosen));
}
