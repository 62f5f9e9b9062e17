/*
 * Asks for the folder that recovered files go to and keeps Save disabled until a folder has been
 * accepted. OnBrowsePath hands the current folder to a chooser shared by the whole process, checks
 * what comes back and writes it to the field. SetChooser swaps that chooser; the default is a Qt
 * folder dialog. The rectangles of GeometryFor and the widgets of PlacedWidgets match one for one
 * in order, so the two lists must change together.
 */
#include "recovery/saving/QSavingMainWindow.h"

#include "recovery/core/GlobalApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

namespace {

// Blocks until the dialog closes. Cancelling gives an empty string, which OnBrowsePath treats as
// no choice.
QString PickFolder(QWidget* parent, const QString& start)
{
    QFileDialog dialog(parent, QCoreApplication::translate("QSavingMainWindow", "Open Directory"), start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The sidebar set below exists only in Qt's own dialog; a native one would ignore it.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QList<QUrl> side{QUrl::fromLocalFile(QDir::homePath())};
    for (const QString& root : QSavingMainWindow::MountRoots())
        side << QUrl::fromLocalFile(root);
    dialog.setSidebarUrls(side);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The static is built on first use, so SetChooser may be called at any time. A reference is
// returned because one caller assigns through it and the other calls it.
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
    // With USER set to "user1" the last candidate is "/run/media/user1".
    for (const QString& root : {QStringLiteral("/media"), QStringLiteral("/mnt"),
                                QStringLiteral("/run/media/") + user}) {
        // Candidates that are not folders on this system are left out, so the list can be empty.
        if (QFileInfo(root).isDir())
            roots << root;
    }
    return roots;
}

void QSavingMainWindow::SetChooser(Chooser chooser)
{
    // An empty function restores the default, since calling an empty std::function would throw.
    CurrentChooser() = chooser ? std::move(chooser) : Chooser(PickFolder);
}

QSavingMainWindow::QSavingMainWindow(QWidget* parent)
    : FramelessDialog("SavingDlg", "Recover", parent),
      label(new QLabel(m_pBackgroundFrame)),
      DestinationLabel(new QLabel(m_pBackgroundFrame)),
      DestinationLineEdit(new QLineEdit(m_pBackgroundFrame)),
      BrowseButton(new QPushButton(m_pBackgroundFrame)),
      StartRecoveryButton(new QPushButton(m_pBackgroundFrame)),
      CloseButton(new QPushButton(m_pBackgroundFrame))
{
    label->setObjectName(QStringLiteral("label"));
    label->setPixmap(QPixmap(QStringLiteral(":/images/Resources/img_Information.png")));
    label->setAlignment(Qt::AlignCenter);
    DestinationLabel->setObjectName(QStringLiteral("DestinationLabel"));
    DestinationLabel->setWordWrap(true);
    DressWhiteText(DestinationLabel, 13);
    DestinationLineEdit->setObjectName(QStringLiteral("DestinationLineEdit"));
    // The text can then come only from OnBrowsePath, so a typed path cannot get round its checks.
    DestinationLineEdit->setReadOnly(true);
    DestinationLineEdit->setFrame(false);
    DestinationLineEdit->setFont(QFont(QStringLiteral("Helvetica Neue"), 12));
    QPalette field = DestinationLineEdit->palette();
    field.setColor(QPalette::Base, Qt::white);
    field.setColor(QPalette::Text, Qt::black);
    field.setColor(QPalette::Disabled, QPalette::Text, QColor(69, 69, 69));
    DestinationLineEdit->setPalette(field);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    StartRecoveryButton->setObjectName(QStringLiteral("StartRecoveryButton"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    for (QPushButton* button : {BrowseButton, StartRecoveryButton, CloseButton})
        DressDialogButton(button);
    // A click checks the button before clicked is emitted, so isChecked() is already true when
    // accept() runs.
    StartRecoveryButton->setCheckable(true);
    CloseButton->setCheckable(true);
    // Virtual calls made from this body reach this class's overrides; from the base constructor
    // they could not.
    retranslateUi();
    ApplyFrame();
    setWindowModality(Qt::ApplicationModal);
    setMouseTracking(true);
    StartRecoveryButton->setStyleSheet(ButtonImageStyle(QStringLiteral(":/images/Resources/img_ActiveSmall.png")));
    const QString small = ButtonImageStyle(QStringLiteral(":/images/Resources/img_NotActiveSmall.png"));
    BrowseButton->setStyleSheet(small);
    CloseButton->setStyleSheet(small);
    StartRecoveryButton->setEnabled(false);
    connect(BrowseButton, &QPushButton::clicked, this, &QSavingMainWindow::OnBrowsePath);
    connect(StartRecoveryButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    ApplyLayouts();
}

// Only the prompt and the field vary by language. The German prompt is 39 high instead of 21 and
// starts at 10, so it ends at 49, above the field at 56.
DialogGeometry QSavingMainWindow::GeometryFor(LanguageType language) const
{
    QRect prompt(95, 24, 334, 21);
    QRect field(95, 56, 286, 16);
    switch (language) {
    case LanguageGerman:
        prompt = {95, 10, 395, 39};
        field = {95, 56, 286, 19};
        break;
    case LanguageFrench:
        prompt = {95, 12, 395, 37};
        break;
    case LanguageItalian:
        prompt = {95, 12, 397, 37};
        break;
    case LanguageSpanish:
        prompt = {95, 16, 393, 39};
        break;
    case LanguageJapanese:
        prompt = {95, 16, 360, 41};
        break;
    default:
        break;
    }
    return MakeGeometry(503, 203, {{0, 0, 503, 30}, {0, 30, 503, 273}, {18, 19, 70, 70}, prompt, field,
                                   {388, 54, 103, 20}, {276, 118, 103, 20}, {388, 118, 103, 20}});
}

QList<QWidget*> QSavingMainWindow::PlacedWidgets() const
{
    return {m_pTitleLabel, m_pBackgroundFrame, label, DestinationLabel, DestinationLineEdit,
            BrowseButton, StartRecoveryButton, CloseButton};
}

// Sets texts alone, so running it again leaves the chosen folder and the state of Save as they
// are. The prompt quotes the caption of the Save button, so the two should be changed together.
void QSavingMainWindow::retranslateUi()
{
    DestinationLabel->setText(Translated("Select Destination and click 'Save' to Save Data."));
    BrowseButton->setText(Translated("Browse..."));
    StartRecoveryButton->setText(Translated("Save"));
    CloseButton->setText(Translated("Cancel"));
}

void QSavingMainWindow::OnBrowsePath()
{
    // A second Browse starts from the folder chosen before.
    const QString start = DestinationLineEdit->text().isEmpty() ? QDir::homePath() : DestinationLineEdit->text();
    QString chosen = CurrentChooser()(this, start);
    // Disabled first, so that each way out without a folder leaves Save off. Cancelling therefore
    // also drops an earlier choice.
    StartRecoveryButton->setEnabled(false);
    // On a recovery system the top folders and the mount roots themselves
    // are no place for recovered files.
    if (!chosen.isEmpty() && pApp.m_nBootMode == 32) {
        // For "/home" the parent is "/", and for "/media/user1" it is the mount root "/media", so
        // both are refused; "/media/user1/disk" has the parent "/media/user1" and passes.
        const QString parentFolder = QFileInfo(chosen).absolutePath();
        if (parentFolder == QLatin1String("/") || MountRoots().contains(QDir::cleanPath(parentFolder)))
            chosen.clear();
    }
    // Cancelled and refused choices both arrive here as an empty string.
    if (chosen.isEmpty()) {
        DestinationLineEdit->clear();
        return;
    }
    DestinationLineEdit->setText(QDir::toNativeSeparators(chosen));
    DestinationLineEdit->setToolTip(DestinationLineEdit->text());
    StartRecoveryButton->setEnabled(true);
}
