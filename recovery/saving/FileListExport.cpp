// The results window's "Export File List": the found tree as an HTML page.
#include "recovery/results/ScanResults.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/saving/HtmlFileList.h"
#include "recovery/saving/QSavingMainWindow.h"
#include "recovery/widgets/InterfaceLanguage.h"
#include "recovery/widgets/SmallDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

QString PickFile(QWidget* parent, const QString& proposed)
{
    const QString title = QCoreApplication::translate("ScanResults", "Save File List");
    // In this boot mode the dialog opens at /media/ rather than at the home folder, and the option
    // set below picks Qt's own dialog over the platform's.
    const bool recoveryBoot = pApp.m_nBootMode == 32;
    QFileDialog dialog(parent, title,
                       (recoveryBoot ? QStringLiteral("/media/") : QDir::homePath() + QLatin1Char('/')) + proposed,
                       QStringLiteral("(*.htm)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix is saved as the page the filter names;
    // the dialog asks before replacing a file of that full name.
    dialog.setDefaultSuffix(QStringLiteral("htm"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, recoveryBoot);
    // A cancelled dialog gives an empty string, which OnSaveInHTMLWindow takes as a quiet end.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

HtmlFileList::FileChooser& CurrentChooser()
{
    // Built on first use and handed out by reference, so that SetFileChooser replaces the very
    // object that ChooseFile calls.
    static HtmlFileList::FileChooser chooser = PickFile;
    return chooser;
}

}

namespace HtmlFileList {

void SetFileChooser(FileChooser chooser)
{
    // An empty chooser brings PickFile back, so that ChooseFile has a function to call.
    CurrentChooser() = chooser ? std::move(chooser) : FileChooser(PickFile);
}

QString ChooseFile(QWidget* parent, const QString& proposed)
{
    return CurrentChooser()(parent, proposed);
}

}

void ScanResults::OnSaveInHTMLWindow()
{
    const QDateTime now = QDateTime::currentDateTime();
    QString proposed = tr("Zuderaz-") + now.date().toString(Qt::TextDate) + QLatin1Char(' ')
                       + now.time().toString(Qt::TextDate);
    // The time text has colons, which some file systems refuse in names: 12:34:56 becomes
    // 12-34-56.
    proposed.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QString chosen = HtmlFileList::ChooseFile(this, proposed);
    if (chosen.isEmpty())
        return;
    // The mount root test below needs absolutePath, the folder that will hold the page, rather
    // than the path of the page itself.
    const QFileInfo target(chosen);
    // The mount roots themselves take no files; a volume below them does.
    if (pApp.m_nBootMode == 32 && QSavingMainWindow::MountRoots().contains(QDir::cleanPath(target.absolutePath()))) {
        pApp.ShowMessage(2, tr("Selected destination path is read-only (restricted by the operating system)."),
                         tr("Select a different location to proceed."));
        return;
    }
    // The page goes to a folder: the same volume rules as recovered files.
    if (!GetValidDestination(target.absolutePath(), chosen))
        return;

    // The switch to the tree comes after the last check of the destination, so a cancelled or
    // refused export leaves the view as it was. The button and the field are set here to agree
    // with the new view, and while the field stays 1 a further export skips this block.
    if (pApp.m_nActiveParentHash != 1) {
        m_dlgBusy->progressBar->reset();
        m_dlgBusy->progressBar->setMaximum(100);
        m_dlgBusy->InfoLabel->setText(tr("Switching to Tree View. Please wait..."));
        if (m_dlgBusy->m_pCaptionLabel)
            m_dlgBusy->m_pCaptionLabel->setText(tr("Switching View"));
        m_dlgBusy->OnStart();
        // A fixed mark, not a measured one: OnNormalList is a single call that gets no progress
        // bar to move.
        m_dlgBusy->progressBar->setValue(90);
        OnNormalList();
        m_btnClassicList->setChecked(true);
        pApp.m_nActiveParentHash = 1;
        m_dlgBusy->OnFinish();
    }

    m_dlgBusy->progressBar->reset();
    // With the minimum also at 0, Qt shows a busy bar without a percentage, as Write is given
    // nothing to report progress to.
    m_dlgBusy->progressBar->setMaximum(0);
    m_dlgBusy->InfoLabel->setText(tr("Saving Tree in HTML format. Please wait..."));
    if (m_dlgBusy->m_pCaptionLabel)
        m_dlgBusy->m_pCaptionLabel->setText(tr("Saving Tree"));
    m_dlgBusy->OnStart();
    // Write runs on this same thread, so the busy window gets its chance to paint now.
    QCoreApplication::processEvents();
    const QString summary = QString::number(pApp.m_nFilesFound) + QLatin1Char(' ') + tr("files found in")
                            + QLatin1Char(' ') + QString::number(pApp.m_nFoldersFound) + QLatin1Char(' ')
                            + tr("folders") + QStringLiteral(". ") + QLatin1Char('\n')
                            + GetSizeOfItem(static_cast<long long>(pApp.m_nBytesFound)) + QLatin1Char(' ')
                            + tr("of data recoverable.");
    const QString supportLink = AppPlistText(QStringLiteral("SupportLink_") + LanguageCode(InterfaceLanguage()));
    const bool written = HtmlFileList::Write(chosen, pApp.m_strHtmlHeadTemplatePath, pApp.m_strHtmlTailTemplatePath,
                                             pApp.m_pNTDirHead, summary, supportLink);
    // Closed before the result is looked at, so that the busy window is finished with on failure
    // as well as on success.
    m_dlgBusy->OnFinish();
    if (!written) {
        pApp.ShowMessage(2, tr("The file list could not be written."), tr("Select a different location to proceed."));
        return;
    }
    pApp.ShowMessage(2, tr("File list exported successfully."), 1);
}
