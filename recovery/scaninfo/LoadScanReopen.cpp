// Recover on the Load Scan window: the chosen saved scan reopened, in a
// results window or the lost-volume window, or the notice of the media it
// needs.
#include "recovery/scaninfo/LoadScanWindow.h"

#include "recovery/core/GlobalApp.h"
#include "recovery/core/WipeText.h"
#include "recovery/filesystems/apfs/ApfsPasswordHint.h"
#include "recovery/lostvolume/SearchLostVolume.h"
#include "recovery/pages/ScanSource.h"
#include "recovery/results/ScanResults.h"
#include "recovery/scaninfo/LoadScanText.h"
#include "recovery/widgets/ExtendedMessageDlg.h"
#include "recovery/widgets/PasswordDialogs.h"

#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

using LoadScanText::HelveticaNeue;
using LoadScanText::Tr;

void LoadScanWindow::OnContinue()
{
    if (Refreshing())
        return;
    // Only the row the list shows chosen is reopened: a choice made before
    // the list was rebuilt or its selection cleared is not the person's now.
    QTreeWidgetItem* chosen = nullptr;
    for (int i = 0; i < m_pSavedScanList->topLevelItemCount() && !chosen; ++i) {
        if (m_pSavedScanList->topLevelItem(i)->isSelected())
            chosen = m_pSavedScanList->topLevelItem(i);
    }
    if (!chosen) {
        m_pRecoverButton->setEnabled(false);
        m_pForwardButton->setEnabled(false);
        return;
    }
    m_strSelectedPath = chosen->text(PathColumn);
    m_nSelectedKind = chosen->text(TypeColumn).toInt();
    m_bReopenPending = false;
    m_pRecoverButton->setEnabled(false);
    m_pForwardButton->setEnabled(false);
    if (m_nSelectedKind == kLostVolumeScan) {
        if (!CheckIfValidLostVolumeScanInfo(m_strSelectedPath))
            return;
        OpenLostVolumeScan();
        return;
    }
    if (m_nSelectedKind == kScanInformation) {
        if (!CheckIfValidScanInfo(m_strSelectedPath))
            return;
        m_bReopenPending = true;
        m_threadLoad.start();
    }
}


void LoadScanWindow::OpenScanInformation()
{
    ScanResults* current = pApp.m_pResultsWindow;
    ThreadForSavingScanInfo probe;
    ThreadForSavingScanInfo& check = current ? current->m_threadScanInfo : probe;
    if (!check.CheckIfDriveConnected(m_strSelectedPath)) {
        pApp.m_bCDMode = 0;
        if (current && current->isVisible()) {
            SaveWindowGeometry(this);
            RestoreWindowGeometry(current);
            current->show();
        }
        if (check.LastSourceFound() == SourceFound::Ambiguous)
            ShowDriveAmbiguous(pApp.m_strDriveHint);
        else
            OnHintForConnectDrive(pApp.m_strDriveHint);
        return;
    }
    // A saved scan of an encrypted volume holds no key: its password is
    // asked again, and the result shown stays when it is not given.
    QString password;
    const TextWiper wiper(password);
    const tagDriveInfo* drive = pApp.m_pCurrentDrive;
    if (check.AsksForPassword(m_strSelectedPath)
        && AskApfsPassword(&password, drive ? ApfsPasswordHint(*drive) : QString()) == PasswordAnswer::Cancel) {
        EnableWidget();
        return;
    }
    ScanResults* window = ReplaceResultsWindow();
    connect(window, &ScanResults::OnGoBack, this, &LoadScanWindow::OnThisPage);
    EnableWidget();
    SaveWindowGeometry(this);
    hide();
    pApp.m_bCDMode = 0;
    window->OnInitializeScan();
    window->SetPassword(password);
    window->OnStartOpenScanProcess(m_strSelectedPath);
    RestoreWindowGeometry(window);
    window->show();
}

void LoadScanWindow::OpenLostVolumeScan()
{
    // The file chosen, taken before the list is built again.
    const QString path = m_strSelectedPath;
    EnableWidget();
    auto* window = new SearchLostVolume(nullptr);
    // A file refused on reading leaves this window where it was, as does a
    // searched disk that is not connected or cannot be told from another.
    QString drive;
    const LostVolumeFileRead read = window->OnOpenScan(path, &drive);
    if (read != LostVolumeFileRead::Loaded) {
        delete window;
        if (read == LostVolumeFileRead::DriveMissing)
            OnHintForConnectDrive(drive);
        else if (read == LostVolumeFileRead::DriveAmbiguous)
            ShowDriveAmbiguous(drive);
        return;
    }
    if (pApp.m_pSearchLostVolume) {
        QObject::disconnect(pApp.m_pSearchLostVolume, nullptr, nullptr, nullptr);
        pApp.m_pSearchLostVolume->deleteLater();
    }
    pApp.m_pSearchLostVolume = window;
    connect(window, &SearchLostVolume::OnGoBack, this, &LoadScanWindow::OnThisPage, Qt::UniqueConnection);
    SaveWindowGeometry(this);
    hide();
    RestoreWindowGeometry(window);
    window->show();
}

namespace {

// A notice about the scanned media: a bold heading, then the advice and the
// media's name.
void ShowMediaNotice(const QString& heading, const QString& advice, const QString& name)
{
    ExtendedMediumMessageDlg dialog(2);
    dialog.textEdit->clear();
    dialog.textEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QTextCursor cursor = dialog.textEdit->textCursor();
    cursor.insertBlock();
    QTextCharFormat bold;
    bold.setFont(HelveticaNeue(13));
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(heading, bold);
    cursor.insertBlock();
    QTextCharFormat plain;
    plain.setFont(HelveticaNeue(12));
    cursor.insertText(advice + QLatin1Char('\n') + Tr("Drive/Media or Image Name : ") + name, plain);
    dialog.exec();
}

}  // namespace

void LoadScanWindow::OnHintForConnectDrive(QString name)
{
    EnableWidget();
    ShowMediaNotice(
        Tr("Please make sure to connect the media whose scan information is being used for recovery."),
        Tr("If scan information is of an image file please verify that it is present at the same location."), name);
}

void LoadScanWindow::ShowDriveAmbiguous(const QString& name)
{
    // Two disks of the same size without serial numbers look alike: reading
    // the wrong one would save its bytes under the found files' names.
    EnableWidget();
    ShowMediaNotice(Tr("More than one connected drive could be the media whose scan information is being used for "
                       "recovery."),
                    Tr("Nothing can be recovered until only the scanned media is connected. Please disconnect the "
                       "others and try again."),
                    name);
}

